// Lights of every kind through the demonstration: point and spot lights' shadows against the ray
// cast towards them from outside and from inside their volumes, a spot light's cone, and several
// lights each counted alone and adding up. FastFrameTest holds their faster frames to the
// literal steps.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "demo/Composition.h"
#include "demo/FrameRendering.h"
#include "demo/Lights.h"
#include "demo/MainLoop.h"
#include "demo/RenderOptions.h"
#include "tests/demo/DemoFixture.h"
#include "tests/demo/ShadowCheck.h"
#include "tests/support/RayCast.h"

namespace {

using demotest::DemoTest;

LightSetting Setting(const std::string& text) {
    LightSetting setting;
    std::string error;
    EXPECT_TRUE(ParseLightSetting(text, setting, error)) << error;
    return setting;
}

Vec3 Centre(const Mesh& mesh) {
    const testsupport::Occluder o = testsupport::MakeOccluder(mesh);
    return Vec3(0.5f * (o.boundsMin.x + o.boundsMax.x), 0.5f * (o.boundsMin.y + o.boundsMax.y),
                0.5f * (o.boundsMin.z + o.boundsMax.z));
}

// Where the ray from the light through p meets the ground (y = -5).
Vec3 OnTheGround(const Vec3& light, const Vec3& p) {
    const float t = (-5.0f - light.y) / (p.y - light.y);
    return Vec3(light.x + t * (p.x - light.x), -5.0f, light.z + t * (p.z - light.z));
}

class LightsTest : public DemoTest {
protected:
    void SetUp() override {
        DemoTest::SetUp();
        renderOptions.shadows = true;
        clearMask |= GL_STENCIL_BUFFER_BIT;
    }
    void Use(const std::vector<std::string>& texts) {
        std::vector<LightSetting> settings;
        for (const std::string& t : texts) settings.push_back(Setting(t));
        UseLights(settings);
    }
    // Light k's own counts after a frame (several lights leave only the last one's).
    std::vector<std::uint8_t> CountsOf(std::size_t k) {
        shadowRenderer.CountLightAgain(k);
        return ReadStencil();
    }
};

struct View {
    const char* name;
    const char* light;
    std::function<void()> place;
    const Mesh* inside;  // the caster in whose volume of that light the eye stands, if any
};
void PrintTo(const View& v, std::ostream* os) { *os << v.name; }

constexpr const char* kPoint = "point:3.3253,4.1566,2.7711";  // where K puts the point light
constexpr const char* kSpot = "spot:3.3253,4.1566,2.7711,-3.3253,-4.1566,-2.7711,40";

// High over the fighter's shadow from the light at `light`, looking at it.
void OverTheShadow(const Vec3& light) {
    const Vec3 shadow = OnTheGround(light, Centre(fighterMesh));
    demotest::LookFromTo(Vec3(shadow.x + 4.0f, 9.0f, shadow.z + 6.0f), shadow);
}

// On the line from the light through the caster's middle, below it, looking on along the line
// at the shadow around its foot.
void BelowTheCaster(const Vec3& light, const Mesh& caster) {
    const Vec3 c = Centre(caster);
    const Vec3 eye(c.x + 0.6f * (c.x - light.x), c.y + 0.6f * (c.y - light.y),
                   c.z + 0.6f * (c.z - light.z));
    demotest::LookFromTo(eye, OnTheGround(light, c));
}

const Vec3 kPointAt(3.3253f, 4.1566f, 2.7711f);

const View kViews[] = {
    {"PointOverItsShadow", kPoint, [] { OverTheShadow(kPointAt); }, nullptr},
    {"SpotOverItsShadow", kSpot, [] { OverTheShadow(kPointAt); }, nullptr},
    {"InsideThePointLightsVolumeOfTheFighter", kPoint,
     [] { BelowTheCaster(kPointAt, fighterMesh); }, &fighterMesh},
    {"InsideThePointLightsVolumeOfTheBox", kPoint, [] { BelowTheCaster(kPointAt, boxMesh); },
     &boxMesh},
    // Within the fighter's bounds, under its wing: every volume spreads from inside it.
    {"LightInsideTheFightersBox", "point:1.2,1.45,0.3",
     [] { PlaceFreeCamera(0.0f, 6.0f, 9.0f, 0.0f, 40.0f); }, nullptr},
    // Between the eye and the fighter: the shadows fall away from the eye.
    {"LightBetweenTheEyeAndTheFighter", "point:0,3,4",
     [] { demotest::LookFromTo(Vec3(0.0f, 6.0f, 9.0f), Vec3(0.0f, -4.0f, -6.0f)); }, nullptr},
};

class LightKindTest : public LightsTest, public ::testing::WithParamInterface<View> {};

TEST_P(LightKindTest, StencilAgreesWithTheRayCastTowardsTheLight) {
    const View& v = GetParam();
    Use({v.light});
    ASSERT_TRUE(sceneLight.positional);
    v.place();
    const std::vector<std::uint8_t> stencil =
        CountedStencil(render::CountingMethod::Automatic, render::StencilPasses::Automatic);
    if (v.inside != nullptr) {
        // The eye's segment to the light crosses the caster: the eye is in its volume.
        float view[16];
        std::copy(freeCamera.GetMatrix(), freeCamera.GetMatrix() + 16, view);
        const Vec3 eye(-(view[0] * view[12] + view[1] * view[13] + view[2] * view[14]),
                       -(view[4] * view[12] + view[5] * view[13] + view[6] * view[14]),
                       -(view[8] * view[12] + view[9] * view[13] + view[10] * view[14]));
        const Vec3 light = sceneLight.GetPosition();
        ASSERT_TRUE(testsupport::RayHits(testsupport::MakeOccluder(*v.inside), eye,
                                         Vec3(light.x - eye.x, light.y - eye.y, light.z - eye.z),
                                         1e-3f, 1.0f));
        EXPECT_GE(frameStatistics.depthFailCasters, 1);
    }
    const demotest::ShadowCheck check =
        demotest::CheckShadowOf(sceneLight, stencil, {&fighterMesh, &boxMesh});
    EXPECT_GT(check.agreement.shadowedCompared, 300) << "the shadow must be in view";
    EXPECT_TRUE(testsupport::ShadowAndLightAgree(check.agreement));

    if (v.inside == nullptr) return;
    // Counted depth-pass from inside, much of the shadow around the eye reads 0.
    const std::vector<std::uint8_t> pass =
        CountedStencil(render::CountingMethod::DepthPass, render::StencilPasses::Two);
    const demotest::ShadowCheck wrong =
        demotest::CheckShadowOf(sceneLight, pass, {&fighterMesh, &boxMesh});
    const int lost = wrong.agreement.shadowedCompared - wrong.agreement.shadowedAgreeing;
    EXPECT_GE(lost, wrong.agreement.shadowedCompared / 5)
        << lost << " of " << wrong.agreement.shadowedCompared << " shadowed pixels read 0";
}

INSTANTIATE_TEST_SUITE_P(Lights, LightKindTest, ::testing::ValuesIn(kViews),
                         [](const ::testing::TestParamInfo<View>& info) {
                             return std::string(info.param.name);
                         });

// A narrow spot straight down onto the fighter's right wing: the box lies outside its cone and
// casts nothing, the fighter's shadow agrees with the ray cast, and outside the cone the frame
// is the frame without the light.
TEST_F(LightsTest, ASpotLightLightsOnlyInsideItsCone) {
    const double cutoff = 20.0;
    Use({"spot:1.5,5,0,0,-1,0,20"});
    demotest::LookFromTo(Vec3(0.0f, 6.0f, 8.0f), Vec3(0.5f, -4.0f, -1.0f));
    const std::vector<std::uint8_t> stencil =
        CountedStencil(render::CountingMethod::Automatic, render::StencilPasses::Automatic);
    const std::vector<std::uint8_t> shadowed = ReadRGB();
    const Vec3 at = sceneLight.GetPosition();
    EXPECT_EQ(frameStatistics.depthPassCasters + frameStatistics.depthFailCasters, 1);
    EXPECT_GT(shadowRenderer.CasterWalls(0), 0u);
    EXPECT_EQ(shadowRenderer.CasterWalls(1), 0u) << "the box's volume is not drawn";
    const demotest::ShadowCheck check =
        demotest::CheckShadowOf(sceneLight, stencil, {&fighterMesh, &boxMesh});
    EXPECT_GT(check.agreement.shadowedCompared, 300);
    EXPECT_TRUE(testsupport::ShadowAndLightAgree(check.agreement));

    // Outside its cone a spot light gives nothing, not even its ambient part.
    glDisable(sceneLight.lightId);
    CountedStencil(render::CountingMethod::Automatic, render::StencilPasses::Automatic);
    const std::vector<std::uint8_t> unlit = ReadRGB();
    glEnable(sceneLight.lightId);

    int outside = 0, lit = 0;
    for (std::size_t i = 0; i < stencil.size(); ++i) {
        if (!check.ground.valid[i]) continue;
        const Vec3& p = check.ground.points[i];
        const Vec3 d(p.x - at.x, p.y - at.y, p.z - at.z);
        const double angle =
            std::acos(-d.y / std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z)) * 180.0 / M_PI;
        // Lighting is per corner: a ground triangle the cone's edge cuts is lit across (up to 4
        // degrees out from 10 units up).
        if (angle < cutoff + 5.0) continue;
        ++outside;
        for (int c = 0; c < 3; ++c) lit += shadowed[3 * i + c] != unlit[3 * i + c];
    }
    EXPECT_GT(outside, 5000);
    EXPECT_EQ(lit, 0) << "colour values outside the cone that the light changes";
}

// Two and four lights: each light's own counts agree with the ray cast towards it, and with
// texturing off a ground pixel shadowed from every light is darker than one shadowed from some,
// which is darker than one lit by all. The point lights stand near the directional light's line,
// so that every light's shadows meet.
TEST_F(LightsTest, SeveralLightsEachCountedAloneAddUp) {
    const std::vector<std::vector<std::string>> sets = {
        {"directional:12,15,10", "point:6,8,5"},
        {"directional:12,15,10", "point:6,8,5", "point:6.8,8.3,5.5", "point:5.4,7,4.3"},
    };
    PressKey('T');  // texturing off: the ground's colour is the lights' alone
    Frame();
    PlaceFreeCamera(-2.0f, 9.0f, 7.0f, 0.0f, 55.0f);
    for (const auto& texts : sets) {
        SCOPED_TRACE(::testing::Message() << texts.size() << " lights");
        Use(texts);
        CountedStencil(render::CountingMethod::Automatic, render::StencilPasses::Automatic);
        EXPECT_EQ(frameStatistics.lightCount, int(texts.size()));
        const std::vector<std::uint8_t> rgb = ReadRGB();
        std::vector<std::vector<std::uint8_t>> expected;
        testsupport::SurfacePoints ground;
        for (std::size_t k = 0; k < texts.size(); ++k) {
            Light& light = k == 0 ? sceneLight : extraLights[k - 1];
            const std::vector<std::uint8_t> counts = CountsOf(k);
            const demotest::ShadowCheck check =
                demotest::CheckShadowOf(light, counts, {&fighterMesh, &boxMesh});
            SCOPED_TRACE(::testing::Message() << "light " << k);
            EXPECT_GT(check.agreement.shadowedCompared, 200);
            EXPECT_TRUE(testsupport::ShadowAndLightAgree(check.agreement));
            expected.push_back(check.expected);
            ground = check.ground;
        }
        // Mean green by how many lights shadow a pixel, away from every shadow's border.
        double sum[3] = {0, 0, 0};
        int count[3] = {0, 0, 0};
        const int w = width_;
        for (int y = 2; y < height_ - 2; ++y) {
            for (int x = 2; x < w - 2; ++x) {
                const std::size_t i = std::size_t(y) * w + x;
                if (!ground.valid[i]) continue;
                int shadowing = 0;
                bool border = false;
                for (const auto& mask : expected) {
                    shadowing += mask[i];
                    for (int d = -2; d <= 2; ++d) {
                        border = border || mask[i + d] != mask[i] || mask[i + d * w] != mask[i];
                    }
                }
                if (border) continue;
                const int cls = shadowing == int(expected.size()) ? 0 : shadowing > 0 ? 1 : 2;
                sum[cls] += rgb[3 * i + 1];
                ++count[cls];
            }
        }
        ASSERT_GT(count[0], 50) << "shadowed from every light";
        ASSERT_GT(count[1], 50) << "shadowed from some";
        ASSERT_GT(count[2], 50) << "lit by all";
        EXPECT_LT(sum[0] / count[0] + 3, sum[1] / count[1]);
        EXPECT_LT(sum[1] / count[1] + 3, sum[2] / count[2]);
    }
}

// A point light of range 8 a little over the ground beside the directional light: its counting
// and adding are limited to the part of the window its range reaches (FastFrameTest shows the
// picture the same as the literal steps'); the directional light's cover the window.
TEST_F(LightsTest, AShortRangeLimitsALightToWhereItReaches) {
    Use({"directional:12,15,10", "point:1,-4.7,3,8"});
    PlaceFreeCamera(0.0f, 12.0f, 24.0f, 0.0f, 35.0f);
    CountedStencil(render::CountingMethod::Automatic, render::StencilPasses::Automatic);
    const std::uint32_t window = std::uint32_t(width_) * std::uint32_t(height_);
    EXPECT_EQ(frameStatistics.lights[0].pixels, window);
    EXPECT_GT(frameStatistics.lights[1].pixels, 0u);
    EXPECT_LT(frameStatistics.lights[1].pixels, window / 2);
}

}  // namespace
