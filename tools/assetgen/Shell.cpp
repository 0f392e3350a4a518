/*
 * Builds a triangle surface from rings of points, checks that it is closed and evenly wound, then
 * adds it to a mesh with its normals. Loft, or the single ring calls it is made of, fills the
 * positions and triangles, whose indices count from zero within the part. Finish must come next,
 * since it may flip the winding and sets the flag that AppendTo asserts. AppendTo shifts the
 * indices past the vertices already there, so several parts can go into one mesh.
 */
#include "tools/assetgen/Shell.h"

#include <cassert>
#include <cmath>
#include <cstdio>
#include <unordered_map>

#include "mesh/Mesh.h"
#include "tools/assetgen/Double3.h"

namespace assetgen {

namespace {

// A zero vector has no direction, so it gives straight up instead of a division by zero.
Vec3 Unit(const D3& a) {
    const double length = Length(a);
    if (length == 0.0) return Vec3(0.0f, 1.0f, 0.0f);
    return Vec3(static_cast<float>(a.x / length), static_cast<float>(a.y / length),
                static_cast<float>(a.z / length));
}

// Packs a directed edge into one number, so 1 to 2 and 2 to 1 get different keys: the first is
// 2^32 + 2, the second 2 * 2^32 + 1.
std::uint64_t Key(std::uint32_t from, std::uint32_t to) {
    return (static_cast<std::uint64_t>(from) << 32) | to;
}

}  // namespace

// Equal positions are not merged. Triangles that should share an edge must use the same indices,
// or Finish sees a border there.
std::uint32_t Shell::AddVertex(const Vec3& position) {
    positions.push_back(position);
    return static_cast<std::uint32_t>(positions.size() - 1);
}

Shell::Ring Shell::AddRing(const std::vector<Vec3>& points) {
    Ring ring;
    ring.reserve(points.size());
    for (const Vec3& p : points) ring.push_back(AddVertex(p));
    return ring;
}

// The ring closes by itself: with 8 points, k = 7 pairs with next = 0, so the first point must not
// be repeated at the end. The two triangles of a quad run along their shared diagonal in opposite
// directions, as Finish demands.
void Shell::JoinRings(const Ring& from, const Ring& to) {
    assert(from.size() == to.size() && from.size() >= 3);
    const std::size_t n = from.size();
    for (std::size_t k = 0; k < n; ++k) {
        const std::size_t next = (k + 1) % n;
        triangles.insert(triangles.end(), {from[k], to[k], to[next]});
        triangles.insert(triangles.end(), {from[k], to[next], from[next]});
    }
}

void Shell::CapRing(const Ring& ring, std::uint32_t apex) {
    assert(ring.size() >= 3);
    const std::size_t n = ring.size();
    for (std::size_t k = 0; k < n; ++k)
        triangles.insert(triangles.end(), {apex, ring[(k + 1) % n], ring[k]});
}

// All rings need the same number of points, since JoinRings pairs them by position. Three rings of
// 8 points give 8 triangles in each cap and 16 in each of the two joins, 48 in all.
void Shell::Loft(const Vec3& firstApex, const std::vector<std::vector<Vec3>>& rings,
                 const Vec3& lastApex) {
    assert(!rings.empty());
    std::vector<Ring> made;
    made.reserve(rings.size());
    for (const auto& points : rings) made.push_back(AddRing(points));
    // The near cap runs the other way round so that both caps agree with the tube's winding.
    const Ring reversed(made.front().rbegin(), made.front().rend());
    CapRing(reversed, AddVertex(firstApex));
    for (std::size_t i = 0; i + 1 < made.size(); ++i) JoinRings(made[i], made[i + 1]);
    CapRing(made.back(), AddVertex(lastApex));
}

// Sums the signed tetrahedra between the origin and each triangle; for a closed surface the parts
// outside it cancel, wherever the origin lies. The corners (1,0,0), (0,1,0), (0,0,1) add 1/6, and
// the reverse order adds -1/6.
double Shell::SignedVolume() const {
    double volume = 0.0;
    for (std::size_t t = 0; t < triangles.size(); t += 3) {
        const D3 a = ToD(positions[triangles[t]]);
        const D3 b = ToD(positions[triangles[t + 1]]);
        const D3 c = ToD(positions[triangles[t + 2]]);
        volume += Dot(a, Cross(b, c)) / 6.0;
    }
    return volume;
}

bool Shell::Finish() {
    // Swapping two corners reverses every edge of every triangle, so the edge check below gives
    // the same verdict before or after the flip.
    if (SignedVolume() < 0.0)
        for (std::size_t t = 0; t < triangles.size(); t += 3)
            std::swap(triangles[t + 1], triangles[t + 2]);

    std::unordered_map<std::uint64_t, int> directed;
    directed.reserve(triangles.size());
    for (std::size_t t = 0; t < triangles.size(); t += 3) {
        const std::uint32_t v[3] = {triangles[t], triangles[t + 1], triangles[t + 2]};
        const D3 a = ToD(positions[v[0]]);
        const double area =
            Length(Cross(Sub(ToD(positions[v[1]]), a), Sub(ToD(positions[v[2]]), a))) / 2.0;
        // Written as a negated comparison so that a NaN area is refused too.
        if (!(area > 1e-6)) {
            std::fprintf(stderr, "assetgen: %s: triangle %zu is degenerate\n", name.c_str(), t / 3);
            return false;
        }
        for (int k = 0; k < 3; ++k) {
            // A second use in the same direction means that two neighbours are wound against each
            // other or that more than two triangles meet at the edge.
            if (++directed[Key(v[k], v[(k + 1) % 3])] > 1) {
                std::fprintf(stderr, "assetgen: %s: edge %u-%u is used twice in one direction\n",
                             name.c_str(), v[k], v[(k + 1) % 3]);
                return false;
            }
        }
    }
    for (const auto& [key, count] : directed) {
        const auto from = static_cast<std::uint32_t>(key >> 32);
        const auto to = static_cast<std::uint32_t>(key & 0xffffffffu);
        // Each count is 1 by now, so finding the reverse proves that exactly two triangles share
        // the edge. find is used because operator[] would insert into the map during the loop.
        if (directed.find(Key(to, from)) == directed.end()) {
            std::fprintf(stderr, "assetgen: %s: edge %u-%u lies on a border\n", name.c_str(), from,
                         to);
            return false;
        }
    }
    finished = true;
    return true;
}

void Shell::AppendTo(Mesh& mesh) const {
    assert(finished);
    const auto base = static_cast<std::uint32_t>(mesh.vertices.size());
    std::vector<D3> sums(positions.size(), D3{0.0, 0.0, 0.0});
    for (std::size_t t = 0; t < triangles.size(); t += 3) {
        const std::uint32_t v[3] = {triangles[t], triangles[t + 1], triangles[t + 2]};
        const D3 p[3] = {ToD(positions[v[0]]), ToD(positions[v[1]]), ToD(positions[v[2]])};
        const D3 normal = Cross(Sub(p[1], p[0]), Sub(p[2], p[0]));
        const double length = Length(normal);
        const D3 unit{normal.x / length, normal.y / length, normal.z / length};
        for (int k = 0; k < 3; ++k) {
            const D3 e1 = Sub(p[(k + 1) % 3], p[k]);
            const D3 e2 = Sub(p[(k + 2) % 3], p[k]);
            const double cosine = Dot(e1, e2) / (Length(e1) * Length(e2));
            // Rounding can push the cosine just past 1, where acos gives NaN. Weighting by angle
            // keeps a flat face's pull independent of its split: a square corner counts 90 degrees
            // whether whole or cut into 45 and 45.
            const double angle = std::acos(std::fmax(-1.0, std::fmin(1.0, cosine)));
            D3& sum = sums[v[k]];
            sum = {sum.x + unit.x * angle, sum.y + unit.y * angle, sum.z + unit.z * angle};
        }
        mesh.faces.push_back(Face{base + v[0], base + v[1], base + v[2]});
        mesh.faceNormals.push_back(Unit(normal));
    }
    for (std::size_t i = 0; i < positions.size(); ++i) {
        Vertex vertex;
        vertex.position = positions[i];
        vertex.normal = Unit(sums[i]);
        mesh.vertices.push_back(vertex);
    }
}

}  // namespace assetgen
