// The per-face volumes of open casters: which walls are left once the walls of faces on either
// side of an edge cancel, however the faces are wound or their vertices split.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "builders/Box.h"
#include "mesh/Mesh.h"
#include "mesh/ShadowVolume.h"
#include "mesh/Welding.h"
#include "scene/Light.h"

namespace {

// The face volumes for a light towards `towards`, with the side groups `groups` kept for the
// mesh and built again when they are not current.
volume::FaceVolumes FaceVolumesOf(const Mesh& mesh, const Vec3& towards,
                                  volume::SideGroups& groups) {
    Light light;
    light.SetPosition(towards.x, towards.y, towards.z, false);
    if (!groups.Current(mesh)) volume::BuildSideGroups(mesh, groups);
    volume::FaceVolumes found;
    volume::Workspace work;
    volume::FindFaceVolumes(mesh, groups, volume::Mirrors(mesh.matrix),
                            volume::DirectionalLightInMeshFrame(mesh.matrix, light), found, work);
    return found;
}

// n x n unit quads in y = 0 wound to face up; split: every quad on four vertices of its own.
Mesh Sheet(std::uint32_t n, bool split) {
    Mesh mesh;
    auto vertex = [&](std::uint32_t i, std::uint32_t j) {
        Vertex v;
        v.position = Vec3(float(i), 0.0f, float(j));
        mesh.vertices.push_back(v);
        return std::uint32_t(mesh.vertices.size() - 1);
    };
    std::vector<std::uint32_t> shared;
    if (!split) {
        for (std::uint32_t i = 0; i <= n; ++i) {
            for (std::uint32_t j = 0; j <= n; ++j) shared.push_back(vertex(i, j));
        }
    }
    for (std::uint32_t i = 0; i < n; ++i) {
        for (std::uint32_t j = 0; j < n; ++j) {
            auto at = [&](std::uint32_t a, std::uint32_t b) {
                return split ? vertex(a, b) : shared[a * (n + 1) + b];
            };
            const std::uint32_t p = at(i, j), q = at(i, j + 1), r = at(i + 1, j + 1),
                                s = at(i + 1, j);
            mesh.faces.push_back({p, q, r});
            mesh.faces.push_back({p, r, s});
        }
    }
    mesh.faceNormals.assign(mesh.faces.size(), Vec3(0.0f, 1.0f, 0.0f));
    BuildWeldedTopology(mesh);
    return mesh;
}

Mesh Box() {
    Mesh box;
    CreateBox(box, Vec3(0.0f, 0.0f, 0.0f), 1.0f, 1.0f, 1.0f);
    return box;
}

struct Case {
    const char* name;
    std::function<Mesh()> make;
    Vec3 towardsLight;
    std::uint32_t walls;
    std::uint32_t caps;
};
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

const Case kCases[] = {
    // Only the border's 4 n walls: every inner edge's two walls face opposite ways.
    {"Sheet", [] { return Sheet(5, false); }, Vec3(0.3f, 1.0f, 0.2f), 20, 50},
    // Seams between split vertices cancel like shared edges.
    {"SplitSheet", [] { return Sheet(5, true); }, Vec3(0.3f, 1.0f, 0.2f), 20, 50},
    // A face wound against its neighbours gets the same prism: nothing changes.
    {"FaceWoundBackwards",
     [] {
         Mesh sheet = Sheet(5, false);
         std::swap(sheet.faces[12].vertex1, sheet.faces[12].vertex2);
         BuildWeldedTopology(sheet);
         return sheet;
     },
     Vec3(0.3f, 1.0f, 0.2f), 20, 50},
    // Lit from below the same walls, turned round.
    {"SheetLitFromBelow", [] { return Sheet(5, false); }, Vec3(0.3f, -1.0f, 0.2f), 20, 50},
    // A closed box lit along a diagonal: its 6 silhouette edges, where a face turned to the light
    // meets one turned away, hold two walls that add up (a point in the shadow is in the prisms
    // of a lit face and a dark one); every other edge cancels.
    {"ClosedBoxAlongADiagonal", [] { return Box(); }, Vec3(1.0f, 1.3f, 0.8f), 12, 12},
    // Lit along an axis the sides are edge-on and get no prism; the top's and the bottom's
    // borders remain.
    {"ClosedBoxAlongAnAxis", [] { return Box(); }, Vec3(0.0f, 1.0f, 0.0f), 8, 4},
};

class FaceVolumeTest : public ::testing::TestWithParam<Case> {};

TEST_P(FaceVolumeTest, NetWallsAndCaps) {
    const Case& c = GetParam();
    Mesh mesh = c.make();
    volume::SideGroups groups;
    const volume::FaceVolumes found = FaceVolumesOf(mesh, c.towardsLight, groups);
    EXPECT_EQ(found.walls.size(), c.walls);
    EXPECT_EQ(found.caps.size(), c.caps);

    // Every cap faces the light, whatever the winding of its face.
    const Vec3 l = found.light.at;
    for (std::size_t i = 0; i < found.caps.size(); ++i) {
        const Face& f = found.caps[i];
        const Vec3& p = mesh.vertices[f.vertex0].position;
        const Vec3& q = mesh.vertices[f.vertex1].position;
        const Vec3& r = mesh.vertices[f.vertex2].position;
        const Vec3 u(q.x - p.x, q.y - p.y, q.z - p.z), v(r.x - p.x, r.y - p.y, r.z - p.z);
        const float facing = l.x * (u.y * v.z - u.z * v.y) + l.y * (u.z * v.x - u.x * v.z) +
                             l.z * (u.x * v.y - u.y * v.x);
        EXPECT_LT(facing, 0.0f) << "cap " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Meshes, FaceVolumeTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             return std::string(info.param.name);
                         });

// The side groups follow the faces: new faces after a rebuild get walls of their own, and so
// do faces cut short without a change marked.
TEST(FaceVolumes, AreMatchedAgainAfterTheFacesChange) {
    const Vec3 towards(0.3f, 1.0f, 0.2f);
    Mesh mesh = Sheet(2, false);
    volume::SideGroups groups;
    EXPECT_EQ(FaceVolumesOf(mesh, towards, groups).walls.size(), 8u);
    mesh = Sheet(3, false);
    EXPECT_EQ(FaceVolumesOf(mesh, towards, groups).walls.size(), 12u);
    mesh.faces.resize(1);  // one triangle left, topology not rebuilt
    mesh.faceNormals.resize(1);
    const volume::FaceVolumes one = FaceVolumesOf(mesh, towards, groups);
    EXPECT_EQ(one.walls.size(), 3u);
    EXPECT_EQ(one.caps.size(), 1u);
}

}  // namespace
