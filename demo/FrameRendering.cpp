// The frame: the renderer clears, the markers go down, the renderer draws the scene (shadowed
// when the shadows option is on: the scene dimmed, the casters' volumes counted, the scene lit
// where the count stayed 0), and the light animation steps.
#include "demo/FrameRendering.h"

#include <cassert>

#include "demo/Composition.h"
#include "demo/Lights.h"
#include "demo/MainLoop.h"
#include "demo/Overlay.h"
#include "demo/RenderOptions.h"

GLbitfield clearMask = GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT;
std::uint32_t stencilMask = 0;
bool volumesDirty = true;
Colour shadowDiffuse{0.4f, 0.4f, 0.4f, 0.0f};
std::int16_t animationFrames = 0;
std::uint32_t animationTime = 0;
bool referenceFrames = false;
render::ShadowRenderer shadowRenderer;
render::FrameStatistics frameStatistics;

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
        TurnPositionalLights(static_cast<float>(angle));
        volumesDirty = true;
        animationFrames = 0;
        animationTime = 0;
    }
}

}  // namespace

void RenderFrame() {
    render::Options& options = shadowRenderer.options;
    options.literalSteps = referenceFrames;
    options.shadows = renderOptions.shadows;
    options.hideScene = renderOptions.hideScene;
    options.shadowDiffuse = shadowDiffuse;
    shadowRenderer.Clear(clearMask);
    frameStatistics = render::FrameStatistics{};
    // Before the scene is composed (a bare window) a frame is only cleared.
    if (activeCamera == nullptr) return;
    assert(scene.camera == activeCamera);
    DrawMarkers();
    DrawLightMarkers();
    // The silhouettes are found again at the next frame that uses them: a hidden frame leaves
    // the mark for later.
    if (volumesDirty) shadowRenderer.InvalidateVolumes();
    frameStatistics = shadowRenderer.DrawFrame(*activeCamera);
    volumesDirty = shadowRenderer.VolumesInvalid();
    AnimateLight();
}
