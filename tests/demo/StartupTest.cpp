// The start-up on the offscreen driver: the whole run, its failure paths and the state it sets.
#include <GL/gl.h>
#include <gtest/gtest.h>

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
#include "platform/Keys.h"
#include "platform/MessageBox.h"
#include "platform/Window.h"
#include "tests/demo/Pump.h"

namespace {

// A clock that presses Escape in the GL window after a number of readings, as a user would
// after watching for a while.
int readings = 0;
// Compared with the count after it has been raised, so the first reading is number 1. The test
// sets both counters before it installs the clock.
int escapeAfter = 0;
// Time moves on by 16 per reading, whatever the real time: reading 1 gives 16 and reading 40 gives
// 640. The comparison is for equality, so one key press is pushed and not one per later reading.
// The window handle is looked up at that moment, because it does not exist yet when the clock is
// installed.
std::uint32_t EscapingClock() {
    if (++readings == escapeAfter) {
        platform::PushTestEvent(mainWindow.window, platform::TestEvent::KeyDown,
                                platform::keys::Escape);
    }
    return static_cast<std::uint32_t>(readings) * 16u;
}

// The start-up works on globals and on process-wide platform settings, so each test has to hand
// them back as it found them, also when an assertion ends it early.
class StartupTest : public ::testing::Test {
protected:
    void SetUp() override { testsupport::PumpMessages(); }
    // Runs after runs that have already closed the window, so Destroy is also called with a null
    // handle here. The windows go before the pump, so that messages caused by their destruction
    // are handled inside this test.
    void TearDown() override {
        mainWindow.Destroy();
        DestroyExtensionsWindow();
        extensionsShown = false;
        testsupport::PumpMessages();
        platform::SetClockOverride(nullptr);
        platform::SetHeadlessAnswer(platform::MessageBoxAnswer::Yes);
        renderOptions = RenderOptions{};
    }
};

TEST_F(StartupTest, RunsFramesUntilEscapeThenTearsDownWithCodeZero) {
    readings = 0;
    escapeAfter = 40;
    // The frame statistics are globals that outlive a run, so they start from zero here.
    frameCount = 0;
    frameTimeSum = 0;
    platform::SetClockOverride(EscapingClock);
    EXPECT_EQ(RunDemonstration(700, 500, 32, false, 2), 0);
    EXPECT_GE(readings, escapeAfter);  // frames ran: each one reads the clock
    EXPECT_EQ(mainWindow.window, nullptr);
    // With the class name free again, a later test in the same process can register it anew.
    EXPECT_FALSE(platform::IsWindowClassRegistered("OpenGL", platform::ProgramInstance()));
}

TEST_F(StartupTest, WindowFailureIsReportedAndEndsWithCodeZero) {
    // Takes the window class name before the program does, so that opening the window fails
    // without any special driver setting.
    platform::WindowClass taken{};
    taken.name = "OpenGL";
    taken.instance = platform::ProgramInstance();
    taken.procedure = platform::DefaultProcedure;
    ASSERT_TRUE(platform::RegisterWindowClass(taken));
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(RunDemonstration(700, 500, 32, false, 2), 0);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "[PROGRAM FAILURE] Window could not be open! Program is about to close.\n");
    // The class registered above is gone too: the failed run cleans up by name, so the test has
    // nothing to unregister itself.
    EXPECT_FALSE(platform::IsWindowClassRegistered("OpenGL", platform::ProgramInstance()));
}

TEST_F(StartupTest, RefusedWindowedFallbackEndsLikeAWindowFailure) {
    // Declines the question whether to go on in a window once fullscreen is refused. TearDown sets
    // the answer back to Yes.
    platform::SetHeadlessAnswer(platform::MessageBoxAnswer::No);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(RunDemonstration(800, 600, 32, true, 2), 0);
    const std::string err = ::testing::internal::GetCapturedStderr();
    // Two messages share the stream here, so each is searched for instead of comparing the whole
    // text.
    EXPECT_NE(err.find("[GLWindow] The Requested Fullscreen Mode"), std::string::npos) << err;
    EXPECT_NE(err.find("[PROGRAM FAILURE] Window could not be open!"), std::string::npos) << err;
    EXPECT_EQ(mainWindow.window, nullptr);
}

TEST_F(StartupTest, OpenWindowAndInitGLSetTheStartState) {
    renderOptions.shadows = true;  // left over from a previous run: OpenWindow resets it
    overlayVisible = false;
    // ShowCursor returns the display count after the change, so showing once and subtracting 1
    // gives the count as it was; the next call takes the probe back. From a count of 0 the probe
    // reads 1 and stores 0. If OpenWindow then hides the cursor, the count is -1, the second probe
    // reads 0, and 0 - 1 matches 0 - 1.
    const int cursorBefore = platform::ShowCursor(true) - 1;
    platform::ShowCursor(false);
    ASSERT_TRUE(OpenWindow(700, 500, 32, false, 2));
    EXPECT_FALSE(renderOptions.shadows);
    EXPECT_TRUE(overlayVisible);
    EXPECT_STREQ(statusLine, " RENDER:TEXTURE LIGHTS:ON  FOG:OFF");
    EXPECT_EQ(platform::ShowCursor(true) - 1, cursorBefore - 1);  // hidden for mouse look
    platform::ShowCursor(false);

    // Needs the GL context that OpenWindow has just made current, hence the order and the ASSERT
    // on both.
    ASSERT_TRUE(InitGL());
    EXPECT_FALSE(firstInit);
    EXPECT_EQ(clearMask, static_cast<GLbitfield>(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT));
    EXPECT_EQ(stencilMask, 255u);
    GLfloat clear[4];
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    EXPECT_FLOAT_EQ(clear[0], 0.1f);
    EXPECT_FLOAT_EQ(clear[1], 0.3f);
    EXPECT_FLOAT_EQ(clear[2], 0.5f);
    for (GLenum on :
         {GL_DEPTH_TEST, GL_BLEND, GL_NORMALIZE, GL_CULL_FACE, GL_LIGHTING, GL_TEXTURE_2D,
          GL_COLOR_MATERIAL, GL_VERTEX_ARRAY, GL_NORMAL_ARRAY, GL_TEXTURE_COORD_ARRAY}) {
        EXPECT_TRUE(glIsEnabled(on)) << std::hex << on;
    }
    EXPECT_FALSE(glIsEnabled(GL_FOG));
    EXPECT_FALSE(glIsEnabled(GL_STENCIL_TEST));
    GLint value = 0;
    glGetIntegerv(GL_DEPTH_FUNC, &value);
    EXPECT_EQ(value, GL_LEQUAL);
    glGetIntegerv(GL_BLEND_DST, &value);
    EXPECT_EQ(value, GL_ONE_MINUS_SRC_ALPHA);
    glGetIntegerv(GL_FOG_MODE, &value);
    EXPECT_EQ(value, GL_EXP);
    GLfloat density = 0;
    glGetFloatv(GL_FOG_DENSITY, &density);
    EXPECT_FLOAT_EQ(density, 0.03f);
    // GL writes two values for this query, front and back, so the array must hold both although
    // one is checked.
    GLint polygonMode[2];
    glGetIntegerv(GL_POLYGON_MODE, polygonMode);
    EXPECT_EQ(polygonMode[0], GL_FILL);

    // Half of the 700 x 500 window in each direction; the real cursor must have been moved there
    // as well.
    EXPECT_EQ(cursorCentre.x, 350);
    EXPECT_EQ(cursorCentre.y, 250);
    EXPECT_EQ(platform::GetCursorPos().x, 350);
    EXPECT_EQ(platform::GetCursorPos().y, 250);
    EXPECT_FLOAT_EQ(mouseSensitivity, 0.0625f);
    platform::ShowCursor(true);  // undo the mouse-look hide
}

TEST(StatusLineTest, ShowsTheOptionsInFixedFields) {
    struct Case {
        bool wireframe, texturing, lighting, fog;
        const char* line;
    };
    // The second row has wireframe and texturing both on and expects WIRE, so wireframe takes
    // precedence. Shorter words are padded with blanks to the width of the longest one.
    const Case cases[] = {
        {false, true, true, false, " RENDER:TEXTURE LIGHTS:ON  FOG:OFF"},
        {true, true, true, false, " RENDER:WIRE    LIGHTS:ON  FOG:OFF"},
        {false, false, false, true, " RENDER:FLAT    LIGHTS:OFF FOG:ON "},
        {true, false, false, true, " RENDER:WIRE    LIGHTS:OFF FOG:ON "},
    };
    for (const Case& c : cases) {
        renderOptions.wireframe = c.wireframe;
        renderOptions.texturing = c.texturing;
        renderOptions.lighting = c.lighting;
        renderOptions.fog = c.fog;
        UpdateStatusLine();
        EXPECT_STREQ(statusLine, c.line);
        // The fields add up to 8 + 7 + 8 + 3 + 5 + 3 = 34 characters, for any combination in the
        // table.
        EXPECT_EQ(std::strlen(statusLine), 34u);
    }
    // The options and the line built from them are both global, so the line is rebuilt after the
    // reset to keep them in step.
    renderOptions = RenderOptions{};
    UpdateStatusLine();
}

}  // namespace
