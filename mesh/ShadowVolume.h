// Shadow volumes as data. Pure functions over a mesh's arrays: no GL, nothing kept between calls
// but what the caller passes in and gets back. A volume comes out as vertices in homogeneous
// coordinates (w = 0 for points at infinity) and indices, grouped into its side walls, the dark
// cap or the fans that close walls ended at a plane, and the light cap; mesh/VolumeDrawing.h
// draws such arrays, and the renderer (render/) counts them into the stencil buffer.
//
// The two kinds of caster:
// - A closed, consistently wound mesh casts from its outline: the edges between the faces turned
//   to the light and all the others, extruded away from the light. Depth-pass counting needs
//   only those walls; depth-fail counting needs the volume closed, by the faces turned to the
//   light (the light cap) and by walls that run to infinity or end at a plane closed by fans.
// - Any other mesh (border edges, edges of three or more faces, faces wound against their
//   neighbours) casts by every face's own volume, a prism swept from the face along the light,
//   wound to face out of itself; where two prisms' walls on one edge face opposite ways they
//   cancel, so only the net walls are kept.
//
// Every volume faces outwards: the counter-clockwise side of each of its triangles faces out of
// the volume, so a segment that crosses a triangle from its front to its back enters.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "mesh/Mesh.h"

class Light;

namespace volume {

// A point in homogeneous coordinates; w = 0 is the point at infinity in direction (x, y, z).
struct Vec4 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 1.0f;
};
static_assert(sizeof(Vec4) == 16, "vertices are handed to OpenGL as four packed floats");

// A light in a mesh's own frame: its position (w = 1) or, for a directional light, the way its
// light travels (w = 0). The travel of a directional light need not be of unit length.
struct LightInMesh {
    Vec3 at;          // position, or direction of travel
    bool positional;  // at is a position
};

// The light as the mesh's silhouette search takes it: every light directional, travelling along
// its spot direction when positional and away from its position otherwise, taken into the
// mesh's frame through the inverse of the matrix's 3 x 3 part (a flattened matrix: through the
// part itself). The identity passes the direction through bit for bit.
LightInMesh DirectionalLightInMeshFrame(const Matrix4& placement, Light& light);

// The light as a renderer of point and spot lights takes it: a directional light as above, a
// positional one (a point or spot light) at its position, taken into the mesh's frame through
// the inverse of the whole matrix (a flattened matrix: the position as it is).
LightInMesh LightInMeshFrame(const Matrix4& placement, Light& light);

// Whether the matrix's 3 x 3 part turns windings round (a negative determinant), or flattens
// space (a zero one).
bool Mirrors(const Matrix4& placement);
bool Flattens(const Matrix4& placement);

// The light's travel at point p: the direction itself, or p minus the light's position.
inline Vec3 TravelAt(const LightInMesh& light, const Vec3& p) {
    if (!light.positional) return light.at;
    return Vec3(p.x - light.at.x, p.y - light.at.y, p.z - light.at.z);
}

// Working memory the searches reuse from call to call, so that a search of an unchanged mesh
// allocates nothing. Its contents mean nothing between calls.
struct Workspace {
    std::vector<std::uint8_t> classes;
    std::vector<std::int8_t> facing;
    std::vector<std::uint32_t> parent;
    std::vector<int> startsLessEnds;
    std::vector<std::uint32_t> outlineOfRoot;
    std::vector<std::uint32_t> wallOutline;
    std::vector<Edge> sorted;
};

// ---- Closed casters ------------------------------------------------------------------------

// What a closed caster's volumes are built from, for one light.
struct Silhouette {
    LightInMesh light{};
    // Every edge between a face turned to the light (travel . face normal < 0) and one that is
    // not, from vertex0 to vertex1 as it runs in the face not turned to the light, so that its
    // wall faces out of the volume. An edge-on face, or one of no area, is not turned to the
    // light: with a third class in between an outline would break wherever one lies on it. Only
    // vertex0 and vertex1 of an entry are meaningful; edges of faces the topology is older than
    // are left out.
    std::vector<Edge> outline;
    // The faces turned to the light, as they are wound: the light cap; and, for a positional
    // light, the others, which taken to infinity are the dark cap (a directional light's dark cap
    // is the one point at infinity). Faces naming a vertex outside the vertex array are left out.
    std::vector<Face> lightCap;
    std::vector<Face> darkCap;
    // Where each closed outline's edges end once GroupOutlines has put them in order; empty
    // before.
    std::vector<std::uint32_t> loopEnds;
};

// Finds the outline and, with `withLightCap`, the caps of `mesh` for `light`. Reads the
// positions (of positional lights only), faces, face normals and edges. The outline is in the
// order of the edges.
void FindSilhouette(const Mesh& mesh, const LightInMesh& light, bool withLightCap, Silhouette& out,
                    Workspace& work);

// Orders `walls` by the closed outline each belongs to (walls joined by shared vertices),
// outlines in the order of their first wall, and sets loopEnds to where each ends. Only when
// every vertex starts as many walls as it ends; otherwise (or when a wall names a vertex not
// below vertexCount) the walls stay as they are, one group.
void GroupOutlines(std::vector<Edge>& walls, std::size_t vertexCount,
                   std::vector<std::uint32_t>& loopEnds, Workspace& work);

// The faces not turned to the light (edge-on ones too), for the volumes of every such face.
void FindFacesNotTurnedTo(const Mesh& mesh, const LightInMesh& light,
                          std::vector<std::uint32_t>& faces);

// ---- Open casters ----------------------------------------------------------------------------

// The 3F sides of a mesh's faces grouped by their welded vertex pair (vertices at one position
// are one vertex): built once for the faces, found again after the mesh changes.
struct SideGroups {
    // Entry k is (3 j + side) << 1 for side 0, 1, 2 of face j (corners 0-1, 1-2, 2-0), bit 0 set
    // when that side runs from the larger welded vertex to the smaller; a group ends at each
    // entry of ends.
    std::vector<std::uint32_t> sides;
    std::vector<std::uint32_t> ends;
    std::uint64_t changes = 0;  // the mesh's Changes() they were built for
    std::size_t faces = 0;      // and its face count
    bool built = false;
    bool Current(const Mesh& mesh) const {
        return built && changes == mesh.Changes() && faces == mesh.faces.size();
    }
};
void BuildSideGroups(const Mesh& mesh, SideGroups& groups);

// Every face's volume for one light.
struct FaceVolumes {
    LightInMesh light{};
    // Every face not edge-on to the light, wound by the cross product of its corners (not its
    // stored normal, which an inconsistently wound file may contradict) to face the light: the
    // prisms' caps on the light's side; and, for a positional light, the same wound the other
    // way round, which taken to infinity close the prisms there.
    std::vector<Face> caps;
    std::vector<Face> farCaps;
    // The net walls: on each welded edge the walls of the prisms on it, cancelled where they
    // face opposite ways; an edge whose walls add up to n runs n times. Only vertex0 and
    // vertex1 of an entry are meaningful.
    std::vector<Edge> walls;
};
// `groups` must be current for `mesh`; `mirrored`: the placement turns windings round (Mirrors).
// Faces naming a vertex outside the vertex array are left out.
void FindFaceVolumes(const Mesh& mesh, const SideGroups& groups, bool mirrored,
                     const LightInMesh& light, FaceVolumes& out, Workspace& work);

// ---- Geometry --------------------------------------------------------------------------------

// Where walls end, in the mesh's frame.
struct WallEnd {
    enum class Kind {
        AtLength,    // `length` along a directional light's travel (as stored, not normalised)
        AtPlane,     // just past the plane a x + b y + c z + d = 0, positive on the side where
                     // things are drawn, and never further than `length` (a directional
                     // light's; a positional one's reach the plane whatever its distance)
        AtInfinity,  // at the point at infinity along each corner's travel
    };
    Kind kind = Kind::AtLength;
    float length = 0.0f;
    float plane[4] = {0.0f, 0.0f, 0.0f, 0.0f};
};

// A stretch of the light's travel the walls may leave out: from where they cross `entry` to
// where they cross `exit`, two planes like WallEnd's, crossed in that order.
struct Gap {
    float entry[4];
    float exit[4];
};

// One volume as drawn, as triangles over homogeneous vertices (the Add functions below append
// one; Clear between volumes). Walls ended at a length or a plane are quads: their corners are
// the first quadVertices vertices, four a wall (near A, near B, far B, far A), and their
// triangles, (0 1 2) and (0 2 3) of each, lead `triangles`. After them come the walls to
// infinity, then the dark cap or the fans, then the light cap. Every index is below
// vertices.size(), and every triangle's counter-clockwise side faces out of the volume.
struct VolumeArrays {
    std::vector<Vec4> vertices;
    std::vector<std::uint32_t> triangles;
    std::size_t quadVertices = 0;
    std::size_t wallTriangles = 0;  // indices of each part after the quads'
    std::size_t darkCapTriangles = 0;
    std::size_t lightCapTriangles = 0;
    std::size_t QuadTriangleIndices() const { return quadVertices / 4 * 6; }
    void Clear();
};

// The walls of a depth-pass count: one per entry of `walls`, ended at `end`: AtLength (a
// directional light's), AtPlane, or AtInfinity; a positional light's walls end at the plane
// only where every corner's travel heads below it, and run to infinity otherwise. They are cut
// open over `gaps` (directional lights): each piece closed where it stops and where it starts again
// by a fan over every closed outline that `loopEnds` marks (over all walls as one when it marks
// none), so that a point outside the gaps counts as in the whole volume and one inside them
// counts 0. With gaps, every wall corner lies before the first entry plane and every wall
// reaches the last exit plane within `end`. Walls naming a vertex outside the array are left
// out. Appends to `out`.
void AddDepthPassVolume(const std::vector<Vertex>& vertices, std::span<const Edge> walls,
                        std::span<const std::uint32_t> loopEnds, const LightInMesh& light,
                        const WallEnd& end, std::span<const Gap> gaps, VolumeArrays& out);

// The closed volume of a depth-fail count: the walls to infinity (AtInfinity), with a
// positional light's dark cap, `darkCap` taken to infinity (a directional light's vanishes);
// or the walls to just past the plane and closed there by fans over the outlines `loopEnds`
// marks (AtPlane, where every corner's travel heads below the plane; to infinity otherwise);
// and `lightCap`. Appends to `out`.
void AddDepthFailVolume(const std::vector<Vertex>& vertices, std::span<const Edge> walls,
                        std::span<const std::uint32_t> loopEnds, std::span<const Face> lightCap,
                        std::span<const Face> darkCap, const LightInMesh& light, const WallEnd& end,
                        VolumeArrays& out);

// Three quads a face, one on each side (A, B, B + E, A + E, E = length times the directional
// light's travel): no caps. Faces naming a face or vertex outside the arrays are left out.
void AddFaceSideWalls(const Mesh& mesh, std::span<const std::uint32_t> faces,
                      const LightInMesh& light, float length, VolumeArrays& out);

// Whether a directional light's travel heads below the plane at all.
bool HeadsBelow(const float plane[4], const Vec3& travel);

// The world plane y = height in the frame of a mesh placed by `placement`, as WallEnd and Gap
// take it: positive above.
void HeightPlane(const Matrix4& placement, float height, float plane[4]);

}  // namespace volume
