// Per-frame controls through the real start-up: held keys scaled by the frame time, one toggle
// per frame, and mouse look that always turns the free camera.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "demo/Composition.h"
#include "demo/Controls.h"
#include "demo/FrameRendering.h"
#include "demo/GLWindow.h"
#include "demo/RenderOptions.h"
#include "platform/Cursor.h"
#include "platform/Keys.h"
#include "platform/Messages.h"
#include "tests/demo/DemoFixture.h"
#include "tests/demo/Pump.h"

namespace {

namespace keys = platform::keys;
using demotest::DemoTest;

Matrix4 Copy(const Matrix4& m) { return m; }

void ExpectNear(const Matrix4& a, const Matrix4& b, float tolerance) {
    for (int k = 0; k < 16; ++k) EXPECT_NEAR(a[k], b[k], tolerance) << "element " << k;
}

using ControlsTest = DemoTest;

// Where the free camera's eye stands and where it looks, read from its complete view matrix:
// the eye is -R^T t, and the line of sight is the view's -z axis in the world. Yaw turns from
// -z towards +x (to the right), pitch tilts downwards, both in degrees.
struct Pose {
    Vec3 eye;
    float yaw;
    float pitch;
};

Pose PoseOf(Camera& camera) {
    const float* v = camera.GetMatrix();
    const Vec3 eye(-(v[0] * v[12] + v[1] * v[13] + v[2] * v[14]),
                   -(v[4] * v[12] + v[5] * v[13] + v[6] * v[14]),
                   -(v[8] * v[12] + v[9] * v[13] + v[10] * v[14]));
    const double fx = -v[2], fy = -v[6], fz = -v[10];
    constexpr double kDegrees = 180.0 / 3.14159265358979323846;
    return {eye, static_cast<float>(std::atan2(fx, -fz) * kDegrees),
            static_cast<float>(std::asin(-fy) * kDegrees)};
}

constexpr double kRadians = 3.14159265358979323846 / 180.0;

// The mouse moved by (dx, dy) pixels as each way of mouse look sees it: the literal steps read
// the cursor against its centre, the faster way takes relative motion events.
void MoveMouse(int dx, int dy) {
    if (referenceFrames) {
        platform::SetCursorPos(cursorCentre.x + dx, cursorCentre.y + dy);
    } else if (dx != 0 || dy != 0) {
        ASSERT_TRUE(
            platform::PushTestEvent(mainWindow.window, platform::TestEvent::MouseMotion, dx, dy));
        testsupport::PumpMessages();
    }
}

// The free camera as composed: eye at (0, 2, 10), level, looking along -z.
void ResetCamera() {
    freeCamera.SetIdentity();
    freeCamera.ResetPitch();
    freeCamera.TranslateGlobal(0.0f, -2.0f, -10.0f);
}

// Held keys and mouse motion, each expectation worked out from the controls' rules with the
// eye starting at (0, 2, 10) looking along -z: d = frame time x 0.01; Up and Down move d (d / 5
// with Shift) along the line of sight; Left and Right turn 10d degrees; A and Z tilt 8d
// degrees; Space levels; Page Up and Down move d / 3 (plus one unit with Shift) vertically; the
// mouse turns 1/16 degree per pixel, right and down.
TEST_F(ControlsTest, HeldKeysAndTheMouseMoveByTheirRatesInTheirDirections) {
    struct Step {
        std::vector<int> held;
        std::uint32_t ms;
        int mouseX = 0, mouseY = 0;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        float x, y, z, yaw, pitch;
    };
    const float s8 = float(std::sin(8 * kRadians)), c8 = float(std::cos(8 * kRadians));
    const float s10 = float(std::sin(10 * kRadians)), c10 = float(std::cos(10 * kRadians));
    const Case cases[] = {
        {"Up", {{{keys::Up}, 100}}, 0, 2, 9, 0, 0},
        {"Shift+Up", {{{keys::Shift, keys::Up}, 100}}, 0, 2, 9.8f, 0, 0},
        {"Down", {{{keys::Down}, 100}}, 0, 2, 11, 0, 0},
        {"Shift+Down", {{{keys::Shift, keys::Down}, 100}}, 0, 2, 10.2f, 0, 0},
        {"Right", {{{keys::Right}, 100}}, 0, 2, 10, 10, 0},
        {"Left", {{{keys::Left}, 50}}, 0, 2, 10, -5, 0},
        {"A", {{{keys::A}, 100}}, 0, 2, 10, 0, 8},
        {"Z", {{{keys::Z}, 100}}, 0, 2, 10, 0, -8},
        {"A, Space", {{{keys::A}, 100}, {{keys::Space}, 100}}, 0, 2, 10, 0, 0},
        {"PageUp", {{{keys::PageUp}, 300}}, 0, 3, 10, 0, 0},
        {"Shift+PageUp", {{{keys::Shift, keys::PageUp}, 300}}, 0, 4, 10, 0, 0},
        {"PageDown", {{{keys::PageDown}, 300}}, 0, 1, 10, 0, 0},
        {"Shift+PageDown", {{{keys::Shift, keys::PageDown}, 300}}, 0, 0, 10, 0, 0},
        {"A, Up: along the tilted line of sight",
         {{{keys::A}, 100}, {{keys::Up}, 100}},
         0,
         2 - s8,
         10 - c8,
         0,
         8},
        {"Right, Up: along the turned line of sight",
         {{{keys::Right}, 100}, {{keys::Up}, 100}},
         s10,
         2,
         10 - c10,
         10,
         0},
        {"A, PageUp: up the world's vertical whatever the tilt",
         {{{keys::A}, 100}, {{keys::PageUp}, 300}},
         0,
         3,
         10,
         0,
         8},
        {"A, Right: turning keeps the tilt, no roll",
         {{{keys::A}, 100}, {{keys::Right}, 100}},
         0,
         2,
         10,
         10,
         8},
        {"mouse right and down", {{{}, 16, 16, 32}}, 0, 2, 10, 1, 2},
        {"mouse left and up", {{{}, 16, -48, -16}}, 0, 2, 10, -3, -1},
    };
    for (bool reference : {true, false}) {
        referenceFrames = reference;
        StartMouseMotion(true);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (reference ? ", cursor read" : ", relative motion"));
            ResetCamera();
            for (const Step& step : c.steps) {
                for (int key : step.held) PressKey(key);
                MoveMouse(step.mouseX, step.mouseY);
                Frame(step.ms);
                for (int key : step.held) ReleaseKey(key);
            }
            const Pose pose = PoseOf(freeCamera);
            EXPECT_NEAR(pose.eye.x, c.x, 1e-4f);
            EXPECT_NEAR(pose.eye.y, c.y, 1e-4f);
            EXPECT_NEAR(pose.eye.z, c.z, 1e-4f);
            EXPECT_NEAR(pose.yaw, c.yaw, 1e-3f);
            EXPECT_NEAR(pose.pitch, c.pitch, 1e-3f);
        }
    }
}

TEST_F(ControlsTest, PCyclesTheCountingMethodAndTheStatusLineStaysAsItWas) {
    const render::CountingMethod expected[] = {render::CountingMethod::DepthPass,
                                               render::CountingMethod::DepthFail,
                                               render::CountingMethod::Automatic};
    ASSERT_EQ(shadowRenderer.options.method, render::CountingMethod::Automatic);
    for (render::CountingMethod method : expected) {
        PressKey('P');
        Frame();
        EXPECT_EQ(shadowRenderer.options.method, method);
        EXPECT_STREQ(statusLine, " RENDER:TEXTURE LIGHTS:ON  FOG:OFF");
    }
}

TEST_F(ControlsTest, FSwitchesFogOnAndOff) {
    ASSERT_FALSE(glIsEnabled(GL_FOG));
    PressKey('F');
    Frame();
    EXPECT_TRUE(renderOptions.fog);
    EXPECT_TRUE(glIsEnabled(GL_FOG));
    PressKey('F');
    Frame();
    EXPECT_FALSE(renderOptions.fog);
    EXPECT_FALSE(glIsEnabled(GL_FOG));
}

TEST_F(ControlsTest, FrameTimeZeroMovesNothingWhateverIsHeld) {
    const Matrix4 before = Copy(freeCamera.matrix);
    for (int key : {keys::Up, keys::Left, keys::A, keys::PageUp}) PressKey(key);
    Frame(0);
    for (int k = 0; k < 16; ++k) EXPECT_EQ(freeCamera.matrix[k], before[k]);
    EXPECT_EQ(freeCamera.pitch, 0.0f);
}

TEST_F(ControlsTest, OpposedHeldKeysCancel) {
    const Matrix4 before = Copy(freeCamera.matrix);
    PressKey(keys::Up);
    PressKey(keys::Down);
    PressKey(keys::Left);
    PressKey(keys::Right);
    for (int i = 0; i < 10; ++i) Frame(33);
    ExpectNear(freeCamera.matrix, before, 1e-5f);

    // One held key alone moves at 10 units per second.
    ReleaseKey(keys::Down);
    ReleaseKey(keys::Left);
    ReleaseKey(keys::Right);
    Frame(100);
    EXPECT_NEAR(freeCamera.GetPosition().z, 9.0f, 1e-5f);
}

TEST_F(ControlsTest, TogglesPressedTogetherActOnePerFrame) {
    PressKey('T');
    PressKey('L');
    Frame();
    EXPECT_FALSE(renderOptions.texturing);
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_TRUE(renderOptions.lighting);
    Frame();
    EXPECT_FALSE(renderOptions.lighting);
    EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
    EXPECT_STREQ(statusLine, " RENDER:FLAT    LIGHTS:OFF FOG:OFF");
}

// A tap quicker than a frame: its key-down and key-up are taken in one batch of messages
// before the frame, which then sees the key up again. It still counts once as a press, and
// taps of several toggles still act one per frame in their order; a held key's motion needs
// the key held when the frame runs, so a tap of one moves nothing.
TEST_F(ControlsTest, TapsBetweenTwoFramesCountOncePerKey) {
    auto tap = [](int key) {
        ASSERT_TRUE(platform::PushTestEvent(mainWindow.window, platform::TestEvent::KeyDown, key));
        ASSERT_TRUE(platform::PushTestEvent(mainWindow.window, platform::TestEvent::KeyUp, key));
    };
    const Matrix4 before = Copy(freeCamera.matrix);
    tap('L');
    tap(keys::Up);
    tap('T');
    testsupport::PumpMessages();
    ASSERT_EQ(keyStates[int{'T'}], 0);
    Frame();
    EXPECT_FALSE(renderOptions.texturing);  // T comes before L in the order
    EXPECT_TRUE(renderOptions.lighting);
    Frame();
    EXPECT_FALSE(renderOptions.lighting);
    Frame();
    EXPECT_FALSE(renderOptions.texturing);  // once each
    EXPECT_FALSE(renderOptions.lighting);
    for (int k = 0; k < 16; ++k) EXPECT_EQ(freeCamera.matrix[k], before[k]);

    // Two taps of one key between two frames are one press.
    tap('T');
    tap('T');
    testsupport::PumpMessages();
    Frame();
    Frame();
    EXPECT_TRUE(renderOptions.texturing);
}

TEST_F(ControlsTest, ArrowsMoveTheActiveCameraWhileTheMouseTurnsTheFreeOne) {
    referenceFrames = true;  // the literal steps: the cursor is read and put back on the centre
    PressKey('C');
    Frame();
    ASSERT_EQ(activeCamera, &topCamera);
    EXPECT_EQ(scene.camera, &topCamera);

    const Matrix4 freeBefore = Copy(freeCamera.matrix);
    const Matrix4 topBefore = Copy(topCamera.matrix);
    PressKey(keys::Up);
    // 16 pixels right and 32 down at 1/16 degree per pixel: 1 degree of yaw, 2 of pitch.
    platform::SetCursorPos(cursorCentre.x + 16, cursorCentre.y + 32);
    Frame();
    ReleaseKey(keys::Up);
    // 0.16 units along its line of sight, which is straight down.
    EXPECT_NEAR(topCamera.matrix[14] - topBefore[14], 0.16f, 1e-5f);
    EXPECT_FLOAT_EQ(freeCamera.pitch, 2.0f);
    EXPECT_NE(std::memcmp(freeBefore.m, freeCamera.matrix.m, sizeof freeBefore.m), 0);
    const platform::Point cursor = platform::GetCursorPos();
    EXPECT_EQ(cursor.x, cursorCentre.x);  // back on the centre: only motion counts
    EXPECT_EQ(cursor.y, cursorCentre.y);

    // A frame that handles a toggle leaves the mouse for the next one.
    platform::SetCursorPos(cursorCentre.x + 16, cursorCentre.y);
    PressKey('D');
    Frame();
    EXPECT_TRUE(renderOptions.hideScene);
    EXPECT_FLOAT_EQ(freeCamera.pitch, 2.0f);
    EXPECT_EQ(platform::GetCursorPos().x, cursorCentre.x + 16);

    PressKey('C');
    Frame();
    EXPECT_EQ(activeCamera, &freeCamera);
    EXPECT_EQ(scene.camera, &freeCamera);
}

TEST_F(ControlsTest, StatusLineFollowsTheToggles) {
    struct Case {
        const char* keys;  // pressed one per frame
        const char* line;
    };
    const Case cases[] = {
        {"", " RENDER:TEXTURE LIGHTS:ON  FOG:OFF"},
        {"W", " RENDER:WIRE    LIGHTS:ON  FOG:OFF"},  // wireframe wins over texturing
        {"WW", " RENDER:TEXTURE LIGHTS:ON  FOG:OFF"},
        {"T", " RENDER:FLAT    LIGHTS:ON  FOG:OFF"},
        {"TW", " RENDER:WIRE    LIGHTS:ON  FOG:OFF"},
        {"LF", " RENDER:TEXTURE LIGHTS:OFF FOG:ON "},
        {"SVMCDI", " RENDER:TEXTURE LIGHTS:ON  FOG:OFF"},  // these show nothing in it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        for (const char* k = c.keys; *k != '\0'; ++k) {
            PressKey(*k);
            Frame();
        }
        EXPECT_STREQ(statusLine, c.line);
        // Undo, so the next case starts from the defaults.
        for (const char* k = c.keys; *k != '\0'; ++k) {
            PressKey(*k);
            Frame();
        }
    }
    GLint polygonMode[2];
    glGetIntegerv(GL_POLYGON_MODE, polygonMode);
    EXPECT_EQ(polygonMode[0], GL_FILL);
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
}

TEST_F(ControlsTest, MouseLookOffHandsTheCursorBackAndOnCentresIt) {
    PressKey('M');
    Frame();
    EXPECT_FALSE(renderOptions.mouseLook);
    platform::SetCursorPos(10, 10);
    const Matrix4 before = Copy(freeCamera.matrix);
    Frame();
    for (int k = 0; k < 16; ++k) EXPECT_EQ(freeCamera.matrix[k], before[k]);
    PressKey('M');
    Frame();
    EXPECT_TRUE(renderOptions.mouseLook);
    EXPECT_EQ(platform::GetCursorPos().x, mainWindow.width / 2);
    EXPECT_EQ(platform::GetCursorPos().y, mainWindow.height / 2);
}

}  // namespace
