// Our import against an independent reader (Assimp) and against real exporter files. Assimp keeps
// the file's axes in its meshes and puts the Z-up to Y-up turn on its root node, so every face's
// corners, taken through the node transforms, must equal ours.
#include <assimp/scene.h>
#include <gtest/gtest.h>

#include <assimp/Importer.hpp>
#include <cmath>
#include <map>
#include <string>

#include "builders/Ase.h"
#include "mesh/Mesh.h"
#include "scene/Scene.h"
#include "tests/builders/AseGenerator.h"
#include "tests/builders/AseLayoutCases.h"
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
    for (const asegen::NamedGrid& named : asegen::CrossCheckGrids()) {
        const asegen::GridShape& grid = named.shape;
        const std::string path = asetest::WriteFile("cross.ase", asegen::Generate(grid));
        Assimp::Importer importer;
        const aiScene* theirs = importer.ReadFile(path, 0);
        ASSERT_NE(theirs, nullptr) << importer.GetErrorString();
        Scene scene;
        ASSERT_EQ(ImportASE(scene, path.c_str()), grid.objects);
        for (int k = 0; k < grid.objects; ++k) {
            char name[16];
            std::snprintf(name, sizeof name, "Grid%02d", k);
            ExpectSameCorners(theirs, name, *scene.meshes[static_cast<std::size_t>(k)]);
            Mesh single;
            ASSERT_TRUE(ImportASE(single, name, path.c_str()));
            ExpectSameCorners(theirs, name, single);
        }
    }
}

// The exporters' layouts (tabs everywhere, padded, single spaces) in the fixtures and in the
// well-formed layout cases: both imports against Assimp, on positions and faces only (it works
// out normals of its own and splits vertices per corner). The cases with a warning or an error
// are left out: Assimp 5.2 crashes on a face list shorter than its count and stops on a cut text.
TEST(AseCrossCheck, ExportersLayoutsAgreeWithAssimp) {
    std::vector<std::string> paths;
    for (const char* file : {"ase/tabs.ase", "ase/padded.ase", "ase/spaces.ase"}) {
        paths.push_back(testsupport::FixturePath(file));
    }
    int n = 0;
    for (const asetest::LayoutCase& c : asetest::LayoutCases()) {
        if (c.warnings.empty() && c.sceneError.empty()) {
            paths.push_back(
                asetest::WriteFile("cross-layout" + std::to_string(n++) + ".ase", c.text));
        }
    }
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        Assimp::Importer importer;
        const aiScene* theirs = importer.ReadFile(path, 0);
        ASSERT_NE(theirs, nullptr) << importer.GetErrorString();
        Scene scene;
        const int added = ImportASE(scene, path.c_str());
        const std::optional<ase::Text> text = ase::ReadTextFile(path.c_str());
        ASSERT_TRUE(text);
        int k = 0;
        for (std::optional<ase::GeomObject> object =
                 ase::NextGeomObject(text->View(), text->data.get());
             object && object->mesh;
             object = ase::NextGeomObject(text->View(), object->mesh->after)) {
            ASSERT_LT(k, added);
            ExpectSameCorners(theirs, object->name, *scene.meshes[static_cast<std::size_t>(k++)]);
            Mesh single;
            ASSERT_TRUE(ImportASE(single, object->name.c_str(), path.c_str()));
            ExpectSameCorners(theirs, object->name, single);
        }
        EXPECT_EQ(k, added);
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
        ASSERT_EQ(ImportASE(scene, path.c_str(), &diagnostics), static_cast<int>(c.objects.size()));
        EXPECT_TRUE(diagnostics.warnings.empty()) << diagnostics.warnings[0];
        Assimp::Importer importer;
        const aiScene* theirs = importer.ReadFile(path, 0);
        ASSERT_NE(theirs, nullptr) << importer.GetErrorString();
        for (std::size_t k = 0; k < c.objects.size(); ++k) {
            const Mesh& fromScene = *scene.meshes[k];
            EXPECT_EQ(fromScene.vertices.size(), 8u);
            EXPECT_EQ(fromScene.faces.size(), 12u);
            Mesh mesh;
            ASSERT_TRUE(ImportASE(mesh, c.objects[k].c_str(), path.c_str()));
            EXPECT_EQ(mesh.vertices.size(), 8u);
            EXPECT_EQ(mesh.faces.size(), 12u);
            EXPECT_EQ(mesh.edges.size(), 18u);  // a closed box on shared vertices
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
    ASSERT_EQ(ImportASE(scene, testsupport::FixturePath("ase/ThreeCubesGreen.ASE").c_str()), 3);
    ASSERT_EQ(scene.materialColours.size(), 3u);
    const Colour expected[3] = {{0.6510f, 0.2902f, 0.0f, 1.0f},
                                {0.4431f, 0.4588f, 0.0f, 1.0f},
                                {0.4000f, 0.6314f, 0.0f, 1.0f}};
    for (int k = 0; k < 3; ++k) {
        EXPECT_TRUE(asetest::SameColour(scene.meshes[k]->colour, expected[k])) << k;
    }
}

// Without normals in the file, each corner of a box gets the diagonal away from its centre: the
// three faces at a corner meet it at right angles, whatever the diagonals of the sides.
TEST(AseRealFiles, BoxCornersWithoutNormalsPointAwayFromTheCentre) {
    Mesh mesh;
    ASSERT_TRUE(
        ImportASE(mesh, "Quader01", testsupport::FixturePath("ase/ThreeCubesGreen.ASE").c_str()));
    Vec3 centre(0.0f, 0.0f, 0.0f);
    for (const Vertex& vertex : mesh.vertices) {
        centre = Vec3(centre.x + vertex.position.x / 8, centre.y + vertex.position.y / 8,
                      centre.z + vertex.position.z / 8);
    }
    const float third = 1.0f / std::sqrt(3.0f);
    for (const Vertex& vertex : mesh.vertices) {
        const Vec3& p = vertex.position;
        const Vec3& n = vertex.normal;
        EXPECT_NEAR(n.x, p.x > centre.x ? third : -third, 1e-6f);
        EXPECT_NEAR(n.y, p.y > centre.y ? third : -third, 1e-6f);
        EXPECT_NEAR(n.z, p.z > centre.z ? third : -third, 1e-6f);
    }
}

// The exporters' layouts of the fixtures take the material each object names and the normals
// the file gives: a tab after *MATERIAL_REF, sub-materials and an animation block before the
// reference, face normals listed apart from the vertex normals.
TEST(AseRealFiles, ExportersLayoutsTakeTheirMaterialsAndNormals) {
    struct Case {
        const char* file;
        std::vector<Colour> colours;  // of the objects, in file order
        std::size_t object;
        Vec3 vertexNormal;  // of vertex 3 of that object
    };
    const Case cases[] = {
        {"ase/tabs.ase",
         {{0.501961f, 0.439216f, 0.376471f, 1.0f}, {0.250980f, 0.501961f, 0.188235f, 1.0f}},
         1,
         Vec3(0.0f, 0.5547f, 0.83205f)},  // given after all the face normals
        {"ase/padded.ase",
         {{0.7490f, 0.5765f, 0.1647f, 1.0f}, {0.5882f, 0.5882f, 0.5882f, 1.0f}},
         0,
         Vec3(-0.8321f, 0.5547f, 0.0f)},  // the last vertex normal given for it, of face 5
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string path = testsupport::FixturePath(c.file);
        Scene scene;
        ase::Diagnostics diagnostics;
        ASSERT_EQ(ImportASE(scene, path.c_str(), &diagnostics), int(c.colours.size()));
        EXPECT_TRUE(diagnostics.warnings.empty() && diagnostics.error.empty());
        for (std::size_t k = 0; k < c.colours.size(); ++k) {
            EXPECT_TRUE(asetest::SameColour(scene.meshes[k]->colour, c.colours[k])) << k;
        }
        asetest::ExpectVec3(scene.meshes[c.object]->vertices[3].normal, c.vertexNormal.x,
                            c.vertexNormal.y, c.vertexNormal.z);
    }
}

}  // namespace
