#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>

#include "scene/Light.h"
#include "scene/SceneObject.h"
#include "tests/support/GLTest.h"

namespace {

using testsupport::GLTest;

class LightTest : public GLTest {};

void ExpectLightValues(GLenum light, GLenum name, const float* expected, int count) {
    float held[4] = {-99, -99, -99, -99};
    glGetLightfv(light, name, held);
    for (int i = 0; i < count; ++i) {
        EXPECT_NEAR(held[i], expected[i], 1e-5f)
            << "parameter 0x" << std::hex << name << " [" << i << "]";
    }
}

void ExpectNear3(const Vec3& v, float x, float y, float z, float tolerance = 1e-4f) {
    EXPECT_NEAR(v.x, x, tolerance);
    EXPECT_NEAR(v.y, y, tolerance);
    EXPECT_NEAR(v.z, z, tolerance);
}

// A fresh light holds what a fresh GL context holds for light 0, parameter by parameter.
TEST_F(LightTest, DefaultsAreOpenGLsLightZero) {
    Light light;
    EXPECT_EQ(light.lightId, static_cast<std::uint32_t>(GL_LIGHT0));
    EXPECT_FALSE(light.positional);
    ExpectLightValues(GL_LIGHT0, GL_POSITION, light.lightPosition, 4);
    ExpectLightValues(GL_LIGHT0, GL_AMBIENT, light.ambient.Data(), 4);
    ExpectLightValues(GL_LIGHT0, GL_DIFFUSE, light.diffuse.Data(), 4);
    ExpectLightValues(GL_LIGHT0, GL_SPECULAR, light.specular.Data(), 4);
    ExpectLightValues(GL_LIGHT0, GL_SPOT_DIRECTION, &light.spotDirection.x, 3);
    ExpectLightValues(GL_LIGHT0, GL_SPOT_CUTOFF, &light.spotCutoff, 1);
    ExpectLightValues(GL_LIGHT0, GL_SPOT_EXPONENT, &light.spotExponent, 1);
    ExpectLightValues(GL_LIGHT0, GL_CONSTANT_ATTENUATION, &light.constantAttenuation, 1);
    ExpectLightValues(GL_LIGHT0, GL_LINEAR_ATTENUATION, &light.linearAttenuation, 1);
    ExpectLightValues(GL_LIGHT0, GL_QUADRATIC_ATTENUATION, &light.quadraticAttenuation, 1);
    for (int k = 0; k < 16; ++k) {
        EXPECT_EQ(light.matrix[k], k % 5 == 0 ? 1.0f : 0.0f) << k;
    }

    // SetDefaults brings back every field but the claimed light.
    light.SetPosition(1, 2, 3, true);
    light.SetColours({0.1f, 0.2f, 0.3f, 0.4f}, {}, {});
    light.SetSpot(1, 0, 0, 30, 2);
    light.SetAttenuation(2, 3, 4);
    light.matrix[12] = 5;
    light.lightId = GL_LIGHT3;
    light.SetDefaults();
    Light fresh;
    EXPECT_EQ(light.lightId, static_cast<std::uint32_t>(GL_LIGHT3));
    EXPECT_EQ(light.positional, fresh.positional);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(light.lightPosition[i], fresh.lightPosition[i]);
        EXPECT_EQ(light.ambient.Data()[i], fresh.ambient.Data()[i]);
    }
    EXPECT_EQ(light.spotCutoff, 180.0f);
    EXPECT_EQ(light.constantAttenuation, 1.0f);
    EXPECT_EQ(light.matrix[12], 0.0f);
}

TEST_F(LightTest, EnableClaimsTheFirstLightNotEnabled) {
    Light first;
    Light second;
    ASSERT_TRUE(first.Enable());
    ASSERT_TRUE(second.Enable());
    EXPECT_EQ(first.lightId, static_cast<std::uint32_t>(GL_LIGHT0));
    EXPECT_EQ(second.lightId, static_cast<std::uint32_t>(GL_LIGHT1));
    EXPECT_TRUE(glIsEnabled(GL_LIGHT0));
    EXPECT_TRUE(glIsEnabled(GL_LIGHT1));

    // A gap left by a disabled light is claimed before the lights after it.
    first.Disable();
    Light third;
    ASSERT_TRUE(third.Enable());
    EXPECT_EQ(third.lightId, static_cast<std::uint32_t>(GL_LIGHT0));

    GLint count = 0;
    glGetIntegerv(GL_MAX_LIGHTS, &count);
    for (GLint i = 0; i < count; ++i) {
        glEnable(GL_LIGHT0 + i);
    }
    Light spare;
    spare.lightId = GL_LIGHT2;
    EXPECT_FALSE(spare.Enable());
    EXPECT_EQ(spare.lightId, static_cast<std::uint32_t>(GL_LIGHT2));
}

// The demonstration's light: the raw direction goes to the GL, then is normalised in place and
// becomes the third column of the light's rotation.
TEST_F(LightTest, ApplyNormalisesADirectionalLightAndOrientsItsMatrix) {
    Light light;
    light.SetPosition(12, 15, 10, false);
    ExpectNear3(light.GetPosition(), 12, 15, 10, 0);
    light.Apply();

    const float raw[4] = {12, 15, 10, 0};
    ExpectLightValues(GL_LIGHT0, GL_POSITION, raw, 4);

    const float n = std::sqrt(469.0f);
    ExpectNear3(light.GetPosition(), 12 / n, 15 / n, 10 / n, 1e-6f);
    ExpectNear3(light.GetPosition(), 0.5541f, 0.6926f, 0.4618f);
    EXPECT_EQ(light.lightPosition[3], 0.0f);

    const Matrix4& m = light.matrix;
    ExpectNear3(Vec3(m[8], m[9], m[10]), 12 / n, 15 / n, 10 / n, 1e-6f);
    // A pure rotation: orthonormal columns, no translation.
    for (int a = 0; a < 3; ++a) {
        for (int b = 0; b < 3; ++b) {
            const float dot =
                m[4 * a] * m[4 * b] + m[4 * a + 1] * m[4 * b + 1] + m[4 * a + 2] * m[4 * b + 2];
            EXPECT_NEAR(dot, a == b ? 1.0f : 0.0f, 1e-6f) << a << "," << b;
        }
    }
    EXPECT_EQ(m[12], 0.0f);
    EXPECT_EQ(m[13], 0.0f);
    EXPECT_EQ(m[14], 0.0f);
    EXPECT_EQ(m[15], 1.0f);
}

struct OrientCase {
    const char* name;
    bool positional;
    Vec3 position;       // SetPosition
    Vec3 spot;           // SetSpot direction, for a positional light
    float expected[16];  // the light's matrix after Apply
};

void PrintTo(const OrientCase& c, std::ostream* os) { *os << c.name; }

class LightOrientTest : public GLTest, public ::testing::WithParamInterface<OrientCase> {};

TEST_P(LightOrientTest, MatrixAfterApply) {
    const OrientCase& c = GetParam();
    Light light;
    light.SetPosition(c.position.x, c.position.y, c.position.z, c.positional);
    light.SetSpot(c.spot.x, c.spot.y, c.spot.z, 45, 0);
    light.Apply();
    // The light's degrees-per-radian constant is a little above 180 / pi, so half a turn comes
    // out a few millionths past 180 degrees.
    for (int k = 0; k < 16; ++k) {
        EXPECT_NEAR(light.matrix[k], c.expected[k], 1e-5f) << "element " << k;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Axes, LightOrientTest,
    ::testing::Values(OrientCase{"TowardsPlusZIsIdentity",
                                 false,
                                 {0, 0, 1},
                                 {},
                                 {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}},
                      // Anti-parallel to +z: half a turn about the x axis.
                      OrientCase{"TowardsMinusZTurnsAboutX",
                                 false,
                                 {0, 0, -1},
                                 {},
                                 {1, 0, 0, 0, 0, -1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1}},
                      // A spot light is placed at its position; shining along -z needs no rotation.
                      OrientCase{"SpotAlongMinusZ",
                                 true,
                                 {1, 2, 3},
                                 {0, 0, -1},
                                 {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1}},
                      // Shining along +x: -z is carried onto +x, so the third column is -x.
                      OrientCase{"SpotAlongPlusX",
                                 true,
                                 {0, 5, 0},
                                 {2, 0, 0},
                                 {0, 0, 1, 0, 0, 1, 0, 0, -1, 0, 0, 0, 0, 5, 0, 1}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LightTest, UpdateDirectionFromMatrixFollowsATurn) {
    Light light;
    light.SetPosition(12, 15, 10, false);
    light.Apply();
    light.RotateGlobal(90, 0, 1, 0);
    light.UpdateDirectionFromMatrix();
    // The height stays; the light has turned counter-clockwise about the vertical.
    ExpectNear3(light.GetPosition(), 0.4618f, 0.6926f, -0.5541f);
    EXPECT_EQ(light.lightPosition[3], 0.0f);

    Light spot;
    spot.SetPosition(1, 2, 3, true);
    spot.RotateGlobal(90, 0, 1, 0);
    spot.UpdateDirectionFromMatrix();
    ExpectNear3(spot.GetPosition(), 1, 2, 3, 0);
    EXPECT_EQ(spot.lightPosition[3], 1.0f);
}

// What the GL holds after Apply, and after ApplyPosition under a camera: the position (and a
// spot's direction) in that camera's eye coordinates.
TEST_F(LightTest, ParametersReachOpenGL) {
    Light light;
    ASSERT_TRUE(light.Enable());
    light.SetPosition(4, 5, 6, true);
    light.SetColours({0.1f, 0.2f, 0.3f, 1}, {0.4f, 0.5f, 0.6f, 1}, {0.7f, 0.8f, 0.9f, 1});
    light.SetSpot(0, -1, 0, 30, 8);
    light.SetAttenuation(0.5f, 0.25f, 0.125f);
    glLoadIdentity();
    light.Apply();

    const GLenum id = light.lightId;
    const float position[4] = {4, 5, 6, 1};
    ExpectLightValues(id, GL_POSITION, position, 4);
    ExpectLightValues(id, GL_AMBIENT, light.ambient.Data(), 4);
    ExpectLightValues(id, GL_DIFFUSE, light.diffuse.Data(), 4);
    ExpectLightValues(id, GL_SPECULAR, light.specular.Data(), 4);
    const float spot[3] = {0, -1, 0};
    ExpectLightValues(id, GL_SPOT_DIRECTION, spot, 3);
    const float cutoff = 30, exponent = 8, constant = 0.5f, linear = 0.25f, quadratic = 0.125f;
    ExpectLightValues(id, GL_SPOT_CUTOFF, &cutoff, 1);
    ExpectLightValues(id, GL_SPOT_EXPONENT, &exponent, 1);
    ExpectLightValues(id, GL_CONSTANT_ATTENUATION, &constant, 1);
    ExpectLightValues(id, GL_LINEAR_ATTENUATION, &linear, 1);
    ExpectLightValues(id, GL_QUADRATIC_ATTENUATION, &quadratic, 1);

    // A camera turned a quarter about y and moved back: eye = T(0, 0, -10) * Ry(90) * world.
    Camera camera;
    camera.RotateGlobal(90, 0, 1, 0);
    camera.TranslateGlobal(0, 0, -10);
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixf(camera.matrix.Data());  // whatever is current must not matter
    light.ApplyPosition(camera);
    const float eyePosition[4] = {6, 5, -4 - 10, 1};
    ExpectLightValues(id, GL_POSITION, eyePosition, 4);
    ExpectLightValues(id, GL_SPOT_DIRECTION, spot, 3);

    Light directional;
    directional.lightId = GL_LIGHT1;
    directional.SetPosition(1, 0, 0, false);
    directional.ApplyPosition(camera);
    const float eyeDirection[4] = {0, 0, -1, 0};
    ExpectLightValues(GL_LIGHT1, GL_POSITION, eyeDirection, 4);
}

}  // namespace
