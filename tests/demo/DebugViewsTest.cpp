// The views of the shadow machinery, each judged against an independent computation: the
// count colours against the stencil buffer of the same frame (and the ray cast), the volume
// walls and the silhouette lines against the CPU's own walls and silhouettes projected through
// the same view; and the first view, the picture itself, unchanged after visiting the others.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "demo/Composition.h"
#include "demo/FrameRendering.h"
#include "demo/FrameStatistics.h"
#include "demo/HelpPanel.h"
#include "demo/Overlay.h"
#include "demo/RenderOptions.h"
#include "platform/Keys.h"
#include "tests/demo/DemoFixture.h"
#include "tests/demo/ShadowCheck.h"
#include "tests/demo/ViewProjection.h"
#include "tests/support/RayCast.h"

#ifndef GL_DEPTH_CLAMP
// Older OpenGL headers do not define this capability, and GLState() asks for it by name.
#define GL_DEPTH_CLAMP 0x864F
#endif

namespace {

using demotest::DemoTest;
using Pixels = std::vector<std::uint8_t>;

// Keys go in through the window procedure and take effect in the frame that follows, so a helper
// that presses one has also drawn a frame by the time it returns.
class DebugViewsTest : public DemoTest {
protected:
    // A key through the window procedure, then the frame that handles it.
    void Press(int key) {
        PressKey(key);
        Frame();
        // Letting the key up after its frame leaves nothing held for later frames, and the next
        // Press of the same key arrives as a fresh key-down.
        ReleaseKey(key);
    }
    // Two frames: the markers are lit from where the frame before left the light.
    void Settle() {
        Frame();
        Frame();
    }
    // V is a toggle, so it is pressed only when the state differs from the one wanted; asking
    // twice for the same state draws no frame. A failed ASSERT here returns from this helper only,
    // and the calling test carries on.
    void Shadows(bool on) {
        if (renderOptions.shadows != on) Press('V');
        ASSERT_EQ(renderOptions.shadows, on);
    }
};

// Eye 6 units below the fighter along the light, looking down (the README's capture).
void EyeInsideTheFightersVolume() {
    // The ray from this eye to the light has to hit the fighter, which is what puts the eye in its
    // shadow volume. If the mesh, the light or the position changes, the assertion fails here
    // instead of letting the settings named Inside run from an ordinary viewpoint.
    PlaceFreeCamera(-3.32f, -2.46f, -2.77f, 0.0f, 60.0f);
    const Vec3 eye(-3.32f, -2.46f, -2.77f);
    ASSERT_TRUE(testsupport::RayHits(testsupport::MakeOccluder(fighterMesh), eye,
                                     sceneLight.GetPosition(), 1e-3f, 1e3f));
}

// Backed away from the ground far enough to see the casters and their shadows.
void TopCamera() {
    // Both pointers are set together, as the C key leaves them: activeCamera and the scene's own
    // camera. The negative distance moves the camera backwards along its line of sight.
    activeCamera = &topCamera;
    scene.SetCamera(&topCamera);
    topCamera.MoveForward(-10.0f);
}

// One viewpoint with the counting options to use there. The camera is placed by a function because
// these values are built when the tests are registered, before a fixture has set up the scene; the
// function runs inside the test body. Leaving out the last two members gives Automatic counting in
// two passes.
struct Setting {
    const char* name;
    std::function<void()> place;
    render::CountingMethod method = render::CountingMethod::Automatic;
    render::StencilPasses passes = render::StencilPasses::Two;
};
// GoogleTest finds this by argument-dependent lookup and prints the name in its reports in place
// of the raw bytes of the struct.
void PrintTo(const Setting& s, std::ostream* os) { *os << s.name; }
// The result becomes part of the test's name, so setting names must be unique within a suite and
// hold only letters and digits.
std::string SettingName(const ::testing::TestParamInfo<Setting>& info) { return info.param.name; }

// The eye keeps the start position (0, 2, 10); only the direction changes.
const auto kTilted = [] { PlaceFreeCamera(0.0f, 2.0f, 10.0f, -20.0f, 35.0f); };
// Above the ground where the box's shadow falls inside the fighter's.
const auto kOverShadows = [] { PlaceFreeCamera(-5.3f, 0.0f, 0.0f, 0.0f, 50.0f); };

// ---------------------------------------------------------------------------------------------
// View 4: the count colours.

std::array<std::uint8_t, 3> CountColour(std::uint8_t count) {
    // The order of the tests gives the ranges: exactly 1, 2 and 3, then 4 to 127 as red and 128 to
    // 255 as magenta. High values stand for 8-bit counts that went below zero, as 0 - 1 wraps to
    // 255. A count of 0 would fall into the red range, so the caller must handle it first.
    if (count == 1) return {0, 0, 255};
    if (count == 2) return {0, 255, 0};
    if (count == 3) return {255, 255, 0};
    if (count < 128) return {255, 0, 0};
    return {255, 0, 255};
}

// Pixels whose colour is not the one their count gives: the table's, or where the count is 0
// the unshadowed frame's own.
int WrongColours(const Pixels& rgb, const Pixels& stencil, const Pixels& unshadowed) {
    // The stencil has one byte per pixel and the pictures three, so pixel 10 with a count of 2
    // must hold 0, 255, 0 in bytes 30 to 32. The match is exact: a count colour replaces the
    // scene's colour and is not blended with it.
    int wrong = 0;
    for (std::size_t i = 0; i < stencil.size(); ++i) {
        for (int c = 0; c < 3; ++c) {
            const std::uint8_t expected =
                stencil[i] == 0 ? unshadowed[i * 3 + c] : CountColour(stencil[i])[c];
            if (rgb[i * 3 + c] != expected) {
                ++wrong;
                // One wrong channel is enough; stopping here counts the pixel once even if all
                // three differ.
                break;
            }
        }
    }
    return wrong;
}

// With low = 1 this counts the pixels that have any count, with low = 128 those that wrapped below
// zero.
int CountAtLeast(const Pixels& stencil, int low) {
    return static_cast<int>(
        std::count_if(stencil.begin(), stencil.end(), [&](std::uint8_t s) { return s >= low; }));
}

class StencilCountsTest : public DebugViewsTest, public ::testing::WithParamInterface<Setting> {
protected:
    // The unshadowed frame of the view, then the same view's count view and its stencil.
    void Render() {
        // The order matters: the unshadowed picture must be read before Shadows(true), from the
        // same viewpoint as the count view. Each read follows a Settle(), so the markers are lit
        // alike in both pictures and can be compared byte for byte.
        GetParam().place();
        Settle();
        unshadowed = ReadRGB();
        Shadows(true);
        // The options are written straight into the renderer, so they apply from the next frame
        // on, which is the one that Press('4') draws. The Settle() after it leaves colours and
        // stencil coming from one and the same frame.
        shadowRenderer.options.method = GetParam().method;
        shadowRenderer.options.passes = GetParam().passes;
        Press('4');
        Settle();
        rgb = ReadRGB();
        stencil = ReadStencil();
    }
    Pixels unshadowed, rgb, stencil;
};

TEST_P(StencilCountsTest, EveryPixelShowsItsCountsColourOverTheUnshadowedScene) {
    Render();
    EXPECT_EQ(WrongColours(rgb, stencil, unshadowed), 0);
    EXPECT_GT(CountAtLeast(stencil, 1), 300) << "counts must be in view";

    // The checks below are chosen by the setting's name, so renaming a setting in the
    // instantiation also changes which of them it gets.
    const std::string name = GetParam().name;
    const int wrapped = CountAtLeast(stencil, 128);
    const demotest::ShadowCheck check =
        demotest::CheckGroundShadow(stencil, {&fighterMesh, &boxMesh});
    // From inside a volume, depth pass sees the wall behind the eye's side of it leave without
    // having seen one enter. In a single wrapping pass that takes 0 down to 255, which lands in
    // the magenta range.
    if (name == "InsideDepthPassOneWrappingPass") {
        EXPECT_GT(wrapped, 100) << "the counts that wrapped below 0 show magenta";
    } else {
        EXPECT_EQ(wrapped, 0);
    }
    // With two passes the counts do not wrap: a leaving wall without an entering one stays at 0,
    // so shadowed ground looks lit. At least a fifth of the compared shadow points must disagree
    // with the ray cast; of 1000 compared, 200 or more.
    if (name == "InsideDepthPassTwoPasses") {
        // The shadow around the eye is lost: much of it counts 0 and shows the lit scene.
        const int lost = check.agreement.shadowedCompared - check.agreement.shadowedAgreeing;
        EXPECT_GE(lost, check.agreement.shadowedCompared / 5);
    } else if (name != "InsideDepthPassOneWrappingPass") {
        // For the remaining settings the counts must match the ray cast, and enough shadow must be
        // compared for that to mean something. InsideAutomatic is among them: from the same eye
        // where depth pass fails, the automatic choice has to count correctly.
        EXPECT_GT(check.agreement.shadowedCompared, 100);
        EXPECT_TRUE(testsupport::ShadowAndLightAgree(check.agreement));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Views, StencilCountsTest,
    ::testing::Values(Setting{"TiltedStartView", kTilted}, Setting{"OverBothShadows", kOverShadows},
                      Setting{"TopCamera", TopCamera},
                      Setting{"InsideDepthPassOneWrappingPass", EyeInsideTheFightersVolume,
                              render::CountingMethod::DepthPass, render::StencilPasses::One},
                      Setting{"InsideDepthPassTwoPasses", EyeInsideTheFightersVolume,
                              render::CountingMethod::DepthPass, render::StencilPasses::Two},
                      Setting{"InsideAutomatic", EyeInsideTheFightersVolume}),
    SettingName);

// Where the ray cast finds a ground point behind both casters, its count is at least 2.
TEST_F(DebugViewsTest, OverlappingShadowsCountTwo) {
    kOverShadows();
    Shadows(true);
    Press('4');
    Settle();
    const Pixels stencil = ReadStencil();
    // Each check gets a single caster, so its `expected` is the ray cast shadow of that caster
    // alone. The stencil holds the counts of both together, which is why the agreement figures of
    // these two checks are not used.
    const demotest::ShadowCheck fighter = demotest::CheckGroundShadow(stencil, {&fighterMesh});
    const demotest::ShadowCheck box = demotest::CheckGroundShadow(stencil, {&boxMesh});
    int both = 0, twice = 0;
    // The outermost rows and columns are left out so that the 3 x 3 neighbourhood stays inside the
    // buffers.
    for (int y = 1; y + 1 < height_; ++y) {
        for (int x = 1; x + 1 < width_; ++x) {
            bool inside = true;  // the whole neighbourhood in both shadows, away from borders
            for (int dy = -1; dy <= 1; ++dy) {
                for (int dx = -1; dx <= 1; ++dx) {
                    const std::size_t j = std::size_t(y + dy) * width_ + (x + dx);
                    inside =
                        inside && fighter.ground.valid[j] && fighter.expected[j] && box.expected[j];
                }
            }
            if (!inside) continue;
            ++both;
            twice += stencil[std::size_t(y) * width_ + x] >= 2;
        }
    }
    // The first check keeps the second from passing on an empty overlap, where 0 >= 0 would hold.
    // With 1000 such pixels, 990 must count at least 2.
    EXPECT_GT(both, 100);
    EXPECT_GE(twice, both * 99 / 100) << twice << " of " << both;
}

TEST_F(DebugViewsTest, CountsNeedShadowsAndShowOverTheClearColourWhenTheSceneIsHidden) {
    kTilted();
    Settle();
    const Pixels picture = ReadRGB();
    Press('4');
    Settle();
    EXPECT_EQ(ReadRGB(), picture) << "shadows off: nothing counted, nothing drawn";

    // The hidden scene is counted as the shown one is, and the counts show over what the
    // hidden frame leaves: the clear colour and the markers.
    Shadows(true);
    // Back to the plain picture, so that the counts of the shown scene and then the hidden picture
    // are read without count colours over them.
    Press('1');
    Settle();
    const Pixels shownCounts = ReadStencil();
    Press('D');
    Settle();
    // This picture is taken with shadows on and still serves as the base for WrongColours, which
    // reads it only where the count is 0.
    const Pixels hidden = ReadRGB();
    Press('4');
    Settle();
    const Pixels stencil = ReadStencil();
    EXPECT_EQ(stencil, shownCounts);
    EXPECT_EQ(WrongColours(ReadRGB(), stencil, hidden), 0);
}

// ---------------------------------------------------------------------------------------------
// View 2: the volume walls.

struct Coverage {
    // Each vector has one entry per pixel, at y * width + x. A pixel can be marked in several of
    // them, for instance with two front walls, one back wall and another too close to the surface
    // to call.
    std::vector<int> front;  // walls in front of the scene at the pixel, by facing
    std::vector<int> back;
    std::vector<std::uint8_t> unsure;        // a wall within the tolerance of the scene's depth
    std::vector<std::uint8_t> capOnSurface;  // a light cap on the caster's visible faces
};

// The CPU's walls of every caster, each as `depthFail` says, against the frame's depths.
Coverage ProjectWalls(const std::vector<float>& depth, int width, int height,
                      const std::vector<bool>& depthFail) {
    // Depths run from 0 to 1, and a wall this close to the surface may pass or fail GL's depth
    // test by rounding alone. With the scene at 0.9, a wall at 0.90001 is undecided, one at 0.8999
    // lies in front, and one at 0.9001 is hidden and leaves no mark.
    constexpr double kTolerance = 2e-5;
    const std::size_t n = depth.size();
    Coverage c{std::vector<int>(n), std::vector<int>(n), std::vector<std::uint8_t>(n),
               std::vector<std::uint8_t>(n)};
    // The projection is made from the view current at this moment, so the camera must not move
    // between reading `depth` and this call. The size checks below matter because `width` also
    // turns x and y into an index.
    const demotest::ViewProjection view;
    EXPECT_EQ(view.width(), width);
    EXPECT_EQ(view.height(), height);
    const Vec3 travel = demotest::LightTravel();
    for (std::size_t i = 0; i < shadowRenderer.Casters().size(); ++i) {
        const Mesh& mesh = *shadowRenderer.Casters()[i];
        // A depth-pass caster fills only the walls, so its cap stays empty and the loop over both
        // lists adds nothing for it.
        demotest::CappedVolume volume;
        if (depthFail[i]) {
            volume = demotest::DepthFailVolume(mesh, travel);
        } else {
            volume.walls = demotest::DepthPassWalls(mesh, travel, 15.0f);
        }
        for (const auto* triangles : {&volume.walls, &volume.cap}) {
            const bool cap = triangles == &volume.cap;
            for (const auto& t : *triangles) {
                view.Rasterise(t, depthFail[i], [&](int x, int y, double z, bool front) {
                    const std::size_t j = std::size_t(y) * width + x;
                    const double scene = depth[j];
                    // A depth of 1.0 is the cleared value, with no surface to be close to. Such a
                    // pixel skips the tolerance test and counts each wall that covers it, even one
                    // whose own depth rounds to 1.
                    if (scene < 1.0 && std::fabs(z - scene) < kTolerance) {
                        (cap ? c.capOnSurface : c.unsure)[j] = 1;
                    } else if (scene == 1.0 || z < scene) {  // nothing drawn there, or in front
                        ++(front ? c.front : c.back)[j];
                    }
                });
            }
        }
    }
    return c;
}

// What one viewpoint must show. `depthFail` follows the order of Casters(), fighter before box,
// and needs exactly one entry when `boxAlone` is set. The flags left out at the end are false; a
// false flag drops only the demand for a minimum number of such pixels, not the check of their
// colours.
struct WallsSetting {
    Setting setting;
    std::vector<bool> depthFail;  // per caster, as the frame must count it
    // Pixels with walls of one facing only in front; the fighter's nested silhouette loops
    // leave few, a lone box many.
    bool frontOnlyInView;
    bool backOnlyInView;  // from inside a volume its walls face away
    bool boxAlone = false;
    bool capsInView = false;  // a depth-fail caster's lit faces seen, where its cap lies
};
void PrintTo(const WallsSetting& s, std::ostream* os) { *os << s.setting.name; }

class VolumeWallsTest : public DebugViewsTest,
                        public ::testing::WithParamInterface<WallsSetting> {};

TEST_P(VolumeWallsTest, WallsShowWhereTheCPUsWallsLieInFrontInTwoColours) {
    const WallsSetting& p = GetParam();
    // The casters are replaced before the first frame that is read, so the picture, the depths and
    // the walls all belong to the same set.
    if (p.boxAlone) shadowRenderer.SetCasters({&boxMesh});
    p.setting.place();
    Shadows(true);
    shadowRenderer.options.method = p.setting.method;
    Settle();
    // The comparison picture already has its shadows, so whatever differs in view 2 comes from
    // drawing the walls. The depths are read from this frame too, before the view changes.
    const Pixels picture = ReadRGB();
    const std::vector<float> depth = ReadDepth();
    Press('2');
    Settle();
    const Pixels walls = ReadRGB();
    for (std::size_t i = 0; i < shadowRenderer.Casters().size(); ++i) {
        // The CPU walls below are built from the expected choice, so the renderer must really have
        // made it. Stopping here avoids judging the picture against the wrong kind of volume.
        ASSERT_EQ(shadowRenderer.CountedDepthFail(i), p.depthFail[i]) << "caster " << i;
    }
    const Coverage c = ProjectWalls(depth, width_, height_, p.depthFail);

    auto at = [&](int x, int y) { return std::size_t(y) * width_ + x; };
    auto differs = [&](std::size_t j) {
        return walls[j * 3] != picture[j * 3] || walls[j * 3 + 1] != picture[j * 3 + 1] ||
               walls[j * 3 + 2] != picture[j * 3 + 2];
    };
    // Whether every pixel of the 3 x 3 neighbourhood passes, or (any) whether one does.
    auto around = [&](int x, int y, bool any, const std::function<bool(std::size_t)>& test) {
        // The loop leaves at the first pixel that settles the answer: with `any`, the first that
        // passes gives true; without it, the first that fails gives false. Running to the end
        // means the opposite. Clamping makes a pixel at the border look at its own row or column
        // again instead of outside the buffer.
        for (int dy = -1; dy <= 1; ++dy) {
            for (int dx = -1; dx <= 1; ++dx) {
                const int u = std::clamp(x + dx, 0, width_ - 1);
                const int v = std::clamp(y + dy, 0, height_ - 1);
                if (test(at(u, v)) == any) return any;
            }
        }
        return !any;
    };
    // Generous on purpose, as it decides where a change is allowed: undecided walls and caps count
    // as covered. `surely` below is the strict counterpart, which decides where a change is
    // required.
    auto covered = [&](std::size_t j) {
        return c.front[j] + c.back[j] > 0 || c.unsure[j] || c.capOnSurface[j];
    };
    // A cap alone on the caster's lit faces, which GL_LEQUAL lets show.
    auto capAlone = [&](std::size_t j) {
        return c.capOnSurface[j] && c.front[j] + c.back[j] == 0 && !c.unsure[j];
    };
    auto surely = [&](std::size_t j) { return c.front[j] + c.back[j] > 0 && !c.unsure[j]; };

    int strays = 0, sure = 0, sureDiffering = 0, capped = 0, cappedDiffering = 0;
    int frontOnly = 0, frontColoured = 0, backOnly = 0, backColoured = 0;
    for (int y = 0; y < height_; ++y) {
        for (int x = 0; x < width_; ++x) {
            const std::size_t j = at(x, y);
            // One covered pixel nearby excuses a change, because GL and the CPU may rasterise a
            // wall's border one pixel apart.
            if (differs(j) && !around(x, y, true, covered)) ++strays;
            if (around(x, y, false, capAlone)) {
                ++capped;
                cappedDiffering += differs(j);
            }
            // The stricter side asks the whole neighbourhood to be covered, which keeps the
            // borders of walls out of the required changes.
            if (!around(x, y, false, surely)) continue;
            ++sure;
            sureDiffering += differs(j);
            const int r0 = picture[j * 3], b0 = picture[j * 3 + 2];
            const int r1 = walls[j * 3], b1 = walls[j * 3 + 2];
            // A colour can be predicted only where all the walls in front face the same way;
            // pixels with both kinds are checked for a change but not for its direction.
            if (around(x, y, false, [&](std::size_t k) { return c.back[k] == 0; })) {
                ++frontOnly;  // cyan: red falls, blue rises
                // Equality is allowed because a channel may already be at its limit: red 0 staying
                // 0 while blue goes from 200 to 230 is still a step towards cyan. differs() then
                // rules out a pixel that did not change at all.
                frontColoured += r1 <= r0 && b1 >= b0 && differs(j);
            } else if (around(x, y, false, [&](std::size_t k) { return c.front[k] == 0; })) {
                ++backOnly;  // orange: red rises, blue falls
                backColoured += r1 >= r0 && b1 <= b0 && differs(j);
            }
        }
    }
    EXPECT_EQ(strays, 0) << "pixels changed where no wall lies in front";
    EXPECT_GT(sure, 1000);
    EXPECT_GE(sureDiffering, sure * 95 / 100) << sureDiffering << " of " << sure;
    if (p.capsInView) {
        EXPECT_GT(capped, 100);
    }
    // This holds trivially when no such pixel exists, 0 >= 0, so the minimum above is what gives
    // it weight where caps are expected in view. The two colour checks below work the same way.
    EXPECT_GE(cappedDiffering, capped * 95 / 100) << cappedDiffering << " of " << capped;
    if (p.frontOnlyInView) {
        EXPECT_GT(frontOnly, 200);
    }
    if (p.backOnlyInView) {
        EXPECT_GT(backOnly, 200);
    }
    EXPECT_GE(frontColoured, frontOnly * 95 / 100) << frontColoured << " of " << frontOnly;
    EXPECT_GE(backColoured, backOnly * 95 / 100) << backColoured << " of " << backOnly;
}

// In the inside view the automatic choice differs per caster: the fighter, whose volume holds the
// eye, is counted by depth fail, and the box stays with depth pass.
INSTANTIATE_TEST_SUITE_P(
    Views, VolumeWallsTest,
    ::testing::Values(
        WallsSetting{{"TiltedDepthPass", kTilted}, {false, false}, false, false},
        WallsSetting{{"TiltedDepthFail", kTilted, render::CountingMethod::DepthFail},
                     {true, true},
                     false,
                     false},
        WallsSetting{{"InsideAutomatic", EyeInsideTheFightersVolume}, {true, false}, false, true},
        WallsSetting{{"StartViewDepthFail", [] {}, render::CountingMethod::DepthFail},
                     {true, true},
                     false,
                     false,
                     false,
                     true},
        WallsSetting{{"BoxAloneDepthPass", kOverShadows}, {false}, true, false, true},
        WallsSetting{{"BoxAloneDepthFail", kOverShadows, render::CountingMethod::DepthFail},
                     {true},
                     true,
                     false,
                     true}),
    [](const ::testing::TestParamInfo<WallsSetting>& info) {
        return std::string(info.param.setting.name);
    });

// ---------------------------------------------------------------------------------------------
// View 3: the silhouette lines.

double DistanceToSegment(double px, double py, const std::array<double, 4>& s) {
    // The segment is x0, y0, x1, y1 in pixels. The point is projected onto its line and t is
    // clamped to the ends: for (0, 0) to (10, 0) and the point (13, 4), t falls from 1.3 to 1 and
    // the distance is hypot(3, 4) = 5. A segment of length 0 would divide by zero, so it is
    // measured as a point.
    const double dx = s[2] - s[0], dy = s[3] - s[1];
    const double length2 = dx * dx + dy * dy;
    double t = length2 == 0 ? 0 : ((px - s[0]) * dx + (py - s[1]) * dy) / length2;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(px - (s[0] + t * dx), py - (s[1] + t * dy));
}

class SilhouetteLinesTest : public DebugViewsTest, public ::testing::WithParamInterface<Setting> {};

// Checked in both directions: each line pixel must lie near a CPU edge, and each CPU edge well
// inside the frame must have line pixels along it. The first alone would accept missing lines, the
// second alone stray ones.
TEST_P(SilhouetteLinesTest, LinesLieOnTheCPUsSilhouetteAndCoverEveryEdgeInView) {
    GetParam().place();
    Shadows(true);
    Settle();
    const Pixels picture = ReadRGB();
    Press('3');
    Settle();
    const Pixels lines = ReadRGB();

    const demotest::ViewProjection view;
    std::vector<std::array<double, 4>> segments;
    for (const Mesh* mesh : shadowRenderer.Casters()) {
        for (const demotest::SilhouetteEdge& e :
             demotest::SilhouetteByDefinition(*mesh, demotest::LightTravel())) {
            std::array<double, 4> s;
            // Edges that cannot be projected into the view are dropped. Those kept are not tested
            // against the scene's depth, so an edge behind other geometry has to show its line as
            // well.
            if (view.ProjectSegment(e.a, e.b, s)) segments.push_back(s);
        }
    }
    auto isLine = [&](int x, int y) {
        const std::size_t j = (std::size_t(y) * width_ + x) * 3;
        const bool cyan = lines[j] == 0 && lines[j + 1] == 255 && lines[j + 2] == 255;
        // A pixel that was cyan before the lines were drawn proves nothing and is not taken as
        // one.
        return cyan && (picture[j] != 0 || picture[j + 1] != 255 || picture[j + 2] != 255);
    };

    int linePixels = 0, offEdge = 0;
    for (int y = 0; y < height_; ++y) {
        for (int x = 0; x < width_; ++x) {
            if (!isLine(x, y)) continue;
            ++linePixels;
            double nearest = 1e9;
            for (const auto& s : segments) {
                // Pixel centres lie at half coordinates, so pixel (3, 5) is measured from (3.5,
                // 5.5). The limit of 1.5 pixels leaves room for the line's width and for rounding.
                nearest = std::min(nearest, DistanceToSegment(x + 0.5, y + 0.5, s));
            }
            offEdge += nearest > 1.5;
        }
    }
    EXPECT_GT(linePixels, 200);
    EXPECT_EQ(offEdge, 0) << "of " << linePixels << " line pixels";

    int inView = 0, uncovered = 0;
    for (const auto& s : segments) {
        // isLine() does not check its coordinates. The margin of 2 keeps the search of one pixel
        // around each sample inside the frame: the smallest sample is x = 2, which reads column 1.
        const bool inside = std::min(s[0], s[2]) > 2 && std::max(s[0], s[2]) < width_ - 2 &&
                            std::min(s[1], s[3]) > 2 && std::max(s[1], s[3]) < height_ - 2;
        if (!inside) continue;
        ++inView;
        // Samples at the quarters stay away from the end points, where a neighbouring edge's line
        // could stand in for a missing one. Each segment adds up to 3 to `uncovered`, hence the 3
        // * inView in the message.
        for (double t : {0.25, 0.5, 0.75}) {
            const int x = static_cast<int>(s[0] + t * (s[2] - s[0]));
            const int y = static_cast<int>(s[1] + t * (s[3] - s[1]));
            bool found = false;
            for (int dy = -1; dy <= 1 && !found; ++dy) {
                for (int dx = -1; dx <= 1 && !found; ++dx) found = isLine(x + dx, y + dy);
            }
            uncovered += !found;
        }
    }
    EXPECT_GT(inView, 100);
    EXPECT_EQ(uncovered, 0) << "of " << 3 * inView << " points on edges in view";
}

INSTANTIATE_TEST_SUITE_P(Views, SilhouetteLinesTest,
                         ::testing::Values(Setting{"StartView", [] {}},
                                           Setting{"TopCameraOverTheCasters",
                                                   [] {
                                                       TopCamera();
                                                       topCamera.TranslateLocal(0, 0, -10);
                                                   }}),
                         SettingName);

// ---------------------------------------------------------------------------------------------
// View 1 and the GL state the others leave.

// A frame as FrameStep draws it, read before the swap.
struct Drawn {
    // Both are kept because a leftover could alter the counts without showing in the colours.
    Pixels rgb;
    Pixels stencil;
};

TEST_F(DebugViewsTest, FirstViewGivesTheSameBytesAfterVisitingTheOthers) {
    kTilted();
    auto drawn = [&] {
        Settle();
        DrawOverlay();
        DrawFrameStatistics();
        DrawHelpPanel();
        return Drawn{ReadRGB(), ReadStencil()};
    };
    auto visit = [&] {
        // G and F1 are pressed while view 4 is still on, so the panels are also drawn over the
        // count colours. The letters are cast to int because the list needs a single element type
        // and F1 is an int.
        for (int key : {int('2'), int('3'), int('4'), int('G'), platform::keys::F1}) {
            Press(key);
            drawn();
        }
        // G and F1 are toggles, so this second press turns them off again, and 1 returns to the
        // picture. Without it the drawing after the visit would differ for reasons unrelated to
        // leftovers.
        for (int key : {int('G'), platform::keys::F1, int('1')}) Press(key);
    };
    for (bool shadows : {true, false}) {
        Shadows(shadows);
        for (char option : {'\0', 'T', 'L', 'F', 'W', 'D', 'C'}) {
            // Each option is pressed in two rounds, the first comparing with it switched and the
            // second with it switched back, so the next option starts from the defaults. The zero
            // character means no key and needs one round. That makes 1 + 6 x 2 = 13 comparisons
            // for each shadow state, 26 in all.
            for (int round = 0; round < (option == 0 ? 1 : 2); ++round) {
                SCOPED_TRACE(std::string("shadows ") + (shadows ? "on" : "off") + ", key " +
                             (option == 0 ? std::string("none") : std::string(1, option)) +
                             (round == 0 ? " once" : " twice"));
                if (option != 0) Press(option);
                const Drawn before = drawn();
                visit();
                const Drawn after = drawn();
                EXPECT_EQ(after.rgb, before.rgb);
                EXPECT_EQ(after.stencil, before.stencil);
            }
        }
    }
}

// The state a pass could leave behind that the pictures above might not show.
std::vector<double> GLState() {
    // Everything goes into one flat list in a fixed order, so two snapshots compare with a single
    // ==. A double holds 32-bit integers exactly, so masks with all bits set lose nothing.
    std::vector<double> state;
    for (GLenum capability :
         {GL_LIGHTING, GL_TEXTURE_2D, GL_FOG, GL_DEPTH_TEST, GL_STENCIL_TEST, GL_BLEND,
          GL_CULL_FACE, GL_COLOR_MATERIAL, GL_NORMALIZE, GL_LIGHT0, GL_DEPTH_CLAMP, GL_DITHER}) {
        state.push_back(glIsEnabled(capability));
    }
    for (GLenum name : {GL_DEPTH_FUNC,
                        GL_DEPTH_WRITEMASK,
                        GL_CULL_FACE_MODE,
                        GL_FRONT_FACE,
                        GL_STENCIL_FUNC,
                        GL_STENCIL_REF,
                        GL_STENCIL_VALUE_MASK,
                        GL_STENCIL_WRITEMASK,
                        GL_STENCIL_FAIL,
                        GL_STENCIL_PASS_DEPTH_FAIL,
                        GL_STENCIL_PASS_DEPTH_PASS,
                        GL_STENCIL_BACK_FAIL,
                        GL_STENCIL_BACK_PASS_DEPTH_FAIL,
                        GL_STENCIL_BACK_PASS_DEPTH_PASS,
                        GL_BLEND_SRC,
                        GL_BLEND_DST,
                        GL_MATRIX_MODE,
                        GL_LIST_BASE,
                        GL_TEXTURE_BINDING_2D,
                        GL_MODELVIEW_STACK_DEPTH,
                        GL_PROJECTION_STACK_DEPTH,
                        GL_ATTRIB_STACK_DEPTH}) {
        // Starting from 0 gives a name the context does not accept the same value in both
        // snapshots instead of an indeterminate one.
        GLint v = 0;
        glGetIntegerv(name, &v);
        state.push_back(v);
    }
    GLint ints[4];
    glGetIntegerv(GL_POLYGON_MODE, ints);
    state.insert(state.end(), ints, ints + 2);
    glGetIntegerv(GL_COLOR_WRITEMASK, ints);
    state.insert(state.end(), ints, ints + 4);
    GLfloat floats[16];
    for (GLenum name : {GL_CURRENT_COLOR, GL_CURRENT_RASTER_POSITION, GL_LINE_WIDTH}) {
        // The line width writes one float only. Clearing the four first keeps values of the query
        // before it out of the other three.
        std::fill(floats, floats + 4, 0.0f);
        glGetFloatv(name, floats);
        state.insert(state.end(), floats, floats + 4);
    }
    for (GLenum name : {GL_MODELVIEW_MATRIX, GL_PROJECTION_MATRIX}) {
        glGetFloatv(name, floats);
        state.insert(state.end(), floats, floats + 16);
    }
    for (GLenum name : {GL_POSITION, GL_DIFFUSE}) {
        glGetLightfv(sceneLight.lightId, name, floats);
        state.insert(state.end(), floats, floats + 4);
    }
    return state;
}

TEST_F(DebugViewsTest, ViewsAndPanelsLeaveEveryGLStateAsTheyFoundIt) {
    Shadows(true);
    for (char option : {'\0', 'W', 'F', 'D', 'L'}) {
        // The options are not undone, so they add up: the pass for F still has wireframe on, and
        // the last one runs with W, F, D and L all switched. The trace names only the key pressed
        // last.
        if (option != 0) Press(option);
        for (render::DebugView view : {render::DebugView::Volumes, render::DebugView::Silhouettes,
                                       render::DebugView::StencilCounts}) {
            SCOPED_TRACE(std::string("view ") + char('0' + int(view)) + ", key " +
                         (option == 0 ? '-' : option));
            // A frame leaves what it leaves whatever the view: what differs, the view left.
            shadowRenderer.options.debugView = render::DebugView::Picture;
            Frame();
            const std::vector<double> before = GLState();
            shadowRenderer.options.debugView = view;
            Frame();
            EXPECT_EQ(GLState(), before);
        }
        shadowRenderer.options.debugView = render::DebugView::Picture;
        helpVisible = statisticsVisible = true;
        Frame();
        // The overlay is drawn before the snapshot, so that only the two panels lie between the
        // states compared.
        DrawOverlay();
        const std::vector<double> before = GLState();
        DrawFrameStatistics();
        DrawHelpPanel();
        EXPECT_EQ(GLState(), before) << "the panels, key " << (option == 0 ? '-' : option);
        // Hidden again before the next option, whose view frames must be compared without the
        // panels.
        helpVisible = statisticsVisible = false;
    }
}

}  // namespace
