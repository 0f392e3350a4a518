// The conservative test that decides between depth-pass and depth-fail counting: a box swept
// along the light against the eye's near-plane rectangle.
#include <gtest/gtest.h>

#include <cmath>

#include "mesh/ViewGeometry.h"

namespace {

// A level rectangle of half sides 0.16 and 0.12 at `centre`, facing up or down.
NearRectangle Level(float x, float y, float z) {
    return NearRectangle{Vec3(x, y, z), Vec3(0.16f, 0, 0), Vec3(0, 0, 0.12f)};
}

TEST(NearPlaneTest, RectangleOfTheStartView) {
    // Eye at (0, 2, 10) looking along -z; 60 degrees vertically, 700 x 500, near 0.2, far 50.
    const float view[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, -2, -10, 1};
    const double f = 1.0 / std::tan(30.0 * 3.14159265358979323846 / 180.0);
    const float n = 0.2f, far = 50.0f, aspect = 700.0f / 500.0f;
    float projection[16] = {};
    projection[0] = float(f / aspect);
    projection[5] = float(f);
    projection[10] = (far + n) / (n - far);
    projection[11] = -1;
    projection[14] = 2 * far * n / (n - far);
    const NearRectangle near = NearRectangleOf(view, projection);
    EXPECT_NEAR(near.centre.x, 0, 1e-5);
    EXPECT_NEAR(near.centre.y, 2, 1e-5);
    EXPECT_NEAR(near.centre.z, 9.8, 1e-5);
    EXPECT_NEAR(near.halfUp.y, 0.2 / f, 1e-5);  // 0.11547
    EXPECT_NEAR(near.halfRight.x, 0.2 / f * aspect, 1e-5);
    EXPECT_NEAR(near.halfUp.x, 0, 1e-6);
    EXPECT_NEAR(near.halfRight.y, 0, 1e-6);
}

TEST(NearPlaneTest, SweptBoxAgainstTheRectangle) {
    // The unit box around the origin, swept 15 units straight down or along a diagonal.
    const Vec3 low(-0.5f, -0.5f, -0.5f), high(0.5f, 0.5f, 0.5f);
    const Vec3 down(0, -1, 0);
    const float d = 1.0f / std::sqrt(2.0f);
    const Vec3 diagonal(d, -d, 0);
    struct Case {
        const char* name;
        Vec3 travel;
        NearRectangle near;
        bool touches;
    };
    const Case cases[] = {
        {"inside the box", down, Level(0, 0, 0), true},
        {"in the sweep", down, Level(0, -10, 0), true},
        {"beyond the sweep's end", down, Level(0, -15.7f, 0), false},
        {"above the box", down, Level(0, 0.7f, 0), false},
        {"overlapping a side", down, Level(0.6f, -3, 0), true},
        {"just beside a side", down, Level(0.7f, -3, 0), false},
        // Within the swept box's bounding box but off the slanted sweep: only an axis across
        // the sweep separates them.
        {"off a diagonal sweep", diagonal, Level(5.0f, -1.0f, 0), false},
        {"on a diagonal sweep", diagonal, Level(5.0f, -5.0f, 0), true},
        {"edge-on rectangle across the sweep", down,
         NearRectangle{Vec3(0, -8, 0), Vec3(0.16f, 0, 0), Vec3(0, 0.12f, 0)}, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SweptBoxMayTouch(low, high, c.travel, 15.0f, c.near), c.touches) << c.name;
    }
}

TEST(NearPlaneTest, ScreenRectangleOfWhatLiesBeyondTheNearPlane) {
    // The eye at the origin looking along -z, 90 degrees each way, near 1, far 100, onto 100 x
    // 100 pixels: x / -z maps [-1, 1] to the window's width.
    const float n = 1.0f, far = 100.0f;
    const double clip[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, (far + n) / (n - far), -1,
                             0, 0, 2 * far * n / (n - far), 0};
    int r[4];
    // At depth 2 to 4, x and y from 0 to 1: from x / -z = 0 to 0.5, pixels 50 to 75.
    ASSERT_TRUE(ScreenRectangleOf(clip, 100, 100, Vec3(0, 0, -4), Vec3(1, 1, -2), r));
    EXPECT_EQ(r[0], 49);
    EXPECT_EQ(r[1], 49);
    EXPECT_EQ(r[2], 27);
    EXPECT_EQ(r[3], 27);
    // Reaching behind the eye: only the part beyond the near plane counts, from x / -z =
    // 0.1 / 4 at the far end to 0.5 / 1 where it crosses the near plane, pixels 51.25 to 75.
    ASSERT_TRUE(ScreenRectangleOf(clip, 100, 100, Vec3(0.1f, 0.1f, -4), Vec3(0.5f, 0.5f, 3), r));
    EXPECT_EQ(r[0], 50);
    EXPECT_NEAR(r[2], 26, 1);  // 75 may round up past the pixel
    EXPECT_EQ(r[1], 50);
    EXPECT_NEAR(r[3], 26, 1);
    // Wholly between the eye and the near plane, or behind it: nothing shows.
    ASSERT_TRUE(ScreenRectangleOf(clip, 100, 100, Vec3(-1, -1, -0.5f), Vec3(1, 1, 5), r));
    EXPECT_EQ(r[2] * r[3], 0);
}

TEST(NearPlaneTest, WorldBoundsTakeEveryCornerThroughTheMatrix) {
    // A quarter turn about y, then a move by (1, 2, 3): x spans become z spans.
    const float m[16] = {0, 0, -1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 1, 2, 3, 1};
    Vec3 low, high;
    WorldBounds(m, Vec3(-2, -1, -0.5f), Vec3(2, 1, 0.5f), low, high);
    EXPECT_FLOAT_EQ(low.x, 0.5f);
    EXPECT_FLOAT_EQ(high.x, 1.5f);
    EXPECT_FLOAT_EQ(low.y, 1.0f);
    EXPECT_FLOAT_EQ(high.y, 3.0f);
    EXPECT_FLOAT_EQ(low.z, 1.0f);
    EXPECT_FLOAT_EQ(high.z, 5.0f);
}

}  // namespace
