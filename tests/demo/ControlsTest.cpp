// Per-frame controls through the real start-up: held keys scaled by the frame time, one toggle
// per frame, and mouse look that always turns the free camera.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "demo/Composition.h"
#include "demo/Controls.h"
#include "demo/GLWindow.h"
#include "demo/RenderOptions.h"
#include "platform/Cursor.h"
#include "platform/Keys.h"
#include "tests/demo/DemoFixture.h"

namespace {

namespace keys = platform::keys;
using demotest::DemoTest;

Matrix4 Copy(const Matrix4& m) { return m; }

void ExpectNear(const Matrix4& a, const Matrix4& b, float tolerance) {
    for (int k = 0; k < 16; ++k) EXPECT_NEAR(a[k], b[k], tolerance) << "element " << k;
}

using ControlsTest = DemoTest;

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

TEST_F(ControlsTest, ArrowsMoveTheActiveCameraWhileTheMouseTurnsTheFreeOne) {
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
