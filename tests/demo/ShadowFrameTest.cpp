// Frames with stencil shadows through the real start-up: when silhouettes are searched, what a
// hidden scene leaves, the light animation's pacing, and the shadow itself against a ray cast.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "demo/Composition.h"
#include "demo/FrameRendering.h"
#include "demo/MainLoop.h"
#include "demo/RenderOptions.h"
#include "platform/Keys.h"
#include "tests/demo/DemoFixture.h"
#include "tests/demo/ShadowCheck.h"

namespace {

using demotest::DemoTest;

constexpr int kV = 'V';

// How many casters the latest frame searched (found the silhouette of) again.
std::uint32_t Searched() { return frameStatistics.searches; }

class ShadowFrameTest : public DemoTest {
protected:
    void ShadowsOn() {
        PressKey(kV);
        Frame();
        ASSERT_TRUE(renderOptions.shadows);
    }
};

TEST_F(ShadowFrameTest, SilhouettesAreSearchedOnlyWhenTheLightMovedOrShadowsCameOn) {
    Frame();  // shadows off: no search
    EXPECT_EQ(Searched(), 0u);

    ShadowsOn();
    EXPECT_EQ(Searched(), 2u);
    EXPECT_GT(shadowRenderer.CasterWalls(0), 0u);

    for (int i = 0; i < 3; ++i) {
        Frame();  // the light stands still
        EXPECT_EQ(Searched(), 0u);
    }

    // Off and on again with the light unmoved: the next shadowed frame searches anew.
    PressKey(kV);
    Frame();
    EXPECT_FALSE(renderOptions.shadows);
    EXPECT_EQ(clearMask, static_cast<GLbitfield>(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT));
    EXPECT_EQ(Searched(), 0u);
    ShadowsOn();
    EXPECT_EQ(clearMask, static_cast<GLbitfield>(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT |
                                                 GL_STENCIL_BUFFER_BIT));
    EXPECT_EQ(Searched(), 2u);
}

// The box's shadow, apart from the fighter's, against the ray cast.
void ExpectBoxShadowAgrees(const std::vector<std::uint8_t>& stencil) {
    const demotest::ShadowCheck box = demotest::CheckGroundShadow(stencil, {&boxMesh});
    const demotest::ShadowCheck both =
        demotest::CheckGroundShadow(stencil, {&fighterMesh, &boxMesh});
    EXPECT_GT(box.agreement.shadowedCompared, 50) << "the box's shadow must be in view";
    EXPECT_GE(box.agreement.ShadowedFraction(), 0.99);
    EXPECT_TRUE(testsupport::ShadowAndLightAgree(both.agreement));
}

// A caster that turns or changes while the light stands still is searched again: its silhouette
// depends on where the light lies in its own frame.
TEST_F(ShadowFrameTest, ACasterTurnedOrEditedWhileTheLightStandsIsSearchedAgain) {
    ShadowsOn();
    PlaceFreeCamera(-2.0f, 8.0f, 6.0f, 0.0f, 55.0f);  // down onto both shadows
    Frame();

    // Turned 40 degrees about the vertical through its centre and moved 3 units along x and z.
    boxMesh.TranslateGlobal(0.8f, -0.7f, 0.0f);
    boxMesh.RotateGlobal(40.0f, 0.0f, 1.0f, 0.0f);
    boxMesh.TranslateGlobal(2.2f, 0.7f, 3.0f);
    Frame();
    {
        SCOPED_TRACE("turned by its matrix");
        ExpectBoxShadowAgrees(ReadStencil());
    }

    // Baked into its corners, then stretched along y in place.
    boxMesh.BakeTransform();
    Frame();
    for (Vertex& v : boxMesh.vertices) v.position.y = 0.7f + 2.0f * (v.position.y - 0.7f);
    boxMesh.MarkChanged();
    Frame();
    {
        SCOPED_TRACE("edited in place");
        ExpectBoxShadowAgrees(ReadStencil());
    }
}

TEST_F(ShadowFrameTest, HiddenSceneShowsOnlyTheClearColourAxesAndSphere) {
    ShadowsOn();
    renderOptions.hideScene = true;
    volumesDirty = true;  // a hidden frame searches nothing and leaves the mark for later
    Frame();
    const std::vector<std::uint8_t> hidden = ReadRGB();
    EXPECT_TRUE(volumesDirty);
    EXPECT_EQ(Searched(), 0u);

    // The same frame drawn without shadows from a scene that has no meshes.
    std::vector<Mesh*> meshes = scene.meshes;
    scene.meshes.clear();
    renderOptions.shadows = false;
    RenderFrame();
    const std::vector<std::uint8_t> markersOnly = ReadRGB();
    scene.meshes = meshes;
    EXPECT_EQ(hidden, markersOnly);

    // ... and the markers are really there: not every pixel is the clear colour.
    int other = 0;
    for (std::size_t i = 0; i < hidden.size(); i += 3) {
        if (std::abs(hidden[i] - 26) > 2 || std::abs(hidden[i + 1] - 77) > 2 ||
            std::abs(hidden[i + 2] - 128) > 2) {
            ++other;
        }
    }
    EXPECT_GT(other, 100);
}

// The light's direction towards it, as the animation leaves it.
Vec3 LightDirection() { return sceneLight.GetPosition(); }

double HeadingDegrees(const Vec3& v) { return std::atan2(v.x, v.z) * 180.0 / M_PI; }

TEST_F(ShadowFrameTest, AnimationStepsEveryNPlusOneFramesByTheTimeGathered) {
    struct Case {
        float fps;
        int framesPerStep;
    };
    const Case cases[] = {{0.0f, 1}, {39.0f, 1}, {40.0f, 2}, {60.0f, 2}, {80.0f, 3}};
    renderOptions.animateLight = true;
    const std::uint32_t frameTimes[] = {10, 17, 23, 31, 12, 19};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fps);
        framesPerSecond = c.fps;
        animationFrames = 0;
        animationTime = 0;
        std::uint32_t gathered = 0;
        int frame = 0;
        for (int step = 0; step < 2; ++step) {
            const double before = HeadingDegrees(LightDirection());
            for (int k = 1; k <= c.framesPerStep; ++k, ++frame) {
                const std::uint32_t ms = frameTimes[frame % 6];
                gathered += ms;
                const Vec3 was = LightDirection();
                Frame(ms);
                const Vec3 now = LightDirection();
                const bool moved = was.x != now.x || was.z != now.z;
                EXPECT_EQ(moved, k == c.framesPerStep) << "frame " << k;
                EXPECT_NEAR(now.y, was.y, 1e-6f);  // it turns about the vertical only
            }
            // Counter-clockwise from above: the heading towards the light grows.
            double turned = HeadingDegrees(LightDirection()) - before;
            if (turned < -180.0) turned += 360.0;
            EXPECT_NEAR(turned, gathered * 0.05, 1e-3);
            EXPECT_TRUE(volumesDirty);
            gathered = 0;
        }
    }
}

TEST_F(ShadowFrameTest, WithLightingOffTheLightStandsAndResumesWithItsCounters) {
    renderOptions.animateLight = true;
    framesPerSecond = 80.0f;  // a step every third frame
    Frame(20);
    const Vec3 was = LightDirection();
    PressKey('L');
    Frame(20);  // the toggle comes before the animation in this frame
    ASSERT_FALSE(renderOptions.lighting);
    for (int i = 0; i < 5; ++i) Frame(20);
    const Vec3 still = LightDirection();
    EXPECT_EQ(was.x, still.x);
    EXPECT_EQ(was.z, still.z);
    EXPECT_EQ(animationFrames, 1);
    EXPECT_EQ(animationTime, 20u);

    PressKey('L');
    Frame(30);  // frame 2 of 3
    EXPECT_EQ(LightDirection().x, was.x);
    Frame(40);  // frame 3: the step turns by all three frames' time
    const double turned = HeadingDegrees(LightDirection()) - HeadingDegrees(was);
    EXPECT_NEAR(turned, (20 + 30 + 40) * 0.05, 1e-3);
}

// Wireframe draws the scene as lines, but the volume walls must still be filled into the
// stencil: where a scene line lies (the depth is the filled frame's), the count is the filled
// frame's, and from the start view almost no pixel without geometry holds a count.
TEST_F(ShadowFrameTest, WireframeCountsFilledWalls) {
    ShadowsOn();
    Frame(0);
    const std::vector<std::uint8_t> filledStencil = ReadStencil();
    const std::vector<float> filledDepth = ReadDepth();

    PressKey('W');
    Frame(0);
    ASSERT_TRUE(renderOptions.wireframe);
    const std::vector<std::uint8_t> wireStencil = ReadStencil();
    const std::vector<float> wireDepth = ReadDepth();

    // Lines and triangles interpolate depth a little differently; a few steps of the 24-bit
    // buffer apart is the same surface.
    const float kSameDepth = 4.0f / (1 << 24);
    int onLines = 0, linesCountedAlike = 0, onLinesShadowed = 0;
    int background = 0, backgroundCounted = 0;
    for (std::size_t i = 0; i < wireDepth.size(); ++i) {
        if (wireDepth[i] == 1.0f) {
            ++background;
            backgroundCounted += wireStencil[i] != 0;
        } else if (std::fabs(wireDepth[i] - filledDepth[i]) <= kSameDepth) {
            ++onLines;
            linesCountedAlike += wireStencil[i] == filledStencil[i];
            onLinesShadowed += filledStencil[i] != 0;
        }
    }
    EXPECT_GT(onLines, 300);
    EXPECT_GT(onLinesShadowed, 30) << "scene lines must cross the shadow";
    EXPECT_EQ(linesCountedAlike, onLines);
    EXPECT_GT(background, wireDepth.size() / 2);
    EXPECT_LE(backgroundCounted, background / 200)
        << backgroundCounted << " of " << background << " background pixels hold a count";
}

// The shadow from three points of view, judged by the ray cast and by the colours.
struct View {
    const char* name;
    void (*set)();
};
void PrintTo(const View& v, std::ostream* os) { *os << v.name; }

class ShadowPictureTest : public DemoTest, public ::testing::WithParamInterface<View> {};

TEST_P(ShadowPictureTest, StencilAgreesWithRayCastAndColoursFollowIt) {
    GetParam().set();
    // Frames with shadows off first: both reference pictures of the ground.
    RenderFrame();
    const std::vector<std::uint8_t> lit = ReadRGB();
    glLightfv(sceneLight.lightId, GL_DIFFUSE, shadowDiffuse.Data());
    RenderFrame();
    const std::vector<std::uint8_t> firstPass = ReadRGB();
    glLightfv(sceneLight.lightId, GL_DIFFUSE, sceneLight.diffuse.Data());

    renderOptions.shadows = true;
    clearMask |= GL_STENCIL_BUFFER_BIT;
    volumesDirty = true;
    RenderFrame();
    const std::vector<std::uint8_t> stencil = ReadStencil();
    const std::vector<std::uint8_t> shadowed = ReadRGB();

    const demotest::ShadowCheck check =
        demotest::CheckGroundShadow(stencil, {&fighterMesh, &boxMesh});
    EXPECT_GT(check.groundPixels, width_ * height_ / 10);
    EXPECT_GT(check.agreement.shadowedCompared, 300) << "the shadow must be in view";
    EXPECT_TRUE(testsupport::ShadowAndLightAgree(check.agreement));

    int compared = 0;
    int matching = 0;
    int darker = 0;
    int inShadow = 0;
    for (std::size_t i = 0; i < stencil.size(); ++i) {
        if (!check.ground.valid[i]) continue;
        const std::vector<std::uint8_t>& reference = stencil[i] != 0 ? firstPass : lit;
        bool same = true;
        for (int c = 0; c < 3; ++c)
            same = same && std::abs(shadowed[3 * i + c] - reference[3 * i + c]) <= 2;
        ++compared;
        matching += same;
        if (stencil[i] != 0) {
            ++inShadow;
            darker += shadowed[3 * i + 1] + 8 < lit[3 * i + 1];
        }
    }
    EXPECT_GE(matching, compared * 99 / 100) << matching << " of " << compared;
    EXPECT_GE(darker, inShadow * 9 / 10) << "the first pass is visibly darker";
}

INSTANTIATE_TEST_SUITE_P(Views, ShadowPictureTest,
                         ::testing::Values(View{"StartCamera", [] {}},
                                           View{"TopCamera",
                                                [] {
                                                    // Raised 10 units so that the shadows are in
                                                    // view.
                                                    activeCamera = &topCamera;
                                                    scene.SetCamera(&topCamera);
                                                    topCamera.MoveForward(-10.0f);
                                                }},
                                           View{"LightTurned",
                                                [] {
                                                    // Two animation steps of 150 degrees, seen from
                                                    // the raised top camera: the shadows swing from
                                                    // the -x side to the +x side.
                                                    activeCamera = &topCamera;
                                                    scene.SetCamera(&topCamera);
                                                    topCamera.MoveForward(-10.0f);
                                                    renderOptions.animateLight = true;
                                                    for (int i = 0; i < 2; ++i) {
                                                        frameTime = 3000;
                                                        RenderFrame();
                                                    }
                                                    renderOptions.animateLight = false;
                                                }}),
                         [](const ::testing::TestParamInfo<View>& info) {
                             return std::string(info.param.name);
                         });

class StencilPassesTest : public DemoTest, public ::testing::WithParamInterface<View> {};

TEST_P(StencilPassesTest, OnePassLeavesTheSameCountsAsTwo) {
    if (!shadowRenderer.ContextCapabilities().separateStencil)
        GTEST_SKIP() << "no separate stencil operations";
    GetParam().set();
    renderOptions.shadows = true;
    clearMask |= GL_STENCIL_BUFFER_BIT;
    shadowRenderer.options.passes = render::StencilPasses::Two;
    // The frame before sets the light where the markers of the next one see it.
    RenderFrame();
    RenderFrame();
    const std::vector<std::uint8_t> two = ReadStencil();
    const std::vector<std::uint8_t> twoColour = ReadRGB();
    shadowRenderer.options.passes = render::StencilPasses::One;
    RenderFrame();
    EXPECT_EQ(ReadStencil(), two);
    EXPECT_EQ(ReadRGB(), twoColour);
    shadowRenderer.options.passes = render::StencilPasses::Two;
    int counted = 0;
    for (std::uint8_t s : two) counted += s != 0;
    EXPECT_GT(counted, 300);
}

INSTANTIATE_TEST_SUITE_P(Views, StencilPassesTest,
                         ::testing::Values(View{"StartCamera", [] {}},
                                           View{"TopCamera",
                                                [] {
                                                    // Raised 10 units so that the shadows are in
                                                    // view.
                                                    activeCamera = &topCamera;
                                                    scene.SetCamera(&topCamera);
                                                    topCamera.MoveForward(-10.0f);
                                                }}),
                         [](const ::testing::TestParamInfo<View>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
