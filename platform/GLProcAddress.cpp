/*
 * Looks up a GL function through SDL, giving null without asking when EnsureVideo fails.
 */
#include "platform/GLProcAddress.h"

#include <cassert>

#include "platform/WindowInternal.h"

namespace platform {

GLProc GetGLProcAddress(const char* name) {
    assert(name != nullptr);
    if (!EnsureVideo()) return nullptr;
    return reinterpret_cast<GLProc>(SDL_GL_GetProcAddress(name));
}

}  // namespace platform
