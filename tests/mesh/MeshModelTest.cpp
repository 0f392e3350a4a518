// Mesh model operations: reset and transform baking.
#include <gtest/gtest.h>

#include <cmath>

#include "builders/Box.h"
#include "mesh/Mesh.h"
#include "scene/Texture.h"
#include "tests/mesh/MeshTestUtil.h"
#include "tests/support/GLTest.h"

namespace {

using meshtest::Cross;
using meshtest::Dot;
using meshtest::ExpectVec;
using meshtest::Sub;

using testsupport::GLTest;
using MeshModelTest = GLTest;  // the placement operations form their products with OpenGL

void ExpectIdentity(const SceneObject& object) {
    // The diagonal of a 4x4 matrix stored flat sits at 0, 5, 10 and 15, the multiples of 5. The
    // comparison is exact, so a matrix only close to identity fails.
    for (int k = 0; k < 16; ++k) EXPECT_EQ(object.matrix[k], k % 5 == 0 ? 1.0f : 0.0f);
}

TEST(MeshModelPlainTest, ResetDropsGeometryAndTextureOnly) {
    Texture texture{};
    // The first face runs the shared edge 1->2 and the second 2->1. Of the five edges here only
    // that one joins two faces, hence the single edge expected below.
    Mesh mesh = meshtest::FromFaces(4, {{0, 1, 2}, {2, 1, 3}});
    mesh.BuildTopology();
    mesh.unlitFaces = {1};
    mesh.texture = &texture;
    mesh.colour = {0.1f, 0.2f, 0.3f, 0.4f};
    mesh.matrix[12] = 5;
    mesh.Reset();
    EXPECT_TRUE(mesh.vertices.empty() && mesh.faces.empty() && mesh.faceNormals.empty());
    EXPECT_EQ(mesh.texture, nullptr);
    EXPECT_EQ(mesh.colour.blue, 0.3f);
    EXPECT_EQ(mesh.matrix[12], 5.0f);
    // What was found from the geometry waits for the next BuildTopology.
    EXPECT_EQ(mesh.edges.size(), 1u);
    EXPECT_EQ(mesh.unlitFaces, (std::vector<std::uint32_t>{1}));
}

TEST_F(MeshModelTest, BakingIdentityChangesNothing) {
    Mesh mesh;
    CreateBox(mesh, Vec3(1, 2, 3), 1, 2, 3);
    // Compared bit for bit, so a bake that renormalised the vertex normals and changed a last bit
    // would fail.
    const Mesh before = mesh;
    mesh.BakeTransform();
    meshtest::ExpectSameMesh(mesh, before);
}

TEST_F(MeshModelTest, BakingScaleAndTranslationMovesVerticesNotFaceNormals) {
    Mesh mesh;
    CreateBox(mesh, Vec3(0, 0, 0), 2, 2, 2);
    mesh.faceNormals[0] = Vec3(0, 0, -3);  // lengths are free; keep one that is not 1
    const Mesh before = mesh;
    mesh.Scale(0.04f);
    mesh.TranslateGlobal(0, -5, 0);
    mesh.BakeTransform();

    // Corner 0 starts at (1, 1, -1). The global move follows the scale and is not shrunk by it: y
    // is 1 * 0.04 - 5 = -4.96, not (1 - 5) * 0.04 = -0.16.
    ExpectVec(mesh.vertices[0].position, 0.04f, 0.04f - 5, -0.04f);
    // The normal takes the scale but not the move, and is not brought back to unit length.
    ExpectVec(mesh.vertices[0].normal, 0.04f * 0.57735026f, 0.04f * 0.57735026f,
              -0.04f * 0.57735026f);
    EXPECT_TRUE(meshtest::SameArray(mesh.faceNormals, before.faceNormals));
    EXPECT_TRUE(meshtest::SameArray(mesh.edges, before.edges));
    ExpectIdentity(mesh);
}

TEST_F(MeshModelTest, BakingRotationTurnsFaceNormalsWithTheirCorners) {
    Mesh mesh;
    CreateBox(mesh, Vec3(0, 0, 0), 1, 1, 1);
    for (Vec3& n : mesh.faceNormals) n = Vec3(n.x * 2, n.y * 2, n.z * 2);
    mesh.RotateGlobal(30, 1, 2, 3);
    mesh.Scale(3);
    mesh.BakeTransform();
    for (std::uint32_t j = 0; j < mesh.faces.size(); ++j) {
        const Face& f = mesh.faces[j];
        const Vec3 geometric =
            Cross(Sub(mesh.vertices[f.vertex1].position, mesh.vertices[f.vertex0].position),
                  Sub(mesh.vertices[f.vertex2].position, mesh.vertices[f.vertex0].position));
        const Vec3& n = mesh.faceNormals[j];
        EXPECT_NEAR(std::sqrt(Dot(n, n)), 2, 1e-5f) << "face " << j;
        // Divided by both lengths, the dot product is the cosine between stored and geometric
        // normal; a flipped one would give -1. The length of 2 checked above shows that the scale
        // of 3 stays out of face normals.
        EXPECT_NEAR(Dot(n, geometric) / (2 * std::sqrt(Dot(geometric, geometric))), 1, 1e-5f)
            << "face " << j;
    }
    ExpectIdentity(mesh);
}

}  // namespace
