// The display settings dialog driven as a user would, through real SDL events on the offscreen
// driver: a scripted user acts from the dialog loop's idle turns, one action at a time, giving
// the dialog frames to see each click.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "demo/DialogResource.h"
#include "demo/Extensions.h"
#include "demo/GLWindow.h"
#include "demo/SettingsDialog.h"
#include "demo/Startup.h"
#include "platform/Clock.h"
#include "platform/DialogWindow.h"
#include "platform/Keys.h"
#include "platform/MessageBox.h"
#include "platform/Window.h"
#include "tests/demo/Pump.h"

namespace {

using platform::TestEvent;
namespace keys = platform::keys;

// One step of the scripted user. The value means a key or a control id depending on the kind, and
// Perform ignores it for CloseBox.
struct Action {
    enum Kind { Press, ShiftPress, Click, CloseBox } kind;
    int value;  // key for presses, control id for clicks
};
Action Press(int key) { return {Action::Press, key}; }
Action ShiftPress(int key) { return {Action::ShiftPress, key}; }
Action Click(int id) { return {Action::Click, id}; }
Action CloseBox() { return {Action::CloseBox, 0}; }

// Idle turns left to the dialog after an action: enough for the events to be taken and for
// the press and release frames of a click.
constexpr int kTurnsPerAction = 6;

// The state shared by a test and the hook: the test fills in the actions, ScriptedUser works
// through them and records what it saw, and the test reads the record once the dialog has ended.
// `next` counts the actions already started, so it equals actions.size() when the whole script was
// played.
struct Script {
    std::vector<Action> actions;
    std::size_t next = 0;
    int wait = 0;
    int turns = 0;
    // What the user saw when the dialog first came up.
    bool sawDialog = false;
    bool visible = false;
    int focusedId = 0;
    std::vector<int> checked;
    int clientWidth = 0;
    int clientHeight = 0;
    platform::DialogFontMetrics metrics{};
    platform::Rect colourRects[3]{};  // "32 bit", "24 bit", "16 bit"
    // Starts as true, the opposite of what the test expects, so the check passes only if the first
    // turn really asked the procedure.
    bool otherCommandHandled = true;
};
// Global because ScriptedUser is handed nothing but the dialog. Assign a fresh Script before each
// run, or the old position, turn count and record carry over.
Script script;

// Only queues the events; the dialog takes them in its later turns, so their effect cannot be
// checked on return. A control that is not found fails the test, and no click is queued for it.
void Perform(Dialog& dialog, const Action& action) {
    platform::WindowHandle window = dialog.Window();
    switch (action.kind) {
        case Action::Press:
        case Action::ShiftPress:
            // Shift goes down before the key and up after it, so that the dialog sees the key
            // while Shift is held and later actions are not shifted.
            if (action.kind == Action::ShiftPress) {
                platform::PushTestEvent(window, TestEvent::KeyDown, keys::Shift);
            }
            platform::PushTestEvent(window, TestEvent::KeyDown, action.value);
            platform::PushTestEvent(window, TestEvent::KeyUp, action.value);
            if (action.kind == Action::ShiftPress) {
                platform::PushTestEvent(window, TestEvent::KeyUp, keys::Shift);
            }
            break;
        case Action::Click: {
            platform::Rect r{};
            ASSERT_TRUE(dialog.ControlRect(action.value, r)) << action.value;
            // Left part of the control: the box or button face, whatever the label's length.
            const int x = r.left + 5;
            const int y = (r.top + r.bottom) / 2;
            platform::PushTestEvent(window, TestEvent::LeftButtonDown, x, y);
            platform::PushTestEvent(window, TestEvent::LeftButtonUp, x, y);
            break;
        }
        case Action::CloseBox:
            platform::PushTestEvent(window, TestEvent::Close);
            break;
    }
}

// Called on each idle turn of the dialog. The first turn records the dialog's initial state before
// any input and then goes on to start the first action. With six turns of waiting, actions start
// seven turns apart: on turns 1, 8, 15 and so on.
void ScriptedUser(Dialog& dialog) {
    ++script.turns;
    // A limit for a dialog that never closes. The longest script here has eight actions, the last
    // of which starts on turn 50, so 2000 leaves ample room.
    ASSERT_LT(script.turns, 2000) << "the dialog did not end";
    if (!script.sawDialog) {
        script.sawDialog = true;
        script.visible = dialog.IsVisible();
        script.focusedId = dialog.FocusedId();
        // Treats the button ids as one unbroken range, so the checked ids are collected in
        // ascending order, and the expected list has to be written in that order too.
        for (int id = kIdResolution1024; id <= kIdVsyncLeave; ++id) {
            if (dialog.IsButtonChecked(id)) script.checked.push_back(id);
        }
        platform::GetClientSize(dialog.Window(), script.clientWidth, script.clientHeight);
        platform::GetDialogFontMetrics(dialog.Window(), script.metrics);
        dialog.ControlRect(kIdColour32, script.colourRects[0]);
        dialog.ControlRect(kIdColour24, script.colourRects[1]);
        dialog.ControlRect(kIdColour16, script.colourRects[2]);
        // Calls the procedure directly instead of clicking, to learn whether it claims a command
        // that the test expects it to leave unhandled.
        script.otherCommandHandled =
            SettingsDialogProcedure(dialog, DialogMessage{DialogMessageKind::Command, 1006});
    }
    if (script.wait > 0) {
        --script.wait;
        return;
    }
    if (script.next < script.actions.size()) {
        Perform(dialog, script.actions[script.next++]);
        script.wait = kTurnsPerAction;
    }
}

class SettingsDialogTest : public ::testing::Test {
protected:
    // Drains the queue first, so that a key or quit message left by an earlier test does not reach
    // this dialog, and installs the hook only once the script is fresh.
    void SetUp() override {
        testsupport::PumpMessages();
        script = Script{};
        SetSettingsDialogHook(ScriptedUser);
    }
    // Also runs after a fatal assertion, which may have skipped a test's own clean-up, so the
    // clock and the headless answer are put back here as well. The queue is drained after the
    // windows are destroyed, to catch messages that this causes.
    void TearDown() override {
        SetSettingsDialogHook(nullptr);
        mainWindow.Destroy();
        DestroyExtensionsWindow();
        extensionsShown = false;
        testsupport::PumpMessages();
        platform::SetClockOverride(nullptr);
        platform::SetHeadlessAnswer(platform::MessageBoxAnswer::Yes);
    }

    // Runs the dialog alone with the user's actions.
    static void RunDialog(std::vector<Action> actions) {
        script.actions = std::move(actions);
        // displaySettings is global, so without this the choices of one table row would be the
        // starting point of the next.
        ResetDisplaySettings();
        ASSERT_TRUE(RunSettingsDialog());
        EXPECT_EQ(script.next, script.actions.size()) << "the dialog ended before the script";
    }
};

TEST_F(SettingsDialogTest, ComesUpWithTheDefaultsAndOkKeepsThem) {
    RunDialog({Press(keys::Return)});
    EXPECT_TRUE(script.visible);
    EXPECT_EQ(script.focusedId, kIdOk);
    EXPECT_EQ(script.checked, (std::vector<int>{kIdResolution1024, kIdColour32, kIdVsyncLeave}));
    EXPECT_FALSE(script.otherCommandHandled);

    // 179 x 150 dialog units in the dialog font: a quarter character wide, an eighth high.
    EXPECT_GE(script.metrics.averageCharWidth, 4);
    EXPECT_LE(script.metrics.averageCharWidth, 10);
    EXPECT_GE(script.metrics.height, 9);
    EXPECT_LE(script.metrics.height, 18);
    // Adding half the divisor rounds to the nearest pixel. With a character width of 7, (1253 + 2)
    // / 4 gives 313; with a height of 13, (1950 + 4) / 8 gives 244.
    EXPECT_EQ(script.clientWidth, (179 * script.metrics.averageCharWidth + 2) / 4);
    EXPECT_EQ(script.clientHeight, (150 * script.metrics.height + 4) / 8);
    // Created 24, 16, 32 but standing 32, 24, 16 from the top.
    EXPECT_LT(script.colourRects[0].top, script.colourRects[1].top);
    EXPECT_LT(script.colourRects[1].top, script.colourRects[2].top);

    EXPECT_TRUE(displaySettings.done);
    EXPECT_TRUE(displaySettings.accepted);
    EXPECT_FALSE(displaySettings.fullscreen);
    // The resolution is a number for the button: 1 for 1024, 2 for 800, 3 for 640. Likewise vsync
    // is 0 for on, 1 for off and 2 for leave, while colorBits holds the depth itself.
    EXPECT_EQ(displaySettings.resolution, 1);
    EXPECT_EQ(displaySettings.vsync, 2);
    EXPECT_EQ(displaySettings.colorBits, 32);
    // Turns the choices into pixels, so width and height are compared only after this call.
    // Windowed, the result is 700 x 500 although the 1024 button is checked.
    ChooseWindowSize(displaySettings);
    EXPECT_EQ(displaySettings.width, 700);
    EXPECT_EQ(displaySettings.height, 500);
}

TEST_F(SettingsDialogTest, OkReportsTheChoicesMadeWithKeyboardOrMouse) {
    struct Outcome {
        bool fullscreen;
        int resolution;
        int vsync;
        int colorBits;
        int width;
        int height;
    };
    struct Case {
        const char* what;
        std::vector<Action> actions;
        Outcome outcome;
    };
    // The focus starts on OK. In the first row two Tabs reach Resolution, Down moves from 1024 to
    // 800, two more Tabs reach Fullscreen, Space checks it and Return accepts. Shift+Tab from OK
    // wraps round to VSync, the last stop.
    const Case cases[] = {
        // Tab order: OK, Cancel, Resolution, Color depth, Fullscreen, VSync.
        {"keys: fullscreen 800 x 600",
         {Press(keys::Tab), Press(keys::Tab), Press(keys::Down), Press(keys::Tab), Press(keys::Tab),
          Press(keys::Space), Press(keys::Return)},
         {true, 2, 2, 32, 800, 600}},
        {"keys: Up wraps to 640 x 480, which means nothing windowed",
         {Press(keys::Tab), Press(keys::Tab), Press(keys::Up), Press(keys::Return)},
         {false, 3, 2, 32, 700, 500}},
        {"keys: Shift+Tab reaches VSync backwards, Left moves to Off",
         {ShiftPress(keys::Tab), Press(keys::Left), Press(keys::Return)},
         {false, 1, 1, 32, 700, 500}},
        {"keys: Down from 32 bit gives 24 bit; Space presses OK",
         {Press(keys::Tab), Press(keys::Tab), Press(keys::Tab), Press(keys::Down),
          ShiftPress(keys::Tab), ShiftPress(keys::Tab), ShiftPress(keys::Tab), Press(keys::Space)},
         {false, 1, 2, 24, 700, 500}},
        {"mouse: fullscreen 640 x 480, vsync on",
         {Click(kIdResolution640), Click(kIdFullscreen), Click(kIdVsyncOn), Click(kIdOk)},
         {true, 3, 0, 32, 640, 480}},
        {"mouse: fullscreen 1024 x 768 at 16 bits, vsync off",
         {Click(kIdColour16), Click(kIdVsyncOff), Click(kIdFullscreen), Click(kIdOk)},
         {true, 1, 1, 16, 1024, 768}},
        {"mouse: fullscreen checked twice is off again",
         {Click(kIdFullscreen), Click(kIdResolution800), Click(kIdFullscreen), Click(kIdOk)},
         {false, 2, 2, 32, 700, 500}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        script = Script{};
        RunDialog(c.actions);
        const Outcome& want = c.outcome;
        EXPECT_TRUE(displaySettings.accepted);
        EXPECT_EQ(displaySettings.fullscreen, want.fullscreen);
        EXPECT_EQ(displaySettings.resolution, want.resolution);
        EXPECT_EQ(displaySettings.vsync, want.vsync);
        EXPECT_EQ(displaySettings.colorBits, want.colorBits);
        ChooseWindowSize(displaySettings);
        EXPECT_EQ(displaySettings.width, want.width);
        EXPECT_EQ(displaySettings.height, want.height);
    }
}

// Goes through RunProgram instead of RunDialog, because the exit code and the absence of windows
// show only when the whole program runs.
TEST_F(SettingsDialogTest, EndingWithoutOkOpensNoWindowAndExitsWithZero) {
    struct Case {
        const char* what;
        std::vector<Action> actions;
    };
    const Case cases[] = {
        {"Cancel button", {Click(kIdCancel)}},
        {"Escape", {Press(keys::Escape)}},
        {"close box", {CloseBox()}},
        {"Enter with the focus on Cancel", {Press(keys::Tab), Press(keys::Return)}},
        {"choices made, then Escape", {Click(kIdFullscreen), Press(keys::Escape)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        script = Script{};
        script.actions = c.actions;
        EXPECT_EQ(RunProgram(), 0);
        EXPECT_EQ(script.next, script.actions.size());
        EXPECT_TRUE(displaySettings.done);
        EXPECT_FALSE(displaySettings.accepted);
        // OpenWindow never ran: neither the extensions window nor the GL window was made.
        EXPECT_FALSE(platform::IsWindowClassRegistered("OpenGLExt", platform::ProgramInstance()));
        EXPECT_FALSE(platform::IsWindowClassRegistered("OpenGL", platform::ProgramInstance()));
        EXPECT_EQ(mainWindow.window, nullptr);
    }
}

// The whole program after OK: a clock that records the GL window's size and presses Escape in
// it after a number of readings (each frame reads the clock once).
int readings = 0;
// Copies of the window's state taken while it is open, since the window is gone by the time
// RunProgram returns. seenFullscreen starts as true so that expecting false fails if the copy was
// never made.
int seenWidth = 0;
int seenHeight = 0;
bool seenFullscreen = true;
// Time advances 16 per reading, so the 30th returns 480. Testing for exactly 30 sends Escape once,
// and the GL window must be open by then because both the copies and the key press need it.
std::uint32_t RecordingClock() {
    if (++readings == 30) {
        seenWidth = mainWindow.width;
        seenHeight = mainWindow.height;
        seenFullscreen = mainWindow.fullscreen;
        platform::PushTestEvent(mainWindow.window, TestEvent::KeyDown, keys::Escape);
    }
    return static_cast<std::uint32_t>(readings) * 16u;
}

TEST_F(SettingsDialogTest, OkOpensTheWindowWithTheChosenSize) {
    struct Case {
        const char* what;
        std::vector<Action> actions;
        int width;
        int height;
        // Whether the run must report on stderr that the fullscreen mode was refused.
        bool askedFallback;
    };
    const Case cases[] = {
        {"windowed whatever the resolution",
         {Click(kIdResolution640), Press(keys::Return)},
         700,
         500,
         false},
        // The offscreen display has one mode, so 800 x 600 is refused; Yes goes on windowed.
        {"refused fullscreen answered Yes",
         {Click(kIdFullscreen), Click(kIdResolution800), Press(keys::Return)},
         800,
         600,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        script = Script{};
        script.actions = c.actions;
        // The clock acts only on reaching 30, so a count carried over from the previous case would
        // never send Escape and the program would not be told to end.
        readings = 0;
        seenWidth = seenHeight = 0;
        seenFullscreen = true;
        platform::SetHeadlessAnswer(platform::MessageBoxAnswer::Yes);
        platform::SetClockOverride(RecordingClock);
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(RunProgram(), 0);
        const std::string err = ::testing::internal::GetCapturedStderr();
        platform::SetClockOverride(nullptr);
        EXPECT_GE(readings, 30) << "no frames ran";
        EXPECT_EQ(seenWidth, c.width);
        EXPECT_EQ(seenHeight, c.height);
        EXPECT_FALSE(seenFullscreen);
        // Compares two truth values, so the message must appear in the refused case and must be
        // absent from the windowed one. The refused case still expects 800 x 600, the size chosen
        // for fullscreen, not the usual 700 x 500.
        EXPECT_EQ(err.find("[GLWindow] The Requested Fullscreen Mode") != std::string::npos,
                  c.askedFallback)
            << err;
        EXPECT_EQ(mainWindow.window, nullptr);
        // RunProgram leaves the extensions window and its class behind, so they are removed here
        // before the next case starts the program again.
        DestroyExtensionsWindow();
    }
}

}  // namespace
