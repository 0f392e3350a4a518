// Scene objects and cameras: every product is formed by OpenGL, so these run on a real context.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "mesh/Mesh.h"
#include "scene/SceneObject.h"
#include "tests/support/GLTest.h"

namespace {

using testsupport::GLTest;
using SceneObjectTest = GLTest;

void ExpectVec(const Vec3& v, float x, float y, float z, float tolerance = 1e-4f) {
    EXPECT_NEAR(v.x, x, tolerance);
    EXPECT_NEAR(v.y, y, tolerance);
    EXPECT_NEAR(v.z, z, tolerance);
}

// The x solving R x = b for the 3 x 3 part R of a column-major matrix (Cramer's rule).
Vec3 SolveRotation(const float* m, double bx, double by, double bz) {
    auto det = [](const double(&a)[3], const double(&b)[3], const double(&c)[3]) {
        return a[0] * (b[1] * c[2] - b[2] * c[1]) - b[0] * (a[1] * c[2] - a[2] * c[1]) +
               c[0] * (a[1] * b[2] - a[2] * b[1]);
    };
    const double c0[3] = {m[0], m[1], m[2]}, c1[3] = {m[4], m[5], m[6]},
                 c2[3] = {m[8], m[9], m[10]};
    const double b[3] = {bx, by, bz};
    const double d = det(c0, c1, c2);
    return Vec3(float(det(b, c1, c2) / d), float(det(c0, b, c2) / d), float(det(c0, c1, b) / d));
}

// Where the eye is in the world: the point the view takes to the eye-space origin.
Vec3 EyeOf(const float* view) { return SolveRotation(view, -view[12], -view[13], -view[14]); }
// The world direction the view takes to the eye's line of sight, eye-space -z.
Vec3 LineOfSightOf(const float* view) { return SolveRotation(view, 0, 0, -1); }

constexpr double kDegree = 3.14159265358979323846 / 180.0;

void ExpectMatrix(const float* actual, const float (&expected)[16], float tolerance = 1e-5f) {
    for (int k = 0; k < 16; ++k) EXPECT_NEAR(actual[k], expected[k], tolerance) << "element " << k;
}

TEST_F(SceneObjectTest, FreshObjectSitsAtTheOriginLookingDownMinusZ) {
    SceneObject object;
    ExpectVec(object.GetDirection(), 0, 0, -1);
    ExpectVec(object.GetPosition(), 0, 0, 0);
    Camera camera;
    ExpectVec(camera.GetPosition(), 0, 0, 0);
    EXPECT_EQ(camera.pitch, 0.0f);
}

// GetPosition negates the translation of the complete view; that is the eye only while the view
// has no rotation. A pitch turns the view about the eye, which stays where it was.
TEST_F(SceneObjectTest, GetPositionIsTheNegatedViewTranslationAndAPitchLeavesTheEye) {
    Camera camera;
    camera.TranslateGlobal(0, -2, -10);
    ExpectVec(camera.GetPosition(), 0, 2, 10);
    ExpectVec(EyeOf(camera.GetMatrix()), 0, 2, 10);

    camera.AddPitch(30);
    // The view is Rx(30) T(0, -2, -10), whose translation is Rx(30) (0, -2, -10); read from a
    // view recomputed with the new pitch, not the one cached by the calls above.
    const double c = std::cos(30 * kDegree), s = std::sin(30 * kDegree);
    ExpectVec(camera.GetPosition(), 0, float(-(c * -2 - s * -10)), float(-(s * -2 + c * -10)));
    ExpectVec(EyeOf(camera.GetMatrix()), 0, 2, 10);
    ExpectVec(LineOfSightOf(camera.GetMatrix()), 0, float(-s), float(-c));  // tilted down
}

TEST_F(SceneObjectTest, PitchStepsPastTheLimitsAreRefusedWhole) {
    struct Step {
        float delta;
        float pitchAfter;
    };
    const Step steps[] = {{60, 60}, {60, 60}, {30, 90}, {0.5f, 90}, {-180, -90}, {-0.001f, -90}};
    Camera camera;
    for (const Step& s : steps) {
        camera.AddPitch(s.delta);
        EXPECT_EQ(camera.pitch, s.pitchAfter) << "after AddPitch(" << s.delta << ")";
    }
    camera.ResetPitch();
    EXPECT_EQ(camera.pitch, 0.0f);
}

TEST_F(SceneObjectTest, TopCameraLooksStraightDown) {
    Camera top;
    top.TranslateGlobal(0, -10, 0);
    top.RotateLocal(90, 1, 0, 0);
    Vec3 p(0, -5, -10);  // five below the eye
    top.TransformPoint(p);
    ExpectVec(p, 0, 0, -5);
    Vec3 up(0, 0, -10 - 1);  // one step towards world -z from the eye
    top.TransformPoint(up);
    ExpectVec(up, 0, 1, 0);  // shows as up on the screen
}

TEST_F(SceneObjectTest, GetMatrixLeavesTheModelviewAsItWas) {
    glLoadIdentity();
    glTranslatef(1, 2, 3);
    glRotatef(20, 0, 1, 0);
    float before[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, before);

    Camera camera;
    camera.TranslateGlobal(0, -2, -10);
    glLoadMatrixf(before);
    camera.AddPitch(45);
    const float* view = camera.GetMatrix();

    float after[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, after);
    for (int k = 0; k < 16; ++k) EXPECT_EQ(after[k], before[k]) << "element " << k;
    EXPECT_EQ(view, camera.viewMatrix.Data());
    EXPECT_NEAR(view[14], -10 * 0.70710678f - 2 * 0.70710678f, 1e-4f);
}

TEST_F(SceneObjectTest, ScaleThenTranslateKeepsTheDiagonal) {
    Mesh mesh;
    mesh.Scale(0.04f);
    ExpectMatrix(mesh.GetMatrix(), {0.04f, 0, 0, 0, 0, 0.04f, 0, 0, 0, 0, 0.04f, 0, 0, 0, 0, 1});
    mesh.TranslateGlobal(0, -5, 0);
    ExpectMatrix(mesh.GetMatrix(), {0.04f, 0, 0, 0, 0, 0.04f, 0, 0, 0, 0, 0.04f, 0, 0, -5, 0, 1});
}

TEST_F(SceneObjectTest, ScaleActsInTheObjectsOwnFrame) {
    // Moving first and scaling afterwards must not scale (or square) the translation.
    SceneObject object;
    object.TranslateGlobal(1, 2, 3);
    object.RotateGlobal(90, 0, 0, 1);
    object.Scale(2);
    Vec3 p(1, 0, 0);
    object.TransformPoint(p);
    ExpectVec(p, -2, 3, 3);  // scaled to (2, 0, 0), moved to (3, 2, 3), turned about z
}

TEST_F(SceneObjectTest, GlobalAndLocalOperationsComposeOnOppositeSides) {
    SceneObject global;
    global.RotateGlobal(90, 0, 1, 0);
    global.TranslateGlobal(1, 0, 0);  // T * R: the translation is not turned
    SceneObject local;
    local.RotateLocal(90, 0, 1, 0);
    local.TranslateLocal(1, 0, 0);  // R * T: the translation is turned
    ExpectVec(global.GetPosition(), -1, 0, 0);
    ExpectVec(local.GetPosition(), 0, 0, 1);
}

TEST_F(SceneObjectTest, CameraMovesAlongItsTiltedLineOfSight) {
    Camera camera;
    camera.TranslateGlobal(0, -2, -10);
    camera.AddPitch(30);
    float before[16];
    std::copy_n(camera.GetMatrix(), 16, before);

    camera.MoveForward(1);
    // The complete view becomes T(0, 0, 1) * view: only eye-space z of the translation moves.
    const float* view = camera.GetMatrix();
    for (int k = 0; k < 14; ++k) EXPECT_NEAR(view[k], before[k], 1e-5f) << "element " << k;
    EXPECT_NEAR(view[14], before[14] + 1, 1e-5f);
    EXPECT_EQ(camera.pitch, 30.0f);

    // One unit along the line of sight, 30 degrees below the horizontal, from (0, 2, 10).
    const double c = std::cos(30 * kDegree), s = std::sin(30 * kDegree);
    ExpectVec(EyeOf(view), 0, float(2 - s), float(10 - c));

    camera.Yaw(90);  // turns about the unpitched vertical: the pitch row is untouched
    EXPECT_NEAR(camera.matrix[5], 1, 1e-6f);
    ExpectVec(EyeOf(camera.GetMatrix()), 0, float(2 - s), float(10 - c));  // turned in place
    camera.MoveVertical(1);  // a positive distance lowers the eye
    camera.ResetPitch();
    ExpectVec(EyeOf(camera.GetMatrix()), 0, float(1 - s), float(10 - c));
    // The view is now Ry(90) about the eye: its negated translation is the eye turned by Ry(90).
    ExpectVec(camera.GetPosition(), float(10 - c), float(1 - s), 0);
}

}  // namespace
