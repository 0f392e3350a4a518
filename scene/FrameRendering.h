// One frame of the scene: cleared, drawn through the active camera, shadowed when asked.
#pragma once

#include <GL/gl.h>

#include <cstdint>

extern GLbitfield clearMask;       // colour and depth, plus stencil while shadows are on
extern std::uint32_t stencilMask;  // (1 << stencil bits) - 1
extern bool volumesDirty;          // the silhouettes must be found again before shadowing

// Draws into the back buffer of the current context; called by FrameStep after the controls.
void RenderFrame();
