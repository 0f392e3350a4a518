// The layouts of real exporters, one hand-worked case each (AseLayoutCases.h): both imports must
// give exactly the vertices, faces, normals, colours and messages worked out for them.
#include <gtest/gtest.h>

#include <string>

#include "builders/Ase.h"
#include "mesh/Mesh.h"
#include "scene/Scene.h"
#include "tests/builders/AseLayoutCases.h"
#include "tests/builders/AseTestSupport.h"

namespace {

using asetest::LayoutCase;

// The tolerance is absolute and applies to each coordinate by itself. The label and index go into
// the failure text, since one case compares many vectors through this helper.
void ExpectNear(const Vec3& actual, const Vec3& expected, const char* what, std::size_t k) {
    constexpr float kTolerance = 1e-6f;
    EXPECT_NEAR(actual.x, expected.x, kTolerance) << what << " " << k;
    EXPECT_NEAR(actual.y, expected.y, kTolerance) << what << " " << k;
    EXPECT_NEAR(actual.z, expected.z, kTolerance) << what << " " << k;
}

// Sizes are asserted before any indexing; a failed ASSERT leaves only this helper. A case must
// give one normal per position and one face normal per face, because those lists are indexed by
// the same counters.
void ExpectGeometry(const Mesh& mesh, const LayoutCase& c) {
    ASSERT_EQ(mesh.vertices.size(), c.positions.size());
    EXPECT_EQ(mesh.vertices.size(), c.positions.size());
    for (std::size_t v = 0; v < c.positions.size(); ++v) {
        ExpectNear(mesh.vertices[v].position, c.positions[v], "position", v);
        ExpectNear(mesh.vertices[v].normal, c.normals[v], "normal", v);
        // A case without texture coordinates expects (0, 0) at each vertex. The comparison is
        // exact, unlike that of positions and normals.
        const std::array<float, 2> tex =
            c.texCoords.empty() ? std::array<float, 2>{0.0f, 0.0f} : c.texCoords[v];
        EXPECT_EQ(mesh.vertices[v].texCoord[0], tex[0]) << "texture coordinate " << v;
        EXPECT_EQ(mesh.vertices[v].texCoord[1], tex[1]) << "texture coordinate " << v;
    }
    ASSERT_EQ(mesh.faces.size(), c.faces.size());
    EXPECT_EQ(mesh.faces.size(), c.faces.size());
    ASSERT_EQ(mesh.faceNormals.size(), c.faces.size());
    for (std::size_t f = 0; f < c.faces.size(); ++f) {
        EXPECT_EQ(mesh.faces[f].vertex0, c.faces[f].vertex0) << "face " << f;
        EXPECT_EQ(mesh.faces[f].vertex1, c.faces[f].vertex1) << "face " << f;
        EXPECT_EQ(mesh.faces[f].vertex2, c.faces[f].vertex2) << "face " << f;
        ExpectNear(mesh.faceNormals[f], c.faceNormals[f], "face normal", f);
    }
}

// Messages name the file first; the cases give them without it.
std::string WithoutFile(const std::string& message, const std::string& path) {
    // rfind with start 0 can match only at the beginning, so a path further into the message
    // stays. A message without the prefix comes back unchanged.
    const std::string prefix = path + ": ";
    return message.rfind(prefix, 0) == 0 ? message.substr(prefix.size()) : message;
}

// Error, warnings and colour are compared for failing cases too, as a failed import may still have
// set the colour. Only the geometry needs a successful import.
void CheckMeshImport(const LayoutCase& c, const std::string& path) {
    Mesh mesh;
    ase::Diagnostics diagnostics;
    ASSERT_EQ(ase::ImportMeshFile(mesh, c.object, path.c_str(), &diagnostics), c.imported)
        << diagnostics.error;
    EXPECT_EQ(WithoutFile(diagnostics.error, path), c.error);
    std::vector<std::string> warnings;
    for (const std::string& warning : diagnostics.warnings) {
        warnings.push_back(WithoutFile(warning, path));
    }
    // Comparing the whole lists makes a missing, extra or reordered warning fail.
    EXPECT_EQ(warnings, c.warnings);
    EXPECT_TRUE(asetest::SameColour(mesh.colour, c.colour));
    if (c.imported) {
        ExpectGeometry(mesh, c);
    }
}

// The length of sceneColours is the number of meshes the import must report, and entry k belongs
// to mesh k of a scene that started empty.
void CheckSceneImport(const LayoutCase& c, const std::string& path) {
    Scene scene;
    ase::Diagnostics sceneDiagnostics;
    const int added = ImportASE(scene, path.c_str(), &sceneDiagnostics);
    ASSERT_EQ(added, static_cast<int>(c.sceneColours.size()));
    for (std::size_t k = 0; k < c.sceneColours.size(); ++k) {
        EXPECT_TRUE(asetest::SameColour(scene.meshes[k]->colour, c.sceneColours[k])) << k;
    }
    EXPECT_EQ(WithoutFile(sceneDiagnostics.error, path), c.sceneError);
    // A negative sceneIndex means that no scene mesh is compared with the case's geometry.
    if (c.sceneIndex >= 0) {
        ExpectGeometry(*scene.meshes[static_cast<std::size_t>(c.sceneIndex)], c);
    }
}

TEST(AseLayouts, ImportAsWorkedOutByHand) {
    int n = 0;
    for (const LayoutCase& c : asetest::LayoutCases()) {
        SCOPED_TRACE(c.what);
        // The counter gives each case its own file: layout0.ase, layout1.ase and so on.
        const std::string path =
            asetest::WriteFile("layout" + std::to_string(n++) + ".ase", c.text);
        CheckMeshImport(c, path);
        CheckSceneImport(c, path);
    }
}

}  // namespace
