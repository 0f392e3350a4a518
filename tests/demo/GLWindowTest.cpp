// The GL window on a real offscreen SDL window and Mesa context.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "demo/GLWindow.h"
#include "demo/MainLoop.h"
#include "platform/Clock.h"
#include "platform/Cursor.h"
#include "platform/Keys.h"
#include "platform/MessageBox.h"
#include "platform/Window.h"
#include "tests/demo/Pump.h"

namespace {

using platform::TestEvent;
namespace keys = platform::keys;

// Milliseconds returned by TestClock; time stands still unless a test moves it.
std::uint32_t now = 0;
std::uint32_t TestClock() { return now; }

class GLWindowTest : public ::testing::Test {
protected:
    // The key arrays, the answer to message boxes and the clock are global, so each test sets them
    // afresh. The answer is Yes unless a test changes it before creating or switching a window.
    void SetUp() override {
        std::memset(keyStates, 0, sizeof keyStates);
        std::memset(keyPresses, 0, sizeof keyPresses);
        platform::SetHeadlessAnswer(platform::MessageBoxAnswer::Yes);
        platform::SetClockOverride(TestClock);
        now = 1000;
    }
    // Destroy also runs after tests that have already destroyed the window or failed to create it,
    // so it must tolerate having nothing to release. The remaining messages are handled while the
    // test clock is still in place.
    void TearDown() override {
        mainWindow.Destroy();
        testsupport::PumpMessages();
        platform::SetClockOverride(nullptr);
        platform::SetHeadlessAnswer(platform::MessageBoxAnswer::Yes);
    }

    // Checks the window class as well as the handles: a name left registered would make the next
    // Create fail, as CreateFailsWhenTheClassIsTakenAndDestroyFreesIt shows.
    static bool AllReleased() {
        return mainWindow.window == nullptr && mainWindow.renderContext == nullptr &&
               mainWindow.deviceContext == nullptr && mainWindow.instance == nullptr &&
               !mainWindow.fullscreen &&
               !platform::IsWindowClassRegistered("OpenGL", platform::ProgramInstance());
    }
};

TEST_F(GLWindowTest, CreateGivesTheClientAreaAndBuffersAsked) {
    ASSERT_TRUE(mainWindow.Create("OpenGL Window", 700, 500, 32, false));
    int width = 0;
    int height = 0;
    // Asks the platform for the real client size, since the window's own fields could merely
    // repeat the arguments.
    ASSERT_TRUE(platform::GetClientSize(mainWindow.window, width, height));
    EXPECT_EQ(width, 700);
    EXPECT_EQ(height, 500);
    EXPECT_EQ(mainWindow.width, 700);
    EXPECT_EQ(mainWindow.height, 500);
    EXPECT_EQ(mainWindow.rect.left, 0);
    EXPECT_EQ(mainWindow.rect.top, 0);
    EXPECT_EQ(mainWindow.rect.right - mainWindow.rect.left, 700);
    EXPECT_EQ(mainWindow.rect.bottom - mainWindow.rect.top, 500);
    EXPECT_TRUE(mainWindow.active);
    EXPECT_FALSE(mainWindow.fullscreen);
    EXPECT_EQ(mainWindow.colorBits, 32);
    EXPECT_STREQ(mainWindow.title, "OpenGL Window");
    EXPECT_NE(mainWindow.deviceContext, nullptr);

    GLint stencil = 0;
    GLint depth = 0;
    glGetIntegerv(GL_STENCIL_BITS, &stencil);
    glGetIntegerv(GL_DEPTH_BITS, &depth);
    // The stencil must have exactly the 8 bits expected, whereas a driver may give more depth bits
    // than 24.
    EXPECT_EQ(stencil, 8);
    EXPECT_GE(depth, 24);

    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], 700);
    EXPECT_EQ(viewport[3], 500);
    // 60 degrees vertical: cot(30) in y, divided by the aspect 1.4 in x.
    GLfloat projection[16];
    glGetFloatv(GL_PROJECTION_MATRIX, projection);
    // OpenGL stores matrices by column, so element 5 scales y and element 0 scales x: 1.7320508 /
    // 1.4 is about 1.237 for 700 by 500.
    EXPECT_NEAR(projection[5], 1.7320508f, 1e-5f);
    EXPECT_NEAR(projection[0], 1.7320508f / 1.4f, 1e-5f);
}

TEST_F(GLWindowTest, ActivationAtCreationRestartsTheFrameTimer) {
    now = 4321;
    // A stale value, to show that creation itself clears the frame time. No messages are pumped
    // before the checks, so the restart must happen inside Create.
    frameTime = 99;
    ASSERT_TRUE(mainWindow.Create("OpenGL Window", 700, 500, 32, false));
    EXPECT_EQ(lastFrameTick, 4321u);
    EXPECT_EQ(frameTime, 0u);
}

TEST_F(GLWindowTest, LongTitleIsCutTo55Characters) {
    const std::string longTitle(80, 'x');
    ASSERT_TRUE(mainWindow.Create(longTitle.c_str(), 64, 64, 32, false));
    EXPECT_EQ(std::string(mainWindow.title), std::string(55, 'x'));
}

TEST_F(GLWindowTest, KeysFromTheEventQueueFillKeyStates) {
    ASSERT_TRUE(mainWindow.Create("OpenGL Window", 700, 500, 32, false));
    // Handles the messages left by creation, so that those pumped below come from the pushed
    // events.
    testsupport::PumpMessages();
    for (int key : {keys::A, keys::Z, keys::Digit0 + 1, keys::Left, keys::Up, keys::Right,
                    keys::Down, keys::PageUp, keys::PageDown, keys::Space, keys::Shift}) {
        SCOPED_TRACE(key);
        ASSERT_TRUE(platform::PushTestEvent(mainWindow.window, TestEvent::KeyDown, key));
        // An empty result means that no quit was posted.
        EXPECT_FALSE(testsupport::PumpMessages().has_value());
        EXPECT_EQ(keyStates[key], 1);
        // A consumed press is set again by the keyboard's auto-repeat.
        keyStates[key] = 0;
        // The last argument marks the event as a repeat, which must set the key just as a first
        // press does.
        ASSERT_TRUE(platform::PushTestEvent(mainWindow.window, TestEvent::KeyDown, key, 1));
        testsupport::PumpMessages();
        EXPECT_EQ(keyStates[key], 1);
        ASSERT_TRUE(platform::PushTestEvent(mainWindow.window, TestEvent::KeyUp, key));
        testsupport::PumpMessages();
        EXPECT_EQ(keyStates[key], 0);
    }
    // These two keys must leave no mark in keyStates, so there is no release to push afterwards.
    for (int key : {keys::Alt, keys::F10}) {
        ASSERT_TRUE(platform::PushTestEvent(mainWindow.window, TestEvent::KeyDown, key));
        testsupport::PumpMessages();
        EXPECT_EQ(keyStates[key], 0) << key;
    }
}

TEST_F(GLWindowTest, EscapeAndCloseEachPostQuitWithCodeZero) {
    ASSERT_TRUE(mainWindow.Create("OpenGL Window", 700, 500, 32, false));
    testsupport::PumpMessages();
    ASSERT_TRUE(platform::PushTestEvent(mainWindow.window, TestEvent::KeyDown, keys::Escape));
    // PumpMessages returns an optional: comparing with 0 requires a quit to have been posted, with
    // that code, as an empty result does not equal 0.
    EXPECT_EQ(testsupport::PumpMessages(), 0);
    // Escape is turned into the quit and not recorded as a held key.
    EXPECT_EQ(keyStates[keys::Escape], 0);

    ASSERT_TRUE(platform::PushTestEvent(mainWindow.window, TestEvent::Close));
    EXPECT_EQ(testsupport::PumpMessages(), 0);
    EXPECT_TRUE(platform::IsWindow(mainWindow.window));  // the start-up destroys it later
}

TEST_F(GLWindowTest, MinimisedWindowDrawsNothingAndRestoreRestartsTheTimer) {
    ASSERT_TRUE(mainWindow.Create("OpenGL Window", 700, 500, 32, false));
    testsupport::PumpMessages();
    FrameStep();
    // The count after one drawn frame, against which the minimised and restored steps are judged.
    const std::int32_t frames = frameCount;

    ASSERT_TRUE(platform::PushTestEvent(mainWindow.window, TestEvent::Minimised));
    testsupport::PumpMessages();
    EXPECT_FALSE(mainWindow.active);
    EXPECT_EQ(mainWindow.width, 0);
    EXPECT_EQ(mainWindow.height, 0);
    GLfloat projection[16];
    glGetFloatv(GL_PROJECTION_MATRIX, projection);
    // With a height of 0 the aspect ratio would divide by zero; the projection must come out
    // without infinities or NaNs.
    for (GLfloat value : projection) EXPECT_TRUE(std::isfinite(value));

    // Five seconds pass while minimised, and the step must not count a frame.
    now += 5000;
    FrameStep();
    EXPECT_EQ(frameCount, frames);

    ASSERT_TRUE(platform::PushTestEvent(mainWindow.window, TestEvent::Restored));
    testsupport::PumpMessages();
    EXPECT_TRUE(mainWindow.active);
    EXPECT_EQ(mainWindow.width, 700);
    EXPECT_EQ(mainWindow.height, 500);
    FrameStep();
    EXPECT_EQ(frameCount, frames + 1);
    // The clock has not moved since the restore, so the frame takes 0 ms; without a restarted
    // timer it would be charged the 5000 ms.
    EXPECT_EQ(frameTime, 0u);  // the minimised time is not a frame
}

TEST_F(GLWindowTest, LosingTheFocusKeepsDrawingWithARestartedTimer) {
    ASSERT_TRUE(mainWindow.Create("OpenGL Window", 700, 500, 32, false));
    testsupport::PumpMessages();
    // Time that would count towards the next frame if losing the focus did not move the tick up to
    // now.
    now += 300;
    ASSERT_TRUE(platform::PushTestEvent(mainWindow.window, TestEvent::FocusLost));
    testsupport::PumpMessages();
    EXPECT_TRUE(mainWindow.active);
    EXPECT_EQ(lastFrameTick, now);
}

TEST_F(GLWindowTest, DestroyReleasesEverythingOnceAndCreateWorksAgain) {
    ASSERT_TRUE(mainWindow.Create("OpenGL Window", 700, 500, 32, false));
    mainWindow.Destroy();
    EXPECT_TRUE(AllReleased());
    // A second call finds nothing left and must change nothing.
    mainWindow.Destroy();
    EXPECT_TRUE(AllReleased());
    ASSERT_TRUE(mainWindow.Create("OpenGL Window", 320, 240, 32, false));
    EXPECT_EQ(mainWindow.width, 320);
}

TEST_F(GLWindowTest, CreateFailsWhenTheClassIsTakenAndDestroyFreesIt) {
    // Registers the name that Create needs, under the same instance, so that its own registration
    // is refused and no window is made.
    platform::WindowClass taken{};
    taken.name = "OpenGL";
    taken.instance = platform::ProgramInstance();
    taken.procedure = platform::DefaultProcedure;
    ASSERT_TRUE(platform::RegisterWindowClass(taken));
    EXPECT_FALSE(mainWindow.Create("OpenGL Window", 700, 500, 32, false));
    EXPECT_EQ(mainWindow.window, nullptr);
    // Destroy unregisters the class by name, even though the test and not Create registered it
    // here.
    mainWindow.Destroy();
    EXPECT_TRUE(AllReleased());
}

TEST_F(GLWindowTest, RefusedFullscreenAsksAndYesGoesOnWindowed) {
    ::testing::internal::CaptureStderr();
    // The headless display refuses 800 by 600 fullscreen. The Yes from SetUp then answers the
    // question, and Create goes on with a window of the same size.
    ASSERT_TRUE(mainWindow.Create("OpenGL Window", 800, 600, 32, true));
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "[GLWindow] The Requested Fullscreen Mode Is Not Supported By\n"
              "Your Video Card. Use Windowed Mode Instead?\n");
    EXPECT_FALSE(mainWindow.fullscreen);
    int width = 0;
    int height = 0;
    ASSERT_TRUE(platform::GetClientSize(mainWindow.window, width, height));
    EXPECT_EQ(width, 800);
    EXPECT_EQ(height, 600);
}

TEST_F(GLWindowTest, RefusedFullscreenAnsweredNoFailsAndLeavesOnlyTheClass) {
    platform::SetHeadlessAnswer(platform::MessageBoxAnswer::No);
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(mainWindow.Create("OpenGL Window", 800, 600, 32, true));
    ::testing::internal::GetCapturedStderr();
    // The refusal comes before a window exists, but the class is already registered, so Destroy is
    // still needed before AllReleased can hold.
    EXPECT_EQ(mainWindow.window, nullptr);
    EXPECT_FALSE(mainWindow.fullscreen);
    mainWindow.Destroy();
    EXPECT_TRUE(AllReleased());
}

TEST_F(GLWindowTest, FullscreenHidesTheCursorOnceAndDestroyShowsItAgain) {
    int width = 0;
    int height = 0;
    // Fullscreen is accepted at the desktop's own size, so that size is asked for rather than
    // assumed.
    ASSERT_TRUE(platform::GetDesktopSize(width, height));
    // ShowCursor changes a display counter and returns its new value. Raising it, subtracting 1
    // and lowering it again reads the counter without a lasting change: from 0 the call returns 1,
    // which gives 0, and the next call puts 0 back.
    const int before = platform::ShowCursor(true) - 1;
    platform::ShowCursor(false);
    ASSERT_TRUE(mainWindow.Create("OpenGL Window", width, height, 32, true));
    EXPECT_TRUE(mainWindow.fullscreen);
    // Exactly one lower than before: hiding the cursor twice would leave it hidden after the
    // single show in Destroy.
    EXPECT_EQ(platform::ShowCursor(true) - 1, before - 1);
    platform::ShowCursor(false);
    mainWindow.Destroy();
    EXPECT_TRUE(AllReleased());
    EXPECT_EQ(platform::ShowCursor(true) - 1, before);
    platform::ShowCursor(false);
}

TEST_F(GLWindowTest, SwitchingModesKeepsTitleAndColourDepth) {
    ASSERT_TRUE(mainWindow.Create("Switching", 320, 240, 32, false));
    int width = 0;
    int height = 0;
    ASSERT_TRUE(platform::GetDesktopSize(width, height));
    // The switches are given no title or colour depth, so both must be carried over from the
    // window being replaced.
    ASSERT_TRUE(mainWindow.SwitchToDesktopFullscreen());
    EXPECT_TRUE(mainWindow.fullscreen);
    EXPECT_EQ(mainWindow.width, width);
    EXPECT_STREQ(mainWindow.title, "Switching");
    ASSERT_TRUE(mainWindow.SwitchToWindowed(400, 300));
    EXPECT_FALSE(mainWindow.fullscreen);
    EXPECT_EQ(mainWindow.width, 400);
    EXPECT_STREQ(mainWindow.title, "Switching");
    EXPECT_EQ(mainWindow.colorBits, 32);
    EXPECT_TRUE(mainWindow.SwitchToWindowed(200, 100));  // already windowed: nothing to do
    // Still 400 and not 200: the size passed is ignored when the window is already windowed.
    EXPECT_EQ(mainWindow.width, 400);
    // A size the display does not have, refused with No: the switch fails.
    platform::SetHeadlessAnswer(platform::MessageBoxAnswer::No);
    ::testing::internal::CaptureStderr();
    // Sixteen pixels wider than the desktop, so the mode is refused.
    EXPECT_FALSE(mainWindow.SwitchToFullscreen(width + 16, height));
    ::testing::internal::GetCapturedStderr();
    // The earlier window is gone by the time the new one fails, so a caller must not go on using
    // it after false.
    EXPECT_EQ(mainWindow.window, nullptr);
}

TEST_F(GLWindowTest, SwitchToWindowedReportsAWindowThatCannotBeMade) {
    int width = 0;
    int height = 0;
    ASSERT_TRUE(platform::GetDesktopSize(width, height));
    ASSERT_TRUE(mainWindow.Create("OpenGL Window", width, height, 32, true));
    // A client area of 0 by 0 cannot be created. The fullscreen window has been given up by then,
    // so the failure leaves no window at all.
    EXPECT_FALSE(mainWindow.SwitchToWindowed(0, 0));
    EXPECT_EQ(mainWindow.window, nullptr);
}

}  // namespace
