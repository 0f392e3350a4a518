#include "render/ShadowRenderer.h"

#include <GL/gl.h>

#include <algorithm>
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
    glLightfv(s.lights[0].light->lightId, GL_DIFFUSE, options.shadowDiffuse.Data());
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
    Light& light = *s.lights[0].light;
    GLint scissorBox[4];  // the volumes and the dimmed pass narrow it; given back at the end
    glGetIntegerv(GL_SCISSOR_BOX, scissorBox);
    s.culler.Begin(scene, camera);
    s.FindLightRectangle(0, options);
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
    const bool bounded = s.lights[0].shadows.ReachOf(s.reach, rectangle);
    // Unlit, both passes give every pixel the same colour.
    const bool lighting = glIsEnabled(GL_LIGHTING) == GL_TRUE;
    if (lighting && (!bounded || !s.reach.empty())) {
        glPushAttrib(GL_LIGHTING_BIT);
        glLightfv(light.lightId, GL_DIFFUSE, options.shadowDiffuse.Data());
        // The scissor is switched by hand: Mesa 22 does not restore one enabled inside an
        // attribute push.
        if (bounded) {
            glEnable(GL_SCISSOR_TEST);
            glScissor(rectangle[0], rectangle[1], rectangle[2], rectangle[3]);
        }
        CulledPass dimmed;
        dimmed.reach = bounded ? &s.reach : nullptr;
        dimmed.diffuseChangedOf = &light;
        s.culler.Draw(scene, dimmed);
        if (bounded) glDisable(GL_SCISSOR_TEST);
        glPopAttrib();
    }
    glScissor(scissorBox[0], scissorBox[1], scissorBox[2], scissorBox[3]);
    glDisable(GL_STENCIL_TEST);
}

Colour Scaled(const Colour& c, float share) {
    return Colour{c.red * share, c.green * share, c.blue * share, c.alpha};
}

// Several lights: the scene once with every light turned down (as one light's shadow keeps
// dimmedShare of its diffuse colour), then for each light in turn its stencil cleared, its
// casters counted and its remaining diffuse share added where its count is 0: the scene again
// with that light alone, its ambient and specular parts and the model's ambient light off (the
// first pass gave them), blended onto what is there over equal depths, with fog fading to
// black (the first pass faded to the fog's colour). Literal steps draw every pass whole; faster
// frames leave out what lies outside the view and limit each light to where it reaches.
void DrawShadowedSceneWithLights(ShadowRenderer::State& s, const Options& options, Camera& camera) {
    Scene& scene = *s.scene;
    const bool literal = options.literalSteps;
    GLint scissorBox[4];
    glGetIntegerv(GL_SCISSOR_BOX, scissorBox);
    if (!literal) s.culler.Begin(scene, camera);
    for (std::size_t k = 0; k < s.lights.size(); ++k) s.FindLightRectangle(k, options);

    auto drawScene = [&](const CulledPass& pass) {
        if (literal) {
            glLoadIdentity();
            scene.DrawAll();
        } else {
            s.culler.Draw(scene, pass);
        }
    };
    glPushAttrib(GL_LIGHTING_BIT);
    for (const LightShadows& l : s.lights) {
        glLightfv(l.light->lightId, GL_DIFFUSE,
                  Scaled(l.light->diffuse, options.dimmedShare).Data());
    }
    drawScene(CulledPass{});
    glPopAttrib();
    tuning::HandOff();
    // Unlit, every pass gives every pixel the same colour: the first one is the frame.
    if (glIsEnabled(GL_LIGHTING) != GL_TRUE) return;

    const GLfloat none[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    const GLfloat black[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    for (std::size_t k = 0; k < s.lights.size(); ++k) {
        LightShadows& l = s.lights[k];
        if (!l.inView) continue;
        // Before the clear and again after the count, whose volumes switch scissors of their own.
        auto limit = [&l] {
            if (!l.limited) return;
            glEnable(GL_SCISSOR_TEST);
            glScissor(l.rectangle[0], l.rectangle[1], l.rectangle[2], l.rectangle[3]);
        };
        limit();
        glClear(GL_STENCIL_BUFFER_BIT);
        glPushAttrib(GL_TEXTURE_BIT | GL_LIGHTING_BIT | GL_POLYGON_BIT);
        s.CountOverDepth(options, camera, k);
        glPopAttrib();
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glDepthMask(GL_TRUE);  // the adding pass saves and turns it off again
        tuning::HandOff();
        limit();

        glPushAttrib(GL_LIGHTING_BIT | GL_COLOR_BUFFER_BIT | GL_FOG_BIT | GL_STENCIL_BUFFER_BIT |
                     GL_DEPTH_BUFFER_BIT);
        for (const LightShadows& other : s.lights) {
            if (&other != &l) glDisable(other.light->lightId);
        }
        glLightfv(l.light->lightId, GL_DIFFUSE,
                  Scaled(l.light->diffuse, 1.0f - options.dimmedShare).Data());
        glLightfv(l.light->lightId, GL_AMBIENT, none);
        glLightfv(l.light->lightId, GL_SPECULAR, none);
        glLightModelfv(GL_LIGHT_MODEL_AMBIENT, none);
        glFogfv(GL_FOG_COLOR, black);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE);
        glDepthMask(GL_FALSE);
        glStencilFunc(GL_EQUAL, 0, s.context.capabilities.stencilMask);
        glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
        CulledPass added;
        added.additive = true;
        added.within = l.reach.bounded ? &l.reach.box : nullptr;
        drawScene(added);
        glPopAttrib();
        if (l.limited) glDisable(GL_SCISSOR_TEST);
        tuning::HandOff();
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
    bounds.Update(*scene);
    for (LightShadows& l : lights) {
        stats.searches += l.shadows.Update(bounds.Floor(), casters, *l.light, volumesInvalid);
        l.reach = ReachOf(*l.light, bounds.Whole());
        l.limited = false;
        l.inView = true;
    }
    volumesInvalid = false;
    stats.volumesUsed = true;
}

void ShadowRenderer::State::FindLightRectangle(std::size_t k, const Options& options) {
    LightShadows& l = lights[k];
    if (options.literalSteps || !l.reach.bounded) return;
    const ShadowReach box{l.reach.box.lowest, l.reach.box.highest, Vec3(), 0.0f};
    l.inView = culler.ReachRectangle(box, underlay, l.rectangle);
    if (!l.inView) l.rectangle[0] = l.rectangle[1] = l.rectangle[2] = l.rectangle[3] = 0;
    l.limited = true;
}

void ShadowRenderer::State::CountOverDepth(const Options& options, Camera& camera, std::size_t k) {
    LightShadows& l = lights[k];
    glEnable(GL_CULL_FACE);
    glEnable(GL_STENCIL_TEST);
    glStencilFunc(GL_ALWAYS, 0, context.capabilities.stencilMask);
    glDepthMask(GL_FALSE);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    FrameStatistics own;
    l.shadows.ChooseMethods(casters, *l.light, l.reach, camera, options, context, culler, underlay,
                            own);
    l.shadows.Count(casters, camera, options, context, l.limited ? l.rectangle : nullptr, own);
    stats.counted = true;
    stats.depthPassCasters += own.depthPassCasters;
    stats.depthFailCasters += own.depthFailCasters;
    stats.walls += own.walls;
    stats.capTriangles += own.capTriangles;
    stats.lightCapsFound += own.lightCapsFound;
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    const int* area = l.limited ? l.rectangle : viewport;
    stats.lights[k] = {own.depthPassCasters, own.depthFailCasters, own.walls, own.capTriangles,
                       std::uint32_t(area[2]) * std::uint32_t(area[3])};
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
void ShadowRenderer::SetLights(std::span<Light* const> lights) {
    State& s = *state_;
    s.lightList.assign(lights.begin(), lights.end());
    const std::size_t count = std::min<std::size_t>(s.lightList.size(), kMaxLights);
    if (s.lights.size() != count) s.lights.resize(count);
    for (std::size_t k = 0; k < count; ++k) {
        if (s.lights[k].light != s.lightList[k]) s.lights[k] = LightShadows{};
        s.lights[k].light = s.lightList[k];
    }
}
void ShadowRenderer::SetLight(Light* light) { SetLights(std::span<Light* const>(&light, 1)); }
const std::vector<Light*>& ShadowRenderer::Lights() const { return state_->lightList; }
void ShadowRenderer::SetUnderlay(std::span<const Box> boxes) {
    state_->underlay.assign(boxes.begin(), boxes.end());
}

void ShadowRenderer::AttachContext() { state_->context.Attach(); }
Capabilities& ShadowRenderer::ContextCapabilities() { return state_->context.capabilities; }

void ShadowRenderer::InvalidateVolumes() { state_->volumesInvalid = true; }
bool ShadowRenderer::VolumesInvalid() const { return state_->volumesInvalid; }

void ShadowRenderer::State::CountAgain(const Options& options, Camera& camera, std::size_t light) {
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glPushAttrib(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_ENABLE_BIT | GL_POLYGON_BIT |
                 GL_STENCIL_BUFFER_BIT | GL_SCISSOR_BIT);
    glDisable(GL_SCISSOR_TEST);
    glClear(GL_STENCIL_BUFFER_BIT);
    const FrameStatistics kept = stats;
    CountOverDepth(options, camera, light);
    stats = kept;
    glPopAttrib();
    glPopMatrix();
}

void ShadowRenderer::CountLightAgain(std::size_t light) {
    State& s = *state_;
    if (s.scene == nullptr || s.scene->camera == nullptr || light >= s.lights.size()) return;
    s.CountAgain(options, *s.scene->camera, light);
}

bool ShadowRenderer::CountedDepthFail(std::size_t caster, std::size_t light) const {
    const State& s = *state_;
    return s.stats.counted && light < s.lights.size() &&
           s.lights[light].shadows.CountedDepthFail(caster);
}

std::size_t ShadowRenderer::CasterWalls(std::size_t caster, std::size_t light) const {
    const State& s = *state_;
    if (caster >= s.casters.size() || light >= s.lights.size()) return 0;
    const CasterShadows& shadows = s.lights[light].shadows;
    if (caster >= shadows.Size()) return 0;
    return WallCount(*s.casters[caster], shadows.State(caster));
}

void ShadowRenderer::Clear(GLbitfield mask) {
    const bool stencilAlong =
        !options.literalSteps && state_->context.capabilities.stencilMask != 0;
    glClear(stencilAlong && (mask & GL_DEPTH_BUFFER_BIT) ? mask | GL_STENCIL_BUFFER_BIT : mask);
}

FrameStatistics ShadowRenderer::DrawFrame(Camera& camera) {
    State& s = *state_;
    assert(s.scene != nullptr && !s.lights.empty() && "a scene and a light to draw with");
    Scene& scene = *s.scene;
    scene.SetCamera(&camera);
    s.stats = FrameStatistics{};
    s.stats.lightCount = static_cast<int>(s.lights.size());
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
        if (s.lights.size() > 1) {
            DrawShadowedSceneWithLights(s, options, camera);
        } else if (options.literalSteps) {
            DrawShadowedSceneLiterally(s, options, camera);
        } else {
            DrawShadowedSceneFast(s, options, camera);
        }
    }
    DrawDebugView(s, options, camera);  // over the finished frame; nothing in the first view
    if (!s.stats.counted && s.stats.volumesUsed) {
        const std::size_t k =
            std::min<std::size_t>(std::max(options.viewedLight, 0), s.lights.size() - 1);
        for (std::size_t i = 0; i < s.casters.size(); ++i) {
            s.stats.walls += static_cast<std::uint32_t>(CasterWalls(i, k));
        }
    }
    return s.stats;
}

}  // namespace render
