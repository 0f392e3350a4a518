/*
 * Asks the current OpenGL context for its version, extensions and stencil depth, and turns the
 * answers into capability flags, one function pointer and a stencil mask. Attach does all the
 * asking, so it must run again for another context; it also rearms the warning, which then prints
 * once until the next Attach. When the context returns no string, both checks answer false and the
 * features that rest on them stay off.
 */
#include "render/Context.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/GLProcAddress.h"

namespace render {
namespace {

// Reads the leading "major.minor": "3.2 ..." gives 3 and 2, which passes (2, 0) on the major
// number alone. Text that does not start with a number and a dot fails.
bool VersionAtLeast(int major, int minor) {
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    if (version == nullptr) return false;
    char* end = nullptr;
    const long haveMajor = std::strtol(version, &end, 10);
    if (end == version || *end != '.') return false;
    const long haveMinor = std::strtol(end + 1, nullptr, 10);
    return haveMajor > major || (haveMajor == major && haveMinor >= minor);
}

// Whether `name` is a whole entry of the extension string.
bool HasExtension(const char* name) {
    const char* list = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    if (list == nullptr) return false;
    const std::size_t length = std::strlen(name);
    // One extension's name can be the start of another's, so a hit counts only between spaces or
    // the list's ends; otherwise the search resumes one character on.
    for (const char* at = std::strstr(list, name); at != nullptr; at = std::strstr(at + 1, name)) {
        if ((at == list || at[-1] == ' ') && (at[length] == ' ' || at[length] == '\0')) {
            return true;
        }
    }
    return false;
}

}  // namespace

// 8 bits give (1 << 8) - 1 = 255.
std::uint32_t StencilMaskFor(int bits) {
    if (bits <= 0) return 0;
    if (bits >= 32) return 0xFFFFFFFFu;  // a shift by 32 would be undefined
    return (1u << bits) - 1u;
}

void ContextState::Attach() {
    stencilOpSeparate_ = nullptr;
    // On some platforms a non-null address does not prove support, so the version is asked first.
    if (VersionAtLeast(2, 0)) {
        stencilOpSeparate_ = reinterpret_cast<StencilOpSeparateProc>(
            platform::GetGLProcAddress("glStencilOpSeparate"));
    }
    warnedNoDepthClamping_ = false;
    capabilities.separateStencil = stencilOpSeparate_ != nullptr;
    capabilities.stencilWrapping = VersionAtLeast(1, 4) || HasExtension("GL_EXT_stencil_wrap");
    capabilities.depthClamping = VersionAtLeast(3, 2) || HasExtension("GL_ARB_depth_clamp") ||
                                 HasExtension("GL_NV_depth_clamp");
    GLint bits = 0;
    glGetIntegerv(GL_STENCIL_BITS, &bits);
    capabilities.stencilMask = StencilMaskFor(bits);
}

void ContextState::WarnNoDepthClamping() {
    if (warnedNoDepthClamping_) return;
    warnedNoDepthClamping_ = true;
    std::fprintf(stderr,
                 "shadows: this OpenGL cannot clamp depth (GL 3.2, ARB_depth_clamp or "
                 "NV_depth_clamp), so every caster is counted depth-pass; shadows are wrong while "
                 "the eye is inside one\n");
}

}  // namespace render
