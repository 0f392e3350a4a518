// Frame time and frame rate with a clock the test controls.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <new>

#include "demo/Extensions.h"
#include "demo/GLWindow.h"
#include "demo/MainLoop.h"
#include "platform/Clock.h"
#include "tests/demo/Pump.h"

// Counts C++ allocations while a test asks for it, to show that a frame allocates nothing.
namespace {
// Raised only around the measured frames: the operator new below serves the whole program, so the
// test framework's allocations would otherwise be counted too.
bool countAllocations = false;
long allocations = 0;
}  // namespace

// Replaces the global operator, which the default array form calls as well. A size of 0 asks for
// one byte, because malloc(0) may return null while operator new must return a pointer or throw.
void* operator new(std::size_t size) {
    if (countAllocations) ++allocations;
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
// Memory from the malloc above must go back through free, so both forms of delete are replaced
// along with new.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

std::uint32_t now = 0;
std::uint32_t TestClock() { return now; }

class FrameTimingTest : public ::testing::Test {
protected:
    // The clock is installed before the window is created, since activation reads it to restart
    // the frame timer. The counters are globals that outlive a test, so they are cleared once the
    // creation messages are handled.
    void SetUp() override {
        platform::SetClockOverride(TestClock);
        now = 10000;
        ASSERT_TRUE(mainWindow.Create("OpenGL Window", 64, 64, 32, false));
        testsupport::PumpMessages();
        frameCount = 0;
        frameTimeSum = 0;
        framesPerSecond = 0;
        std::memset(fpsText, 0, sizeof fpsText);
    }
    void TearDown() override {
        mainWindow.Destroy();
        testsupport::PumpMessages();
        platform::SetClockOverride(nullptr);
        extensionsShown = false;
    }
    // Moves the clock on first, so that the step measures exactly this many milliseconds.
    void Frame(std::uint32_t milliseconds) {
        now += milliseconds;
        FrameStep();
    }
};

TEST_F(FrameTimingTest, RateIsUpdatedOnlyPast500Milliseconds) {
    RestartFrameTimer();
    for (int i = 0; i < 5; ++i) Frame(100);
    EXPECT_EQ(frameTime, 100u);
    EXPECT_EQ(frameTimeSum, 500u);  // exactly 500 is not yet past it
    EXPECT_EQ(framesPerSecond, 0.0f);
    EXPECT_STREQ(fpsText, "");

    // The sixth frame brings the sum to 600 ms: 6 frames in 0.6 s are 10 a second, and count and
    // sum start again from 0.
    Frame(100);
    EXPECT_FLOAT_EQ(framesPerSecond, 10.0f);
    EXPECT_STREQ(fpsText, "FPS:  10.0");
    EXPECT_EQ(frameCount, 0);
    EXPECT_EQ(frameTimeSum, 0u);
}

TEST_F(FrameTimingTest, TextKeepsTenCharacters) {
    struct Case {
        // The frame drawn by the test adds one to this: 4999 becomes 5000 frames in 501 ms, which
        // is 9980.04 a second.
        std::int32_t framesBefore;
        std::uint32_t lastFrame;
        const char* text;
    };
    const Case cases[] = {
        {9, 501, "FPS:  20.0"},     // 10 frames in 501 ms
        {4999, 501, "FPS:9980.0"},  // exactly ten characters
        {5010, 501, "FPS:10002."},  // "FPS:10002.0" cut to the buffer
        {20000, 501, "FPS:39922."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        RestartFrameTimer();
        frameCount = c.framesBefore;
        frameTimeSum = 0;
        Frame(c.lastFrame);
        EXPECT_STREQ(fpsText, c.text);
        EXPECT_EQ(fpsText[10], '\0');
    }
}

TEST_F(FrameTimingTest, FrameTimeIsRightAcrossTheClockWrap) {
    now = 0xFFFFFF00u;
    RestartFrameTimer();
    // 0xFFFFFF00 + 0x140 overflows 32 bits and leaves 0x40; the unsigned difference of the two
    // ticks is still 0x140, or 320 ms.
    Frame(0x140);  // now wraps to 0x40
    EXPECT_EQ(now, 0x40u);
    EXPECT_EQ(frameTime, 0x140u);
    EXPECT_EQ(lastFrameTick, 0x40u);
}

TEST_F(FrameTimingTest, ShownExtensionsWindowPausesEverything) {
    RestartFrameTimer();
    Frame(20);
    extensionsShown = true;
    Frame(1000);
    EXPECT_EQ(frameCount, 1);
    EXPECT_EQ(frameTime, 20u);
    // The tick stays at the 20 ms frame, so the paused step took no time into account.
    EXPECT_EQ(lastFrameTick, now - 1000);
}

TEST_F(FrameTimingTest, FrameStepAllocatesNothing) {
    RestartFrameTimer();
    for (int i = 0; i < 20; ++i) Frame(30);  // warm up the driver
    allocations = 0;
    countAllocations = true;
    // At 30 ms a frame the sum passes 500 on the 17th frame (510 ms), so the formatting of the
    // text is measured as well.
    for (int i = 0; i < 200; ++i) Frame(30);  // several frame-rate updates among them
    // Lowered before the checks, which may allocate themselves.
    countAllocations = false;
    EXPECT_EQ(allocations, 0);
    EXPECT_STRNE(fpsText, "");
}

}  // namespace
