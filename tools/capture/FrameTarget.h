// An offscreen framebuffer that frames are drawn into instead of the window, so the last frame's
// colour and stencil can be read back after FrameStep has swapped the window's buffers (whose
// back buffer is undefined after a swap).
#pragma once

#include <GL/gl.h>

#include <cstdint>
#include <string>
#include <vector>

namespace capture {

class FrameTarget {
public:
    FrameTarget() = default;
    FrameTarget(const FrameTarget&) = delete;
    FrameTarget& operator=(const FrameTarget&) = delete;
    ~FrameTarget() { Release(); }

    // Makes and binds a width x height target with 8-bit RGBA colour, depth 24 and stencil 8
    // in the current context. False with the reason in error when the driver has no
    // framebuffer objects (GL 3.0) or refuses the target; nothing is left bound then.
    bool Create(int width, int height, std::string& error);
    // Unbinds and deletes the target; needs its context still current. Harmless twice.
    void Release();

    // Bottom row first: width * height * 3 bytes, and width * height stencil counts.
    std::vector<std::uint8_t> ReadRGB() const;
    std::vector<std::uint8_t> ReadStencil() const;

private:
    int width_ = 0;
    int height_ = 0;
    GLuint framebuffer_ = 0;
    GLuint renderbuffers_[2] = {0, 0};
};

}  // namespace capture
