/*
 * Draws frames into renderbuffers of its own and reads their colour and stencil back as plain byte
 * arrays. Create looks up the GL entry points, builds the target and leaves it bound, so later
 * drawing and both read functions use it without naming it. The entry points are shared by all
 * targets in the program, while the object names belong to one target. Reading therefore has to
 * happen before Release, with this target still bound and its context current.
 */
#include "tools/capture/FrameTarget.h"

#include <cassert>
#include <cstdlib>

#include "platform/GLProcAddress.h"

namespace capture {

namespace {

struct FramebufferCalls {
    PFNGLGENFRAMEBUFFERSPROC genFramebuffers;
    PFNGLBINDFRAMEBUFFERPROC bindFramebuffer;
    PFNGLDELETEFRAMEBUFFERSPROC deleteFramebuffers;
    PFNGLGENRENDERBUFFERSPROC genRenderbuffers;
    PFNGLBINDRENDERBUFFERPROC bindRenderbuffer;
    PFNGLDELETERENDERBUFFERSPROC deleteRenderbuffers;
    PFNGLRENDERBUFFERSTORAGEPROC renderbufferStorage;
    PFNGLFRAMEBUFFERRENDERBUFFERPROC framebufferRenderbuffer;
    PFNGLCHECKFRAMEBUFFERSTATUSPROC checkFramebufferStatus;
};

// Filled by FetchCalls at each Create; the pointers are null until then.
FramebufferCalls calls{};

template <typename T>
bool Fetch(T& slot, const char* name) {
    slot = reinterpret_cast<T>(platform::GetGLProcAddress(name));
    return slot != nullptr;
}

// The version is checked first because some loaders return an address even for a function the
// driver lacks. atoi stops at the dot, so "2.1" gives 2 and is refused; a null string means that
// no context is current.
bool FetchCalls() {
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    if (version == nullptr || std::atoi(version) < 3) return false;
    return Fetch(calls.genFramebuffers, "glGenFramebuffers") &&
           Fetch(calls.bindFramebuffer, "glBindFramebuffer") &&
           Fetch(calls.deleteFramebuffers, "glDeleteFramebuffers") &&
           Fetch(calls.genRenderbuffers, "glGenRenderbuffers") &&
           Fetch(calls.bindRenderbuffer, "glBindRenderbuffer") &&
           Fetch(calls.deleteRenderbuffers, "glDeleteRenderbuffers") &&
           Fetch(calls.renderbufferStorage, "glRenderbufferStorage") &&
           Fetch(calls.framebufferRenderbuffer, "glFramebufferRenderbuffer") &&
           Fetch(calls.checkFramebufferStatus, "glCheckFramebufferStatus");
}

}  // namespace

// A target that is already made must be released before Create is called again, or the assertion
// fails.
bool FrameTarget::Create(int width, int height, std::string& error) {
    assert(width > 0 && height > 0 && framebuffer_ == 0);
    if (!FetchCalls()) {
        error = "the GL driver has no framebuffer objects (GL 3.0 is needed)";
        return false;
    }
    width_ = width;
    height_ = height;
    calls.genFramebuffers(1, &framebuffer_);
    calls.genRenderbuffers(2, renderbuffers_);
    calls.bindRenderbuffer(GL_RENDERBUFFER, renderbuffers_[0]);
    calls.renderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    // Depth and stencil share one buffer in a packed format, which is why it is attached at the
    // combined point below.
    calls.bindRenderbuffer(GL_RENDERBUFFER, renderbuffers_[1]);
    calls.renderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
    calls.bindRenderbuffer(GL_RENDERBUFFER, 0);
    calls.bindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    calls.framebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                                  renderbuffers_[0]);
    calls.framebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                                  renderbuffers_[1]);
    if (calls.checkFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        // Release must run while framebuffer_ is still set; it deletes all three objects and binds
        // the window's framebuffer again.
        Release();
        error = "the GL driver refuses a colour, depth and stencil framebuffer";
        return false;
    }
    return true;
}

void FrameTarget::Release() {
    // Zero means nothing was made. The early return also keeps the destructor from calling null
    // entry points when Create never ran or failed to fetch them.
    if (framebuffer_ == 0) return;
    calls.bindFramebuffer(GL_FRAMEBUFFER, 0);
    calls.deleteFramebuffers(1, &framebuffer_);
    calls.deleteRenderbuffers(2, renderbuffers_);
    framebuffer_ = 0;
    renderbuffers_[0] = renderbuffers_[1] = 0;
}

std::vector<std::uint8_t> FrameTarget::ReadRGB() const {
    std::vector<std::uint8_t> rgb(std::size_t(width_) * height_ * 3);
    // Rows must be packed to fit the buffer: at width 5 a row is 15 bytes, but the default
    // alignment of 4 would make it 16 and write past the end.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width_, height_, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    return rgb;
}

std::vector<std::uint8_t> FrameTarget::ReadStencil() const {
    std::vector<std::uint8_t> stencil(std::size_t(width_) * height_);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // One byte holds a whole count because the stencil has 8 bits, so values run from 0 to 255.
    glReadPixels(0, 0, width_, height_, GL_STENCIL_INDEX, GL_UNSIGNED_BYTE, stencil.data());
    return stencil;
}

}  // namespace capture
