/*
 * Brings the demonstration up in a window of the test's size, drives it frame by frame and copies
 * its buffers back for comparison. SetUp and TearDown bracket each test with a reset of the
 * program's global state, which the helpers then share and change. Input goes in as dispatched
 * messages, and its effect shows in the next Frame. A separate guard switches the working
 * directory and restores it.
 */
#include "tests/demo/DemoFixture.h"

#include <GL/gl.h>
#include <unistd.h>

#include <climits>
#include <cstring>

#include "demo/Composition.h"
#include "demo/Controls.h"
#include "demo/FrameRendering.h"
#include "demo/GLWindow.h"
#include "demo/MainLoop.h"
#include "demo/Overlay.h"
#include "demo/RenderOptions.h"
#include "demo/Startup.h"
#include "platform/Clock.h"
#include "platform/Cursor.h"
#include "platform/Messages.h"
#include "tests/demo/ProgramState.h"
#include "tests/demo/Pump.h"

namespace demotest {

// A failed ASSERT here skips the test body, but TearDown still runs, possibly with no window open.
void DemoTest::SetUp() {
    testsupport::PumpMessages();
    ResetProgramState();
    ASSERT_TRUE(OpenWindow(width_, height_, 32, false, 1));
    ASSERT_TRUE(InitGL());
    testsupport::PumpMessages();
    ASSERT_TRUE(mainWindow.active);
    // Mouse look stays on as at start; the cursor rests on the centre unless a test moves it.
}

void DemoTest::TearDown() {
    mainWindow.Destroy();
    // Drains what the closing window left queued before the state is reset, so it cannot reach the
    // next test.
    testsupport::PumpMessages();
    platform::ShowCursor(true);  // balance the hide for mouse look
    platform::SetClockOverride(nullptr);
    ResetProgramState();
}

void DemoTest::Frame(std::uint32_t frameMs) {
    frameTime = frameMs;
    ProcessControls();
    RenderFrame();
}

namespace {
void SendKey(platform::MessageKind kind, int key) {
    platform::Message message{};
    message.kind = kind;
    message.window = mainWindow.window;
    message.key = key;
    platform::DispatchMessage(message);
}
}  // namespace

void DemoTest::PressKey(int key) { SendKey(platform::MessageKind::KeyDown, key); }
void DemoTest::ReleaseKey(int key) { SendKey(platform::MessageKind::KeyUp, key); }

std::vector<std::uint8_t> DemoTest::CountedStencil(render::CountingMethod method,
                                                   render::StencilPasses passes) {
    // These options stay set for later frames of the same test.
    shadowRenderer.options.method = method;
    shadowRenderer.options.passes = passes;
    RenderFrame();
    RenderFrame();
    return ReadStencil();
}

std::vector<std::uint8_t> DemoTest::ReadRGB() const {
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width_) * height_ * 3);
    // Rows must be packed tightly: at width 350 a row is 1050 bytes, which the default alignment
    // of 4 would pad to 1052, overrunning the vector.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, width_, height_, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

std::vector<std::uint8_t> DemoTest::ReadStencil() const {
    std::vector<std::uint8_t> stencil(static_cast<std::size_t>(width_) * height_);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width_, height_, GL_STENCIL_INDEX, GL_UNSIGNED_BYTE, stencil.data());
    return stencil;
}

std::vector<float> DemoTest::ReadDepth() const {
    std::vector<float> depth(static_cast<std::size_t>(width_) * height_);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, width_, height_, GL_DEPTH_COMPONENT, GL_FLOAT, depth.data());
    return depth;
}

WorkingDirectory::WorkingDirectory(const std::string& path) {
    char buffer[PATH_MAX];
    // If getcwd fails, previous_ stays empty and the destructor leaves the directory alone.
    if (getcwd(buffer, sizeof buffer) != nullptr) previous_ = buffer;
    EXPECT_EQ(chdir(path.c_str()), 0) << path;
}

WorkingDirectory::~WorkingDirectory() {
    if (!previous_.empty()) {
        EXPECT_EQ(chdir(previous_.c_str()), 0);
    }
}

}  // namespace demotest
