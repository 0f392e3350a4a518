// The conservative test that decides between depth-pass and depth-fail counting: a box swept
// along the light against the eye's near-plane rectangle.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "render/ViewGeometry.h"

namespace {

constexpr double kDegree = 3.14159265358979323846 / 180.0;

// gluPerspective's matrix, column-major.
void Perspective(double fovy, double aspect, double n, double f, float projection[16]) {
    const double cot = 1.0 / std::tan(fovy * kDegree / 2);
    std::fill(projection, projection + 16, 0.0f);
    projection[0] = float(cot / aspect);
    projection[5] = float(cot);
    projection[10] = float((f + n) / (n - f));
    projection[11] = -1;
    projection[14] = float(2 * f * n / (n - f));
}

struct D3 {
    double x, y, z;
};

// A view with the eye at `eye`, turned by yaw (to the right), then pitch (down), then roll, as
// the rows of its rotation: the eye's right, up and backward directions in the world.
struct Orientation {
    D3 right, up, back;
};
Orientation Orient(double yaw, double pitch, double roll) {
    const double cy = std::cos(yaw * kDegree), sy = std::sin(yaw * kDegree);
    const double cp = std::cos(pitch * kDegree), sp = std::sin(pitch * kDegree);
    const double cr = std::cos(roll * kDegree), sr = std::sin(roll * kDegree);
    // Looking along (sin yaw cos pitch, -sin pitch, -cos yaw cos pitch) with the level right
    // (cos yaw, 0, sin yaw), then both turned about the line of sight by the roll.
    const D3 forward{sy * cp, -sp, -cy * cp};
    const D3 levelRight{cy, 0, sy};
    const D3 levelUp{sy * sp, cp, -cy * sp};  // right x up = -forward
    Orientation o;
    o.right = {cr * levelRight.x + sr * levelUp.x, cr * levelRight.y + sr * levelUp.y,
               cr * levelRight.z + sr * levelUp.z};
    o.up = {cr * levelUp.x - sr * levelRight.x, cr * levelUp.y - sr * levelRight.y,
            cr * levelUp.z - sr * levelRight.z};
    o.back = {-forward.x, -forward.y, -forward.z};
    return o;
}
void ViewMatrix(const Orientation& o, const D3& eye, float view[16]) {
    const D3 rows[3] = {o.right, o.up, o.back};
    for (int r = 0; r < 3; ++r) {
        view[r] = float(rows[r].x);
        view[4 + r] = float(rows[r].y);
        view[8 + r] = float(rows[r].z);
        view[12 + r] = float(-(rows[r].x * eye.x + rows[r].y * eye.y + rows[r].z * eye.z));
        view[3 + 4 * r] = 0;
    }
    view[15] = 1;
}

// The world point that projection x view takes to normalised device coordinates (x, y, z):
// the product inverted by Gauss-Jordan elimination, then the homogeneous divide.
D3 Unproject(const float view[16], const float projection[16], double x, double y, double z) {
    double a[4][8] = {};  // rows of [P V | I]
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 4; ++column) {
            for (int k = 0; k < 4; ++k) {
                a[row][column] += double(projection[k * 4 + row]) * view[column * 4 + k];
            }
        }
        a[row][4 + row] = 1;
    }
    for (int c = 0; c < 4; ++c) {
        int pivot = c;
        for (int r = c + 1; r < 4; ++r) {
            if (std::fabs(a[r][c]) > std::fabs(a[pivot][c])) pivot = r;
        }
        std::swap(a[c], a[pivot]);
        for (int r = 0; r < 4; ++r) {
            if (r == c) continue;
            const double factor = a[r][c] / a[c][c];
            for (int k = 0; k < 8; ++k) a[r][k] -= factor * a[c][k];
        }
    }
    const double ndc[4] = {x, y, z, 1};
    double p[4] = {};
    for (int row = 0; row < 4; ++row) {
        for (int k = 0; k < 4; ++k) p[row] += a[row][4 + k] / a[row][row] * ndc[k];
    }
    return {p[0] / p[3], p[1] / p[3], p[2] / p[3]};
}

struct Window {
    int width, height;
};
const Window kWindows[] = {{700, 500}, {1600, 400}, {400, 1600}, {1280, 1024}};

struct Turn {
    double yaw, pitch, roll;
};
const Turn kTurns[] = {{0, 0, 0},  {40, 0, 0},    {0, 60, 0},     {-130, -89, 0},
                       {0, 90, 0}, {120, 20, 30}, {200, -45, -75}};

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

// Every corner of the rectangle is where the inverse of projection x view takes the near
// plane's corner, for turned and rolled views and windows far wider or taller than high.
TEST(NearPlaneTest, RectangleCornersAreTheUnprojectedCornersOfTheNearPlane) {
    const D3 eye{3, -1.5, 7};
    for (const Window& w : kWindows) {
        float projection[16];
        Perspective(60, double(w.width) / w.height, 0.2, 50, projection);
        for (const Turn& t : kTurns) {
            SCOPED_TRACE(::testing::Message() << w.width << " x " << w.height << ", yaw " << t.yaw
                                              << " pitch " << t.pitch << " roll " << t.roll);
            float view[16];
            ViewMatrix(Orient(t.yaw, t.pitch, t.roll), eye, view);
            const NearRectangle near = NearRectangleOf(view, projection);
            for (int sx = -1; sx <= 1; sx += 2) {
                for (int sy = -1; sy <= 1; sy += 2) {
                    const D3 expected = Unproject(view, projection, sx, sy, -1);
                    EXPECT_NEAR(near.centre.x + sx * near.halfRight.x + sy * near.halfUp.x,
                                expected.x, 1e-4);
                    EXPECT_NEAR(near.centre.y + sx * near.halfRight.y + sy * near.halfUp.y,
                                expected.y, 1e-4);
                    EXPECT_NEAR(near.centre.z + sx * near.halfRight.z + sy * near.halfUp.z,
                                expected.z, 1e-4);
                }
            }
        }
    }
}

// Whether p lies in the box [low - grow, high + grow] swept `length` along `travel`: some t in
// [0, length] puts p - t travel inside the box on all three axes.
bool InSweptBox(const D3& p, const D3& low, const D3& high, const D3& travel, double length,
                double grow) {
    double from = 0, to = length;
    const double point[3] = {p.x, p.y, p.z}, lo[3] = {low.x, low.y, low.z},
                 hi[3] = {high.x, high.y, high.z}, d[3] = {travel.x, travel.y, travel.z};
    for (int i = 0; i < 3; ++i) {
        if (std::fabs(d[i]) < 1e-12) {
            if (point[i] < lo[i] - grow || point[i] > hi[i] + grow) return false;
            continue;
        }
        double a = (point[i] - hi[i] - grow) / d[i], b = (point[i] - lo[i] + grow) / d[i];
        if (a > b) std::swap(a, b);
        from = std::max(from, a);
        to = std::min(to, b);
    }
    return from <= to;
}

// The sweep test against points of the rectangle: where a point of it lies in the swept box it
// must say "may touch"; where no point comes within a grid cell of the box it must say no.
// Turned and rolled views, wide and tall windows, slanted sweeps.
TEST(NearPlaneTest, SweptBoxAgainstSampledPointsOfTheRectangle) {
    std::mt19937 random(20240611u);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    const double length = 15;
    const int samples = 60;
    int touching = 0, apart = 0;
    for (int n = 0; n < 800; ++n) {
        const Window& w = kWindows[n % 4];
        float projection[16];
        Perspective(60, double(w.width) / w.height, 0.2, 50, projection);
        const Turn turn{180 * unit(random), 90 * unit(random), 180 * unit(random)};
        const Orientation o = Orient(turn.yaw, turn.pitch, turn.roll);

        D3 travel{unit(random), -1.0, unit(random)};
        const double size = std::sqrt(travel.x * travel.x + 1 + travel.z * travel.z);
        travel = {travel.x / size, travel.y / size, travel.z / size};
        const D3 low{-0.5, 0.2, -1.0}, high{0.5, 0.8, 1.0};
        // The near plane's centre somewhere about the sweep, the eye 0.2 behind it.
        const double along = length * (unit(random) * 0.6 + 0.5);
        const D3 centre{along * travel.x + 1.5 * unit(random),
                        0.5 + along * travel.y + 1.5 * unit(random),
                        along * travel.z + 1.5 * unit(random)};
        const D3 eye{centre.x + 0.2 * o.back.x, centre.y + 0.2 * o.back.y,
                     centre.z + 0.2 * o.back.z};
        float view[16];
        ViewMatrix(o, eye, view);
        const NearRectangle near = NearRectangleOf(view, projection);

        const D3 c{near.centre.x, near.centre.y, near.centre.z};
        const D3 r{near.halfRight.x, near.halfRight.y, near.halfRight.z};
        const D3 u{near.halfUp.x, near.halfUp.y, near.halfUp.z};
        const double cell = 2 *
                            std::hypot(std::sqrt(r.x * r.x + r.y * r.y + r.z * r.z),
                                       std::sqrt(u.x * u.x + u.y * u.y + u.z * u.z)) /
                            (samples - 1);
        bool inside = false, withinACell = false;
        for (int i = 0; i < samples; ++i) {
            for (int j = 0; j < samples; ++j) {
                const double a = 2.0 * i / (samples - 1) - 1, b = 2.0 * j / (samples - 1) - 1;
                const D3 p{c.x + a * r.x + b * u.x, c.y + a * r.y + b * u.y,
                           c.z + a * r.z + b * u.z};
                inside = inside || InSweptBox(p, low, high, travel, length, 0);
                withinACell = withinACell || InSweptBox(p, low, high, travel, length, cell);
            }
        }
        const bool answer = SweptBoxMayTouch(
            Vec3(float(low.x), float(low.y), float(low.z)),
            Vec3(float(high.x), float(high.y), float(high.z)),
            Vec3(float(travel.x), float(travel.y), float(travel.z)), float(length), near);
        SCOPED_TRACE(::testing::Message()
                     << "case " << n << ": " << w.width << " x " << w.height << ", yaw " << turn.yaw
                     << " pitch " << turn.pitch << " roll " << turn.roll);
        if (inside) {
            ++touching;
            EXPECT_TRUE(answer) << "a point of the rectangle lies in the swept box";
        } else if (!withinACell) {
            ++apart;
            EXPECT_FALSE(answer) << "no point of the rectangle comes near the swept box";
        }
    }
    // The cases fall on both sides, not only in the undecided band between.
    EXPECT_GT(touching, 100);
    EXPECT_GT(apart, 100);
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
    const double clip[16] = {
        1, 0, 0, 0, 0, 1, 0, 0, 0, 0, (far + n) / (n - far), -1, 0, 0, 2 * far * n / (n - far), 0};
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

// Where lines of a direction meet in the picture: in front of the eye and within the window, or
// not; whatever the eye's position (a direction does not move with it).
TEST(VanishingPointTest, InViewExactlyWhenItProjectsIntoTheWindow) {
    float projection[16];
    Perspective(60, 1.4, 0.2, 50, projection);  // 30 degrees up and down, 39 to either side
    struct Case {
        double yaw, pitch;
        Vec3 direction;
        bool inView;
    };
    const Case cases[] = {
        {0, 0, Vec3(0, 0, -1), true},       // straight ahead
        {0, 0, Vec3(0, 0, 1), false},       // straight behind: w < 0
        {0, 0, Vec3(0.7f, 0, -1), true},    // 35 degrees to the right
        {0, 0, Vec3(0.9f, 0, -1), false},   // 42 degrees
        {0, 0, Vec3(0, -0.55f, -1), true},  // 29 degrees down
        {0, 0, Vec3(0, -0.6f, -1), false},  // 31 degrees down
        {0, 0, Vec3(1, 0, 0), false},       // in the eye's plane
        // The demonstration's light from the start view (far below the window), and from
        // under the fighter looking the way the light goes (within it).
        {0, 0, Vec3(-12, -15, -10), false},
        {-50, 15, Vec3(-12, -15, -10), true},
    };
    for (const Case& c : cases) {
        for (const D3 eye : {D3{0, 2, 10}, D3{-40, 7, 3}}) {
            float view[16];
            ViewMatrix(Orient(c.yaw, c.pitch, 0), eye, view);
            EXPECT_EQ(DirectionVanishesInView(view, projection, c.direction), c.inView)
                << "yaw " << c.yaw << ", pitch " << c.pitch << ", direction (" << c.direction.x
                << ", " << c.direction.y << ", " << c.direction.z << ")";
        }
    }
}

}  // namespace
