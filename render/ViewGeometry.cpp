// Convex shapes are apart exactly when some axis separates their projections. For a box swept
// along a segment and a flat rectangle the candidates are the box's three axes, the sides of the
// sweep (travel x each axis), the rectangle's normal and its two side directions, and every
// cross product of an edge direction of one with one of the other; against another axis-aligned
// box only the first two kinds remain.
#include "render/ViewGeometry.h"

#include <algorithm>
#include <cmath>

namespace {

// Tests boxes, sweeps and cones against what a view can see, working in double on values that
// arrive as float matrices and vectors. The separating-axis tests return false as soon as one axis
// shows a gap, and report a possible contact when none does. The point-light and cone tests
// replace the box by its bounding sphere and compare angles seen from the light or apex. The view
// tests work in clip space or against planes taken from it: FrustumOf builds the matrix and planes
// that BoxMayBeInView reads, and its matrix has the layout ScreenRectangleOf expects. No state is
// kept between calls.
struct V {
    double x, y, z;
};
V Of(const Vec3& v) { return {v.x, v.y, v.z}; }
// Parallel or zero inputs give a zero vector, so the separating-axis tests must discard such a
// result before using it as an axis.
V Cross(const V& a, const V& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
double Dot(const V& a, const V& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// The rows of the rotation are the eye's axes in the world; the eye is -R^T t.
V EyeInWorld(const float view[16]) {
    // The matrix is column-major, so a row is read with a stride of four.
    const V right{view[0], view[4], view[8]};
    const V up{view[1], view[5], view[9]};
    const V back{view[2], view[6], view[10]};
    const V t{view[12], view[13], view[14]};
    // The transpose stands in for the inverse, which holds only while the upper 3x3 is a pure
    // rotation; a scale in the view would misplace the eye. With no rotation and t = (0, 0, -5)
    // the eye is at (0, 0, 5).
    return {-(right.x * t.x + up.x * t.y + back.x * t.z),
            -(right.y * t.x + up.y * t.y + back.y * t.z),
            -(right.z * t.x + up.z * t.y + back.z * t.z)};
}

}  // namespace

Vec3 EyeOf(const float view[16]) {
    const V eye = EyeInWorld(view);
    return Vec3(float(eye.x), float(eye.y), float(eye.z));
}

NearRectangle NearRectangleOf(const float view[16], const float projection[16]) {
    // Eye-space near plane: z = -n with n = P14 / (P10 - 1); half sides n / P0 and n / P5.
    const double n = projection[14] / (projection[10] - 1.0);
    // For near 1 and far 3, P10 = -2 and P14 = -3, so n = -3 / -3 = 1; with P0 = 2 the half width
    // is then 0.5.
    const double halfWidth = n / projection[0];
    const double halfHeight = n / projection[5];
    const V right{view[0], view[4], view[8]};
    const V up{view[1], view[5], view[9]};
    const V back{view[2], view[6], view[10]};
    const V eye = EyeInWorld(view);
    NearRectangle near;
    // The eye looks along minus back, so the near plane's centre lies n units that way.
    near.centre.Set(float(eye.x - n * back.x), float(eye.y - n * back.y),
                    float(eye.z - n * back.z));
    near.halfRight.Set(float(halfWidth * right.x), float(halfWidth * right.y),
                       float(halfWidth * right.z));
    near.halfUp.Set(float(halfHeight * up.x), float(halfHeight * up.y), float(halfHeight * up.z));
    return near;
}

void WorldBounds(const float m[16], const Vec3& lowest, const Vec3& highest, Vec3& worldLowest,
                 Vec3& worldHighest) {
    // The three low bits of corner choose highest or lowest on x, y and z: corner 5 (binary 101)
    // is highest x, lowest y, highest z. All eight are needed because a rotation can make any of
    // them the extreme one.
    for (int corner = 0; corner < 8; ++corner) {
        const float x = (corner & 1) ? highest.x : lowest.x;
        const float y = (corner & 2) ? highest.y : lowest.y;
        const float z = (corner & 4) ? highest.z : lowest.z;
        const Vec3 w(m[0] * x + m[4] * y + m[8] * z + m[12], m[1] * x + m[5] * y + m[9] * z + m[13],
                     m[2] * x + m[6] * y + m[10] * z + m[14]);
        // The first corner seeds both results, so their old contents do not matter. They must not
        // be the same objects as lowest and highest, which are still read for the later corners.
        if (corner == 0) {
            worldLowest = worldHighest = w;
            continue;
        }
        worldLowest.Set(std::min(worldLowest.x, w.x), std::min(worldLowest.y, w.y),
                        std::min(worldLowest.z, w.z));
        worldHighest.Set(std::max(worldHighest.x, w.x), std::max(worldHighest.y, w.y),
                         std::max(worldHighest.z, w.z));
    }
}

bool SweptBoxMayTouch(const Vec3& lowest, const Vec3& highest, const Vec3& travel, float length,
                      const NearRectangle& near) {
    const V centre{0.5 * (lowest.x + highest.x), 0.5 * (lowest.y + highest.y),
                   0.5 * (lowest.z + highest.z)};
    // The floor of 1 keeps the margin at 0.001 or more for tiny or flat boxes; a 2 x 4 x 1 box
    // gets 0.004 on every side, which leans the answer towards touching.
    const double margin =
        1e-3 * std::max({highest.x - lowest.x, highest.y - lowest.y, highest.z - lowest.z, 1.0f});
    const V half{0.5 * (highest.x - lowest.x) + margin, 0.5 * (highest.y - lowest.y) + margin,
                 0.5 * (highest.z - lowest.z) + margin};
    const V sweep{travel.x * double(length), travel.y * double(length), travel.z * double(length)};
    const V c = Of(near.centre), r = Of(near.halfRight), u = Of(near.halfUp);

    // Projects both shapes onto the axis and looks for a gap between the two intervals. The axis
    // need not be unit length, since its length scales both intervals alike.
    auto separates = [&](const V& axis) {
        const double size = Dot(axis, axis);
        if (size < 1e-18) return false;  // parallel directions give no axis
        const double boxMid = Dot(axis, centre);
        const double boxHalf =
            std::fabs(axis.x) * half.x + std::fabs(axis.y) * half.y + std::fabs(axis.z) * half.z;
        const double s = Dot(axis, sweep);
        // The sweep stretches the interval only towards its travel: with middle 0, half 1 and s =
        // -3 it becomes [-4, 1].
        const double boxLow = boxMid - boxHalf + std::min(0.0, s);
        const double boxHigh = boxMid + boxHalf + std::max(0.0, s);
        const double rectMid = Dot(axis, c);
        // The rectangle's corners are c ± r ± u, so its reach along the axis is the sum of the two
        // absolute projections.
        const double rectHalf = std::fabs(Dot(axis, r)) + std::fabs(Dot(axis, u));
        return boxHigh < rectMid - rectHalf || rectMid + rectHalf < boxLow;
    };

    const V axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    const V along = Of(travel);
    // The direction of travel counts as a fourth edge, because sweeping a box adds edges parallel
    // to it.
    const V boxEdges[4] = {axes[0], axes[1], axes[2], along};
    const V rectEdges[2] = {r, u};
    for (const V& a : axes) {
        if (separates(a) || separates(Cross(along, a))) return false;
    }
    // The two side directions matter when box and rectangle lie in one plane, where the normal
    // alone cannot part them.
    if (separates(Cross(r, u)) || separates(r) || separates(u)) return false;
    for (const V& e : boxEdges) {
        for (const V& f : rectEdges) {
            if (separates(Cross(e, f))) return false;
        }
    }
    return true;
}

Frustum FrustumOf(const float view[16], const float projection[16]) {
    // clip = P V; the planes are row 3 +- row k of clip (Gribb and Hartmann).
    double clip[16];
    // Sums in double so that the planes, which come from adding and subtracting rows, lose less to
    // cancellation.
    for (int column = 0; column < 4; ++column) {
        for (int row = 0; row < 4; ++row) {
            double sum = 0.0;
            for (int k = 0; k < 4; ++k) {
                sum += double(projection[k * 4 + row]) * view[column * 4 + k];
            }
            clip[column * 4 + row] = sum;
        }
    }
    auto row = [&](int r, int column) { return clip[column * 4 + r]; };
    Frustum frustum;
    for (int k = 0; k < 16; ++k) frustum.clip[k] = clip[k];
    for (int k = 0; k < 3; ++k) {
        for (int side = 0; side < 2; ++side) {
            // Side 0 gives w + x >= 0 and side 1 gives w - x >= 0, likewise for y and z, so the
            // planes run left, right, bottom, top, near, far. They are not normalised: the sign of
            // a plane's value is meaningful, but its size is not a distance.
            const double sign = side == 0 ? 1.0 : -1.0;
            for (int column = 0; column < 4; ++column) {
                frustum.planes[2 * k + side][column] = row(3, column) + sign * row(k, column);
            }
        }
    }
    return frustum;
}

// A box is rejected only when it lies wholly behind a single plane, so one just off a corner of
// the frustum can still be accepted.
bool BoxMayBeInView(const Frustum& frustum, const Vec3& lowest, const Vec3& highest) {
    for (const auto& p : frustum.planes) {
        // The corner furthest along the plane's normal: if it is outside, the whole box is.
        const double x = p[0] >= 0 ? highest.x : lowest.x;
        const double y = p[1] >= 0 ? highest.y : lowest.y;
        const double z = p[2] >= 0 ? highest.z : lowest.z;
        // For the plane (1, 0, 0, -5) and a box with x from 0 to 4, the furthest corner gives 4 -
        // 5 = -1 and the box is out.
        if (p[0] * x + p[1] * y + p[2] * z + p[3] < 0) return false;
    }
    return true;
}

// Uses the same interval test as SweptBoxMayTouch but adds no margin.
bool SweptBoxMeetsBox(const Vec3& lowest, const Vec3& highest, const Vec3& travel, float length,
                      const Vec3& otherLowest, const Vec3& otherHighest) {
    const V centre{0.5 * (lowest.x + highest.x), 0.5 * (lowest.y + highest.y),
                   0.5 * (lowest.z + highest.z)};
    const V half{0.5 * (highest.x - lowest.x), 0.5 * (highest.y - lowest.y),
                 0.5 * (highest.z - lowest.z)};
    const V otherCentre{0.5 * (otherLowest.x + otherHighest.x),
                        0.5 * (otherLowest.y + otherHighest.y),
                        0.5 * (otherLowest.z + otherHighest.z)};
    const V otherHalf{0.5 * (otherHighest.x - otherLowest.x),
                      0.5 * (otherHighest.y - otherLowest.y),
                      0.5 * (otherHighest.z - otherLowest.z)};
    const V sweep{travel.x * double(length), travel.y * double(length), travel.z * double(length)};
    auto separates = [&](const V& axis) {
        // Travel along a box axis makes their cross product vanish; a zero axis can show no gap
        // and is passed over.
        if (Dot(axis, axis) < 1e-18) return false;
        const double s = Dot(axis, sweep);
        const double a =
            std::fabs(axis.x) * half.x + std::fabs(axis.y) * half.y + std::fabs(axis.z) * half.z;
        const double b = std::fabs(axis.x) * otherHalf.x + std::fabs(axis.y) * otherHalf.y +
                         std::fabs(axis.z) * otherHalf.z;
        const double low = Dot(axis, centre) - a + std::min(0.0, s);
        const double high = Dot(axis, centre) + a + std::max(0.0, s);
        const double mid = Dot(axis, otherCentre);
        // The comparisons are strict, so boxes that just touch count as meeting: x from 0 to 1
        // swept 2 along +x ends at 3, and a box starting at 3 is not separated on that axis.
        return high < mid - b || mid + b < low;
    };
    const V axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    for (const V& axis : axes) {
        if (separates(axis) || separates(Cross(Of(travel), axis))) return false;
    }
    return true;
}

bool ScreenRectangleOf(const double clip[16], int width, int height, const Vec3& lowest,
                       const Vec3& highest, int rectangle[4]) {
    // The corners in clip space; d = z + w is not negative on the near plane's far side.
    double c[8][4];
    for (int corner = 0; corner < 8; ++corner) {
        const double x = (corner & 1) ? highest.x : lowest.x;
        const double y = (corner & 2) ? highest.y : lowest.y;
        const double z = (corner & 4) ? highest.z : lowest.z;
        for (int row = 0; row < 4; ++row) {
            c[corner][row] = clip[row] * x + clip[4 + row] * y + clip[8 + row] * z + clip[12 + row];
        }
    }
    // The limits start inverted so that the first point taken replaces all four.
    double left = 1e300, right = -1e300, bottom = 1e300, top = -1e300;
    bool any = false;
    auto take = [&](double cx, double cy, double cw) {
        // Divides by w and maps -1..1 onto the viewport: on a width of 800, cx / cw = 0 lands at
        // 400.
        const double wx = (cx / cw + 1.0) * 0.5 * width;
        const double wy = (cy / cw + 1.0) * 0.5 * height;
        left = std::min(left, wx);
        right = std::max(right, wx);
        bottom = std::min(bottom, wy);
        top = std::max(top, wy);
        any = true;
    };
    // The part of the box beyond the near plane: the corners there, and where the box's edges
    // cross the plane (a convex body's projection is bounded by its vertices').
    for (int corner = 0; corner < 8; ++corner) {
        if (c[corner][2] + c[corner][3] >= 0.0) take(c[corner][0], c[corner][1], c[corner][3]);
    }
    for (int a = 0; a < 8; ++a) {
        for (int bit = 1; bit < 8; bit <<= 1) {
            const int b = a | bit;
            // Each of the twelve edges is visited once, from the end whose bit is clear: a = 5
            // with bit 2 leads to b = 7, while a = 7 with bit 2 is skipped.
            if (b == a) continue;
            const double da = c[a][2] + c[a][3];
            const double db = c[b][2] + c[b][3];
            if ((da >= 0.0) == (db >= 0.0)) continue;
            // The signed distance is linear along an edge, so da = 3 and db = -1 put the crossing
            // at t = 0.75. The signs differ here, so the divisor cannot be zero.
            const double t = da / (da - db);
            double p[4];
            for (int row = 0; row < 4; ++row) p[row] = c[a][row] + t * (c[b][row] - c[a][row]);
            if (!(p[3] > 1e-9)) return false;  // a projection without a near plane
            take(p[0], p[1], p[3]);
        }
    }
    if (!any) {  // wholly on the eye's side of the near plane: nothing of it shows
        rectangle[0] = rectangle[1] = rectangle[2] = rectangle[3] = 0;
        // An empty rectangle is still a successful answer; on a false return the rectangle is left
        // unwritten.
        return true;
    }
    // Clamping comes before the conversion to int, so a huge projected coordinate cannot overflow
    // it. Left 100.3 and right 200.2 become 99 and 202, a width of 103; a box wholly off to one
    // side has both ends clamped to the same edge and gets width 0.
    const int x0 = int(std::clamp(std::floor(left) - 1.0, 0.0, double(width)));
    const int x1 = int(std::clamp(std::ceil(right) + 1.0, 0.0, double(width)));
    const int y0 = int(std::clamp(std::floor(bottom) - 1.0, 0.0, double(height)));
    const int y1 = int(std::clamp(std::ceil(top) + 1.0, 0.0, double(height)));
    rectangle[0] = x0;
    rectangle[1] = y0;
    rectangle[2] = std::max(0, x1 - x0);
    rectangle[3] = std::max(0, y1 - y0);
    return true;
}

double FarthestDepth(const float view[16], const Vec3& lowest, const Vec3& highest,
                     const Vec3& travel, float length) {
    double farthest = -1e300;
    // Bits 0 to 2 pick the box corner and bit 3 the start or end of the sweep. Depth is linear in
    // position, so its maximum over the swept box falls on one of these sixteen points.
    for (int corner = 0; corner < 16; ++corner) {
        const double t = (corner & 8) ? double(length) : 0.0;
        const double x = ((corner & 1) ? highest.x : lowest.x) + t * travel.x;
        const double y = ((corner & 2) ? highest.y : lowest.y) + t * travel.y;
        const double z = ((corner & 4) ? highest.z : lowest.z) + t * travel.z;
        // Uses only the third row of the view, negated because the eye looks down -z; the result
        // is negative when everything is behind the eye.
        farthest = std::max(farthest, -(view[2] * x + view[6] * y + view[10] * z + view[14]));
    }
    return farthest;
}

namespace {

V Centre(const Vec3& lowest, const Vec3& highest) {
    return {0.5 * (double(lowest.x) + highest.x), 0.5 * (double(lowest.y) + highest.y),
            0.5 * (double(lowest.z) + highest.z)};
}
// Half the diagonal, the radius of the sphere through all eight corners: a 2 x 2 x 1 box gives
// 1.5.
double Radius(const Vec3& lowest, const Vec3& highest) {
    const double dx = double(highest.x) - lowest.x, dy = double(highest.y) - lowest.y,
                 dz = double(highest.z) - lowest.z;
    return 0.5 * std::sqrt(dx * dx + dy * dy + dz * dz);
}
V Minus(const V& a, const V& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
double Length(const V& v) { return std::sqrt(Dot(v, v)); }

// The angle between two directions of non-zero length, in radians.
double AngleBetween(const V& a, const V& b) {
    const double c = Dot(a, b) / (Length(a) * Length(b));
    // Rounding can push the cosine of nearly parallel vectors past 1, where acos would return NaN.
    return std::acos(std::clamp(c, -1.0, 1.0));
}

}  // namespace

bool ShadowFrustumMayTouch(const Vec3& lowest, const Vec3& highest, const Vec3& light,
                           const NearRectangle& near) {
    const V p = Of(light);
    const V toBox = Minus(Centre(lowest, highest), p);
    // The slight enlargement errs towards touching and keeps r above zero even for a box shrunk to
    // a point, so the early return below also catches d = 0 before any division by it.
    const double r = Radius(lowest, highest) * 1.001 + 1e-6;
    const double d = Length(toBox);
    if (d <= r) return true;
    const V toRect = Minus(Of(near.centre), p);
    // The sum of the half sides is at least the half diagonal, so this sphere is sure to hold the
    // rectangle.
    const double rho = Length(Of(near.halfRight)) + Length(Of(near.halfUp));
    const double e = Length(toRect);
    if (e <= rho) return true;
    // Wholly nearer the light than the box's nearest point: before the frustum begins.
    if (e + rho < d - r) return false;
    // Seen from the light, each sphere fills a cone of half angle asin(radius / distance); the
    // cones can overlap only if the angle between their axes is no more than the sum. The earlier
    // returns ensure d > r and e > rho.
    return AngleBetween(toBox, toRect) <= std::asin(r / d) + std::asin(std::min(1.0, rho / e));
}

bool ConeMayMeetBox(const Vec3& apex, const Vec3& axis, double halfAngle, double length,
                    const Vec3& lowest, const Vec3& highest) {
    const V toBox = Minus(Centre(lowest, highest), Of(apex));
    const double r = Radius(lowest, highest) * 1.001 + 1e-6;
    const double d = Length(toBox);
    if (d <= r) return true;
    // Even the sphere's nearest point is beyond the cone's reach.
    if (d - r > length) return false;
    // Widens the cone by the angle the sphere fills from the apex: r / d = 0.5 adds 30 degrees, so
    // a 20 degree cone accepts centres up to 50 degrees off its axis.
    return AngleBetween(toBox, Of(axis)) <= halfAngle + std::asin(r / d);
}

bool DirectionVanishesInView(const float view[16], const float projection[16],
                             const Vec3& direction) {
    // The direction in eye space (w = 0: the translation plays no part), then in clip space.
    double eye[4] = {0.0, 0.0, 0.0, 0.0};
    const double d[3] = {direction.x, direction.y, direction.z};
    for (int row = 0; row < 3; ++row) {
        for (int k = 0; k < 3; ++k) eye[row] += double(view[4 * k + row]) * d[k];
    }
    double clip[4] = {0.0, 0.0, 0.0, 0.0};
    for (int row = 0; row < 4; ++row) {
        for (int k = 0; k < 3; ++k) clip[row] += double(projection[4 * k + row]) * eye[k];
    }
    // Directions pointing behind the eye or parallel to the picture plane have no vanishing point
    // ahead; a zero direction and NaN fail here too. The opposite direction is therefore a
    // separate question with its own answer.
    if (!(clip[3] > 0.0)) return false;
    // Equivalent to |x / w| <= 1 and |y / w| <= 1 without dividing; the window's edges count as
    // inside, and depth is not tested.
    return std::fabs(clip[0]) <= clip[3] && std::fabs(clip[1]) <= clip[3];
}
