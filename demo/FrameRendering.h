// One frame of the scene: cleared, drawn through the active camera, shadowed with stencil
// shadow volumes in depth-pass form when asked, then the light animation advanced.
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

// How the volume walls are counted into the stencil buffer. Both leave the same counts as long
// as no count passes the stencil's range: two passes with saturating increments (front faces)
// and decrements (back faces), or one pass with separate front and back operations, whose
// fragments arrive in any order and so must wrap. Two by default: on the software rasteriser
// one pass saves nothing, since both rasterise the same fragments.
enum class StencilPasses { Two, One };
extern StencilPasses stencilPasses;

// (1 << bits) - 1 for a stencil buffer of that many bits: every bit set from 32 bits on, none
// for a count below 1 (no stencil buffer).
std::uint32_t StencilMaskFor(int bits);

// Whether the current context offers separate front and back stencil operations with wrapping
// (GL 2.0). Needs a current rendering context.
bool SingleStencilPassAvailable();
// Fetches the single pass's entry point for the current context; without it One draws as Two.
// Needs a current rendering context.
void LoadStencilEntryPoints();

// Draws into the current draw buffer through activeCamera and steps the light animation by
// frameTime and framesPerSecond. Called by FrameStep after the controls. Leaves stencil testing
// off. Before the scene is composed (no active camera) it only clears.
void RenderFrame();
