// The extension query, the swap interval and the extensions window on the offscreen driver.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "demo/Controls.h"
#include "demo/Extensions.h"
#include "demo/FrameRendering.h"
#include "demo/GLWindow.h"
#include "demo/MainLoop.h"
#include "demo/RenderOptions.h"
#include "demo/Startup.h"
#include "platform/Clock.h"
#include "platform/Cursor.h"
#include "platform/Window.h"
#include "tests/demo/Pump.h"
#include "tests/support/GLTest.h"

namespace {

TEST(ExtensionQueryTest, FindsOnlyWholeEntries) {
    struct Case {
        const char* name;
        const char* list;
        bool found;
    };
    const Case cases[] = {
        {"", "GL_A GL_B", false},
        {"GL_A GL_B", "GL_A GL_B", false},  // a space in the name
        {"GL_A", nullptr, false},
        {"GL_A", "", false},
        {"GL_A", "GL_A", true},
        {"GL_A", "GL_A GL_B", true},
        {"GL_B", "GL_A GL_B", true},  // last entry, no trailing space
        {"GL_B", "GL_A GL_B ", true},
        {"GL_EXT_x", "GL_EXT_x_y GL_ARB_z", false},  // only the start of a longer name
        {"EXT_x", "GL_EXT_x GL_ARB_z", false},       // only the end of a longer name
        {"GL_EXT_x", "GL_EXT_x_y GL_EXT_x", true},   // a longer one first, then the entry
        {"GL_EXT_x", "GL_EXT_xGL_EXT_x", true},      // right after the previous occurrence
        {"EXT_x", "GL_EXT_xEXT_x GL_B", true},       // likewise, even inside a longer name
        {"GL_EXT_x", "GL_EXT_xGL_EXT_xy", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsExtensionSupported(c.name, c.list), c.found)
            << "\"" << c.name << "\" in \"" << (c.list != nullptr ? c.list : "(none)") << "\"";
    }
}

class ExtensionStringTest : public testsupport::GLTest {};

TEST_F(ExtensionStringTest, ReadsTheDriversList) {
    const char* list = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    ASSERT_NE(list, nullptr);
    std::string entries = list;
    while (!entries.empty() && entries.back() == ' ') entries.pop_back();
    const std::string first = entries.substr(0, entries.find(' '));
    const std::string last = entries.substr(entries.rfind(' ') + 1);
    EXPECT_TRUE(IsExtensionSupported(first.c_str()));
    EXPECT_TRUE(IsExtensionSupported(last.c_str()));
    EXPECT_FALSE(IsExtensionSupported(first.substr(0, first.size() - 1).c_str()));
    // The swap control of this window system is never in the GL list.
    EXPECT_FALSE(IsExtensionSupported("WGL_EXT_swap_control"));
}

TEST_F(ExtensionStringTest, VerticalSyncSetsTheIntervalOfTheChoice) {
    if (!platform::IsSwapControlSupported()) {
        // Nothing may change where the window system cannot set an interval.
        const int before = platform::GetSwapInterval();
        for (int vsync : {0, 1, 2}) ApplyVerticalSync(vsync);
        EXPECT_EQ(platform::GetSwapInterval(), before);
        return;
    }
    struct Step {
        int vsync;
        int interval;  // expected after the step
    };
    ASSERT_TRUE(platform::SetSwapInterval(1));
    const Step steps[] = {{2, 1}, {1, 0}, {2, 0}, {0, 1}};
    for (const Step& step : steps) {
        ApplyVerticalSync(step.vsync);
        EXPECT_EQ(platform::GetSwapInterval(), step.interval) << "vsync " << step.vsync;
    }
}

std::uint32_t now = 0;
std::uint32_t TestClock() { return now; }

class ExtensionsWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::PumpMessages();
        DestroyExtensionsWindow();
        extensionsShown = false;
        platform::SetClockOverride(TestClock);
        now = 1000;
        ASSERT_TRUE(OpenWindow(700, 500, 32, false, 2));
        testsupport::PumpMessages();
    }
    void TearDown() override {
        mainWindow.Destroy();
        DestroyExtensionsWindow();
        extensionsShown = false;
        testsupport::PumpMessages();
        platform::SetClockOverride(nullptr);
    }

    static void RightClick(platform::WindowHandle window = mainWindow.window) {
        ASSERT_TRUE(platform::PushTestEvent(window, platform::TestEvent::RightButtonDown, 10, 10));
        testsupport::PumpMessages();
    }

    // FrameStep returns at once while paused, before it reads the clock or counts a frame.
    static bool FramesPaused() {
        const std::int32_t count = frameCount;
        FrameStep();
        return frameCount == count;
    }
};

TEST_F(ExtensionsWindowTest, StartsHiddenAndTwoRightClicksPauseAndResume) {
    platform::WindowHandle created = extensionsWindow;
    ASSERT_TRUE(platform::IsWindow(created));
    EXPECT_FALSE(extensionsShown);
    EXPECT_FALSE(CreateExtensionsWindow(nullptr));  // the class is still registered
    EXPECT_EQ(extensionsWindow, created);
    int width = 0;
    int height = 0;
    ASSERT_TRUE(platform::GetClientSize(created, width, height));
    EXPECT_EQ(width, 200);
    EXPECT_EQ(height, 200);

    RightClick();
    EXPECT_TRUE(extensionsShown);
    EXPECT_EQ(extensionsWindow, created);
    EXPECT_TRUE(mainWindow.active);  // losing the focus to it does not stop anything else
    EXPECT_TRUE(FramesPaused());

    now = 5000;
    frameTime = 77;
    RightClick();
    EXPECT_FALSE(extensionsShown);
    EXPECT_EQ(extensionsWindow, created);  // hidden, not destroyed
    // The GL window has the focus again, and the pause is not counted as frame time.
    EXPECT_EQ(lastFrameTick, 5000u);
    EXPECT_EQ(frameTime, 0u);
}

// Mouse look holds the pointer in whichever window has the focus, so the pause lets it go: a
// right click must be able to reach either window, and either ends the pause.
TEST_F(ExtensionsWindowTest, EitherWindowsRightButtonEndsThePauseWithThePointerFreeMeanwhile) {
    struct Case {
        const char* what;
        bool mouseLook;
        bool hideFromExtensions;
    };
    const Case cases[] = {
        {"mouse look, hidden from the GL window", true, false},
        {"mouse look, hidden from the extensions window", true, true},
        {"no mouse look, hidden from the extensions window", false, true},
    };
    referenceFrames = false;  // the way that asks the window system for relative motion
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        renderOptions.mouseLook = c.mouseLook;
        StartMouseMotion(c.mouseLook);
        RightClick();
        ASSERT_TRUE(extensionsShown);
        EXPECT_FALSE(platform::RelativeMouseRequested());
        EXPECT_TRUE(FramesPaused());

        // The pointer wanders during the pause; none of it reaches the camera afterwards.
        ASSERT_TRUE(
            platform::PushTestEvent(extensionsWindow, platform::TestEvent::MouseMotion, 40, -25));
        testsupport::PumpMessages();
        now += 1000;
        RightClick(c.hideFromExtensions ? extensionsWindow : mainWindow.window);
        EXPECT_FALSE(extensionsShown);
        EXPECT_TRUE(platform::IsWindow(extensionsWindow));
        EXPECT_EQ(platform::RelativeMouseRequested(), c.mouseLook);
        EXPECT_EQ(lastFrameTick, now);
        int dx = 1;
        int dy = 1;
        platform::TakeMouseMotion(dx, dy);
        EXPECT_EQ(dx, 0);
        EXPECT_EQ(dy, 0);
        EXPECT_FALSE(FramesPaused());
    }
    renderOptions.mouseLook = true;
    StartMouseMotion(false);
}

TEST_F(ExtensionsWindowTest, FramesResumeInTheDemonstrationsContextAfterThePaintedPause) {
    ASSERT_EQ(platform::CurrentGLContext(), mainWindow.renderContext);
    RightClick();
    ASSERT_TRUE(extensionsShown);
    // Painting the extensions window's background brings up SDL's own renderer and context.
    ASSERT_TRUE(platform::PushTestEvent(extensionsWindow, platform::TestEvent::Exposed));
    testsupport::PumpMessages();
    EXPECT_EQ(platform::CurrentGLContext(), mainWindow.renderContext);
    RightClick();
    ASSERT_FALSE(extensionsShown);
    EXPECT_EQ(platform::CurrentGLContext(), mainWindow.renderContext);
    EXPECT_FALSE(FramesPaused());
}

TEST_F(ExtensionsWindowTest, CloseBoxKeepsThePauseUntilTheNextRightClick) {
    RightClick();
    ASSERT_TRUE(extensionsShown);
    ASSERT_TRUE(platform::PushTestEvent(extensionsWindow, platform::TestEvent::Close));
    testsupport::PumpMessages();
    EXPECT_EQ(extensionsWindow, nullptr);
    EXPECT_FALSE(platform::IsWindowClassRegistered("OpenGLExt", platform::ProgramInstance()));
    EXPECT_TRUE(extensionsShown);
    EXPECT_TRUE(FramesPaused());

    now = 8000;
    RightClick();  // resumes; makes nothing
    EXPECT_FALSE(extensionsShown);
    EXPECT_EQ(extensionsWindow, nullptr);
    EXPECT_EQ(lastFrameTick, 8000u);

    RightClick();  // a new window, shown
    EXPECT_TRUE(extensionsShown);
    EXPECT_TRUE(platform::IsWindow(extensionsWindow));
    EXPECT_TRUE(platform::IsWindowClassRegistered("OpenGLExt", platform::ProgramInstance()));
    EXPECT_TRUE(FramesPaused());
}

}  // namespace
