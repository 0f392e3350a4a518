// Shadow volumes counted on the CPU, as the stencil buffer counts them but without a rasteriser:
// the signed crossings of a segment with a volume's triangles, and the census of their edges
// that says whether a volume is closed. Everything is decided by orientation tests on
// homogeneous 4-vectors (4 x 4 determinants) in double precision, which stay meaningful for
// corners at infinity (w = 0) as long as every point has w >= 0: a triangle is then the set of
// non-negative combinations of its corners, as the rasteriser clips it.
#pragma once

#include <cstddef>
#include <sstream>
#include <utility>
#include <vector>

#include "mesh/Mesh.h"
#include "mesh/ShadowVolume.h"

namespace testsupport {

// Counts found at many points against the counts expected; the first few mismatches are kept
// for the message.
struct Tally {
    int checked = 0;
    int inside = 0;
    int grazing = 0;
    int wrong = 0;
    std::ostringstream first;
    void Compare(int found, int expected, const Vec3& eye, const Vec3& p) {
        ++checked;
        if (found == expected) return;
        if (++wrong <= 5) {
            first << "\n  eye (" << eye.x << ", " << eye.y << ", " << eye.z << ") point (" << p.x
                  << ", " << p.y << ", " << p.z << "): " << found << ", expected " << expected;
        }
    }
};

// A point in homogeneous coordinates; w = 0 is the point at infinity in direction (x, y, z).
struct Point4 {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
    double w = 1.0;
};
inline Point4 At(const Vec3& p) { return {p.x, p.y, p.z, 1.0}; }
inline Point4 Towards(const Vec3& d) { return {d.x, d.y, d.z, 0.0}; }

struct Triangle4 {
    Point4 a;
    Point4 b;
    Point4 c;
    // det(a, b, c, p) as plane . p, and the bound on that determinant's terms over p's absolute
    // sum: what the counter tells a point's side by.
    double plane[4];
    double scale;
};
Triangle4 MakeTriangle(const Point4& a, const Point4& b, const Point4& c);

// A volume's triangles under an affine placement (one that keeps w): corners through the whole
// matrix, points at infinity through its 3 x 3 part.
std::vector<Triangle4> PlacedTriangles(const volume::VolumeArrays& volume,
                                       const Matrix4& placement);
// A mesh's faces under its own matrix, as wound; faces naming a missing vertex are left out.
std::vector<Triangle4> PlacedTriangles(const Mesh& mesh);

struct Crossings {
    int entering = 0;  // from a triangle's front (counter-clockwise) side to its back
    int leaving = 0;
    // Ties: the segment passes within a hair (a relative 1e-12 of the determinants' scale, far
    // above their rounding) of some triangle's edge or corner, or ends that close to a triangle
    // it meets, so that whether it crosses cannot be told. Such a triangle is in neither count;
    // a caller picks its points again rather than trust them.
    bool grazes = false;
    int Signed() const { return entering - leaving; }
};

// The crossings of the segment from `from` to `to` (both w >= 0, at most one at infinity) with
// the triangles. A segment that reaches a triangle's plane only at infinity does not cross it;
// triangles without area are crossed by nothing.
Crossings CountCrossings(const std::vector<Triangle4>& triangles, const Point4& from,
                         const Point4& to);

// The crossings of the ray from the finite point `from` along `direction` out to infinity and on
// past it: the faces a depth-fail count finds behind a point when the far plane lies at
// infinity. A triangle lying wholly at infinity (a positional light's dark cap) is met at the
// ray's end and counts as crossed where the ray's direction falls within it; any other
// triangle counts as in CountCrossings.
Crossings CountCrossingsPastInfinity(const std::vector<Triangle4>& triangles, const Point4& from,
                                     const Vec3& direction);

// The edges of a volume's triangles, matched by their corners' positions (a point at infinity
// by its direction), not by index: walls are built from corners of their own.
struct EdgeCensus {
    // What is left once every directed edge is cancelled against one running the other way:
    // the volume's open border, empty for a closed volume. An edge left n times is listed n
    // times; corners at infinity come out scaled to a largest component of 1.
    std::vector<std::pair<Point4, Point4>> open;
    // Edges held by more than two triangles: none where the volume is a plain closed surface.
    std::size_t crowded = 0;
};
EdgeCensus CensusOfEdges(const volume::VolumeArrays& volume);

}  // namespace testsupport
