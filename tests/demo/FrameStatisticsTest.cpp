// The statistics line: its counts against counts made on the CPU from the casters' faces and the
// light, its frame time against the frame-rate measurement, and its band beside the overlay
// bar, which keeps its bytes.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>

#include "demo/Composition.h"
#include "demo/FrameRendering.h"
#include "demo/FrameStatistics.h"
#include "demo/Lights.h"
#include "demo/MainLoop.h"
#include "demo/Overlay.h"
#include "demo/RenderOptions.h"
#include "platform/Clock.h"
#include "tests/demo/DemoFixture.h"
#include "tests/demo/ViewProjection.h"

namespace {

using demotest::DemoTest;

// The defaults mark what a line failed to supply: pass and fail start at -1 because 0 is a
// legitimate count. The two buffers hold 15 and 31 characters plus the terminator, which are the
// widths Parse gives sscanf, so the three must change together.
struct Statistics {
    int view = 0;
    char method[16] = "";
    int pass = -1;
    int fail = -1;
    unsigned long walls = 0;
    unsigned long caps = 0;
    char frame[32] = "";
};

// sscanf returns how many conversions succeeded and stops at the first mismatch, so a return of 7
// proves the line has the whole single-light layout in this order. The set [A-Z] ends the method's
// name at the opening bracket.
bool Parse(const char* line, Statistics& s) {
    return std::sscanf(line,
                       "VIEW:%d METHOD:%15[A-Z](PASS %d FAIL %d) WALLS:%lu CAPS:%lu FRAME:%31s",
                       &s.view, s.method, &s.pass, &s.fail, &s.walls, &s.caps, s.frame) == 7;
}

class FrameStatisticsTest : public DemoTest {
protected:
    // Draws a frame between press and release, so that the key is down while that frame runs.
    void Press(int key) {
        PressKey(key);
        Frame();
        ReleaseKey(key);
    }
};

// Which casters a case counts depth-fail, so which of them draw a light cap.
enum class Capped { None, Fighter, Both };

// One row of the table: what to set up, then the figures the line must give. The rows run in order
// on one fixture, so the camera, the light and the shadow switch carry over from one row to the
// next. The row that turns the light, for instance, still has the camera inside the fighter's
// volume, and forces depth-fail.
struct Case {
    const char* name;
    std::function<void()> set;
    bool shadows;
    render::CountingMethod method;
    char viewKey;
    int pass, fail;
    bool silhouettes;  // the frame works with them: counted, or drawn by the view
    Capped capped;
};

TEST_F(FrameStatisticsTest, CountsAreTheCastersSilhouetteEdgesAndCapsFoundOnTheCPU) {
    const Case cases[] = {
        {"start view", [] {}, true, render::CountingMethod::Automatic, '1', 2, 0, true,
         Capped::None},
        {"depth-fail only", [] {}, true, render::CountingMethod::DepthFail, '2', 0, 2, true,
         Capped::Both},
        {"inside the fighter's volume",
         [] { PlaceFreeCamera(-3.32f, -2.46f, -2.77f, 0.0f, 60.0f); }, true,
         render::CountingMethod::Automatic, '4', 1, 1, true, Capped::Fighter},
        {"light turned",
         [] {
             // Lets the light move through three frames of 900 ms and then stops it, so that the
             // frames counted below and the travel worked out on the CPU belong to the same light
             // position.
             renderOptions.animateLight = true;
             for (int i = 0; i < 3; ++i) {
                 frameTime = 900;
                 RenderFrame();
             }
             renderOptions.animateLight = false;
         },
         true, render::CountingMethod::DepthFail, '3', 0, 2, true, Capped::Both},
        {"shadows off", [] {}, false, render::CountingMethod::Automatic, '1', 0, 0, false,
         Capped::None},
        {"shadows off, silhouettes shown", [] {}, false, render::CountingMethod::DepthFail, '3', 0,
         0, true, Capped::None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.set();
        // V toggles, so it is pressed only where the state differs from the one wanted; pressing
        // it for each row would switch the shadows off again in the second.
        if (renderOptions.shadows != c.shadows) Press('V');
        shadowRenderer.options.method = c.method;
        Press(c.viewKey);
        Frame();
        // Composed after the frame, so that the line can report the figures of the view and method
        // just set.
        ComposeStatisticsLine();
        Statistics s;
        ASSERT_TRUE(Parse(statisticsLine, s)) << statisticsLine;

        // Taken after set(), which may have turned the light.
        const Vec3 travel = demotest::LightTravel();
        unsigned long silhouette = 0, caps = 0;
        for (const Mesh* mesh : {&fighterMesh, &boxMesh}) {
            ASSERT_EQ(mesh->matrix[0], 1.0f);  // the travel is taken as is
            silhouette += demotest::SilhouetteByDefinition(*mesh, travel).size();
            // The expected caps come from the casters counted depth-fail: in the row inside the
            // fighter's volume one caster passes and one fails, so the fighter's lit faces count
            // and the box's do not.
            const bool capped =
                c.capped == Capped::Both || (c.capped == Capped::Fighter && mesh == &fighterMesh);
            if (capped) caps += demotest::FacesTurnedToTheLight(*mesh, travel).size();
        }
        // The digit key's character gives the view's number: '4' - '0' is 4.
        EXPECT_EQ(s.view, c.viewKey - '0');
        EXPECT_EQ(std::string(s.method), render::CountingMethodName(c.method));
        EXPECT_EQ(s.pass, c.pass);
        EXPECT_EQ(s.fail, c.fail);
        // Walls depend on silhouettes being in use, not on shadows: with shadows off, view 1 must
        // report 0, while view 3 must still report the full edge count although pass and fail are
        // both 0.
        EXPECT_EQ(s.walls, c.silhouettes ? silhouette : 0ul);
        EXPECT_EQ(s.caps, caps);
        // Keeps the comparison above from passing on two empty silhouettes.
        EXPECT_GT(silhouette, 100ul);
        EXPECT_EQ(std::string(s.frame), "-") << "no frame rate measured yet";
    }
}

// Two directional lights: the line names the light the views show and, on a row of its own,
// gives each light's casters by method and walls, each light's walls its own casters' outline
// edges.
TEST_F(FrameStatisticsTest, SeveralLightsGiveTheirFiguresEach) {
    // These vectors point towards the lights; the direction the light travels is the opposite one,
    // normalised further down.
    const Vec3 towards[2] = {Vec3(12.0f, 15.0f, 10.0f), Vec3(-5.0f, 10.0f, 4.0f)};
    std::vector<LightSetting> settings(2);
    for (int k = 0; k < 2; ++k) {
        settings[k].at[0] = towards[k].x;
        settings[k].at[1] = towards[k].y;
        settings[k].at[2] = towards[k].z;
    }
    UseLights(settings);
    Press('V');
    Press('N');  // the second light's views
    Frame();
    ComposeStatisticsLine();
    int view = 0, viewed = -1, index[2] = {-1, -1}, pass[2], fail[2];
    unsigned long walls[2], caps = 0;
    char method[16] = "", frame[32] = "";
    // Five conversions come from the first part and four from each of the two lights, 13 in all. A
    // space in the format matches any run of white space, a line break included. The ASSERT also
    // guards pass, fail and walls, which have no initial values and must not be read after a
    // partial match.
    ASSERT_EQ(std::sscanf(statisticsLine,
                          "VIEW:%d(LIGHT %d) METHOD:%15[A-Z] CAPS:%lu FRAME:%31s PASS/FAIL/WALLS "
                          "%d:%d/%d/%lu %d:%d/%d/%lu",
                          &view, &viewed, method, &caps, frame, &index[0], &pass[0], &fail[0],
                          &walls[0], &index[1], &pass[1], &fail[1], &walls[1]),
              13)
        << statisticsLine;
    // Lights are numbered from 0, so the second one reads 1.
    EXPECT_EQ(viewed, 1);
    EXPECT_EQ(std::string(method), "AUTO");
    for (int k = 0; k < 2; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(index[k], k);
        EXPECT_EQ(pass[k], 2);
        EXPECT_EQ(fail[k], 0);
        const float length = std::sqrt(towards[k].x * towards[k].x + towards[k].y * towards[k].y +
                                       towards[k].z * towards[k].z);
        // For the first light the length is the root of 469, about 21.66, so the travel is about
        // (-0.55, -0.69, -0.46).
        const Vec3 travel(-towards[k].x / length, -towards[k].y / length, -towards[k].z / length);
        unsigned long silhouette = 0;
        for (const Mesh* mesh : {&fighterMesh, &boxMesh}) {
            silhouette += demotest::SilhouetteByDefinition(*mesh, travel).size();
        }
        EXPECT_EQ(walls[k], silhouette);
    }
    // If both lights had the same edge count, a line repeating one light's figures for the other
    // would go unnoticed.
    EXPECT_NE(walls[0], walls[1]);
    EXPECT_EQ(caps, 0ul);
}

// The time in milliseconds that the clock override returns; it moves only when the test changes
// it.
std::uint32_t now = 0;
std::uint32_t Now() { return now; }

// The mean over the half second that gave the frame rate: 39 frames of 13 ms.
TEST_F(FrameStatisticsTest, FrameTimeIsTheMeanOfTheFrameRateMeasurement) {
    platform::SetClockOverride(Now);
    now = 1000;
    // Restarted after the clock is set, so that the first frame measures 13 ms from 1000.
    RestartFrameTimer();
    for (int i = 0; i < 39; ++i) {
        now += 13;
        FrameStep();
        ComposeStatisticsLine();
        const std::string line = statisticsLine;
        // After 38 frames the sum is 494 ms, not yet past the half second; the 39th (i is 38)
        // makes it 507 ms, and 507 / 39 is 13.0.
        const std::string expected = i < 38 ? "FRAME:-" : "FRAME:13.0ms";
        EXPECT_NE(line.find(expected), std::string::npos) << i << ": " << line;
    }
}

TEST_F(FrameStatisticsTest, GShowsABandAboveTheBarAndTheBarKeepsItsBytes) {
    Frame();
    Frame();  // the markers lit from where the frame before left the light
    DrawOverlay();
    const std::vector<std::uint8_t> without = ReadRGB();
    Press('G');
    ASSERT_TRUE(statisticsVisible);
    DrawOverlay();
    DrawFrameStatistics();
    const std::vector<std::uint8_t> with = ReadRGB();
    const std::size_t row = std::size_t(width_) * 3;
    // Copies the bytes of rows y0 up to but not including y1. Here the bar takes rows 0 to 34 and
    // the band rows 35 to 54.
    auto rows = [&](const std::vector<std::uint8_t>& p, int y0, int y1) {
        return std::vector<std::uint8_t>(p.begin() + y0 * row, p.begin() + y1 * row);
    };
    EXPECT_EQ(rows(with, 0, 35), rows(without, 0, 35)) << "the overlay bar";
    EXPECT_EQ(rows(with, 55, height_), rows(without, 55, height_));
    int darker = 0, ink = 0;
    // Runs over colour bytes, not pixels, so both counts can rise by up to three for one pixel.
    // More than half the band's bytes must be darker than before, while the bright ones show that
    // text was drawn over it.
    for (std::size_t i = 35 * row; i < 55 * row; ++i) {
        darker += with[i] < without[i];
        ink += with[i] >= 225;
    }
    EXPECT_GT(darker, int(20 * row) / 2);
    EXPECT_GT(ink, 100) << "the line's text";

    // Part of the overlay: hidden with the bar.
    Press('I');
    // Read before the two drawing calls, which must then leave the picture as it is.
    const std::vector<std::uint8_t> bare = ReadRGB();
    DrawOverlay();
    DrawFrameStatistics();
    EXPECT_EQ(ReadRGB(), bare);
}

}  // namespace
