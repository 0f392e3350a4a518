/*
 * Works out on the CPU which visible surface points lie in shadow, and scores a rendered mask
 * against the answer. Casters become world-space triangles with a bounding box, and the depth
 * buffer becomes one world point per pixel; a ray from each valid point is then tested against the
 * box first and the triangles after. Points, validity and masks share one row-by-row pixel index,
 * which lets the comparison walk them together. The depth has to be read while the GL still holds
 * the rendered frame and, where the matrices come from the GL too, while modelview holds the view
 * alone.
 */
#include "tests/support/RayCast.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <cassert>
#include <cmath>
#include <limits>

namespace testsupport {

namespace {

Vec3 Sub(const Vec3& p, const Vec3& q) { return Vec3(p.x - q.x, p.y - q.y, p.z - q.z); }
Vec3 Cross(const Vec3& p, const Vec3& q) {
    return Vec3(p.y * q.z - p.z * q.y, p.z * q.x - p.x * q.z, p.x * q.y - p.y * q.x);
}
float Dot(const Vec3& p, const Vec3& q) { return p.x * q.x + p.y * q.y + p.z * q.z; }

// The matrix is column-major, with the translation in m[12] to m[14]. The bottom row is left out
// and nothing is divided by w, so m has to be affine.
Vec3 ToWorld(const Matrix4& m, const Vec3& p) {
    return Vec3(m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12],
                m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
                m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]);
}

// Slab test: whether the ray meets the box for some t in (minT, maxT].
bool RayMeetsBox(const Occluder& o, const Vec3& origin, const Vec3& direction, float minT,
                 float maxT) {
    const float lo[3] = {o.boundsMin.x, o.boundsMin.y, o.boundsMin.z};
    const float hi[3] = {o.boundsMax.x, o.boundsMax.y, o.boundsMax.z};
    const float from[3] = {origin.x, origin.y, origin.z};
    const float dir[3] = {direction.x, direction.y, direction.z};
    // [enter, leave] starts as the allowed range of t and shrinks to its overlap with each axis'
    // slab; the box is missed once nothing is left.
    float enter = minT;
    float leave = maxT;
    for (int axis = 0; axis < 3; ++axis) {
        // Dividing by this component is impossible, but the ray keeps one coordinate on this axis:
        // it lies within the slab for every t or for none.
        if (dir[axis] == 0.0f) {
            if (from[axis] < lo[axis] || from[axis] > hi[axis]) {
                return false;
            }
            continue;
        }
        float t0 = (lo[axis] - from[axis]) / dir[axis];
        float t1 = (hi[axis] - from[axis]) / dir[axis];
        // A negative component meets the high plane first. From 5 in direction -1, a slab from 1
        // to 3 gives t0 = 4 and t1 = 2, swapped to 2 and 4.
        if (t0 > t1) {
            std::swap(t0, t1);
        }
        enter = std::max(enter, t0);
        leave = std::min(leave, t1);
        // Equality goes on: a flat caster's box has no thickness on one axis, so enter and leave
        // coincide there.
        if (enter > leave) {
            return false;
        }
    }
    return true;
}

// Moller-Trumbore, two-sided.
bool RayHitsTriangle(const RayTriangle& tri, const Vec3& origin, const Vec3& direction, float minT,
                     float maxT) {
    const Vec3 e1 = Sub(tri.b, tri.a);
    const Vec3 e2 = Sub(tri.c, tri.a);
    const Vec3 p = Cross(direction, e2);
    const float det = Dot(e1, p);
    // The sign of det tells which side of the triangle the ray meets; fabs takes both. A triangle
    // without area has det 0 and is dropped here as well.
    if (std::fabs(det) < 1e-12f) {
        return false;  // ray parallel to the triangle's plane
    }
    const float inv = 1.0f / det;
    const Vec3 s = Sub(origin, tri.a);
    const float u = Dot(s, p) * inv;
    if (u < 0.0f || u > 1.0f) {
        return false;
    }
    const Vec3 q = Cross(s, e1);
    const float v = Dot(direction, q) * inv;
    // u and v are the weights of corners b and c, and 1 - u - v is that of a; the hit lies inside
    // when none of the three is negative.
    if (v < 0.0f || u + v > 1.0f) {
        return false;
    }
    const float t = Dot(e2, q) * inv;
    return t > minT && t <= maxT;
}

}  // namespace

Occluder MakeOccluder(std::vector<RayTriangle> triangles) {
    Occluder o;
    o.triangles = std::move(triangles);
    // The box starts inside out, so the first corner sets both bounds. Without triangles it stays
    // that way, and RayHits tests for an empty list before it looks at the box.
    const float inf = std::numeric_limits<float>::infinity();
    o.boundsMin = Vec3(inf, inf, inf);
    o.boundsMax = Vec3(-inf, -inf, -inf);
    for (const RayTriangle& t : o.triangles) {
        for (const Vec3* p : {&t.a, &t.b, &t.c}) {
            o.boundsMin = Vec3(std::min(o.boundsMin.x, p->x), std::min(o.boundsMin.y, p->y),
                               std::min(o.boundsMin.z, p->z));
            o.boundsMax = Vec3(std::max(o.boundsMax.x, p->x), std::max(o.boundsMax.y, p->y),
                               std::max(o.boundsMax.z, p->z));
        }
    }
    return o;
}

Occluder MakeOccluder(const Mesh& mesh) {
    std::vector<RayTriangle> triangles;
    triangles.reserve(mesh.faces.size());
    const std::size_t n = mesh.vertices.size();
    for (const Face& f : mesh.faces) {
        if (f.vertex0 >= n || f.vertex1 >= n || f.vertex2 >= n) {
            continue;
        }
        triangles.push_back({ToWorld(mesh.matrix, mesh.vertices[f.vertex0].position),
                             ToWorld(mesh.matrix, mesh.vertices[f.vertex1].position),
                             ToWorld(mesh.matrix, mesh.vertices[f.vertex2].position)});
    }
    return MakeOccluder(std::move(triangles));
}

bool RayHits(const Occluder& occluder, const Vec3& origin, const Vec3& direction, float minT,
             float maxT) {
    if (occluder.triangles.empty() || !RayMeetsBox(occluder, origin, direction, minT, maxT)) {
        return false;
    }
    for (const RayTriangle& t : occluder.triangles) {
        if (RayHitsTriangle(t, origin, direction, minT, maxT)) {
            return true;
        }
    }
    return false;
}

SurfacePoints UnprojectDepth(const int viewport[4], const double projection[16],
                             const double modelview[16]) {
    assert(viewport[2] > 0 && viewport[3] > 0);
    SurfacePoints s;
    s.width = viewport[2];
    s.height = viewport[3];
    const std::size_t count = static_cast<std::size_t>(s.width) * s.height;
    std::vector<float> depth(count);
    // Rows then follow one another without padding, as the index y * width + x expects.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(viewport[0], viewport[1], s.width, s.height, GL_DEPTH_COMPONENT, GL_FLOAT,
                 depth.data());
    s.points.resize(count);
    s.valid.assign(count, 0);
    const GLint vp[4] = {viewport[0], viewport[1], viewport[2], viewport[3]};
    for (int y = 0; y < s.height; ++y) {
        for (int x = 0; x < s.width; ++x) {
            const std::size_t i = static_cast<std::size_t>(y) * s.width + x;
            if (depth[i] >= 1.0f) {
                continue;
            }
            GLdouble wx = 0, wy = 0, wz = 0;
            // Whole window coordinates are pixel corners, so the centre of pixel 0 is at 0.5. The
            // depth goes in as read, which fits the default depth range of 0 to 1 that
            // gluUnProject assumes.
            if (gluUnProject(vp[0] + x + 0.5, vp[1] + y + 0.5, depth[i], modelview, projection, vp,
                             &wx, &wy, &wz) == GL_TRUE) {
                s.points[i] = Vec3(float(wx), float(wy), float(wz));
                s.valid[i] = 1;
            }
        }
    }
    return s;
}

SurfacePoints UnprojectCurrentDepth() {
    GLint viewport[4];
    GLdouble projection[16];
    GLdouble modelview[16];
    glGetIntegerv(GL_VIEWPORT, viewport);
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    glGetDoublev(GL_MODELVIEW_MATRIX, modelview);
    const int vp[4] = {viewport[0], viewport[1], viewport[2], viewport[3]};
    return UnprojectDepth(vp, projection, modelview);
}

std::vector<std::uint8_t> ShadowMask(const SurfacePoints& surface, const Vec3& towardsLight,
                                     const std::vector<const Occluder*>& occluders,
                                     float minDistance) {
    const float length = std::sqrt(Dot(towardsLight, towardsLight));
    assert(length > 0.0f);
    // With a direction of unit length t is a world distance, so minDistance means the same
    // whatever length the caller passed.
    const Vec3 dir(towardsLight.x / length, towardsLight.y / length, towardsLight.z / length);
    const float far = std::numeric_limits<float>::infinity();
    std::vector<std::uint8_t> mask(surface.points.size(), 0);
    for (std::size_t i = 0; i < surface.points.size(); ++i) {
        if (!surface.valid[i]) {
            continue;
        }
        for (const Occluder* o : occluders) {
            if (RayHits(*o, surface.points[i], dir, minDistance, far)) {
                mask[i] = 1;
                // One hit settles the pixel; which occluder is nearest does not matter.
                break;
            }
        }
    }
    return mask;
}

std::vector<std::uint8_t> ShadowMaskFromPoint(const SurfacePoints& surface,
                                              const Vec3& lightPosition,
                                              const std::vector<const Occluder*>& occluders,
                                              float minDistance) {
    std::vector<std::uint8_t> mask(surface.points.size(), 0);
    for (std::size_t i = 0; i < surface.points.size(); ++i) {
        if (!surface.valid[i]) continue;
        const Vec3& p = surface.points[i];
        const Vec3 toLight(lightPosition.x - p.x, lightPosition.y - p.y, lightPosition.z - p.z);
        const float length = std::sqrt(Dot(toLight, toLight));
        // A point this close to the light has its whole segment within the bias and stays
        // unshadowed. Negating the comparison also skips a NaN length.
        if (!(length > minDistance)) continue;
        // The bias is converted to the same units: with the light 4 away, a minDistance of 0.001
        // becomes a minT of 0.00025.
        for (const Occluder* o : occluders) {
            // t counts in lengths of toLight: the segment ends at the light.
            if (RayHits(*o, p, toLight, minDistance / length, 1.0f)) {
                mask[i] = 1;
                break;
            }
        }
    }
    return mask;
}

MaskAgreement CompareMasks(const std::vector<std::uint8_t>& rendered,
                           const std::vector<std::uint8_t>& expected, const SurfacePoints& surface,
                           int border) {
    assert(rendered.size() == surface.valid.size() && expected.size() == surface.valid.size());
    MaskAgreement result;
    const int w = surface.width;
    const int h = surface.height;
    auto at = [w](int x, int y) { return static_cast<std::size_t>(y) * w + x; };
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const std::size_t i = at(x, y);
            if (!surface.valid[i]) {
                continue;
            }
            bool nearEdge = false;
            // The break below leaves only the inner loop; the test of nearEdge here ends the outer
            // one.
            for (int dy = -border; dy <= border && !nearEdge; ++dy) {
                for (int dx = -border; dx <= border; ++dx) {
                    const int nx = x + dx;
                    const int ny = y + dy;
                    // Neighbours outside the view are passed over, so pixels along its rim are
                    // still compared.
                    if (nx < 0 || ny < 0 || nx >= w || ny >= h) {
                        continue;
                    }
                    const std::size_t j = at(nx, ny);
                    // With border 1, an expected row of 0 0 0 1 1 1 loses its two middle pixels,
                    // which see each other's value, and keeps the other four.
                    if (!surface.valid[j] || expected[j] != expected[i]) {
                        nearEdge = true;
                        break;
                    }
                }
            }
            if (nearEdge) {
                continue;
            }
            const bool shadowed = expected[i] != 0;
            // Both masks are reduced to zero or non-zero, so a stencil count of 3 agrees with an
            // expected 1.
            const bool agrees = (rendered[i] != 0) == shadowed;
            ++result.compared;
            result.agreeing += agrees ? 1 : 0;
            if (shadowed) {
                ++result.shadowedCompared;
                result.shadowedAgreeing += agrees ? 1 : 0;
            }
        }
    }
    return result;
}

::testing::AssertionResult ShadowAndLightAgree(const MaskAgreement& a, double least) {
    // Whether enough of each is in view is the caller's to say.
    const bool shadowOk = a.shadowedCompared == 0 || a.ShadowedFraction() >= least;
    // An empty group has the fraction 0, so it is let through by its count instead. Judging the
    // groups apart matters: with 8 of 10 shadowed and 90 of 90 lit pixels right, 98% agree
    // overall, yet the shadowed 0.8 fails a least of 0.95.
    const bool lightOk = a.LitCompared() == 0 || a.LitFraction() >= least;
    ::testing::AssertionResult result =
        shadowOk && lightOk ? ::testing::AssertionSuccess() : ::testing::AssertionFailure();
    return result << "shadowed pixels marked: " << a.shadowedAgreeing << " of "
                  << a.shadowedCompared << ", lit pixels left: " << a.agreeing - a.shadowedAgreeing
                  << " of " << a.LitCompared() << " (at least " << least << " of each)";
}

}  // namespace testsupport
