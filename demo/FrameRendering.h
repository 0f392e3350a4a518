// One frame of the scene: cleared, drawn through the active camera, shadowed with stencil
// shadow volumes when asked (demo/ShadowCounting.h), then the light animation advanced.
#pragma once

#include <GL/gl.h>

#include <cstdint>

#include "scene/SceneObject.h"

extern GLbitfield clearMask;       // colour and depth, plus stencil while shadows are on
extern std::uint32_t stencilMask;  // (1 << stencil bits) - 1
extern bool volumesDirty;          // the silhouettes must be found again before shadowing
extern Colour shadowDiffuse;       // the light's diffuse colour in a shadowed frame's first pass
extern std::int16_t animationFrames;  // frames since the last animation step
extern std::uint32_t animationTime;   // ms accumulated since the last animation step
// Draw every frame by the literal steps (the scene dimmed, volumes, the scene lit where the
// count is 0, every face drawn) instead of the faster way to the same picture. False by
// default; shadow-capture --reference sets it, and tests compare the two.
extern bool referenceFrames;

// (1 << bits) - 1 for a stencil buffer of that many bits: every bit set from 32 bits on, none
// for a count below 1 (no stencil buffer).
std::uint32_t StencilMaskFor(int bits);

// Draws into the current draw buffer through activeCamera and steps the light animation by
// frameTime and framesPerSecond. Called by FrameStep after the controls. Leaves stencil testing
// off. Before the scene is composed (no active camera) it only clears.
void RenderFrame();
