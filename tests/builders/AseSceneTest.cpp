// Whole-file import into a scene: objects in file order, the material list and the carried-over
// material reference.
#include <gtest/gtest.h>

#include <string>

#include "builders/Ase.h"
#include "scene/Scene.h"
#include "tests/builders/AseTestSupport.h"

namespace {

using asetest::kTriangle;
using asetest::MaterialColour;
using asetest::Materials;
using asetest::Object;
using asetest::SameColour;
using asetest::WriteFile;

// Imports whole ASE texts with ImportASE and checks what reaches the scene: the meshes, the
// material list, the colour of each mesh and the returned count. Apart from the missing-file test,
// each one assembles its text from helpers such as Object and Ref, writes it to disk and imports
// it into a new Scene. Ref supplies the line after the mesh block in which an object names its
// material by index. A mesh whose index leads to no listed colour is expected to be kWhite.
const Colour kWhite{1.0f, 1.0f, 1.0f, 1.0f};

std::string Ref(int material) { return "\t*MATERIAL_REF " + std::to_string(material) + "\n"; }

TEST(AseSceneImport, AddsObjectsInFileOrderWithCarriedOverMaterials) {
    // Materials 1, none, 0: the second object keeps the first one's reference.
    const std::string quad = "*MESH_NUMVERTEX 4\n*MESH_NUMFACES 2\n";
    // B has a line after its mesh block that is not a material reference, so its colour can come
    // only from the one carried over from A. C then refers to 0, which shows that a carried-over 1
    // gives way to a new reference.
    const std::string path =
        WriteFile("three.ase", Materials(2) + Object("A", kTriangle, Ref(1)) +
                                   Object("B", quad, "\t*PROP_CASTSHADOW 1\n") +
                                   Object("C", kTriangle, Ref(0)));
    Scene scene;
    // Five entries are more than the file's two, so the size check below tells replacing the list
    // from appending to it.
    scene.materialColours.assign(5, Colour{0.0f, 0.0f, 0.0f, 0.0f});
    ASSERT_EQ(ImportASE(scene, path.c_str()), 3);
    ASSERT_EQ(scene.meshes.size(), 3u);
    EXPECT_EQ(scene.meshes[0]->vertices.size(), 3u);
    // B declares four vertices but lists none, so the mesh is sized from *MESH_NUMVERTEX alone.
    EXPECT_EQ(scene.meshes[1]->vertices.size(), 4u);
    EXPECT_EQ(scene.meshes[2]->vertices.size(), 3u);
    ASSERT_EQ(scene.materialColours.size(), 2u);  // cut to the file's count
    EXPECT_TRUE(SameColour(scene.materialColours[1], MaterialColour(1)));
    EXPECT_TRUE(SameColour(scene.meshes[0]->colour, MaterialColour(1)));
    EXPECT_TRUE(SameColour(scene.meshes[1]->colour, MaterialColour(1)));
    EXPECT_TRUE(SameColour(scene.meshes[2]->colour, MaterialColour(0)));
    // No topology: the scene import leaves that to the caller.
    for (const Mesh* mesh : scene.meshes) {
        EXPECT_TRUE(mesh->edges.empty());
        EXPECT_EQ(mesh->edges.size(), 0u);
    }
}

TEST(AseSceneImport, MaterialRules) {
    struct Case {
        const char* what;
        std::string text;
        Colour expected;
        std::size_t colours;  // size of materialColours afterwards (starts at 1)
    };
    // With a count of 2 the valid references are 0 and 1, so 2 and -1 lie just outside either end.
    // Without a material list, or with a count of zero, the scene's own list stays at its one
    // entry.
    const Case cases[] = {
        {"first object without a reference takes material 0", Materials(2) + Object("A", kTriangle),
         MaterialColour(0), 2},
        {"reference equal to the count", Materials(2) + Object("A", kTriangle, Ref(2)), kWhite, 2},
        {"negative reference", Materials(2) + Object("A", kTriangle, Ref(-1)), kWhite, 2},
        {"no material list", Object("A", kTriangle, Ref(0)), kWhite, 1},
        {"count of zero", "*MATERIAL_LIST {\n\t*MATERIAL_COUNT 0\n}\n" + Object("A", kTriangle),
         kWhite, 1},
        {"count beyond the diffuse colours: the rest stay white",
         "*MATERIAL_LIST {\n\t*MATERIAL_COUNT 3\n}\n" + Object("A", kTriangle, Ref(2)), kWhite, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = WriteFile("rules.ase", c.text);
        Scene scene;
        // The old entry is grey, not white. In the case without a material list, reference 0 would
        // be a valid index into it, so an importer that used the scene's earlier colours would
        // give grey and fail.
        scene.materialColours.assign(1, Colour{0.5f, 0.5f, 0.5f, 0.5f});
        ASSERT_EQ(ImportASE(scene, path.c_str()), 1);
        EXPECT_TRUE(SameColour(scene.meshes[0]->colour, c.expected));
        EXPECT_EQ(scene.materialColours.size(), c.colours);
    }
}

TEST(AseSceneImport, OnlyGeometricObjectsAreImported) {
    const std::string others =
        "*SHAPEOBJECT {\n\t*NODE_NAME \"Line01\"\n\t*SHAPE_LINECOUNT 1\n}\n"
        "*CAMERAOBJECT {\n\t*NODE_NAME \"Camera01\"\n\t*CAMERA_SETTINGS {\n\t}\n}\n"
        "*LIGHTOBJECT {\n\t*NODE_NAME \"Omni01\"\n}\n"
        "*HELPEROBJECT {\n\t*NODE_NAME \"Dummy01\"\n}\n";
    // The other kinds stand on both sides of the mesh object, so the walk must pass over them
    // before it as well as after it.
    const std::string path = WriteFile("kinds.ase", others + Object("Box", kTriangle) + others);
    Scene scene;
    EXPECT_EQ(ImportASE(scene, path.c_str()), 1);
    EXPECT_EQ(scene.meshes.size(), 1u);
}

TEST(AseSceneImport, BlockWithoutCountsIsStillAddedAndCounted) {
    const std::string path =
        WriteFile("nocount.ase", Object("Empty", "*MESH_NUMFACES 1\n") + Object("Tri", kTriangle));
    Scene scene;
    ase::Diagnostics diagnostics;
    ASSERT_EQ(ImportASE(scene, path.c_str(), &diagnostics), 2);
    EXPECT_TRUE(scene.meshes[0]->vertices.empty());
    EXPECT_EQ(scene.meshes[1]->vertices.size(), 3u);
    EXPECT_TRUE(asetest::HasWarning(
        diagnostics, path + ": object 0 \"Empty\": line 3: mesh block has no vertex count"));
}

TEST(AseSceneImport, WalkEndsAtAnObjectWithoutAnEndingBlock) {
    struct Case {
        const char* what;
        std::string tail;
    };
    // A complete object comes first in both texts, so a result of 1 means that it is kept while
    // the unfinished tail adds nothing and does not turn the import into a failure.
    const Case cases[] = {
        {"no *MESH { after the last *GEOMOBJECT {", "*GEOMOBJECT {\n\t*NODE_NAME \"X\"\n}\n"},
        {"text ends inside the mesh block", "*GEOMOBJECT {\n\t*MESH {\n\t\t*MESH_NUMVERTEX 3\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = WriteFile("walk.ase", Object("Tri", kTriangle) + c.tail);
        Scene scene;
        EXPECT_EQ(ImportASE(scene, path.c_str()), 1);
    }
}

TEST(AseSceneImport, MissingFileAddsNothing) {
    Scene scene;
    scene.materialColours.resize(2);
    ase::Diagnostics diagnostics;
    EXPECT_EQ(ImportASE(scene, "missing.ase", &diagnostics), -1);
    EXPECT_EQ(ImportASE(scene, "missing.ase"), -1);
    EXPECT_TRUE(scene.meshes.empty());
    EXPECT_EQ(scene.materialColours.size(), 2u);
    EXPECT_EQ(diagnostics.error, "missing.ase: cannot open: No such file or directory");
}

// The scene owns what it imports: run under LeakSanitizer, a scene that forgot its meshes fails
// here. RemoveAll empties the drawing list without releasing them.
TEST(AseSceneImport, MeshesAreReleasedWithTheScene) {
    const std::string path =
        WriteFile("owned.ase", Object("A", kTriangle) + Object("B", kTriangle));
    Scene scene;
    ASSERT_EQ(ImportASE(scene, path.c_str()), 2);
    // Returns 2 again, not 4: the count covers the objects of this call and is no running total.
    ASSERT_EQ(ImportASE(scene, path.c_str()), 2);
    Mesh* first = scene.meshes[0];
    scene.RemoveAll();
    EXPECT_TRUE(scene.meshes.empty());
    EXPECT_EQ(first->vertices.size(), 3u);  // still alive: the scene holds it until it goes
}

}  // namespace
