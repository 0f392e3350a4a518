// Test support: every GL test gets a fresh offscreen context (real Mesa llvmpipe, depth 24,
// stencil 8), so no state leaks from one test into the next.
#pragma once

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/OffscreenContext.h"

namespace testsupport {

class GLTest : public ::testing::Test {
protected:
    explicit GLTest(int width = 64, int height = 64) : width_(width), height_(height) {}
    void SetUp() override;
    void TearDown() override;

    // Bottom row first, as glReadPixels gives them.
    std::vector<std::uint8_t> ReadRGB() const;
    std::vector<std::uint8_t> ReadStencil() const;

    int width_;
    int height_;
    platform::OffscreenContext context_;
};

// Absolute path of a file below tests/fixtures.
std::string FixturePath(const std::string& name);

// name inside this process' own temporary folder, which is removed with everything in it when
// the process ends.
std::string TempPath(const std::string& name);

}  // namespace testsupport
