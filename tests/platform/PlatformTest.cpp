// The platform layer driven through real SDL events (offscreen driver).
#include <gtest/gtest.h>

#include <vector>

#include "platform/Clock.h"
#include "platform/Cursor.h"
#include "platform/Keys.h"
#include "platform/MessageBox.h"
#include "platform/Messages.h"
#include "platform/Window.h"
#include "tests/demo/Pump.h"

namespace {

using platform::Message;
using platform::MessageKind;
using platform::TestEvent;

// Filled by the window procedure and read by the tests. It outlives each fixture, so SetUp has to
// empty it.
std::vector<Message> received;

// Notes the message before passing it on, so the log keeps the order of arrival and the default
// handling still takes place.
std::intptr_t RecordingProcedure(platform::WindowHandle window, const Message& message) {
    received.push_back(message);
    return platform::DefaultProcedure(window, message);
}

class PlatformTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Messages left over from an earlier test are pumped out before the log is cleared; in the
        // other order they could land in this test's log.
        testsupport::PumpMessages();
        received.clear();
        platform::WindowClass windowClass{};
        windowClass.name = "Recording";
        windowClass.instance = platform::ProgramInstance();
        windowClass.procedure = RecordingProcedure;
        windowClass.hasBackground = true;
        windowClass.background = platform::Colour8{200, 200, 200};
        ASSERT_TRUE(platform::RegisterWindowClass(windowClass));
    }
    // The window goes first, because a class with a live window cannot be unregistered. Results
    // are not checked, since a test may have destroyed the window itself.
    void TearDown() override {
        platform::DestroyWindow(window_);
        testsupport::PumpMessages();
        platform::UnregisterWindowClass("Recording", platform::ProgramInstance());
    }

    // Keeps the handle in the fixture so that TearDown destroys the window; a second call would
    // overwrite the first handle. Returns null when creation is refused, so callers assert on it.
    platform::WindowHandle MakeWindow(int width = 200, int height = 200) {
        platform::WindowDescription description{};
        description.className = "Recording";
        description.instance = platform::ProgramInstance();
        description.title = "OpenGL Extensions";
        description.style = platform::WindowStyle::CaptionClose;
        description.x = 100;
        description.y = 100;
        description.width = width;
        description.height = height;
        window_ = platform::CreateWindow(description);
        return window_;
    }

    // Returns what arrived since the log was last cleared, including messages sent directly before
    // this call, and leaves the log empty. Pumping comes first so that queued events have reached
    // the procedure.
    std::vector<Message> Take() {
        testsupport::PumpMessages();
        std::vector<Message> messages = received;
        received.clear();
        return messages;
    }

    platform::WindowHandle window_ = nullptr;
};

// SetUp has already registered this name for this instance, so registering it again must fail
// until the class has been removed.
TEST_F(PlatformTest, ClassesRegisterOnceAndUnregisterOnlyWithoutWindows) {
    platform::WindowClass again{};
    again.name = "Recording";
    again.instance = platform::ProgramInstance();
    again.procedure = RecordingProcedure;
    EXPECT_FALSE(platform::RegisterWindowClass(again));

    ASSERT_NE(MakeWindow(), nullptr);
    EXPECT_FALSE(platform::UnregisterWindowClass("Recording", platform::ProgramInstance()));
    EXPECT_TRUE(platform::DestroyWindow(window_));
    // Destroying the same handle twice is reported as a failure on the second call.
    EXPECT_FALSE(platform::DestroyWindow(window_));
    // Cleared so that TearDown does not pass on the handle of a window already gone.
    window_ = nullptr;
    EXPECT_TRUE(platform::UnregisterWindowClass("Recording", platform::ProgramInstance()));
    EXPECT_FALSE(platform::IsWindowClassRegistered("Recording", platform::ProgramInstance()));
    EXPECT_TRUE(platform::RegisterWindowClass(again));
}

TEST_F(PlatformTest, CreateWindowRefusesUnknownClassAndEmptySize) {
    platform::WindowDescription description{};
    description.className = "NoSuchClass";
    description.instance = platform::ProgramInstance();
    description.width = 10;
    description.height = 10;
    EXPECT_EQ(platform::CreateWindow(description), nullptr);
    // The class is registered here, so the zero width alone causes the refusal.
    EXPECT_EQ(MakeWindow(0, 200), nullptr);
}

TEST_F(PlatformTest, CreationSendsSizeAndShowingActivatesOnce) {
    ASSERT_NE(MakeWindow(), nullptr);
    ASSERT_EQ(received.size(), 1u);  // sent from inside CreateWindow
    EXPECT_EQ(received[0].kind, MessageKind::Size);
    EXPECT_EQ(received[0].width, 200);
    EXPECT_EQ(received[0].height, 200);
    received.clear();

    // The log is read without pumping, so the activation has to be sent before ShowWindow returns.
    platform::ShowWindow(window_, true);
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].kind, MessageKind::Activate);
    EXPECT_TRUE(received[0].active);
    EXPECT_FALSE(received[0].minimised);
    received.clear();

    // The window system's own news of the same state adds nothing.
    platform::PushTestEvent(window_, TestEvent::Shown);
    platform::PushTestEvent(window_, TestEvent::FocusGained);
    // Other kinds of message may arrive here; just a second activation is ruled out.
    for (const Message& m : Take()) EXPECT_NE(m.kind, MessageKind::Activate);
}

// The sides 300 and 100 differ, so a swapped width and height would show when the size comes back.
TEST_F(PlatformTest, MinimiseAndRestoreGiveSizeAndActivation) {
    ASSERT_NE(MakeWindow(300, 100), nullptr);
    platform::ShowWindow(window_, true);
    // Drops the messages from creating and showing the window, so the counts below cover the
    // pushed events alone.
    received.clear();

    ASSERT_TRUE(platform::PushTestEvent(window_, TestEvent::FocusLost));
    std::vector<Message> lost = Take();
    ASSERT_EQ(lost.size(), 1u);
    EXPECT_EQ(lost[0].kind, MessageKind::Activate);
    EXPECT_FALSE(lost[0].active);
    EXPECT_FALSE(lost[0].minimised);

    // Focus is already lost, yet minimising still sends an activation message, now with the
    // minimised flag, and then a size of 0 x 0.
    ASSERT_TRUE(platform::PushTestEvent(window_, TestEvent::Minimised));
    std::vector<Message> minimised = Take();
    ASSERT_EQ(minimised.size(), 2u);
    EXPECT_EQ(minimised[0].kind, MessageKind::Activate);
    EXPECT_TRUE(minimised[0].minimised);
    EXPECT_EQ(minimised[1].kind, MessageKind::Size);
    EXPECT_EQ(minimised[1].width, 0);
    EXPECT_EQ(minimised[1].height, 0);

    // Restoring activates the window by itself, with no focus event pushed, and the size message
    // brings back the sides from before.
    ASSERT_TRUE(platform::PushTestEvent(window_, TestEvent::Restored));
    std::vector<Message> restored = Take();
    ASSERT_EQ(restored.size(), 2u);
    EXPECT_EQ(restored[0].kind, MessageKind::Activate);
    EXPECT_TRUE(restored[0].active);
    EXPECT_FALSE(restored[0].minimised);
    EXPECT_EQ(restored[1].kind, MessageKind::Size);
    EXPECT_EQ(restored[1].width, 300);
    EXPECT_EQ(restored[1].height, 100);
}

TEST_F(PlatformTest, KeysArriveWithVirtualKeyCodes) {
    ASSERT_NE(MakeWindow(), nullptr);
    namespace k = platform::keys;
    const int plainKeys[] = {k::A,     k::Z,      k::A + 8,   k::Digit0, k::Digit0 + 9, k::Left,
                             k::Up,    k::Right,  k::Down,    k::PageUp, k::PageDown,   k::Space,
                             k::Shift, k::Escape, k::Control, k::F1,     k::Numpad0 + 5};
    // Throws away the size message from creation, which would otherwise be counted with the first
    // key.
    Take();
    for (int key : plainKeys) {
        SCOPED_TRACE(key);
        ASSERT_TRUE(platform::PushTestEvent(window_, TestEvent::KeyDown, key));
        ASSERT_TRUE(platform::PushTestEvent(window_, TestEvent::KeyUp, key));
        std::vector<Message> messages = Take();
        // Exactly two, so a key press may not bring a further message of another kind.
        ASSERT_EQ(messages.size(), 2u);
        EXPECT_EQ(messages[0].kind, MessageKind::KeyDown);
        EXPECT_EQ(messages[0].key, key);
        EXPECT_EQ(messages[1].kind, MessageKind::KeyUp);
        EXPECT_EQ(messages[1].key, key);
    }
    // Alt and F10 open the window menu on the system we mimic; they are never plain keys.
    for (int key : {k::Alt, k::F10}) {
        SCOPED_TRACE(key);
        // Just the press is pushed, so one message is expected.
        ASSERT_TRUE(platform::PushTestEvent(window_, TestEvent::KeyDown, key));
        std::vector<Message> messages = Take();
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].kind, MessageKind::SystemKeyDown);
        EXPECT_EQ(messages[0].key, key);
    }
}

// The close event and the quit request are made before the paint message is posted, yet the paint
// message must be read first. Quit waits until the close event has been delivered.
TEST_F(PlatformTest, PostedMessagesComeFirstAndQuitLast) {
    ASSERT_NE(MakeWindow(), nullptr);
    received.clear();
    ASSERT_TRUE(platform::PushTestEvent(window_, TestEvent::Close));
    platform::PostQuit(7);
    Message posted{};
    posted.kind = MessageKind::Paint;
    posted.window = window_;
    ASSERT_TRUE(platform::PostMessage(posted));

    // Messages are peeked one at a time and not dispatched, so their order can be checked
    // directly.
    Message m;
    ASSERT_TRUE(platform::PeekMessage(m));
    EXPECT_EQ(m.kind, MessageKind::Paint);
    ASSERT_TRUE(platform::PeekMessage(m));
    EXPECT_EQ(m.kind, MessageKind::Close);
    EXPECT_EQ(m.window, window_);
    ASSERT_TRUE(platform::PeekMessage(m));
    EXPECT_EQ(m.kind, MessageKind::Quit);
    EXPECT_EQ(m.exitCode, 7);
    // Quit is handed out once; after it the queue is empty.
    EXPECT_FALSE(platform::PeekMessage(m));
}

// Both routes are covered: one message is posted and one comes from a key event, and both are
// still waiting when the window is destroyed.
TEST_F(PlatformTest, MessagesOfADestroyedWindowAreDropped) {
    ASSERT_NE(MakeWindow(), nullptr);
    Message posted{};
    posted.kind = MessageKind::Paint;
    posted.window = window_;
    ASSERT_TRUE(platform::PostMessage(posted));
    ASSERT_TRUE(platform::PushTestEvent(window_, TestEvent::KeyDown, platform::keys::A));
    platform::DestroyWindow(window_);
    window_ = nullptr;
    // Cleared after the destruction, so that messages sent while creating or destroying the window
    // do not count.
    received.clear();
    Message m;
    while (platform::PeekMessage(m)) EXPECT_EQ(platform::DispatchMessage(m), 0);
    EXPECT_TRUE(received.empty());
}

TEST(CursorTest, ShowCounterNeedsOneShowPerHide) {
    // ShowCursor returns the count after its change, so one less is the count before this call,
    // and the hide on the next line returns to it. From 0 the calls give 1, 0, -1, -2, -1, 0,
    // which leaves the shared counter as it was found.
    const int start = platform::ShowCursor(true) - 1;
    platform::ShowCursor(false);
    EXPECT_EQ(platform::ShowCursor(false), start - 1);
    EXPECT_EQ(platform::ShowCursor(false), start - 2);
    EXPECT_EQ(platform::ShowCursor(true), start - 1);
    EXPECT_EQ(platform::ShowCursor(true), start);
}

TEST_F(PlatformTest, CursorPositionFollowsMotionWhereItCannotBeWarped) {
    ASSERT_NE(MakeWindow(), nullptr);
    platform::SetCursorPos(350, 250);
    EXPECT_EQ(platform::GetCursorPos().x, 350);
    EXPECT_EQ(platform::GetCursorPos().y, 250);
    // The motion is relative: 350 + 5 gives 355 and 250 - 3 gives 247.
    ASSERT_TRUE(platform::PushTestEvent(window_, TestEvent::MouseMotion, 5, -3));
    // Called for its pumping, which takes in the motion event; the messages themselves are not
    // needed.
    Take();
    EXPECT_EQ(platform::GetCursorPos().x, 355);
    EXPECT_EQ(platform::GetCursorPos().y, 247);
}

TEST(MessageBoxTest, HeadlessBoxPrintsAndGivesTheTestsAnswer) {
    using platform::MessageBoxAnswer;
    using platform::MessageBoxButtons;
    for (MessageBoxAnswer answer : {MessageBoxAnswer::Yes, MessageBoxAnswer::No}) {
        // The answer stays set across calls, so each round sets its own before opening a box.
        platform::SetHeadlessAnswer(answer);
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(
            platform::ShowMessageBox(nullptr, "Line one\nline two", "Caption",
                                     MessageBoxButtons::YesNo, platform::MessageBoxIcon::Warning),
            answer);
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), "[Caption] Line one\nline two\n");
        // A box with just an Ok button answers Ok whatever the headless answer is, even in the
        // round set to No.
        EXPECT_EQ(platform::ShowMessageBox(nullptr, "t", "c", MessageBoxButtons::Ok,
                                           platform::MessageBoxIcon::None),
                  MessageBoxAnswer::Ok);
    }
    // The loop ends on No; later tests in this process get Yes.
    platform::SetHeadlessAnswer(MessageBoxAnswer::Yes);
}

TEST(DisplayModeTest, OnlyAModeTheDisplayHasIsAccepted) {
    int width = 0;
    int height = 0;
    ASSERT_TRUE(platform::GetDesktopSize(width, height));
    // One pixel wider than the desktop stands for a mode the display lacks; the next call keeps
    // the real size and changes the colour depth alone.
    EXPECT_FALSE(platform::ChangeDisplayMode(width + 1, height, 32));
    EXPECT_FALSE(platform::ChangeDisplayMode(width, height, 8));
    EXPECT_TRUE(platform::ChangeDisplayMode(width, height, 32));
    platform::RestoreDisplayMode();
}

// The clock function takes no arguments, so the test hands it the time through this variable.
std::uint32_t fixedTime = 0;
std::uint32_t FixedClock() { return fixedTime; }

TEST(ClockTest, OverrideReplacesTheClockUntilRemoved) {
    // Sixteen milliseconds before a 32-bit count wraps to 0, so the value must pass through at
    // full unsigned width.
    fixedTime = 0xFFFFFFF0u;
    platform::SetClockOverride(FixedClock);
    EXPECT_EQ(platform::TimeMs(), 0xFFFFFFF0u);
    platform::SetClockOverride(nullptr);
    // The real clock could match this value for one millisecond in about 49.7 days.
    EXPECT_NE(platform::TimeMs(), 0xFFFFFFF0u);
}

}  // namespace
