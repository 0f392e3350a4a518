/*
 * Works out in double precision, on the CPU, where OpenGL would put geometry on the screen, and
 * builds shadow-volume geometry straight from the definition of a silhouette. A ViewProjection
 * takes the viewport and the combined matrix once, when it is constructed, so it needs a current
 * context then and does not follow later camera moves. The mesh functions find silhouette edges
 * and lit faces for a light direction and turn them into triangles with homogeneous corners.
 * Rasterise accepts such corners, including those at infinity with w = 0, and reports pixels
 * through a callback.
 */
#include "tests/demo/ViewProjection.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <utility>

#include "demo/Composition.h"

namespace demotest {

namespace {

// Sutherland-Hodgman against one plane, given as the signed distance of a clip-space point.
std::vector<Homogeneous> ClipAgainst(const std::vector<Homogeneous>& polygon,
                                     double (*distance)(const Homogeneous&)) {
    // Walks the edges p to q in order. A corner on the plane counts as inside, and each change of
    // side adds the crossing point, so the winding is kept. An empty polygon stays empty.
    std::vector<Homogeneous> out;
    const std::size_t n = polygon.size();
    for (std::size_t i = 0; i < n; ++i) {
        const Homogeneous& p = polygon[i];
        const Homogeneous& q = polygon[(i + 1) % n];
        const double dp = distance(p);
        const double dq = distance(q);
        if (dp >= 0) out.push_back(p);
        if ((dp >= 0) != (dq >= 0)) {
            // The two distances lie on different sides, so the divisor is not zero. With dp = 3
            // and dq = -1, t is 3 / 4, three quarters of the way to q.
            const double t = dp / (dp - dq);
            Homogeneous r;
            for (int k = 0; k < 4; ++k) r[k] = p[k] + t * (q[k] - p[k]);
            out.push_back(r);
        }
    }
    return out;
}

// OpenGL keeps points with -w <= z <= w; this is the left half of that condition and FarDistance
// the right half.
double NearDistance(const Homogeneous& c) { return c[2] + c[3]; }
double FarDistance(const Homogeneous& c) { return c[3] - c[2]; }
// In front of the eye plane: with depth clamping GL clips nothing else but the sides, and these
// need w > 0.
double EyeDistance(const Homogeneous& c) { return c[3] - 1e-6; }

// Positive when the normal points along the light's travel, so the face is turned away from the
// light; negative when it is lit; zero when the light grazes it.
float Facing(const Vec3& travel, const Vec3& normal) {
    return travel.x * normal.x + travel.y * normal.y + travel.z * normal.z;
}

// Tells whether the face's own winding passes from a to b. For the same edge met from b to a it is
// false.
bool RunsInFace(const Face& f, std::uint32_t a, std::uint32_t b) {
    return (f.vertex0 == a && f.vertex1 == b) || (f.vertex1 == a && f.vertex2 == b) ||
           (f.vertex2 == a && f.vertex0 == b);
}

}  // namespace

// Changes GL state: the matrix mode is left at modelview and the camera's transform replaces what
// was loaded there. The projection must already be set, and activeCamera must point to a camera.
ViewProjection::ViewProjection() {
    glGetIntegerv(GL_VIEWPORT, viewport_);
    double projection[16];
    double view[16];
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    activeCamera->ApplyTransform();
    glGetDoublev(GL_MODELVIEW_MATRIX, view);
    for (int column = 0; column < 4; ++column) {
        for (int row = 0; row < 4; ++row) {
            double sum = 0;
            // OpenGL stores matrices by columns, so row r of column c is at c * 4 + r. The sum is
            // projection times view, which applies the view first.
            for (int k = 0; k < 4; ++k) sum += projection[k * 4 + row] * view[column * 4 + k];
            matrix_[column * 4 + row] = sum;
        }
    }
}

// Stops before the division by w, because clipping has to happen while w may still be zero or
// negative.
Homogeneous ViewProjection::Clip(const Homogeneous& world) const {
    Homogeneous c{};
    for (int row = 0; row < 4; ++row) {
        for (int k = 0; k < 4; ++k) c[row] += matrix_[k * 4 + row] * world[k];
    }
    return c;
}

// The callback may get the same pixel several times, from the outline and again from the fan, so
// it must cope with repeats. Depth is passed in the range 0 to 1, and front is the same for all
// pixels of one triangle.
void ViewProjection::Rasterise(
    const std::array<Homogeneous, 3>& corners, bool depthClamp,
    const std::function<void(int x, int y, double depth, bool front)>& pixel) const {
    std::vector<Homogeneous> polygon;
    for (const Homogeneous& corner : corners) polygon.push_back(Clip(corner));
    if (depthClamp) {
        // Depths beyond the near and far planes survive this and are clamped to -1 .. 1 further
        // down, as depth clamping does.
        polygon = ClipAgainst(polygon, EyeDistance);
    } else {
        polygon = ClipAgainst(ClipAgainst(polygon, NearDistance), FarDistance);
    }
    if (polygon.size() < 3) return;

    struct WindowPoint {
        double x, y, z;  // z: normalised device depth, -1 .. 1 inside the planes
    };
    std::vector<WindowPoint> points;
    for (const Homogeneous& c : polygon) {
        points.push_back({viewport_[0] + (c[0] / c[3] + 1.0) * 0.5 * viewport_[2],
                          viewport_[1] + (c[1] / c[3] + 1.0) * 0.5 * viewport_[3], c[2] / c[3]});
    }
    // The shoelace sum, twice the signed area. Window y grows upwards, so a counter-clockwise
    // outline is positive and counts as front: (0,0), (4,0), (0,3) gives 12.
    double area = 0;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const WindowPoint& p = points[i];
        const WindowPoint& q = points[(i + 1) % points.size()];
        area += p.x * q.y - q.x * p.y;
    }
    if (area == 0) return;
    const bool front = area > 0;

    // The outline first: a sliver that covers no pixel centre still shows its edges when
    // outlined. Each edge, cut to the window, is walked in half-pixel steps.
    for (std::size_t i = 0; i < points.size(); ++i) {
        const WindowPoint& p = points[i];
        const WindowPoint& q = points[(i + 1) % points.size()];
        // The visible part of the edge is the range t0 .. t1, narrowed by one window side after
        // another. A negative step enters through a side and raises t0, a positive one leaves and
        // lowers t1. From x = -10 with dx = 40, the left side gives t0 = -10 / -40 = 0.25.
        double t0 = 0.0, t1 = 1.0;
        const double dx = q.x - p.x, dy = q.y - p.y;
        const double sides[4][2] = {
            {-dx, p.x}, {dx, viewport_[2] - p.x}, {-dy, p.y}, {dy, viewport_[3] - p.y}};
        bool visible = true;
        for (const auto& [step, room] : sides) {
            // The edge runs parallel to this side, so it is wholly within it or wholly outside,
            // and dividing by the step is impossible.
            if (step == 0) {
                visible = visible && room >= 0;
            } else if (step < 0) {
                t0 = std::max(t0, room / step);
            } else {
                t1 = std::min(t1, room / step);
            }
        }
        if (!visible || t0 > t1) continue;
        const double length = (t1 - t0) * std::hypot(dx, dy);
        // A length of 10 pixels gives 21 steps. The added 1 keeps the divisor below above zero
        // when the visible part is a single point.
        const int steps = static_cast<int>(std::ceil(length * 2.0)) + 1;
        for (int k = 0; k <= steps; ++k) {
            const double t = t0 + (t1 - t0) * k / steps;
            // A point exactly on the right border has x equal to the width, one past the last
            // pixel; the clamp brings it back.
            const int x = std::clamp(static_cast<int>(p.x + t * dx), 0, viewport_[2] - 1);
            const int y = std::clamp(static_cast<int>(p.y + t * dy), 0, viewport_[3] - 1);
            const double z = std::clamp(p.z + t * (q.z - p.z), -1.0, 1.0);
            pixel(x, y, (z + 1.0) * 0.5, front);
        }
    }

    // A fan over the convex clipped polygon; depth is affine in window coordinates.
    for (std::size_t i = 1; i + 1 < points.size(); ++i) {
        const WindowPoint& a = points[0];
        const WindowPoint& b = points[i];
        const WindowPoint& c = points[i + 1];
        // Twice the signed area of this fan triangle. It has the same sign as the sums divided by
        // it, so the weights come out positive inside for either winding.
        const double d = (b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y);
        if (d == 0) continue;
        // The bounding box is cut to the window, so a triangle reaching far outside costs no more
        // than the window's own pixels.
        const int x0 = std::max(0, static_cast<int>(std::floor(std::min({a.x, b.x, c.x}))));
        const int x1 =
            std::min(viewport_[2] - 1, static_cast<int>(std::ceil(std::max({a.x, b.x, c.x}))));
        const int y0 = std::max(0, static_cast<int>(std::floor(std::min({a.y, b.y, c.y}))));
        const int y1 =
            std::min(viewport_[3] - 1, static_cast<int>(std::ceil(std::max({a.y, b.y, c.y}))));
        for (int y = y0; y <= y1; ++y) {
            for (int x = x0; x <= x1; ++x) {
                const double px = x + 0.5, py = y + 0.5;
                const double u = ((b.x - px) * (c.y - py) - (c.x - px) * (b.y - py)) / d;
                const double v = ((c.x - px) * (a.y - py) - (a.x - px) * (c.y - py)) / d;
                const double w = 1.0 - u - v;
                // Weights of zero pass, so a pixel centre right on the line between two fan
                // triangles can be reported for both.
                if (u < 0 || v < 0 || w < 0) continue;
                const double z = std::clamp(u * a.z + v * b.z + w * c.z, -1.0, 1.0);
                pixel(x, y, (z + 1.0) * 0.5, front);
            }
        }
    }
}

// Cuts at the near plane alone; the ends may lie outside the window or beyond the far plane. On
// false the output array is left untouched.
bool ViewProjection::ProjectSegment(const Vec3& a, const Vec3& b,
                                    std::array<double, 4>& window) const {
    Homogeneous p = Clip(Point(a));
    Homogeneous q = Clip(Point(b));
    const double dp = NearDistance(p), dq = NearDistance(q);
    if (dp < 0 && dq < 0) return false;
    // Replaces the end before the near plane with the crossing point. With dp = -1 and dq = 3, t
    // is -1 / -4 = 0.25, and p moves there.
    if ((dp < 0) != (dq < 0)) {
        const double t = dp / (dp - dq);
        Homogeneous r;
        for (int k = 0; k < 4; ++k) r[k] = p[k] + t * (q[k] - p[k]);
        (dp < 0 ? p : q) = r;
    }
    window = {viewport_[0] + (p[0] / p[3] + 1.0) * 0.5 * viewport_[2],
              viewport_[1] + (p[1] / p[3] + 1.0) * 0.5 * viewport_[3],
              viewport_[0] + (q[0] / q[3] + 1.0) * 0.5 * viewport_[2],
              viewport_[1] + (q[1] / q[3] + 1.0) * 0.5 * viewport_[3]};
    return true;
}

// Compares the faces at each shared edge, with no shortcut through stored neighbours. An edge with
// a single face has no partner and yields nothing.
std::vector<SilhouetteEdge> SilhouetteByDefinition(const Mesh& mesh, const Vec3& travel) {
    std::map<std::pair<std::uint32_t, std::uint32_t>, std::vector<std::uint32_t>> facesOf;
    for (std::uint32_t f = 0; f < mesh.faces.size(); ++f) {
        const Face& face = mesh.faces[f];
        const std::uint32_t v[3] = {face.vertex0, face.vertex1, face.vertex2};
        for (int k = 0; k < 3; ++k) {
            const std::uint32_t a = v[k], b = v[(k + 1) % 3];
            // Neighbouring faces usually run through their shared edge in opposite directions;
            // ordering the two indices makes both land under one key.
            facesOf[{std::min(a, b), std::max(a, b)}].push_back(f);
        }
    }
    std::vector<SilhouetteEdge> edges;
    for (const auto& [pair, faces] : facesOf) {
        // Takes the faces in pairs, so an edge shared by more than two can appear several times,
        // once for each pair of opposite facing.
        for (std::size_t i = 0; i < faces.size(); ++i) {
            for (std::size_t j = i + 1; j < faces.size(); ++j) {
                const float di = Facing(travel, mesh.faceNormals[faces[i]]);
                const float dj = Facing(travel, mesh.faceNormals[faces[j]]);
                // Both comparisons are strict: a face the light just grazes, with a value of 0,
                // makes no silhouette edge with its neighbours.
                if (!((di > 0 && dj < 0) || (di < 0 && dj > 0))) continue;
                // The edge takes its direction from the face turned away from the light, which
                // gives the walls built on it a consistent winding.
                const Face& away = mesh.faces[di > 0 ? faces[i] : faces[j]];
                const bool forward = RunsInFace(away, pair.first, pair.second);
                const std::uint32_t a = forward ? pair.first : pair.second;
                const std::uint32_t b = forward ? pair.second : pair.first;
                edges.push_back({mesh.vertices[a].position, mesh.vertices[b].position});
            }
        }
    }
    return edges;
}

std::vector<std::array<Vec3, 3>> FacesTurnedToTheLight(const Mesh& mesh, const Vec3& travel) {
    std::vector<std::array<Vec3, 3>> faces;
    for (std::size_t f = 0; f < mesh.faces.size(); ++f) {
        // Faces at exactly 0 are left out, in line with the strict test for silhouette edges.
        if (!(Facing(travel, mesh.faceNormals[f]) < 0)) continue;
        const Face& face = mesh.faces[f];
        faces.push_back({mesh.vertices[face.vertex0].position, mesh.vertices[face.vertex1].position,
                         mesh.vertices[face.vertex2].position});
    }
    return faces;
}

// Each edge becomes a quad of two triangles between the edge and its copy moved by length times
// travel. The travel vector is not normalised, so its own size scales the reach: length 10 with a
// travel of size 2 gives walls 20 long.
Triangles DepthPassWalls(const Mesh& mesh, const Vec3& travel, float length) {
    Triangles triangles;
    const Vec3 e(length * travel.x, length * travel.y, length * travel.z);
    for (const SilhouetteEdge& edge : SilhouetteByDefinition(mesh, travel)) {
        const Homogeneous a = Point(edge.a), b = Point(edge.b);
        const Homogeneous be{b[0] + e.x, b[1] + e.y, b[2] + e.z, 1.0};
        const Homogeneous ae{a[0] + e.x, a[1] + e.y, a[2] + e.z, 1.0};
        triangles.push_back({a, b, be});
        triangles.push_back({a, be, ae});
    }
    return triangles;
}

CappedVolume DepthFailVolume(const Mesh& mesh, const Vec3& travel) {
    CappedVolume volume;
    // With w = 0 this is a direction, and the translation in the matrix has no effect on it.
    // Parallel light sends both ends of an edge to this same point, so one triangle per wall is
    // enough.
    const Homogeneous infinity{travel.x, travel.y, travel.z, 0.0};
    for (const SilhouetteEdge& edge : SilhouetteByDefinition(mesh, travel)) {
        volume.walls.push_back({Point(edge.a), Point(edge.b), infinity});
    }
    for (const std::array<Vec3, 3>& face : FacesTurnedToTheLight(mesh, travel)) {
        volume.cap.push_back({Point(face[0]), Point(face[1]), Point(face[2])});
    }
    return volume;
}

// Treats the light's position as the direction towards it and turns that round. The size is kept,
// which matters to DepthPassWalls.
Vec3 LightTravel() {
    const Vec3 towards = sceneLight.GetPosition();
    return Vec3(-towards.x, -towards.y, -towards.z);
}

}  // namespace demotest
