// One frame of the scene: cleared, the origin markers drawn, the scene drawn through the active
// camera by the shadow renderer (shadowed with stencil shadow volumes when asked), then the
// light animation advanced.
#pragma once

#include <GL/gl.h>

#include <cstdint>

#include "render/ShadowRenderer.h"
#include "scene/SceneObject.h"

extern GLbitfield clearMask;          // colour and depth, plus stencil while shadows are on
extern std::uint32_t stencilMask;     // (1 << stencil bits) - 1
extern bool volumesDirty;             // the silhouettes must be found again before shadowing
extern Colour shadowDiffuse;          // the light's diffuse colour in a shadowed frame's first pass
extern std::int16_t animationFrames;  // frames since the last animation step
extern std::uint32_t animationTime;   // ms accumulated since the last animation step
// Draw every frame by the literal steps (the scene dimmed, volumes, the scene lit where the
// count is 0, every face drawn, the cursor read and put back) instead of the faster way to the
// same picture. False by default; shadow-capture --reference sets it, and tests compare the two.
extern bool referenceFrames;

// The renderer the frames are drawn with: the composed scene, the fighter and the box as its
// casters (in that order), the scene's light, and the counting method (key P), stencil passes
// and debug view (keys 1 to 4) as options. Built with no GL call; ComposeScene gives it the
// scene, InitGL the context.
extern render::ShadowRenderer shadowRenderer;
// What the latest RenderFrame drew.
extern render::FrameStatistics frameStatistics;

// Draws into the current draw buffer through activeCamera and steps the light animation by
// frameTime and framesPerSecond. Called by FrameStep after the controls. Leaves stencil testing
// off. Before the scene is composed (no active camera) it only clears.
void RenderFrame();
