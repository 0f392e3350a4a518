// A small CPU ray caster that says, independently of the GL, which surface points a set of
// casters hides from a directional light. Rendered shadows are judged against it: un-project
// the visible surface from the depth buffer, cast from every point towards the light, and
// compare the result with the stencil buffer.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "mesh/Mesh.h"
#include "scene/SceneObject.h"

namespace testsupport {

struct RayTriangle {
    Vec3 a;
    Vec3 b;
    Vec3 c;
};

// A caster's world-space triangles with their bounding box, which most rays miss.
struct Occluder {
    std::vector<RayTriangle> triangles;
    Vec3 boundsMin;
    Vec3 boundsMax;
};

// The mesh's faces with their positions taken through the mesh's matrix. Faces whose indices
// lie outside the vertex array are left out.
Occluder MakeOccluder(const Mesh& mesh);
Occluder MakeOccluder(std::vector<RayTriangle> triangles);

// Whether the ray origin + t * direction hits a triangle of the occluder (either side) for some
// t in (minT, maxT]. direction need not be of unit length; t counts in its units.
bool RayHits(const Occluder& occluder, const Vec3& origin, const Vec3& direction, float minT,
             float maxT);

// One world point per pixel of a viewport, bottom row first; valid is 0 where the depth buffer
// held the far plane (no surface drawn there).
struct SurfacePoints {
    int width = 0;
    int height = 0;
    std::vector<Vec3> points;
    std::vector<std::uint8_t> valid;
};

// Reads the current depth buffer over `viewport` (x, y, width, height) and un-projects every
// pixel centre. modelview is the view transformation alone (world to eye), so the points come
// out in world coordinates. Matrices are column-major, as glGetDoublev gives them.
SurfacePoints UnprojectDepth(const int viewport[4], const double projection[16],
                             const double modelview[16]);

// The same with the viewport and both matrices read from the current GL state.
SurfacePoints UnprojectCurrentDepth();

// 1 for every valid point from which a ray towards the light (towardsLight: the direction to
// the light, any length) hits an occluder further away than minDistance (a bias against a
// surface hitting itself), else 0.
std::vector<std::uint8_t> ShadowMask(const SurfacePoints& surface, const Vec3& towardsLight,
                                     const std::vector<const Occluder*>& occluders,
                                     float minDistance = 1e-3f);

// The same for a light at `lightPosition`: shadowed where the segment from the point to the
// light meets an occluder further than minDistance from the point.
std::vector<std::uint8_t> ShadowMaskFromPoint(const SurfacePoints& surface,
                                              const Vec3& lightPosition,
                                              const std::vector<const Occluder*>& occluders,
                                              float minDistance = 1e-3f);

struct MaskAgreement {
    int compared = 0;  // valid pixels away from every edge of the expected mask
    int agreeing = 0;
    int shadowedCompared = 0;  // of those, the ones the ray cast calls shadowed
    int shadowedAgreeing = 0;

    double Fraction() const { return compared == 0 ? 0.0 : double(agreeing) / compared; }
    // The shadowed pixels the rendered mask marks (recall): lit pixels, which are most of a
    // view, cannot hide a shadow that is missing.
    double ShadowedFraction() const {
        return shadowedCompared == 0 ? 0.0 : double(shadowedAgreeing) / shadowedCompared;
    }
    // The lit pixels it leaves lit.
    int LitCompared() const { return compared - shadowedCompared; }
    double LitFraction() const {
        const int lit = LitCompared();
        return lit == 0 ? 0.0 : double(agreeing - shadowedAgreeing) / lit;
    }
};

// Both halves of an agreement, each at least `least`: the shadowed pixels the rendered mask
// marks and the lit pixels it leaves lit. Judged over all pixels together, the lit ones (most
// of a view) would hide a shadow that is missing.
::testing::AssertionResult ShadowAndLightAgree(const MaskAgreement& agreement, double least = 0.99);

// Compares a rendered mask (non-zero = shadowed, e.g. a stencil readback) with the expected one
// over the valid pixels. A pixel within `border` pixels of a change in the expected mask or of
// an invalid pixel is left out: rasterisation and the ray cast may fairly differ there.
MaskAgreement CompareMasks(const std::vector<std::uint8_t>& rendered,
                           const std::vector<std::uint8_t>& expected, const SurfacePoints& surface,
                           int border = 1);

}  // namespace testsupport
