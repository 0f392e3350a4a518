// The fighter: a lofted fuselage with a pointed radome and a recessed exhaust nozzle, a bubble
// canopy, two side intakes, a swept wing with wingtip missiles, tailplanes and a fin. Every
// part is its own closed shell; parts overlap where they meet instead of being cut and merged,
// which keeps each shell simple and every edge between exactly two of its faces.
#include <cassert>
#include <cmath>
#include <cstdio>
#include <vector>

#include "mesh/Mesh.h"
#include "tools/assetgen/AssetGen.h"
#include "tools/assetgen/Shell.h"

namespace assetgen {

namespace {

constexpr float kPi = 3.14159265358979f;

// A cross-section of a body lying along x: a superellipse of the given half sizes round the
// centre (centreY, centreZ). Exponent 2 is an ellipse; larger values square the section off.
struct Station {
    float x;
    float halfWidth;   // along z
    float halfHeight;  // along y
    float centreY;
    float centreZ;
    float exponent;
};

float SignedPower(float value, float power) {
    return std::copysign(std::pow(std::fabs(value), power), value);
}

std::vector<Vec3> SectionRing(const Station& s, int points) {
    std::vector<Vec3> ring;
    ring.reserve(static_cast<std::size_t>(points));
    const float power = 2.0f / s.exponent;
    for (int k = 0; k < points; ++k) {
        const float angle = 2.0f * kPi * static_cast<float>(k) / static_cast<float>(points);
        ring.emplace_back(s.x, s.centreY + s.halfHeight * SignedPower(std::sin(angle), power),
                          s.centreZ + s.halfWidth * SignedPower(std::cos(angle), power));
    }
    return ring;
}

float CatmullRom(float p0, float p1, float p2, float p3, float t) {
    return 0.5f * (2.0f * p1 + (p2 - p0) * t + (2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3) * t * t +
                   (3.0f * p1 - p0 - 3.0f * p2 + p3) * t * t * t);
}

// The stations of a smooth body through the given key stations, `steps` per interval.
std::vector<Station> Smooth(const std::vector<Station>& keys, int steps) {
    assert(keys.size() >= 2 && steps >= 1);
    std::vector<Station> out;
    const std::size_t last = keys.size() - 1;
    for (std::size_t i = 0; i < last; ++i) {
        const Station& a = keys[i == 0 ? 0 : i - 1];
        const Station& b = keys[i];
        const Station& c = keys[i + 1];
        const Station& d = keys[i + 1 == last ? last : i + 2];
        for (int step = 0; step < steps; ++step) {
            const float t = static_cast<float>(step) / static_cast<float>(steps);
            out.push_back({CatmullRom(a.x, b.x, c.x, d.x, t),
                           CatmullRom(a.halfWidth, b.halfWidth, c.halfWidth, d.halfWidth, t),
                           CatmullRom(a.halfHeight, b.halfHeight, c.halfHeight, d.halfHeight, t),
                           CatmullRom(a.centreY, b.centreY, c.centreY, d.centreY, t),
                           CatmullRom(a.centreZ, b.centreZ, c.centreZ, d.centreZ, t),
                           CatmullRom(a.exponent, b.exponent, c.exponent, d.exponent, t)});
        }
    }
    out.push_back(keys.back());
    for (std::size_t i = 1; i < out.size(); ++i) assert(out[i].x < out[i - 1].x);
    return out;
}

// Top of a smooth body (sorted by falling x) at x, by linear interpolation between stations.
float TopAt(const std::vector<Station>& body, float x) {
    for (std::size_t i = 1; i < body.size(); ++i) {
        if (x >= body[i].x) {
            const Station& a = body[i - 1];
            const Station& b = body[i];
            const float t = (x - b.x) / (a.x - b.x);
            return b.centreY + b.halfHeight +
                   t * (a.centreY + a.halfHeight - b.centreY - b.halfHeight);
        }
    }
    return body.back().centreY + body.back().halfHeight;
}

std::vector<std::vector<Vec3>> Rings(const std::vector<Station>& stations, int points) {
    std::vector<std::vector<Vec3>> rings;
    for (const Station& s : stations) rings.push_back(SectionRing(s, points));
    return rings;
}

// Fuselage from nose (+x) to nozzle (-x). Its nozzle is a lip ring followed by a narrower inner
// wall running forward into the body, so the exhaust reads as an opening.
std::vector<Station> FuselageStations() {
    return Smooth(
        {
            {292, 3.0f, 3.0f, -1.0f, 0, 2.0f},
            {280, 8.0f, 7.5f, -1.0f, 0, 2.0f},
            {260, 14.0f, 13.0f, 0.0f, 0, 2.1f},
            {235, 20.0f, 18.0f, 1.0f, 0, 2.2f},
            {205, 25.0f, 22.0f, 2.0f, 0, 2.3f},
            {170, 29.0f, 25.0f, 3.0f, 0, 2.5f},
            {130, 33.0f, 27.0f, 4.0f, 0, 2.7f},
            {90, 40.0f, 28.0f, 4.0f, 0, 2.9f},
            {50, 48.0f, 29.0f, 3.0f, 0, 3.0f},
            {10, 52.0f, 29.0f, 3.0f, 0, 3.0f},
            {-40, 52.0f, 28.0f, 3.0f, 0, 3.0f},
            {-100, 48.0f, 27.0f, 3.0f, 0, 2.8f},
            {-160, 42.0f, 25.0f, 4.0f, 0, 2.5f},
            {-210, 35.0f, 23.0f, 5.0f, 0, 2.2f},
            {-250, 29.0f, 21.0f, 5.0f, 0, 2.0f},
            {-280, 26.0f, 19.5f, 5.0f, 0, 2.0f},
            {-300, 24.0f, 18.5f, 5.0f, 0, 2.0f},
        },
        3);
}

bool BuildFuselage(const std::vector<Station>& body, std::vector<Shell>& parts) {
    Shell shell("fuselage");
    std::vector<Station> stations = body;
    stations.push_back({-296, 19.0f, 14.5f, 5.0f, 0, 2.0f});
    stations.push_back({-284, 17.0f, 13.0f, 5.0f, 0, 2.0f});
    shell.Loft(Vec3(300, -1.0f, 0), Rings(stations, 32), Vec3(-268, 5.0f, 0));
    if (!shell.Finish()) return false;
    parts.push_back(std::move(shell));
    return true;
}

// A bubble canopy sitting on the spine, fullest a little ahead of its middle.
bool BuildCanopy(const std::vector<Station>& body, std::vector<Shell>& parts) {
    const float front = 228.0f;
    const float back = 92.0f;
    const int rings = 12;
    std::vector<Station> stations;
    for (int i = 1; i <= rings; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(rings + 1);
        const float s = std::pow(t, 0.7f);
        const float profile = std::sqrt(1.0f - (2.0f * s - 1.0f) * (2.0f * s - 1.0f));
        const float x = front + (back - front) * t;
        stations.push_back({x, 15.0f * profile, 16.0f * profile, TopAt(body, x) - 4.0f, 0, 2.0f});
    }
    Shell shell("canopy");
    shell.Loft(Vec3(front, TopAt(body, front) - 3.0f, 0), Rings(stations, 20),
               Vec3(back, TopAt(body, back) - 4.0f, 0));
    if (!shell.Finish()) return false;
    parts.push_back(std::move(shell));
    return true;
}

// A side intake: a squared-off duct with a recessed mouth, its rear end buried in the fuselage.
bool BuildIntake(float side, std::vector<Shell>& parts) {
    auto at = [side](float x, float w, float h, float y, float z) {
        return Station{x, w, h, y, side * z, 4.0f};
    };
    std::vector<Station> stations = {at(124, 9.0f, 13.0f, -8.0f, 46.0f),
                                     at(132, 12.0f, 16.0f, -8.0f, 46.0f)};
    const std::vector<Station> duct = Smooth(
        {
            at(120, 12.5f, 16.5f, -8.0f, 46.0f),
            at(60, 12.5f, 16.0f, -8.0f, 47.0f),
            at(0, 11.0f, 15.0f, -7.0f, 45.0f),
            at(-60, 9.0f, 12.0f, -6.0f, 40.0f),
            at(-110, 6.0f, 8.0f, -5.0f, 34.0f),
        },
        2);
    stations.insert(stations.end(), duct.begin(), duct.end());
    Shell shell(side > 0 ? "right intake" : "left intake");
    shell.Loft(Vec3(112, -8.0f, side * 46.0f), Rings(stations, 20),
               Vec3(-122, -5.0f, side * 33.0f));
    if (!shell.Finish()) return false;
    parts.push_back(std::move(shell));
    return true;
}

// A flying surface of symmetric airfoil sections. Sections lie in planes across the span axis;
// `vertical` makes the span run along +y (the fin) instead of along z.
struct Surface {
    const char* name;
    float rootLeadingEdge;  // x of the leading edge at span 0
    float rootChord;
    float tipChord;
    float span;       // from span 0 to one tip
    float sweep;      // degrees, leading edge
    float thickness;  // thickness-to-chord ratio
    float offset;     // y of a horizontal surface's plane, z of a vertical one
    float spanStart;  // first section (a fin starts inside the body; a wing at the far tip)
    bool vertical;
    int sectionsPerSide;
    int chordPoints;  // per surface, leading to trailing edge
};

// Half thickness of a symmetric four-digit section with a closed trailing edge, per unit chord.
float HalfThickness(float thickness, float xi) {
    return 5.0f * thickness *
           (0.2969f * std::sqrt(xi) - 0.1260f * xi - 0.3516f * xi * xi + 0.2843f * xi * xi * xi -
            0.1036f * xi * xi * xi * xi);
}

bool BuildSurface(const Surface& s, std::vector<Shell>& parts) {
    const float sweep = std::tan(s.sweep * kPi / 180.0f);
    auto place = [&s](float x, float across, float spanAt) {
        return s.vertical ? Vec3(x, spanAt, s.offset + across) : Vec3(x, s.offset + across, spanAt);
    };
    std::vector<std::vector<Vec3>> rings;
    Vec3 firstCentre;
    Vec3 lastCentre;
    const int sections = s.vertical ? s.sectionsPerSide : 2 * s.sectionsPerSide;
    for (int i = 0; i <= sections; ++i) {
        const float spanAt = s.spanStart + (s.span - s.spanStart) * static_cast<float>(i) /
                                               static_cast<float>(sections);
        const float fromRoot = s.vertical ? (spanAt - s.spanStart) / (s.span - s.spanStart)
                                          : std::fabs(spanAt) / s.span;
        const float reach = s.vertical ? spanAt - s.spanStart : std::fabs(spanAt);
        const float chord = s.rootChord + (s.tipChord - s.rootChord) * fromRoot;
        const float leadingEdge = s.rootLeadingEdge - reach * sweep;
        const float thickness = s.thickness * (1.0f - 0.2f * fromRoot);
        std::vector<Vec3> ring;
        const int n = s.chordPoints;
        for (int k = 0; k < 2 * n; ++k) {
            // Round the section: leading edge, upper surface, trailing edge, lower surface.
            const int along = k <= n ? k : 2 * n - k;
            const float xi = 0.5f * (1.0f - std::cos(kPi * static_cast<float>(along) / n));
            const float half = HalfThickness(thickness, xi) * chord;
            ring.push_back(place(leadingEdge - xi * chord, k <= n ? half : -half, spanAt));
        }
        const Vec3 centre = place(leadingEdge - 0.35f * chord, 0.0f, spanAt);
        if (i == 0) firstCentre = centre;
        lastCentre = centre;
        rings.push_back(std::move(ring));
    }
    Shell shell(s.name);
    shell.Loft(firstCentre, rings, lastCentre);
    if (!shell.Finish()) return false;
    parts.push_back(std::move(shell));
    return true;
}

bool BuildMissile(float z, float y, std::vector<Shell>& parts) {
    std::vector<Station> stations;
    const float profile[][2] = {{20, 2.4f},  {14, 4.0f},   {6, 5.0f},    {-20, 5.0f}, {-50, 5.0f},
                                {-80, 5.0f}, {-110, 5.0f}, {-135, 5.0f}, {-140, 4.6f}};
    for (const auto& [x, r] : profile) stations.push_back({x, r, r, y, z, 2.0f});
    Shell shell(z > 0 ? "right missile" : "left missile");
    shell.Loft(Vec3(28, y, z), Rings(stations, 12), Vec3(-141, y, z));
    if (!shell.Finish()) return false;
    parts.push_back(std::move(shell));
    return true;
}

}  // namespace

bool MakeFighter(Mesh& mesh) {
    std::vector<Shell> parts;
    const std::vector<Station> body = FuselageStations();
    const float wingY = -6.0f;
    const float wingSpan = 190.0f;
    const Surface wing{"wing", 70, 220, 45, wingSpan, 40, 0.05f, wingY, -wingSpan, false, 8, 12};
    const Surface tailplane{"tailplane", -185, 100, 30, 115, 35, 0.045f, 2.0f, -115, false, 4, 8};
    const Surface fin{"fin", -150, 125, 40, 135, 40, 0.05f, 0.0f, 10, true, 5, 8};
    const bool built = BuildFuselage(body, parts) && BuildCanopy(body, parts) &&
                       BuildIntake(1.0f, parts) && BuildIntake(-1.0f, parts) &&
                       BuildSurface(wing, parts) && BuildSurface(tailplane, parts) &&
                       BuildSurface(fin, parts) && BuildMissile(wingSpan + 2.0f, wingY, parts) &&
                       BuildMissile(-wingSpan - 2.0f, wingY, parts);
    if (!built) return false;

    mesh.Reset();
    for (const Shell& part : parts) part.AppendTo(mesh);

    // Centre the bounding box on the origin; a translation changes no normal.
    Vec3 low = mesh.vertices.front().position;
    Vec3 high = low;
    for (const Vertex& v : mesh.vertices) {
        low.Set(std::fmin(low.x, v.position.x), std::fmin(low.y, v.position.y),
                std::fmin(low.z, v.position.z));
        high.Set(std::fmax(high.x, v.position.x), std::fmax(high.y, v.position.y),
                 std::fmax(high.z, v.position.z));
    }
    const Vec3 centre(0.5f * (low.x + high.x), 0.5f * (low.y + high.y), 0.5f * (low.z + high.z));
    for (Vertex& v : mesh.vertices)
        v.position.Set(v.position.x - centre.x, v.position.y - centre.y, v.position.z - centre.z);

    mesh.BuildTopology();
    return true;
}

}  // namespace assetgen
