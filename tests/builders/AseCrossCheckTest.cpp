// Our import against an independent reader (Assimp) and against real exporter files. Assimp keeps
// the file's axes in its meshes and puts the Z-up to Y-up turn on its root node, so every face's
// corners, taken through the node transforms, must equal ours.
#include <assimp/scene.h>
#include <gtest/gtest.h>

#include <assimp/Importer.hpp>
#include <map>
#include <string>

#include "builders/Ase.h"
#include "mesh/Mesh.h"
#include "scene/Scene.h"
#include "tests/builders/AseGenerator.h"
#include "tests/builders/AseTestSupport.h"

namespace {

// Every mesh of the Assimp scene under its node's name, with the node's world transform.
void CollectMeshes(const aiScene* scene, const aiNode* node, const aiMatrix4x4& parent,
                   std::multimap<std::string, std::pair<const aiMesh*, aiMatrix4x4>>& out) {
    const aiMatrix4x4 world = parent * node->mTransformation;
    for (unsigned i = 0; i < node->mNumMeshes; ++i) {
        out.emplace(node->mName.C_Str(), std::make_pair(scene->mMeshes[node->mMeshes[i]], world));
    }
    for (unsigned i = 0; i < node->mNumChildren; ++i) {
        CollectMeshes(scene, node->mChildren[i], world, out);
    }
}

// Compares object `name` of the file, imported by us into mesh, with Assimp's reading.
void ExpectSameCorners(const aiScene* scene, const std::string& name, const Mesh& mesh) {
    std::multimap<std::string, std::pair<const aiMesh*, aiMatrix4x4>> meshes;
    CollectMeshes(scene, scene->mRootNode, aiMatrix4x4(), meshes);
    ASSERT_EQ(meshes.count(name), 1u) << name;
    const auto& [theirs, world] = meshes.find(name)->second;
    ASSERT_EQ(theirs->mNumFaces, mesh.faces.size()) << name;
    for (unsigned f = 0; f < theirs->mNumFaces; ++f) {
        const aiFace& face = theirs->mFaces[f];
        ASSERT_EQ(face.mNumIndices, 3u);
        const std::uint32_t ours[3] = {mesh.faces[f].vertex0, mesh.faces[f].vertex1,
                                       mesh.faces[f].vertex2};
        for (int corner = 0; corner < 3; ++corner) {
            const aiVector3D p = world * theirs->mVertices[face.mIndices[corner]];
            const Vec3& q = mesh.vertices[ours[corner]].position;
            const float tolerance =
                1e-3f * (1.0f + std::fabs(p.x) + std::fabs(p.y) + std::fabs(p.z));
            ASSERT_NEAR(p.x, q.x, tolerance) << name << " face " << f << " corner " << corner;
            ASSERT_NEAR(p.y, q.y, tolerance) << name << " face " << f << " corner " << corner;
            ASSERT_NEAR(p.z, q.z, tolerance) << name << " face " << f << " corner " << corner;
        }
    }
}

TEST(AseCrossCheck, EveryFaceCornerAgreesWithAssimp) {
    asegen::GridShape plain;
    plain.columns = 7;
    plain.rows = 5;
    plain.objects = 3;
    plain.materials = 2;
    asegen::GridShape bare = plain;
    bare.textureFaces = false;
    bare.normals = false;
    asegen::GridShape wide;
    wide.columns = 110;
    wide.rows = 100;  // indices beyond four digits
    for (const asegen::GridShape& grid : {plain, bare, wide}) {
        const std::string path = asetest::WriteFile("cross.ase", asegen::Generate(grid));
        Assimp::Importer importer;
        const aiScene* theirs = importer.ReadFile(path, 0);
        ASSERT_NE(theirs, nullptr) << importer.GetErrorString();
        Scene scene;
        ASSERT_EQ(scene.ImportASE(path.c_str()), grid.objects);
        for (int k = 0; k < grid.objects; ++k) {
            char name[16];
            std::snprintf(name, sizeof name, "Grid%02d", k);
            ExpectSameCorners(theirs, name, *scene.meshes[static_cast<std::size_t>(k)]);
            Mesh single;
            ASSERT_TRUE(single.ImportASE(name, path.c_str()));
            ExpectSameCorners(theirs, name, single);
        }
    }
}

TEST(AseRealFiles, ImportWithTheirKnownCounts) {
    struct Case {
        const char* file;
        std::vector<std::string> objects;
        bool textured;
    };
    const Case cases[] = {
        {"ase/ThreeCubesGreen.ASE", {"Quader01", "Quader02", "Quader03"}, false},
        {"ase/anim2.ASE", {"Box01", "Box02"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string path = testsupport::FixturePath(c.file);
        Scene scene;
        ase::Diagnostics diagnostics;
        ASSERT_EQ(scene.ImportASE(path.c_str(), &diagnostics), static_cast<int>(c.objects.size()));
        EXPECT_TRUE(diagnostics.warnings.empty()) << diagnostics.warnings[0];
        Assimp::Importer importer;
        const aiScene* theirs = importer.ReadFile(path, 0);
        ASSERT_NE(theirs, nullptr) << importer.GetErrorString();
        for (std::size_t k = 0; k < c.objects.size(); ++k) {
            const Mesh& fromScene = *scene.meshes[k];
            EXPECT_EQ(fromScene.vertexCount, 8u);
            EXPECT_EQ(fromScene.faceCount, 12u);
            Mesh mesh;
            ASSERT_TRUE(mesh.ImportASE(c.objects[k].c_str(), path.c_str()));
            EXPECT_EQ(mesh.vertexCount, 8u);
            EXPECT_EQ(mesh.faceCount, 12u);
            EXPECT_EQ(mesh.edgeCount, 18u);  // a closed box on shared vertices
            ExpectSameCorners(theirs, c.objects[k], mesh);
            bool anyTexCoord = false;
            for (const Vertex& vertex : mesh.vertices) {
                anyTexCoord |= vertex.texCoord[0] != 0.0f || vertex.texCoord[1] != 0.0f;
            }
            EXPECT_EQ(anyTexCoord, c.textured);
        }
    }
}

TEST(AseRealFiles, ThreeCubesTakeTheirMaterialColours) {
    Scene scene;
    ASSERT_EQ(scene.ImportASE(testsupport::FixturePath("ase/ThreeCubesGreen.ASE").c_str()), 3);
    ASSERT_EQ(scene.materialColours.size(), 3u);
    const Colour expected[3] = {{0.6510f, 0.2902f, 0.0f, 1.0f},
                                {0.4431f, 0.4588f, 0.0f, 1.0f},
                                {0.4000f, 0.6314f, 0.0f, 1.0f}};
    for (int k = 0; k < 3; ++k) {
        EXPECT_TRUE(asetest::SameColour(scene.meshes[k]->colour, expected[k])) << k;
    }
}

}  // namespace
