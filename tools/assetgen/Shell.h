// One closed part of a generated mesh. Parts are built from rings of points joined into tubes
// and closed with fans, which makes each part a topological sphere on shared vertices; the
// part is then turned outward as a whole and checked before it joins the mesh.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "scene/SceneObject.h"

class Mesh;

namespace assetgen {

class Shell {
public:
    using Ring = std::vector<std::uint32_t>;

    explicit Shell(std::string name_) : name(std::move(name_)) {}

    std::uint32_t AddVertex(const Vec3& position);
    Ring AddRing(const std::vector<Vec3>& points);

    // Joins two closed rings of equal size (at least 3) by quads, each split into two triangles.
    void JoinRings(const Ring& from, const Ring& to);
    // Closes a ring with a fan round a single vertex, matching a tube that was joined *to* it.
    void CapRing(const Ring& ring, std::uint32_t apex);

    // The rings in order, joined into one tube and closed at both ends by fans round the two
    // apex points. At least one ring.
    void Loft(const Vec3& firstApex, const std::vector<std::vector<Vec3>>& rings,
              const Vec3& lastApex);

    double SignedVolume() const;  // positive when wound counter-clockwise seen from outside

    // Turns the winding so that the volume is positive, then checks the part: no degenerate
    // triangle, every directed edge used once and its reverse used once. False, with the part's
    // name and the fault on stderr, if the check fails.
    bool Finish();

    // Appends the part to `mesh`'s vertices, faces and faceNormals, with unit face normals and
    // vertex normals averaged over the faces round each vertex, weighted by corner angle.
    // Precondition: Finish() returned true.
    void AppendTo(Mesh& mesh) const;

    std::size_t TriangleCount() const { return triangles.size() / 3; }

private:
    std::string name;
    std::vector<Vec3> positions;
    std::vector<std::uint32_t> triangles;  // three indices per triangle
    bool finished = false;
};

}  // namespace assetgen
