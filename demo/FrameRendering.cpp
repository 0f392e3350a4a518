// Stencil shadows: the scene is drawn with the light's diffuse lowered, each caster's shadow
// volume is counted into the stencil buffer (demo/ShadowCounting.cpp: depth-pass as ever,
// or depth-fail where the near plane may cut the volume), and the scene is drawn again fully
// lit where the count stayed 0.
#include "demo/FrameRendering.h"

#include <cassert>
#include <vector>

#include "demo/Composition.h"
#include "demo/DebugViews.h"
#include "demo/MainLoop.h"
#include "demo/Overlay.h"
#include "demo/RenderOptions.h"
#include "demo/SceneCulling.h"
#include "demo/ShadowCounting.h"

GLbitfield clearMask = GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT;
std::uint32_t stencilMask = 0;
bool volumesDirty = true;
Colour shadowDiffuse{0.4f, 0.4f, 0.4f, 0.0f};
std::int16_t animationFrames = 0;
std::uint32_t animationTime = 0;
bool referenceFrames = false;

namespace {

void ThroughCamera() {
    glLoadIdentity();
    activeCamera->ApplyTransform();
}

void DrawMarkers() {
    // Texturing goes off before the lighting group is pushed: Mesa forgets a change made
    // between a nested push and its pop when it later pops the outer group.
    glPushAttrib(GL_TEXTURE_BIT);
    glDisable(GL_TEXTURE_2D);
    glPushAttrib(GL_LIGHTING_BIT);
    glDisable(GL_LIGHTING);
    ThroughCamera();
    glCallList(markerListBase);  // the axes, unlit
    glPopAttrib();
    ThroughCamera();
    glColor3f(1.0f, 1.0f, 1.0f);
    glCallList(markerListBase + 1);  // the sphere, lit as the options say, never textured
    glPopAttrib();
}

// The literal steps: the scene dimmed, the volumes counted, the scene lit where the count is 0.
void DrawShadowedSceneLiterally() {
    // Restores the light's diffuse colour, lighting, texturing, culling and polygon mode.
    glPushAttrib(GL_TEXTURE_BIT | GL_LIGHTING_BIT | GL_POLYGON_BIT);
    glLightfv(sceneLight.lightId, GL_DIFFUSE, shadowDiffuse.Data());
    scene.DrawAll();  // what shadowed surfaces show, and the depths the walls are tested against
    CountShadowVolumesOverDepth();
    glStencilFunc(GL_EQUAL, 0, stencilMask);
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
void DrawShadowedSceneFast() {
    GLint scissorBox[4];  // the volumes and the dimmed pass narrow it; given back at the end
    glGetIntegerv(GL_SCISSOR_BOX, scissorBox);
    BeginCulledFrame();
    CulledPass lit;
    lit.groundFirst = true;
    DrawSceneCulled(lit);
    glFlush();

    glPushAttrib(GL_TEXTURE_BIT | GL_LIGHTING_BIT | GL_POLYGON_BIT);
    CountShadowVolumesOverDepth();
    glFlush();
    glStencilFunc(GL_NOTEQUAL, 0, stencilMask);
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    glDepthMask(GL_TRUE);
    glPopAttrib();
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);

    static std::vector<ShadowReach> reach;
    int rectangle[4];
    const bool bounded = ShadowReachOf(reach, rectangle);
    // Unlit, both passes give every pixel the same colour.
    const bool lighting = glIsEnabled(GL_LIGHTING) == GL_TRUE;
    if (lighting && (!bounded || !reach.empty())) {
        glPushAttrib(GL_LIGHTING_BIT);
        glLightfv(sceneLight.lightId, GL_DIFFUSE, shadowDiffuse.Data());
        // The scissor is switched by hand: Mesa 22 does not restore one enabled inside an
        // attribute push.
        if (bounded) {
            glEnable(GL_SCISSOR_TEST);
            glScissor(rectangle[0], rectangle[1], rectangle[2], rectangle[3]);
        }
        CulledPass dimmed;
        dimmed.reach = bounded ? &reach : nullptr;
        dimmed.diffuseChangedOf = &sceneLight;
        DrawSceneCulled(dimmed);
        if (bounded) glDisable(GL_SCISSOR_TEST);
        glPopAttrib();
    }
    glScissor(scissorBox[0], scissorBox[1], scissorBox[2], scissorBox[3]);
    glDisable(GL_STENCIL_TEST);
}

void DrawShadowedScene() {
    UpdateShadowSilhouettes();  // the fighter's, then the box's
    if (referenceFrames) {
        DrawShadowedSceneLiterally();
    } else {
        DrawShadowedSceneFast();
    }
}

// Turns the light by 0.05 degrees per millisecond, in steps taken every N + 1 frames with N the
// frame rate / 40, so it moves fewer than forty times a second whatever the frame rate.
void AnimateLight() {
    if (!renderOptions.animateLight || !renderOptions.lighting) return;
    animationTime += frameTime;
    animationFrames = static_cast<std::int16_t>(animationFrames + 1);
    const int n = static_cast<int>(framesPerSecond * 0.025);
    if (animationFrames > n) {
        const double angle = animationTime * 0.05;
        sceneLight.RotateGlobal(static_cast<float>(angle), 0.0f, 1.0f, 0.0f);
        sceneLight.UpdateDirectionFromMatrix();
        volumesDirty = true;
        animationFrames = 0;
        animationTime = 0;
    }
}

}  // namespace

std::uint32_t StencilMaskFor(int bits) {
    if (bits <= 0) return 0;
    if (bits >= 32) return 0xFFFFFFFFu;  // a shift by 32 would be undefined
    return (1u << bits) - 1u;
}

void RenderFrame() {
    // Faster frames clear the stencil along with the depth even when no count needs it: a depth
    // buffer cleared alone keeps its stencil bits, which the software rasteriser does by reading
    // and writing back every pixel, while the two together are one fill.
    const bool stencilAlong = !referenceFrames && stencilMask != 0;
    glClear(stencilAlong && (clearMask & GL_DEPTH_BUFFER_BIT) ? clearMask | GL_STENCIL_BUFFER_BIT
                                                              : clearMask);
    // Before the scene is composed (a bare window) a frame is only cleared.
    if (activeCamera == nullptr) return;
    assert(scene.camera == activeCamera);
    DrawMarkers();
    if (!renderOptions.shadows) {
        glLoadIdentity();
        if (referenceFrames) {
            scene.DrawAll();
        } else {
            BeginCulledFrame();
            CulledPass unshadowed;
            unshadowed.groundFirst = true;
            DrawSceneCulled(unshadowed);
        }
    } else if (!renderOptions.hideScene) {
        DrawShadowedScene();
    }
    DrawDebugView();  // over the finished frame; nothing in the first view
    AnimateLight();
}
