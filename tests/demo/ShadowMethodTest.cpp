// Depth-pass and depth-fail counting chosen per caster: right from inside a volume, the
// depth-pass bytes from outside, one or two stencil passes alike, and depth-pass alone where
// depth cannot be clamped.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "demo/Composition.h"
#include "demo/FrameRendering.h"
#include "demo/MainLoop.h"
#include "demo/RenderOptions.h"
#include "tests/demo/DemoFixture.h"
#include "tests/demo/ShadowCheck.h"
#include "tests/support/RayCast.h"

namespace {

using demotest::DemoTest;

Vec3 Travel() {
    const Vec3 towards = sceneLight.GetPosition();
    return Vec3(-towards.x, -towards.y, -towards.z);
}

Vec3 Along(const Vec3& from, const Vec3& direction, float t) {
    return Vec3(from.x + t * direction.x, from.y + t * direction.y, from.z + t * direction.z);
}

// Whether a point's ray towards the light meets the caster: the point lies in its volume.
bool InVolume(const Mesh& caster, const Vec3& point) {
    const Vec3 towards = sceneLight.GetPosition();
    return testsupport::RayHits(testsupport::MakeOccluder(caster), point, towards, 1e-3f, 1e3f);
}

// The world-space centre of a caster's bounds.
Vec3 Centre(const Mesh& mesh) {
    const testsupport::Occluder o = testsupport::MakeOccluder(mesh);
    return Vec3(0.5f * (o.boundsMin.x + o.boundsMax.x), 0.5f * (o.boundsMin.y + o.boundsMax.y),
                0.5f * (o.boundsMin.z + o.boundsMax.z));
}

// The eye `t` units from a caster's centre along the light's travel, looking straight down.
void EyeInVolume(const Mesh& caster, float t) {
    const Vec3 eye = Along(Centre(caster), Travel(), t);
    ASSERT_TRUE(InVolume(caster, eye));
    PlaceFreeCamera(eye.x, eye.y, eye.z, 0.0f, 90.0f);
}

// Yaw and pitch that look along the light's travel, down the volumes onto their shadows.
void LookAlongTheLight(const Vec3& eye) {
    const Vec3 t = Travel();
    constexpr double kDegrees = 180.0 / 3.14159265358979323846;
    const double pitch = std::asin(-t.y) * kDegrees;
    const double yaw = std::atan2(t.x, -t.z) * kDegrees;
    PlaceFreeCamera(eye.x, eye.y, eye.z, float(yaw), float(pitch));
}

// Walks from inside the fighter's volume along +z until the next step leaves it, looking along
// the light: the near plane, 0.2 units ahead, then straddles a wall.
void EyeOnAWall() {
    Vec3 eye = Along(Centre(fighterMesh), Travel(), 5.0f);
    ASSERT_TRUE(InVolume(fighterMesh, eye));
    for (int i = 0; i < 400 && InVolume(fighterMesh, Along(eye, Vec3(0, 0, 1), 0.01f)); ++i) {
        eye = Along(eye, Vec3(0, 0, 1), 0.01f);
    }
    ASSERT_FALSE(InVolume(fighterMesh, Along(eye, Vec3(0, 0, 1), 0.01f)));
    LookAlongTheLight(eye);
}

struct InsideView {
    const char* name;
    std::function<void()> set;
};
void PrintTo(const InsideView& v, std::ostream* os) { *os << v.name; }

const InsideView kInsideViews[] = {
    {"InTheFightersVolume", [] { EyeInVolume(fighterMesh, 6.0f); }},
    {"InTheBoxsVolume", [] { EyeInVolume(boxMesh, 5.0f); }},
    // The box moved 3 units along x and z, where its shadow falls apart from the fighter's.
    {"InTheVolumeOfTheBoxAlone",
     [] {
         boxMesh.TranslateGlobal(3.0f, 0.0f, 3.0f);
         EyeInVolume(boxMesh, 5.0f);
     }},
    {"NearPlaneCrossingAWall", [] { EyeOnAWall(); }},
    // Just under the fighter's belly, tilted down along the light so that its shadow shows.
    {"UnderTheFighter",
     [] {
         const Vec3 eye(0.0f, 1.0f, 0.0f);
         ASSERT_TRUE(InVolume(fighterMesh, eye));
         LookAlongTheLight(eye);
     }},
    {"LightTurned",
     [] {
         // Two animation steps of 50 degrees, then into the fighter's turned volume.
         renderOptions.animateLight = true;
         for (int i = 0; i < 2; ++i) {
             frameTime = 1000;
             RenderFrame();
         }
         renderOptions.animateLight = false;
         volumesDirty = true;
         EyeInVolume(fighterMesh, 6.0f);
     }},
    {"RotatedCaster",
     [] {
         // Turned 35 degrees about the vertical through its centre, in its matrix, not baked.
         fighterMesh.TranslateGlobal(0.0f, -1.7f, 0.0f);
         fighterMesh.RotateGlobal(35.0f, 0.0f, 1.0f, 0.0f);
         fighterMesh.TranslateGlobal(0.0f, 1.7f, 0.0f);
         volumesDirty = true;
         EyeInVolume(fighterMesh, 6.0f);
     }},
};

class InsideTest : public DemoTest, public ::testing::WithParamInterface<InsideView> {
protected:
    void SetUp() override {
        DemoTest::SetUp();
        renderOptions.shadows = true;
        clearMask |= GL_STENCIL_BUFFER_BIT;
        GetParam().set();
    }
    std::vector<std::uint8_t> Stencil(render::CountingMethod method, render::StencilPasses passes) {
        return CountedStencil(method, passes);
    }
};

TEST_P(InsideTest, DepthFailCountsRightWhereDepthPassLosesTheShadow) {
    ASSERT_TRUE(shadowRenderer.ContextCapabilities().depthClamping) << "llvmpipe clamps depth";
    for (render::CountingMethod method :
         {render::CountingMethod::Automatic, render::CountingMethod::DepthFail}) {
        SCOPED_TRACE(render::CountingMethodName(method));
        const std::vector<std::uint8_t> stencil = Stencil(method, render::StencilPasses::Two);
        EXPECT_GE(frameStatistics.depthFailCasters, 1);
        const demotest::ShadowCheck check =
            demotest::CheckGroundShadow(stencil, {&fighterMesh, &boxMesh});
        EXPECT_GT(check.groundPixels, width_ * height_ / 4);
        EXPECT_GT(check.agreement.shadowedCompared, 500) << "the shadow must be in view";
        EXPECT_TRUE(testsupport::ShadowAndLightAgree(check.agreement));
    }

    // The eye really is inside: counted depth-pass, much of the shadow reads 0.
    const std::vector<std::uint8_t> stencil =
        Stencil(render::CountingMethod::DepthPass, render::StencilPasses::Two);
    EXPECT_EQ(frameStatistics.depthFailCasters, 0);
    const demotest::ShadowCheck check =
        demotest::CheckGroundShadow(stencil, {&fighterMesh, &boxMesh});
    const int lost = check.agreement.shadowedCompared - check.agreement.shadowedAgreeing;
    EXPECT_GE(lost, check.agreement.shadowedCompared / 5)
        << lost << " of " << check.agreement.shadowedCompared << " shadowed pixels read 0";
}

TEST_P(InsideTest, OneWrappingPassCountsLikeTwo) {
    if (!shadowRenderer.ContextCapabilities().separateStencil)
        GTEST_SKIP() << "no separate stencil operations";
    for (render::CountingMethod method :
         {render::CountingMethod::Automatic, render::CountingMethod::DepthFail}) {
        SCOPED_TRACE(render::CountingMethodName(method));
        const std::vector<std::uint8_t> two = Stencil(method, render::StencilPasses::Two);
        const std::vector<std::uint8_t> one = Stencil(method, render::StencilPasses::One);
        int differing = 0;
        for (std::size_t i = 0; i < two.size(); ++i) differing += (two[i] != 0) != (one[i] != 0);
        EXPECT_EQ(differing, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Views, InsideTest, ::testing::ValuesIn(kInsideViews),
                         [](const ::testing::TestParamInfo<InsideView>& info) {
                             return std::string(info.param.name);
                         });

// Views with the eye outside every volume, as the picture tests have them.
const InsideView kOutsideViews[] = {
    {"StartCamera", [] {}},
    {"TiltedOntoTheShadow", [] { PlaceFreeCamera(0.0f, 2.0f, 10.0f, -20.0f, 35.0f); }},
    {"TopCamera",
     [] {
         activeCamera = &topCamera;
         scene.SetCamera(&topCamera);
         topCamera.MoveForward(-10.0f);
     }},
};

class OutsideTest : public InsideTest {};

TEST_P(OutsideTest, AutomaticGivesTheDepthPassBytesAndDepthFailTheSameMask) {
    const std::vector<std::uint8_t> pass =
        Stencil(render::CountingMethod::DepthPass, render::StencilPasses::Two);
    const std::vector<std::uint8_t> passColour = ReadRGB();
    const std::vector<std::uint8_t> automatic =
        Stencil(render::CountingMethod::Automatic, render::StencilPasses::Two);
    EXPECT_EQ(frameStatistics.depthPassCasters, 2);
    EXPECT_EQ(frameStatistics.depthFailCasters, 0);
    EXPECT_EQ(automatic, pass);
    EXPECT_EQ(ReadRGB(), passColour);

    // Walls that run to infinity are rasterised as triangles, not as the depth-pass quads, which
    // may move a wall's edge by a pixel: a few differing pixels, each on the mask's border.
    const std::vector<std::uint8_t> fail =
        Stencil(render::CountingMethod::DepthFail, render::StencilPasses::Two);
    EXPECT_EQ(frameStatistics.depthFailCasters, 2);
    int counted = 0, differing = 0, differingInside = 0;
    auto shadowed = [&](int x, int y) {
        x = std::clamp(x, 0, width_ - 1);
        y = std::clamp(y, 0, height_ - 1);
        return pass[std::size_t(y) * width_ + x] != 0;
    };
    for (int y = 0; y < height_; ++y) {
        for (int x = 0; x < width_; ++x) {
            const std::size_t i = std::size_t(y) * width_ + x;
            counted += pass[i] != 0;
            if ((pass[i] != 0) == (fail[i] != 0)) continue;
            ++differing;
            const bool s = shadowed(x, y);
            differingInside += s == shadowed(x - 1, y) && s == shadowed(x + 1, y) &&
                               s == shadowed(x, y - 1) && s == shadowed(x, y + 1);
        }
    }
    EXPECT_GT(counted, 300);
    EXPECT_EQ(differingInside, 0);
    EXPECT_LE(differing, 10);

    // Every drawn pixel, the casters' lit faces included, against the ray cast.
    for (const auto* mask : {&pass, &fail}) {
        const demotest::ShadowCheck all =
            demotest::CheckGroundShadow(*mask, {&fighterMesh, &boxMesh}, false);
        EXPECT_TRUE(testsupport::ShadowAndLightAgree(all.agreement));
    }
}

TEST_P(OutsideTest, OneWrappingPassCountsLikeTwoInEveryMethod) {
    if (!shadowRenderer.ContextCapabilities().separateStencil)
        GTEST_SKIP() << "no separate stencil operations";
    for (render::CountingMethod method :
         {render::CountingMethod::Automatic, render::CountingMethod::DepthPass,
          render::CountingMethod::DepthFail}) {
        SCOPED_TRACE(render::CountingMethodName(method));
        const std::vector<std::uint8_t> two = Stencil(method, render::StencilPasses::Two);
        EXPECT_EQ(Stencil(method, render::StencilPasses::One), two);
    }
}

INSTANTIATE_TEST_SUITE_P(Views, OutsideTest, ::testing::ValuesIn(kOutsideViews),
                         [](const ::testing::TestParamInfo<InsideView>& info) {
                             return std::string(info.param.name);
                         });

// Caps, like silhouettes, are found only after the light has moved.
TEST_F(DemoTest, CapsAreFoundAgainOnlyWhenTheLightHasMoved) {
    renderOptions.shadows = true;
    clearMask |= GL_STENCIL_BUFFER_BIT;
    shadowRenderer.options.method = render::CountingMethod::DepthFail;
    RenderFrame();
    ASSERT_EQ(frameStatistics.lightCapsFound, 2u);
    ASSERT_GT(frameStatistics.capTriangles, 0u);
    RenderFrame();
    RenderFrame();
    EXPECT_EQ(frameStatistics.lightCapsFound, 0u);

    renderOptions.animateLight = true;
    frameTime = 100;
    RenderFrame();  // turns the light after drawing
    renderOptions.animateLight = false;
    EXPECT_EQ(frameStatistics.lightCapsFound, 0u);
    RenderFrame();
    EXPECT_EQ(frameStatistics.lightCapsFound, 2u);
}

// A context without depth clamping: depth-fail cannot close its volumes, so every caster is
// counted depth-pass, and the first frame that wanted depth-fail says so, once.
TEST_F(DemoTest, WithoutDepthClampingEveryCasterIsCountedDepthPass) {
    renderOptions.shadows = true;
    clearMask |= GL_STENCIL_BUFFER_BIT;
    EyeInVolume(fighterMesh, 6.0f);
    shadowRenderer.options.method = render::CountingMethod::DepthPass;
    RenderFrame();
    RenderFrame();
    const std::vector<std::uint8_t> pass = ReadStencil();

    shadowRenderer.ContextCapabilities().depthClamping = false;
    testing::internal::CaptureStderr();
    for (render::CountingMethod method :
         {render::CountingMethod::DepthFail, render::CountingMethod::Automatic}) {
        shadowRenderer.options.method = method;
        RenderFrame();
        EXPECT_EQ(frameStatistics.depthFailCasters, 0);
        EXPECT_EQ(ReadStencil(), pass);
    }
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("cannot clamp depth"), std::string::npos) << said;
    EXPECT_EQ(said.find("cannot clamp depth"), said.rfind("cannot clamp depth")) << said;
}

// Under the ground, whose faces turn away from here and are not drawn, looking up at the
// casters' undersides: the segment from the eye to a point in a volume enters it where its
// depth-pass walls end, below the ground or 15 units along the light, crossing no wall. Each
// caster is counted depth-fail then, and the casters' own pixels agree with the ray cast.
TEST_F(DemoTest, FromBelowTheGroundTheCastersOwnShadowsAreCounted) {
    renderOptions.shadows = true;
    clearMask |= GL_STENCIL_BUFFER_BIT;
    for (const Vec3& eye : {Vec3(-12, -10, -8), Vec3(-10, -10, -8), Vec3(3, -7, 4)}) {
        demotest::LookFromTo(eye, Vec3(-0.4f, 1.2f, 0));
        for (bool reference : {false, true}) {
            SCOPED_TRACE(::testing::Message() << "eye " << eye.x << " " << eye.y << " " << eye.z
                                              << (reference ? ", reference" : ", faster"));
            referenceFrames = reference;
            const std::vector<std::uint8_t> stencil =
                CountedStencil(render::CountingMethod::Automatic, render::StencilPasses::Automatic);
            referenceFrames = false;
            EXPECT_EQ(frameStatistics.depthFailCasters, 2);
            const demotest::ShadowCheck check =
                demotest::CheckGroundShadow(stencil, {&fighterMesh, &boxMesh}, false);
            EXPECT_GT(check.agreement.shadowedCompared, 200) << "the undersides must be in view";
            EXPECT_TRUE(testsupport::ShadowAndLightAgree(check.agreement));
        }
    }
}

}  // namespace
