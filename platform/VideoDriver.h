// The SDL video driver the platform layer starts, and the environment it hands to the GL library
// and to child processes. Internal to platform/.
#pragma once

namespace platform {

// Sets the environment variable name to value unless it is already set.
void SetEnvironmentDefault(const char* name, const char* value);

// Whether SDL_VIDEODRIVER asks for the offscreen driver (no display, headless message boxes).
bool OffscreenRequested();

// Call before SDL's video starts. On Windows SDL's offscreen driver has no OpenGL (it needs an
// EGL library), so an offscreen request runs on hidden windows of the Windows driver instead;
// and relative mouse mode leaves the cursor where it is put.
void PrepareVideoDriver();

}  // namespace platform
