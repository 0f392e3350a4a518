#include "render/ShadowRenderer.h"

#include <GL/gl.h>

#include <cassert>
#include <utility>

#include "render/RasteriserTuning.h"
#include "render/RendererState.h"
#include "scene/Light.h"
#include "scene/Scene.h"

namespace render {
namespace {

// The literal steps: the scene dimmed, the volumes counted, the scene lit where the count is 0.
void DrawShadowedSceneLiterally(ShadowRenderer::State& s, const Options& options, Camera& camera) {
    Scene& scene = *s.scene;
    // Restores the light's diffuse colour, lighting, texturing, culling and polygon mode.
    glPushAttrib(GL_TEXTURE_BIT | GL_LIGHTING_BIT | GL_POLYGON_BIT);
    glLightfv(s.light->lightId, GL_DIFFUSE, options.shadowDiffuse.Data());
    scene.DrawAll();  // what shadowed surfaces show, and the depths the walls are tested against
    s.CountOverDepth(options, camera);
    glStencilFunc(GL_EQUAL, 0, s.context.capabilities.stencilMask);
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    glDepthMask(GL_TRUE);
    glPopAttrib();
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    // Fully lit outside every volume; GL_LEQUAL lets it pass over the first pass's depths.
    scene.DrawAll();
    glDisable(GL_STENCIL_TEST);
}

// The same picture for less work. A pixel shows the lit colour where its count is 0 and the
// dimmed one elsewhere whichever pass comes first, so the lit pass comes first and the dimmed
// pass is drawn only where the count is not 0, and only over the runs of faces that can be in
// shadow. Both leave out what lies outside the view, and each pass is handed to the rasteriser
// threads as soon as it is issued.
void DrawShadowedSceneFast(ShadowRenderer::State& s, const Options& options, Camera& camera) {
    Scene& scene = *s.scene;
    GLint scissorBox[4];  // the volumes and the dimmed pass narrow it; given back at the end
    glGetIntegerv(GL_SCISSOR_BOX, scissorBox);
    s.culler.Begin(scene, camera);
    CulledPass lit;
    lit.groundFirst = true;
    s.culler.Draw(scene, lit);
    tuning::HandOff();

    glPushAttrib(GL_TEXTURE_BIT | GL_LIGHTING_BIT | GL_POLYGON_BIT);
    s.CountOverDepth(options, camera);
    tuning::HandOff();
    glStencilFunc(GL_NOTEQUAL, 0, s.context.capabilities.stencilMask);
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    glDepthMask(GL_TRUE);
    glPopAttrib();
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);

    int rectangle[4];
    const bool bounded = s.shadows.ReachOf(s.reach, rectangle);
    // Unlit, both passes give every pixel the same colour.
    const bool lighting = glIsEnabled(GL_LIGHTING) == GL_TRUE;
    if (lighting && (!bounded || !s.reach.empty())) {
        glPushAttrib(GL_LIGHTING_BIT);
        glLightfv(s.light->lightId, GL_DIFFUSE, options.shadowDiffuse.Data());
        // The scissor is switched by hand: Mesa 22 does not restore one enabled inside an
        // attribute push.
        if (bounded) {
            glEnable(GL_SCISSOR_TEST);
            glScissor(rectangle[0], rectangle[1], rectangle[2], rectangle[3]);
        }
        CulledPass dimmed;
        dimmed.reach = bounded ? &s.reach : nullptr;
        dimmed.diffuseChangedOf = s.light;
        s.culler.Draw(scene, dimmed);
        if (bounded) glDisable(GL_SCISSOR_TEST);
        glPopAttrib();
    }
    glScissor(scissorBox[0], scissorBox[1], scissorBox[2], scissorBox[3]);
    glDisable(GL_STENCIL_TEST);
}

}  // namespace

const char* CountingMethodName(CountingMethod method) {
    switch (method) {
        case CountingMethod::DepthPass:
            return "PASS";
        case CountingMethod::DepthFail:
            return "FAIL";
        case CountingMethod::Automatic:
            break;
    }
    return "AUTO";
}

void ShadowRenderer::State::UseVolumes() {
    stats.searches += shadows.Update(*scene, casters, *light, volumesInvalid);
    volumesInvalid = false;
    stats.volumesUsed = true;
}

void ShadowRenderer::State::CountOverDepth(const Options& options, Camera& camera) {
    glEnable(GL_CULL_FACE);
    glEnable(GL_STENCIL_TEST);
    glStencilFunc(GL_ALWAYS, 0, context.capabilities.stencilMask);
    glDepthMask(GL_FALSE);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    shadows.ChooseMethods(casters, *light, camera, options, context, culler, underlay, stats);
    shadows.Count(casters, camera, options, context, stats);
}

ShadowRenderer::ShadowRenderer() : state_(std::make_unique<State>()) {}
ShadowRenderer::~ShadowRenderer() = default;
ShadowRenderer::ShadowRenderer(ShadowRenderer&&) noexcept = default;
ShadowRenderer& ShadowRenderer::operator=(ShadowRenderer&&) noexcept = default;

void ShadowRenderer::SetScene(Scene* scene) { state_->scene = scene; }
void ShadowRenderer::SetCasters(std::vector<Mesh*> casters) {
    state_->casters = std::move(casters);
}
const std::vector<Mesh*>& ShadowRenderer::Casters() const { return state_->casters; }
void ShadowRenderer::SetLight(Light* light) { state_->light = light; }
void ShadowRenderer::SetUnderlay(std::vector<Box> boxes) { state_->underlay = std::move(boxes); }

void ShadowRenderer::AttachContext() { state_->context.Attach(); }
Capabilities& ShadowRenderer::ContextCapabilities() { return state_->context.capabilities; }

void ShadowRenderer::InvalidateVolumes() { state_->volumesInvalid = true; }
bool ShadowRenderer::VolumesInvalid() const { return state_->volumesInvalid; }

bool ShadowRenderer::CountedDepthFail(std::size_t caster) const {
    return state_->stats.counted && state_->shadows.CountedDepthFail(caster);
}

std::size_t ShadowRenderer::CasterWalls(std::size_t caster) const {
    const State& s = *state_;
    if (caster >= s.casters.size() || caster >= s.shadows.Size()) return 0;
    return WallCount(*s.casters[caster], s.shadows.State(caster));
}

void ShadowRenderer::Clear(GLbitfield mask) {
    const bool stencilAlong =
        !options.literalSteps && state_->context.capabilities.stencilMask != 0;
    glClear(stencilAlong && (mask & GL_DEPTH_BUFFER_BIT) ? mask | GL_STENCIL_BUFFER_BIT : mask);
}

FrameStatistics ShadowRenderer::DrawFrame(Camera& camera) {
    State& s = *state_;
    assert(s.scene != nullptr && s.light != nullptr && "a scene and a light to draw with");
    Scene& scene = *s.scene;
    scene.SetCamera(&camera);
    s.stats = FrameStatistics{};
    if (!options.shadows) {
        glLoadIdentity();
        if (options.literalSteps) {
            scene.DrawAll();
        } else {
            s.culler.Begin(scene, camera);
            CulledPass unshadowed;
            unshadowed.groundFirst = true;
            s.culler.Draw(scene, unshadowed);
        }
    } else if (!options.hideScene) {
        s.UseVolumes();  // the casters' in their order
        if (options.literalSteps) {
            DrawShadowedSceneLiterally(s, options, camera);
        } else {
            DrawShadowedSceneFast(s, options, camera);
        }
    }
    DrawDebugView(s, options, camera);  // over the finished frame; nothing in the first view
    if (!s.stats.counted && s.stats.volumesUsed) {
        for (std::size_t i = 0; i < s.casters.size() && i < s.shadows.Size(); ++i) {
            s.stats.walls +=
                static_cast<std::uint32_t>(WallCount(*s.casters[i], s.shadows.State(i)));
        }
    }
    return s.stats;
}

}  // namespace render
