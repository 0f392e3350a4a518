// Test support for the demonstration: the real start-up (OpenWindow and InitGL, all but the
// settings dialog) on the offscreen driver, with every static object of the program fresh, so
// each test starts from program load. Frames are drawn by the real ProcessControls and
// RenderFrame and read back before any swap.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "demo/FrameRendering.h"

namespace demotest {

class DemoTest : public ::testing::Test {
protected:
    explicit DemoTest(int width = 350, int height = 250) : width_(width), height_(height) {}
    void SetUp() override;
    void TearDown() override;

    // ProcessControls then RenderFrame with the given frame time, as FrameStep runs them.
    void Frame(std::uint32_t frameMs = 16);
    // A key press through the GL window's procedure: down before the next frame, up after.
    void PressKey(int key);
    void ReleaseKey(int key);

    // Two frames counted with the given method and passes (two, so that the markers see the
    // light where the scene has it), then their stencil buffer.
    std::vector<std::uint8_t> CountedStencil(render::CountingMethod method,
                                             render::StencilPasses passes);

    // Bottom row first, from the back buffer the frame was drawn into.
    std::vector<std::uint8_t> ReadRGB() const;
    std::vector<std::uint8_t> ReadStencil() const;
    std::vector<float> ReadDepth() const;

    int width_;
    int height_;
};

// Changes the working directory for as long as it lives.
class WorkingDirectory {
public:
    explicit WorkingDirectory(const std::string& path);
    ~WorkingDirectory();
    WorkingDirectory(const WorkingDirectory&) = delete;
    WorkingDirectory& operator=(const WorkingDirectory&) = delete;

private:
    std::string previous_;
};

}  // namespace demotest
