/*
 * Clears the buffers named in clearMask, initially colour and depth.
 */
#include "scene/FrameRendering.h"

GLbitfield clearMask = GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT;
std::uint32_t stencilMask = 0;
bool volumesDirty = true;

void RenderFrame() { glClear(clearMask); }
