// Per-face volumes for casters that are not closed. A face's prism, its triangle swept along the
// light, holds exactly the points whose ray towards the light crosses the face, from either
// side. Wound from the face's corners so that the face turns away from the light (the stored
// winding when it already does, else reversed), each side of the triangle extruded A, B, B + E,
// A + E faces out of the prism, and the triangle wound the other way round is its cap, facing
// the light and out of it too. So every prism is closed and faces outwards, and a point's count
// is the number of prisms that hold it. The facing comes from the corners, so a face wound
// against its neighbours gets the same prism as if it were wound with them.
//
// Two prisms' walls on one edge are one quad, wound one way or the other: where they face
// opposite ways (the faces on either side of the edge both turned away or both turned to the
// light, however they are wound) their counts cancel, and only the net walls of each edge are
// kept. Walls are matched on welded positions, so seams of split vertices cancel like shared
// vertices.
#include <cassert>
#include <cstdint>
#include <utility>
#include <vector>

#include "mesh/ShadowVolume.h"
#include "mesh/Welding.h"

namespace volume {

void BuildSideGroups(const Mesh& mesh, SideGroups& groups) {
    std::uint32_t distinct = 0;
    const std::vector<std::uint32_t> weld = WeldMap(mesh.vertices, distinct);
    // A corner outside the vertex array keeps its index: its face has no volume anyway.
    auto welded = [&](std::uint32_t v) { return v < weld.size() ? weld[v] : v; };

    const std::vector<Face>& faces = mesh.faces;
    assert(faces.size() <= Mesh::kMaxFaces);  // so that every entry fits in 32 bits
    const std::size_t sideTotal = 3 * faces.size();
    std::size_t capacity = 16;
    while (capacity < 2 * sideTotal) capacity <<= 1;
    const std::size_t mask = capacity - 1;
    constexpr std::uint64_t kFree = ~std::uint64_t(0);
    std::vector<std::uint64_t> keys(capacity, kFree);
    std::vector<std::uint32_t> groupAt(capacity);
    std::vector<std::uint32_t> groupOfSide(sideTotal);
    std::vector<std::uint32_t> firstFree;  // per group: its size, then where its next entry goes
    std::vector<std::uint8_t> downward(sideTotal);
    for (std::size_t side = 0; side < sideTotal; ++side) {
        const Face& f = faces[side / 3];
        const std::uint32_t corners[3] = {f.vertex0, f.vertex1, f.vertex2};
        const std::uint32_t a = welded(corners[side % 3]);
        const std::uint32_t b = welded(corners[(side + 1) % 3]);
        downward[side] = a > b;
        const std::uint64_t key = a < b ? std::uint64_t(a) << 32 | b : std::uint64_t(b) << 32 | a;
        const std::uint64_t hash = key * 0x9E3779B97F4A7C15ull;
        std::size_t at = (hash ^ (hash >> 29)) & mask;
        while (keys[at] != kFree && keys[at] != key) at = (at + 1) & mask;
        if (keys[at] == kFree) {
            keys[at] = key;
            groupAt[at] = static_cast<std::uint32_t>(firstFree.size());
            firstFree.push_back(0);
        }
        groupOfSide[side] = groupAt[at];
        ++firstFree[groupAt[at]];
    }

    // Each group's entries side by side, the groups in the order of their first side.
    groups.ends.resize(firstFree.size());
    std::uint32_t end = 0;
    for (std::size_t g = 0; g < firstFree.size(); ++g) {
        const std::uint32_t size = firstFree[g];
        firstFree[g] = end;
        end += size;
        groups.ends[g] = end;
    }
    groups.sides.resize(sideTotal);
    for (std::size_t side = 0; side < sideTotal; ++side) {
        groups.sides[firstFree[groupOfSide[side]]++] =
            static_cast<std::uint32_t>(side << 1) | downward[side];
    }
    groups.changes = mesh.Changes();
    groups.faces = faces.size();
    groups.built = true;
}

void FindFaceVolumes(const Mesh& mesh, const SideGroups& groups, bool mirrored,
                     const LightInMesh& light, FaceVolumes& out, Workspace& work) {
    assert(groups.Current(mesh) && "the side groups are built for the mesh as it is");
    const float turn = mirrored ? -1.0f : 1.0f;
    const std::vector<Face>& faces = mesh.faces;
    const std::vector<Vertex>& vertices = mesh.vertices;
    const std::size_t faceTotal = faces.size();
    const std::size_t vertexTotal = vertices.size();

    // +1 turned away, -1 turned to the light, 0 edge-on or unusable.
    std::vector<std::int8_t>& facing = work.facing;
    facing.resize(faceTotal);
    out.light = light;
    out.caps.clear();
    out.farCaps.clear();
    for (std::size_t j = 0; j < faceTotal; ++j) {
        const Face& f = faces[j];
        facing[j] = 0;
        if (f.vertex0 >= vertexTotal || f.vertex1 >= vertexTotal || f.vertex2 >= vertexTotal) {
            continue;
        }
        const Vec3& p = vertices[f.vertex0].position;
        const Vec3& q = vertices[f.vertex1].position;
        const Vec3& r = vertices[f.vertex2].position;
        const Vec3 l = TravelAt(light, p);
        const float ux = q.x - p.x, uy = q.y - p.y, uz = q.z - p.z;
        const float vx = r.x - p.x, vy = r.y - p.y, vz = r.z - p.z;
        const float d = turn * (l.x * (uy * vz - uz * vy) + l.y * (uz * vx - ux * vz) +
                                l.z * (ux * vy - uy * vx));
        if (d > 0.0f) {
            facing[j] = 1;
            out.caps.push_back(Face{f.vertex0, f.vertex2, f.vertex1});
        } else if (d < 0.0f) {
            facing[j] = -1;
            out.caps.push_back(f);
        } else {
            continue;
        }
        if (light.positional) {
            const Face& cap = out.caps.back();
            out.farCaps.push_back(Face{cap.vertex0, cap.vertex2, cap.vertex1});
        }
    }

    // Per welded edge, the walls' net direction: +1 for each running from the smaller welded
    // vertex to the larger in its face's winding away from the light, -1 for each the other way.
    out.walls.clear();
    std::uint32_t begin = 0;
    for (const std::uint32_t end : groups.ends) {
        int net = 0;
        for (std::uint32_t k = begin; k < end; ++k) {
            const std::uint32_t entry = groups.sides[k];
            const int runs = (entry & 1u) ? -1 : 1;
            net += facing[(entry >> 1) / 3] * runs;
        }
        if (net != 0) {
            const std::uint32_t entry = groups.sides[begin];
            const std::uint32_t side = entry >> 1;
            const Face& f = faces[side / 3];
            const std::uint32_t corners[3] = {f.vertex0, f.vertex1, f.vertex2};
            std::uint32_t a = corners[side % 3];
            std::uint32_t b = corners[(side + 1) % 3];
            if (((entry & 1u) != 0) == (net > 0)) std::swap(a, b);  // a -> b now runs as net
            const Edge wall{a, b, 0, 0};
            for (int n = net < 0 ? -net : net; n > 0; --n) out.walls.push_back(wall);
        }
        begin = end;
    }
}

}  // namespace volume
