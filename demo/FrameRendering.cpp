// Depth-pass stencil shadows: the scene is drawn with the light's diffuse lowered, the side walls
// of each caster's shadow volume are counted into the stencil buffer (front faces up, back faces
// down, only where they pass the depth test), and the scene is drawn again fully lit where the
// count stayed 0. Right as long as the eye is outside every volume.
#include "demo/FrameRendering.h"

#include <cassert>
#include <cstdlib>
#include <cstring>

#include "demo/Composition.h"
#include "demo/MainLoop.h"
#include "demo/Overlay.h"
#include "demo/RenderOptions.h"
#include "platform/GLProcAddress.h"

GLbitfield clearMask = GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT;
std::uint32_t stencilMask = 0;
bool volumesDirty = true;
Colour shadowDiffuse{0.4f, 0.4f, 0.4f, 0.0f};
std::int16_t animationFrames = 0;
std::uint32_t animationTime = 0;
StencilPasses stencilPasses = StencilPasses::Two;

namespace {

constexpr float kVolumeLength = 15.0f;

using StencilOpSeparateProc = void (*)(GLenum face, GLenum fail, GLenum depthFail,
                                       GLenum depthPass);
StencilOpSeparateProc stencilOpSeparate = nullptr;

bool GLVersionAtLeast(int major, int minor) {
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    if (version == nullptr) return false;
    char* end = nullptr;
    const long haveMajor = std::strtol(version, &end, 10);
    if (end == version || *end != '.') return false;
    const long haveMinor = std::strtol(end + 1, nullptr, 10);
    return haveMajor > major || (haveMajor == major && haveMinor >= minor);
}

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

void DrawCasterVolumes() {
    ThroughCamera();
    fighterMesh.DrawShadowVolume(kVolumeLength);
    ThroughCamera();
    boxMesh.DrawShadowVolume(kVolumeLength);
}

void CountVolumes() {
    if (stencilPasses == StencilPasses::One && stencilOpSeparate != nullptr) {
        // Every wall once with both sides rasterised; back faces are found by the same winding
        // test that culling uses, so the counts match the two passes.
        glDisable(GL_CULL_FACE);
        stencilOpSeparate(GL_FRONT, GL_KEEP, GL_KEEP, GL_INCR_WRAP);
        stencilOpSeparate(GL_BACK, GL_KEEP, GL_KEEP, GL_DECR_WRAP);
        DrawCasterVolumes();
        return;
    }
    glCullFace(GL_BACK);
    glStencilOp(GL_KEEP, GL_KEEP, GL_INCR);
    DrawCasterVolumes();
    glCullFace(GL_FRONT);
    glStencilOp(GL_KEEP, GL_KEEP, GL_DECR);
    DrawCasterVolumes();
}

void DrawShadowedScene() {
    if (volumesDirty) {
        volumesDirty = false;
        fighterMesh.FindSilhouette(sceneLight);
        boxMesh.FindSilhouette(sceneLight);
    }

    // Restores the light's diffuse colour, lighting, texturing, culling and polygon mode.
    glPushAttrib(GL_TEXTURE_BIT | GL_LIGHTING_BIT | GL_POLYGON_BIT);
    glLightfv(sceneLight.lightId, GL_DIFFUSE, shadowDiffuse.Data());
    scene.DrawAll();  // what shadowed surfaces show, and the depths the walls are tested against

    glEnable(GL_CULL_FACE);
    glEnable(GL_STENCIL_TEST);
    glStencilFunc(GL_ALWAYS, 0, stencilMask);
    glDepthMask(GL_FALSE);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    // The walls are counted filled whatever the scene is drawn as: in wireframe they would
    // otherwise count along their outlines only. The pop below gives the mode back.
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    CountVolumes();

    glStencilFunc(GL_EQUAL, 0, stencilMask);
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    glDepthMask(GL_TRUE);
    glPopAttrib();
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    // Fully lit outside every volume; GL_LEQUAL lets it pass over the first pass's depths.
    scene.DrawAll();
    glDisable(GL_STENCIL_TEST);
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

bool SingleStencilPassAvailable() {
    return GLVersionAtLeast(2, 0) &&
           platform::GetGLProcAddress("glStencilOpSeparate") != nullptr;
}

void LoadStencilEntryPoints() {
    stencilOpSeparate = nullptr;
    if (!SingleStencilPassAvailable()) return;
    stencilOpSeparate =
        reinterpret_cast<StencilOpSeparateProc>(platform::GetGLProcAddress("glStencilOpSeparate"));
}

void RenderFrame() {
    glClear(clearMask);
    // Before the scene is composed (a bare window) a frame is only cleared.
    if (activeCamera == nullptr) return;
    assert(scene.camera == activeCamera);
    DrawMarkers();
    if (!renderOptions.shadows) {
        glLoadIdentity();
        scene.DrawAll();
    } else if (!renderOptions.hideScene) {
        DrawShadowedScene();
    }
    AnimateLight();
}
