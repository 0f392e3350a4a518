// The frame's view done again on the CPU, to judge the debug views independently of the GL:
// world points through the active camera and the current projection into window pixels,
// triangles (corners may lie at infinity, w = 0) clipped and rasterised with their depth and
// facing, segments clipped to the near plane; and the casters' silhouettes and volumes found
// from their faces and the light by definition, not by the mesh library.
#pragma once

#include <array>
#include <functional>
#include <vector>

#include "mesh/Mesh.h"
#include "scene/SceneObject.h"

namespace demotest {

using Homogeneous = std::array<double, 4>;  // x, y, z, w; w = 0 is a direction at infinity

inline Homogeneous Point(const Vec3& p) { return {p.x, p.y, p.z, 1.0}; }

class ViewProjection {
public:
    // Reads the viewport, the projection and activeCamera's view from the current GL state.
    ViewProjection();

    int width() const { return viewport_[2]; }
    int height() const { return viewport_[3]; }

    // Calls pixel(x, y, depth, front) for every pixel centre the triangle covers and every
    // pixel its outline passes through (some more than once), with the window depth there (0
    // near .. 1 far) and whether it faces the eye (counter-clockwise on screen, as GL's
    // default). Clipped to the near and far planes, or, with depthClamp, to the eye plane
    // only and the depth clamped to 0 .. 1 per pixel, as GL_DEPTH_CLAMP does.
    void Rasterise(const std::array<Homogeneous, 3>& corners, bool depthClamp,
                   const std::function<void(int x, int y, double depth, bool front)>& pixel) const;

    // The segment's part in front of the near plane in window coordinates (x0, y0, x1, y1);
    // false when none is.
    bool ProjectSegment(const Vec3& a, const Vec3& b, std::array<double, 4>& window) const;

private:
    Homogeneous Clip(const Homogeneous& world) const;
    int viewport_[4];
    double matrix_[16];  // projection x view, column-major
};

// A caster's silhouette by definition: every pair of faces on one vertex pair whose facings
// against the light's travel are strictly opposite gives one edge, running as in the face
// turned away from the light. The light's travel is taken as is: the casters' matrices are the
// identity.
struct SilhouetteEdge {
    Vec3 a;
    Vec3 b;
};
std::vector<SilhouetteEdge> SilhouetteByDefinition(const Mesh& mesh, const Vec3& travel);
// The faces turned to the light (facing strictly below 0): a depth-fail volume's light cap.
std::vector<std::array<Vec3, 3>> FacesTurnedToTheLight(const Mesh& mesh, const Vec3& travel);

// A volume's triangles in world space, wound as their counting needs (outside
// counter-clockwise). Depth-pass: each silhouette edge A -> B as the quad A, B, B + length L,
// A + length L, split in two. Depth-fail: the walls A, B, L at infinity, and the light cap.
using Triangles = std::vector<std::array<Homogeneous, 3>>;
Triangles DepthPassWalls(const Mesh& mesh, const Vec3& travel, float length);
struct CappedVolume {
    Triangles walls;
    Triangles cap;
};
CappedVolume DepthFailVolume(const Mesh& mesh, const Vec3& travel);

// The light's direction of travel.
Vec3 LightTravel();

}  // namespace demotest
