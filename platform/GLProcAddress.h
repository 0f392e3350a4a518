// OpenGL entry points beyond 1.1, which the GL library need not export directly.
#pragma once

namespace platform {

using GLProc = void (*)();

// The address of a GL function by name, or null when the driver has none. Needs a current
// rendering context; an address may be non-null for a function the driver does not support, so
// check the GL version or extension string as well.
GLProc GetGLProcAddress(const char* name);

}  // namespace platform
