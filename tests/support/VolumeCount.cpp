#include "tests/support/VolumeCount.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <map>
#include <tuple>

namespace testsupport {
namespace {

// A tie where a determinant is this small against the bound on its terms; its rounding error
// is a few times 1e-16 of that bound.
constexpr double kTie = 1e-12;

struct Sign {
    double value;
    double scale;  // the product of the columns' absolute sums: no term of the value exceeds it
    bool Clear() const { return std::fabs(value) > kTie * scale; }
    int Of() const { return value > 0.0 ? 1 : -1; }
};

double AbsSum(const Point4& p) {
    return std::fabs(p.x) + std::fabs(p.y) + std::fabs(p.z) + std::fabs(p.w);
}

// The determinant of the matrix with columns p, q, r, s, by its 2 x 2 minors of the rows
// (x, y) and (z, w).
Sign Determinant(const Point4& p, const Point4& q, const Point4& r, const Point4& s) {
    const double m01 = p.x * q.y - p.y * q.x, m02 = p.x * r.y - p.y * r.x;
    const double m03 = p.x * s.y - p.y * s.x, m12 = q.x * r.y - q.y * r.x;
    const double m13 = q.x * s.y - q.y * s.x, m23 = r.x * s.y - r.y * s.x;
    const double n01 = p.z * q.w - p.w * q.z, n02 = p.z * r.w - p.w * r.z;
    const double n03 = p.z * s.w - p.w * s.z, n12 = q.z * r.w - q.w * r.z;
    const double n13 = q.z * s.w - q.w * s.z, n23 = r.z * s.w - r.w * s.z;
    const double value = m01 * n23 - m02 * n13 + m03 * n12 + m12 * n03 - m13 * n02 + m23 * n01;
    return {value, AbsSum(p) * AbsSum(q) * AbsSum(r) * AbsSum(s)};
}

Point4 Place(const Matrix4& m, float x, float y, float z, float w) {
    return {double(m[0]) * x + double(m[4]) * y + double(m[8]) * z + double(m[12]) * w,
            double(m[1]) * x + double(m[5]) * y + double(m[9]) * z + double(m[13]) * w,
            double(m[2]) * x + double(m[6]) * y + double(m[10]) * z + double(m[14]) * w,
            double(m[3]) * x + double(m[7]) * y + double(m[11]) * z + double(m[15]) * w};
}

// A corner as a key: divided by w, or a point at infinity by its largest component.
using Key = std::tuple<double, double, double, double>;
Key KeyOf(const volume::Vec4& v) {
    if (v.w != 0.0f) return {double(v.x) / v.w, double(v.y) / v.w, double(v.z) / v.w, 1.0};
    const double largest = std::max({std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)});
    assert(largest > 0.0 && "a point at infinity has a direction");
    return {v.x / largest, v.y / largest, v.z / largest, 0.0};
}
Point4 PointOf(const Key& k) {
    return {std::get<0>(k), std::get<1>(k), std::get<2>(k), std::get<3>(k)};
}

}  // namespace

Triangle4 MakeTriangle(const Point4& a, const Point4& b, const Point4& c) {
    Triangle4 t{a, b, c, {}, AbsSum(a) * AbsSum(b) * AbsSum(c)};
    const Point4 axes[4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    for (int k = 0; k < 4; ++k) t.plane[k] = Determinant(a, b, c, axes[k]).value;
    return t;
}

std::vector<Triangle4> PlacedTriangles(const volume::VolumeArrays& volume,
                                       const Matrix4& placement) {
    assert(placement[3] == 0.0f && placement[7] == 0.0f && placement[11] == 0.0f &&
           placement[15] == 1.0f && "an affine placement keeps w");
    std::vector<Point4> placed;
    placed.reserve(volume.vertices.size());
    for (const volume::Vec4& v : volume.vertices) {
        assert(v.w >= 0.0f);
        placed.push_back(Place(placement, v.x, v.y, v.z, v.w));
    }
    std::vector<Triangle4> triangles;
    triangles.reserve(volume.triangles.size() / 3);
    for (std::size_t i = 0; i + 2 < volume.triangles.size(); i += 3) {
        triangles.push_back(MakeTriangle(placed.at(volume.triangles[i]),
                                         placed.at(volume.triangles[i + 1]),
                                         placed.at(volume.triangles[i + 2])));
    }
    return triangles;
}

std::vector<Triangle4> PlacedTriangles(const Mesh& mesh) {
    std::vector<Triangle4> triangles;
    const std::size_t n = mesh.vertices.size();
    auto at = [&](std::uint32_t v) {
        const Vec3& p = mesh.vertices[v].position;
        return Place(mesh.matrix, p.x, p.y, p.z, 1.0f);
    };
    for (const Face& f : mesh.faces) {
        if (f.vertex0 >= n || f.vertex1 >= n || f.vertex2 >= n) continue;
        triangles.push_back(MakeTriangle(at(f.vertex0), at(f.vertex1), at(f.vertex2)));
    }
    return triangles;
}

namespace {

// The points of the segment are the non-negative combinations of its ends, those of the
// triangle of its corners; they meet where the five vectors' dependency (its coefficients are
// the 4 x 4 minors) has the triangle's three of one sign and the segment's two of the other.
// For finite points det(a, b, c, p) < 0 when p lies on the counter-clockwise side of a b c.
// pastInfinity: `to` is a point at infinity and the segment goes on through it, so a triangle
// lying at infinity, whose plane the segment meets only there, has `to` just beyond it: on the
// side away from `from`.
Crossings Count(const std::vector<Triangle4>& triangles, const Point4& from, const Point4& to,
                bool pastInfinity) {
    Crossings result;
    auto side = [](const Triangle4& t, const Point4& p) {
        return Sign{t.plane[0] * p.x + t.plane[1] * p.y + t.plane[2] * p.z + t.plane[3] * p.w,
                    t.scale * AbsSum(p)};
    };
    for (const Triangle4& t : triangles) {
        const Sign sFrom = side(t, from);
        Sign sTo = side(t, to);
        if (pastInfinity && t.a.w == 0.0 && t.b.w == 0.0 && t.c.w == 0.0) {
            sTo = Sign{-sFrom.value, sFrom.scale};
        }
        if (sFrom.Clear() && sTo.Clear() && sFrom.Of() == sTo.Of()) continue;  // one side
        const Sign edges[3] = {Determinant(from, to, t.b, t.c), Determinant(from, to, t.c, t.a),
                               Determinant(from, to, t.a, t.b)};
        bool positive = false, negative = false, clear = true;
        for (const Sign& e : edges) {
            if (!e.Clear()) {
                clear = false;
            } else {
                (e.Of() > 0 ? positive : negative) = true;
            }
        }
        if (positive && negative) continue;  // the line passes beside the triangle
        if (!clear || !sFrom.Clear() || !sTo.Clear()) {
            result.grazes = true;
            continue;
        }
        // The line passes through the triangle; the segment too when its ends' coefficients
        // (-sTo, sFrom) take the sign opposite the edges'.
        const int sign = positive ? 1 : -1;
        if (sTo.Of() != sign || sFrom.Of() != -sign) continue;
        ++(sign > 0 ? result.entering : result.leaving);
    }
    return result;
}

}  // namespace

Crossings CountCrossings(const std::vector<Triangle4>& triangles, const Point4& from,
                         const Point4& to) {
    assert(from.w >= 0.0 && to.w >= 0.0 && (from.w > 0.0 || to.w > 0.0));
    return Count(triangles, from, to, false);
}

Crossings CountCrossingsPastInfinity(const std::vector<Triangle4>& triangles, const Point4& from,
                                     const Vec3& direction) {
    assert(from.w > 0.0);
    return Count(triangles, from, Towards(direction), true);
}

EdgeCensus CensusOfEdges(const volume::VolumeArrays& volume) {
    // Per undirected edge (lower key first): how often it runs lower to higher, and back.
    std::map<std::pair<Key, Key>, std::pair<int, int>> runs;
    for (std::size_t i = 0; i + 2 < volume.triangles.size(); i += 3) {
        const Key k[3] = {KeyOf(volume.vertices.at(volume.triangles[i])),
                          KeyOf(volume.vertices.at(volume.triangles[i + 1])),
                          KeyOf(volume.vertices.at(volume.triangles[i + 2]))};
        for (int side = 0; side < 3; ++side) {
            const Key& a = k[side];
            const Key& b = k[(side + 1) % 3];
            if (a < b) {
                ++runs[{a, b}].first;
            } else {
                ++runs[{b, a}].second;
            }
        }
    }
    EdgeCensus census;
    for (const auto& [edge, count] : runs) {
        if (count.first + count.second > 2) ++census.crowded;
        for (int n = count.first - count.second; n > 0; --n) {
            census.open.emplace_back(PointOf(edge.first), PointOf(edge.second));
        }
        for (int n = count.second - count.first; n > 0; --n) {
            census.open.emplace_back(PointOf(edge.second), PointOf(edge.first));
        }
    }
    return census;
}

}  // namespace testsupport
