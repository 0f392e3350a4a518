/*
 * Works out how far a light can matter. RangeOf turns the attenuation into a distance, ReachOf
 * combines that distance with the spot cone and the scene's bounds into a LightReach, and
 * LightsNothingOf tests a box against the result. A directional light is never limited: its range
 * is infinite, its reach unbounded, and no box is ruled out.
 */
#include "render/LightReach.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "render/ViewGeometry.h"

namespace render {
namespace {

constexpr float kInfinite = std::numeric_limits<float>::infinity();
constexpr double kDegree = 3.14159265358979323846 / 180.0;

// The overlap of two boxes. ReachOf passes two that both hold the light's position, so the result
// there is never inside out.
Box Meet(const Box& a, const Box& b) {
    return {Vec3(std::max(a.lowest.x, b.lowest.x), std::max(a.lowest.y, b.lowest.y),
                 std::max(a.lowest.z, b.lowest.z)),
            Vec3(std::min(a.highest.x, b.highest.x), std::min(a.highest.y, b.highest.y),
                 std::min(a.highest.z, b.highest.z))};
}

// The farthest a point of the box lies from p.
double FarthestFrom(const Vec3& p, const Box& box) {
    // On each axis the farther of the two faces counts, so the three together give the distance to
    // the farthest corner.
    const double dx =
        std::max(std::fabs(double(box.lowest.x) - p.x), std::fabs(double(box.highest.x) - p.x));
    const double dy =
        std::max(std::fabs(double(box.lowest.y) - p.y), std::fabs(double(box.highest.y) - p.y));
    const double dz =
        std::max(std::fabs(double(box.lowest.z) - p.z), std::fabs(double(box.highest.z) - p.z));
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

}  // namespace

float RangeOf(const Light& light) {
    if (!light.positional) return kInfinite;
    const double c = light.constantAttenuation, l = light.linearAttenuation,
                 q = light.quadraticAttenuation;
    // Already at or below 1/256 at the light itself.
    if (c >= 256.0) return 0.0f;
    // The positive root of q d^2 + l d + c = 256. With c = 1, l = 0 and q = 1 it is sqrt(1020) /
    // 2, about 15.97; with l = 0.5 and q = 0 the line below gives 255 / 0.5 = 510.
    if (q > 0.0) return float((-l + std::sqrt(l * l + 4.0 * q * (256.0 - c))) / (2.0 * q));
    if (l > 0.0) return float((256.0 - c) / l);
    return kInfinite;
}

LightReach ReachOf(Light& light, const Box& scene) {
    LightReach reach;
    reach.positional = light.positional;
    if (!light.positional) return reach;
    reach.position = light.GetPosition();
    reach.range = RangeOf(light);
    const Vec3& p = reach.position;
    const Vec3& s = light.spotDirection;
    const double sl = std::sqrt(double(s.x) * s.x + double(s.y) * s.y + double(s.z) * s.z);
    // A cutoff of 90 degrees or more is no narrower than a half-space, and a zero direction has no
    // axis to divide out; both are treated as a plain point light.
    reach.spot = light.spotCutoff < 90.0f && sl > 0.0;
    if (reach.spot) {
        reach.axis = Vec3(float(s.x / sl), float(s.y / sl), float(s.z / sl));
        reach.halfAngle = light.spotCutoff * kDegree;
    }
    if (std::isfinite(reach.range)) {
        const float r = reach.range;
        reach.bounded = true;
        reach.box = {Vec3(p.x - r, p.y - r, p.z - r), Vec3(p.x + r, p.y + r, p.z + r)};
    }
    if (reach.spot) {
        // The cone cut off where it leaves the scene (or its range): the box of its apex and of
        // the disc that ends it.
        double length = FarthestFrom(p, scene);
        // No point of the scene lies farther from the apex than this length, so cutting the cone
        // here loses nothing the light could reach.
        if (std::isfinite(reach.range)) length = std::min(length, double(reach.range));
        const double radius = length * std::tan(reach.halfAngle);
        const Vec3& a = reach.axis;
        const Vec3 end(float(p.x + length * a.x), float(p.y + length * a.y),
                       float(p.z + length * a.z));
        // A disc's half-width along an axis is its radius times the sine of the angle between that
        // axis and the disc's normal. For a spot pointing straight down, hx and hz are the whole
        // radius and hy is 0. The max guards the root against a rounded axis component slightly
        // over 1.
        const float hx = float(radius * std::sqrt(std::max(0.0, 1.0 - double(a.x) * a.x)));
        const float hy = float(radius * std::sqrt(std::max(0.0, 1.0 - double(a.y) * a.y)));
        const float hz = float(radius * std::sqrt(std::max(0.0, 1.0 - double(a.z) * a.z)));
        const Box cone{
            Vec3(std::min(p.x, end.x - hx), std::min(p.y, end.y - hy), std::min(p.z, end.z - hz)),
            Vec3(std::max(p.x, end.x + hx), std::max(p.y, end.y + hy), std::max(p.z, end.z + hz))};
        // With an infinite range there is no range box to meet, and the cone alone bounds the
        // light.
        reach.box = reach.bounded ? Meet(reach.box, cone) : cone;
        reach.bounded = true;
    }
    return reach;
}

bool LightsNothingOf(const LightReach& reach, const Box& box) {
    if (!reach.positional) return false;
    // The cone test gets a huge finite length in place of infinity.
    const double length = std::isfinite(reach.range) ? double(reach.range) : 1e30;
    if (reach.spot) {
        return !ConeMayMeetBox(reach.position, reach.axis, reach.halfAngle, length, box.lowest,
                               box.highest);
    }
    // A sphere of the range round the light: the box's nearest point beyond it.
    const Vec3& p = reach.position;
    // Zero where the light lies within the box's span on that axis, otherwise the gap to the
    // nearer face: a light at x = 0 and a box from 3 to 5 give 3.
    const double dx = std::max({0.0, double(box.lowest.x) - p.x, double(p.x) - box.highest.x});
    const double dy = std::max({0.0, double(box.lowest.y) - p.y, double(p.y) - box.highest.y});
    const double dz = std::max({0.0, double(box.lowest.z) - p.z, double(p.z) - box.highest.z});
    return std::sqrt(dx * dx + dy * dy + dz * dz) > length;
}

}  // namespace render
