// The box generator: eight shared corners, twelve outward-wound faces, the edge topology.
#include <gtest/gtest.h>

#include <cmath>

#include "builders/Box.h"
#include "mesh/Mesh.h"
#include "scene/Texture.h"
#include "tests/mesh/MeshTestUtil.h"

namespace {

using meshtest::Cross;
using meshtest::Dot;
using meshtest::ExpectVec;
using meshtest::Sub;

// Checks the meshes CreateBox produces: corner positions with their normals and texture
// coordinates, the direction of the faces, and what becomes of a mesh that already held a model.
// The tests go from a unit box at the origin to one placed off centre, then to a used mesh with
// more vertices, faces and edges than a box needs. The first one looks corners up by index, so the
// corner order is part of what it holds fixed.
TEST(BoxTest, CornersFollowTheTable) {
    Mesh box;
    CreateBox(box, Vec3(0, 0, 0), 1, 1, 1);
    ASSERT_EQ(box.vertices.size(), 8u);
    const Vertex& v0 = box.vertices[0];
    ExpectVec(v0.position, 0.5f, 0.5f, -0.5f);
    // A corner normal is the unit diagonal away from the centre: each component is 1 / sqrt(3) =
    // 0.57735026 with the sign of the matching position component.
    ExpectVec(v0.normal, 0.57735026f, 0.57735026f, -0.57735026f, 0);
    EXPECT_EQ(v0.texCoord[0], 1.0f);
    EXPECT_EQ(v0.texCoord[1], 1.0f);
    const Vertex& v6 = box.vertices[6];
    ExpectVec(v6.position, -0.5f, -0.5f, 0.5f);
    ExpectVec(v6.normal, -0.57735026f, -0.57735026f, 0.57735026f, 0);
    EXPECT_EQ(v6.texCoord[0], 0.0f);
    EXPECT_EQ(v6.texCoord[1], 0.0f);
    // Corner i + 4 is corner i moved to +Z.
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(box.vertices[i + 4].position.z, 0.5f);
        EXPECT_EQ(box.vertices[i + 4].position.x, box.vertices[i].position.x);
        EXPECT_EQ(box.vertices[i + 4].texCoord[1], box.vertices[i].texCoord[1]);
    }
}

TEST(BoxTest, FacesWindOutwardsAndNormalsAreExactAxes) {
    Mesh box;
    CreateBox(box, Vec3(-0.8f, 0.7f, 0), 0.5f, 0.5f, 0.5f);
    const Vec3 centre(-0.8f, 0.7f, 0);
    ASSERT_EQ(box.faces.size(), 12u);
    ASSERT_EQ(box.faceNormals.size(), 12u);
    for (std::uint32_t j = 0; j < 12; ++j) {
        const Face& f = box.faces[j];
        const Vec3& a = box.vertices[f.vertex0].position;
        const Vec3 geometric = Cross(Sub(box.vertices[f.vertex1].position, a),
                                     Sub(box.vertices[f.vertex2].position, a));
        const Vec3& n = box.faceNormals[j];
        // An axis such as (0, 0, -1) sums to exactly 1, whereas a unit diagonal would give about
        // 1.73.
        EXPECT_EQ(std::fabs(n.x) + std::fabs(n.y) + std::fabs(n.z), 1.0f) << "face " << j;
        // The cross product follows the vertex order, so a positive dot means that the order
        // agrees with the stored normal; the next check ties that normal to the outside.
        EXPECT_GT(Dot(geometric, n), 0) << "face " << j << " winds inwards";
        EXPECT_GT(Dot(Sub(a, centre), n), 0) << "face " << j << " normal points inwards";
    }
    float low[3] = {1e9f, 1e9f, 1e9f};
    float high[3] = {-1e9f, -1e9f, -1e9f};
    for (const Vertex& v : box.vertices) {
        const float p[3] = {v.position.x, v.position.y, v.position.z};
        for (int a = 0; a < 3; ++a) {
            low[a] = std::min(low[a], p[a]);
            high[a] = std::max(high[a], p[a]);
        }
    }
    EXPECT_NEAR(low[0], -1.05f, 1e-6f);
    EXPECT_NEAR(high[0], -0.55f, 1e-6f);
    EXPECT_NEAR(low[1], 0.45f, 1e-6f);
    EXPECT_NEAR(high[1], 0.95f, 1e-6f);
    EXPECT_NEAR(low[2], -0.25f, 1e-6f);
    EXPECT_NEAR(high[2], 0.25f, 1e-6f);
}

TEST(BoxTest, ReplacesAPreviousModelKeepingColourAndPlacement) {
    Texture texture{};
    Mesh mesh = meshtest::FromFaces(30, {{0, 1, 2}, {3, 4, 5}, {6, 7, 8}, {9, 10, 11}});
    // Brings the mesh to 24 faces, twice a box's 12, so entries left over from the old model would
    // show in the sizes.
    for (int i = 0; i < 20; ++i) mesh.faces.push_back({1, 2, 3});
    mesh.faceNormals.resize(mesh.faces.size());
    mesh.BuildTopology();
    ASSERT_GT(mesh.edges.size(), 18u);
    mesh.unlitFaces.resize(mesh.faces.size());  // as a search of every face and edge leaves them
    mesh.silhouette.resize(mesh.edges.size());
    mesh.texture = &texture;
    mesh.colour = {0.6f, 0.6f, 0.1f, 1};
    mesh.matrix[13] = 2;
    CreateBox(mesh, Vec3(0, 0, 0), 1, 0, 1);  // flat: accepted like any other size
    EXPECT_EQ(mesh.vertices.size(), 8u);
    EXPECT_EQ(mesh.faces.size(), 12u);
    EXPECT_EQ(mesh.faceNormals.size(), 12u);
    // Twelve triangles with each edge shared by two give 12 * 3 / 2 = 18 edges. The count holds
    // for this flat box too, although its corners coincide in pairs.
    EXPECT_EQ(mesh.edges.size(), 18u);
    EXPECT_EQ(mesh.unlitFaces.size(), 12u);
    EXPECT_EQ(mesh.silhouette.size(), 18u);
    EXPECT_EQ(mesh.texture, nullptr);
    EXPECT_EQ(mesh.colour.blue, 0.1f);
    EXPECT_EQ(mesh.matrix[13], 2.0f);
    EXPECT_EQ(mesh.vertices[0].position.y, mesh.vertices[1].position.y);
}

}  // namespace
