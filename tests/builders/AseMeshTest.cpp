// Single-object import: the mesh block's sections, the object and material lookup, failures and
// hostile input.
#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "builders/Ase.h"
#include "mesh/Mesh.h"
#include "scene/Scene.h"
#include "tests/builders/AseGenerator.h"
#include "tests/builders/AseTestSupport.h"
#include "tests/support/Portable.h"

namespace {

using asetest::ExpectVec3;
using asetest::kTriangle;
using asetest::MaterialColour;
using asetest::Materials;
using asetest::Object;
using asetest::SameColour;
using asetest::WriteFile;

// Put on the mesh before an import, so that a colour left alone can be told from one the import
// assigned.
const Colour kMarker{0.25f, 0.75f, 0.125f, 0.5f};

// The conversion maps (x, y, z) to (x, z, -y), so the file's (1, 2, 3) becomes (1, 3, -2), for
// positions and normals alike. The single vertex entry has index 3 and must land in slot 3:
// entries are placed by the index they carry, not by their order in the list.
TEST(AseParseMesh, ConvertsPositionsAndNormalsFromZUp) {
    Mesh mesh;
    ASSERT_TRUE(ase::ParseMeshBlock(mesh,
                                    "*MESH_NUMVERTEX 4\n*MESH_NUMFACES 4\n"
                                    "*MESH_VERTEX_LIST {\n*MESH_VERTEX 3\t1.0\t2.0\t3.0\n}\n"
                                    "*MESH_FACE_LIST {\n*MESH_FACE 0: A: 0 B: 1 C: 2\n"
                                    "*MESH_FACE 1: A: 0 B: 1 C: 2\n*MESH_FACE 2: A: 0 B: 1 C: 2\n"
                                    "*MESH_FACE 3: A: 0 B: 1 C: 2\n}\n"
                                    "*MESH_NORMALS {\n"
                                    "*MESH_FACENORMAL 3\t1.0\t2.0\t3.0\n"
                                    "\t*MESH_VERTEXNORMAL 0\t0.0\t1.0\t0.0\n"
                                    "\t*MESH_VERTEXNORMAL 1\t0.0\t0.0\t1.0\n"
                                    "}\n"));
    ASSERT_EQ(mesh.vertices.size(), 4u);
    ASSERT_EQ(mesh.faceNormals.size(), 4u);
    ExpectVec3(mesh.vertices[3].position, 1.0f, 3.0f, -2.0f);
    ExpectVec3(mesh.faceNormals[3], 1.0f, 3.0f, -2.0f);
    ExpectVec3(mesh.vertices[0].normal, 0.0f, 0.0f, -1.0f);  // file +Y is our -Z
    ExpectVec3(mesh.vertices[1].normal, 0.0f, 1.0f, 0.0f);   // file +Z is our +Y
    ExpectVec3(mesh.vertices[2].normal, 0.0f, 1.0f, 0.0f);   // not given: the default
    EXPECT_EQ(mesh.vertices.size(), 4u);
    EXPECT_EQ(mesh.faces.size(), 4u);
}

struct FaceLine {
    const char* line;
    bool read;  // face 1 = (0, 1, 2) when read, else dropped
};

// Each line is tried as the entry of face 1, behind a valid face 0 wound (2, 1, 0). That unusual
// winding shows that face 0 survives untouched, whatever happens to the line under test.
TEST(AseParseMesh, ReadsFaceLinesAsExportersWriteThem) {
    const FaceLine cases[] = {
        {"*MESH_FACE    1:    A:    0 B:    1 C:    2 AB:    1 BC:    1 CA:    0\t "
         "*MESH_SMOOTHING 2 \t*MESH_MTLID 1",
         true},
        {"*MESH_FACE 1: A: 0 B: 1 C: 2", true},
        {"*MESH_FACE\t1\tA:\t0\tB:\t1\tC:\t2", true},  // no colon after the face number
        {"*MESH_FACE 1:A:0B:1C:2", true},
        {"*MESH_FACE    1:    A:    0 B:    1", false},          // partly matching: nothing
        {"*MESH_FACE    1:    A:    0 B:    1 C:    3", false},  // vertex 3 of 0..2
        {"*MESH_FACE    1:    A:   -1 B:    1 C:    2", false},
        {"*MESH_FACE    7:    A:    0 B:    1 C:    2", false},  // face 7 of 0..1
    };
    for (const FaceLine& c : cases) {
        SCOPED_TRACE(c.line);
        Mesh mesh;
        const std::string block =
            std::string(
                "*MESH_NUMVERTEX 3\n*MESH_NUMFACES 2\n*MESH_VERTEX_LIST {\n}\n"
                "*MESH_FACE_LIST {\n*MESH_FACE 0: A: 2 B: 1 C: 0\n") +
            c.line + "\n}\n";
        // An entry that cannot be used does not fail the block. It only costs the face: two faces
        // are announced, and one remains when the line is dropped.
        ASSERT_TRUE(ase::ParseMeshBlock(mesh, block.c_str()));
        ASSERT_EQ(mesh.faces.size(), c.read ? 2u : 1u);
        EXPECT_EQ(mesh.faces[0].vertex0, 2u);
        if (c.read) {
            EXPECT_EQ(mesh.faces[1].vertex0, 0u);
            EXPECT_EQ(mesh.faces[1].vertex1, 1u);
            EXPECT_EQ(mesh.faces[1].vertex2, 2u);
        }
    }
}

// Texture coordinates are stored per vertex, so faces sharing a vertex overwrite each other in
// file order. Face 0 gives vertices 0, 1, 2 the texture vertices 0, 1, 2; face 1 then gives its
// corners 2, 3, 0 the texture vertices 1, 2, 1. Vertex 0 therefore ends with (0.3, 0.4) instead of
// (0.1, 0.2), vertex 2 with (0.3, 0.4) instead of (0.5, 0.6), and vertex 3 with (0.5, 0.6).
TEST(AseParseMesh, LaterTextureFaceWinsOnASharedVertex) {
    Mesh mesh;
    ASSERT_TRUE(ase::ParseMeshBlock(
        mesh,
        "*MESH_NUMVERTEX 4\n*MESH_NUMFACES 2\n*MESH_VERTEX_LIST {\n}\n"
        "*MESH_FACE_LIST {\n"
        "*MESH_FACE 0: A: 0 B: 1 C: 2\n"
        "*MESH_FACE 1: A: 2 B: 3 C: 0\n"
        "}\n"
        "*MESH_NUMTVERTEX 3\n*MESH_TVERTLIST {\n"
        "*MESH_TVERT 0\t0.1\t0.2\t0.0\n*MESH_TVERT 1\t0.3\t0.4\t0.0\n*MESH_TVERT 2\t0.5\t0.6\t0.0\n"
        "}\n"
        "*MESH_NUMTVFACES 2\n*MESH_TFACELIST {\n"
        "*MESH_TFACE 0\t0\t1\t2\n"
        "*MESH_TFACE 1\t1\t2\t1\n"  // vertex 2 gets tvert 1, vertex 0 tvert 1
        "}\n"));
    const float expected[4][2] = {{0.3f, 0.4f}, {0.3f, 0.4f}, {0.3f, 0.4f}, {0.5f, 0.6f}};
    for (int v = 0; v < 4; ++v) {
        EXPECT_FLOAT_EQ(mesh.vertices[v].texCoord[0], expected[v][0]) << v;
        EXPECT_FLOAT_EQ(mesh.vertices[v].texCoord[1], expected[v][1]) << v;
    }
}

TEST(AseParseMesh, WithoutNormalsFacesGetTheirGeometricNormal) {
    Mesh mesh;
    ASSERT_TRUE(ase::ParseMeshBlock(mesh, kTriangle));
    // The triangle lies in the file's XY plane, wound about +Z: our +Y, at unit length.
    ExpectVec3(mesh.faceNormals[0], 0.0f, 1.0f, 0.0f);
    // The vertex normals are expected to be (0, 1, 0), which is also the default a vertex has when
    // no entry gives it a normal.
    for (const Vertex& vertex : mesh.vertices) {
        ExpectVec3(vertex.normal, 0.0f, 1.0f, 0.0f);
    }
}

TEST(AseParseMesh, ShortListsRunIntoLaterKeywordsWithoutTakingTheirValues) {
    // Three vertices and two faces are announced, two and one are listed: the third vertex hit is
    // the first *MESH_VERTEXNORMAL. Face entries are taken within the face list only, and the
    // face no entry sets is dropped.
    Mesh mesh;
    ase::Diagnostics diagnostics;
    ASSERT_TRUE(ase::ParseMeshBlock(
        mesh,
        "*MESH_NUMVERTEX 3\n*MESH_NUMFACES 2\n"
        "*MESH_VERTEX_LIST {\n*MESH_VERTEX 0\t1\t1\t1\n*MESH_VERTEX 1\t2\t2\t2\n}\n"
        "*MESH_FACE_LIST {\n*MESH_FACE 0: A: 0 B: 1 C: 2\n}\n"
        "*MESH_NORMALS {\n"
        "*MESH_FACENORMAL 0\t0\t0\t1\n"
        "*MESH_VERTEXNORMAL 2\t7\t7\t7\n"
        "*MESH_FACENORMAL 1\t0\t0\t1\n"
        "}\n",
        &diagnostics));
    // The vertex normal keyword was met as the third vertex entry and refused, so vertex 2 keeps
    // the zero position rather than taking (7, 7, -7).
    ExpectVec3(mesh.vertices[2].position, 0.0f, 0.0f, 0.0f);
    ExpectVec3(mesh.vertices[2].normal, 7.0f, 7.0f, -7.0f);  // still read as a normal
    ASSERT_EQ(mesh.faces.size(), 1u);
    EXPECT_EQ(mesh.faces[0].vertex2, 2u);
    ASSERT_EQ(diagnostics.warnings.size(), 2u);
    EXPECT_EQ(diagnostics.warnings[0], "line 12: unreadable vertex entry");
    EXPECT_EQ(diagnostics.warnings[1],
              "line 7: the face list sets 1 of the 2 faces announced; the other 1 are dropped");
}

// Unlike a bad entry, a bad count fails the whole block. Missing, unreadable, zero, negative and
// impossibly large counts each have their own reason, which is looked for as a part of the error
// text.
TEST(AseParseMesh, RejectsUnusableCounts) {
    struct Case {
        const char* block;
        const char* reason;
    };
    const Case cases[] = {
        {"*MESH_NUMFACES 1\n", "no vertex count"},
        {"*MESH_NUMVERTEX x\n*MESH_NUMFACES 1\n", "unreadable vertex count"},
        {"*MESH_NUMVERTEX 0\n*MESH_NUMFACES 1\n", "vertex count 0 is not positive"},
        {"*MESH_NUMVERTEX 3\n*MESH_NUMFACES -2\n", "face count -2 is not positive"},
        {"*MESH_NUMVERTEX 3\n", "no face count"},
        // Counts no block of this length could hold are refused before anything is sized.
        {"*MESH_NUMVERTEX 2000000000\n*MESH_NUMFACES 1\n", "more than the"},
        {"*MESH_NUMVERTEX 1\n*MESH_NUMFACES 2000000000\n", "more than the"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.block);
        Mesh mesh;
        ase::Diagnostics diagnostics;
        EXPECT_FALSE(ase::ParseMeshBlock(mesh, c.block, &diagnostics));
        EXPECT_NE(diagnostics.error.find(c.reason), std::string::npos) << diagnostics.error;
        // The vertices may already have been sized when the face count fails, so up to the 3
        // announced are accepted. An array sized for 2000000000 would break this bound.
        EXPECT_LE(mesh.vertices.size(), 3u);
        EXPECT_TRUE(mesh.faces.empty());
    }
}

// A texture vertex count that is too large costs only a warning and the block still imports,
// whereas a vertex or face count that is too large fails it.
TEST(AseParseMesh, IgnoresATextureVertexCountTheBlockCannotHold) {
    Mesh mesh;
    const std::string block =
        std::string(kTriangle) + "*MESH_NUMTVERTEX 1000000000\n*MESH_TVERTLIST {\n}\n";
    ase::Diagnostics diagnostics;
    ASSERT_TRUE(ase::ParseMeshBlock(mesh, block, &diagnostics));
    ASSERT_EQ(diagnostics.warnings.size(), 1u);
    EXPECT_NE(diagnostics.warnings[0].find("texture vertex count"), std::string::npos);
}

// The quad (file axes) 0 (0, 0, 0), 1 (1, 0, 0), 2 (1, 1, 0), 3 (0, 1, 0) cut into face 0
// (0, 1, 2) and face 1 (0, 2, 3), with every normal the file's +X (our +X too). The three values
// of vertex 1's position, face 0's normal and vertex 3's only vertex normal are given.
std::string QuadWithNormals(const std::string& position1, const std::string& faceNormal0,
                            const std::string& vertexNormal3) {
    // The quad lies in the file's XY plane, so its geometric normal is the file's +Z, our +Y.
    // Giving +X in the file instead lets a test tell a normal that was read from one that was
    // computed or left at the default.
    const std::string x = "1.0000\t0.0000\t0.0000";
    // Each argument is inserted as three tab-separated numbers. Vertices 0 and 2 belong to both
    // faces and get a normal entry from each; vertex 3 gets just one, so refusing that entry
    // leaves it with no normal from the file.
    return "*MESH_NUMVERTEX 4\n*MESH_NUMFACES 2\n*MESH_VERTEX_LIST {\n"
           "*MESH_VERTEX 0\t0.0000\t0.0000\t0.0000\n*MESH_VERTEX 1\t" +
           position1 +
           "\n"
           "*MESH_VERTEX 2\t1.0000\t1.0000\t0.0000\n*MESH_VERTEX 3\t0.0000\t1.0000\t0.0000\n}\n"
           "*MESH_FACE_LIST {\n*MESH_FACE 0: A: 0 B: 1 C: 2\n*MESH_FACE 1: A: 0 B: 2 C: 3\n}\n"
           "*MESH_NORMALS {\n*MESH_FACENORMAL 0\t" +
           faceNormal0 +
           "\n"
           "*MESH_VERTEXNORMAL 0\t" +
           x + "\n*MESH_VERTEXNORMAL 1\t" + x +
           "\n"
           "*MESH_VERTEXNORMAL 2\t" +
           x + "\n*MESH_FACENORMAL 1\t" + x +
           "\n"
           "*MESH_VERTEXNORMAL 0\t" +
           x + "\n*MESH_VERTEXNORMAL 2\t" + x +
           "\n"
           "*MESH_VERTEXNORMAL 3\t" +
           vertexNormal3 + "\n}\n";
}

bool Finite(const Vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// nan, inf, -inf and a number beyond float's range in each coordinate of a position, a face
// normal and a vertex normal, through both imports: nothing that is not finite is taken, the
// faces at such a position are dropped, and the warning names the entry's line.
TEST(AseNonFinite, ValuesThatAreNotFiniteAreNotTaken) {
    // The enumerators index the warnings array below, so both must keep the same order.
    enum Where { kPosition, kFaceNormal, kVertexNormal };
    const char* const warnings[] = {"vertex 1 has a position that is not finite",
                                    "face normal 0 is not finite", "vertex normal 3 is not finite"};
    for (const Where where : {kPosition, kFaceNormal, kVertexNormal}) {
        for (int coordinate = 0; coordinate < 3; ++coordinate) {
            // 1e39 is an ordinary double but exceeds the largest float, about 3.4e38, and would
            // become infinite when narrowed.
            for (const char* value : {"nan", "inf", "-inf", "1e39"}) {
                // The unchanged text (1, 0, 0) serves both as the proper position of vertex 1 and
                // as the +X normal, so one string can stand in all three places.
                std::string values[3] = {"1.0000", "0.0000", "0.0000"};
                const std::string plain = values[0] + "\t" + values[1] + "\t" + values[2];
                values[coordinate] = value;
                const std::string changed = values[0] + "\t" + values[1] + "\t" + values[2];
                const std::string text =
                    Object("Quad", QuadWithNormals(where == kPosition ? changed : plain,
                                                   where == kFaceNormal ? changed : plain,
                                                   where == kVertexNormal ? changed : plain));
                const auto lineOfChange =
                    std::count(text.begin(), text.begin() + text.find(changed), '\n');
                const std::string line = "line " + std::to_string(1 + lineOfChange) + ": ";
                SCOPED_TRACE(line + changed);
                const std::string path = WriteFile("non-finite.ase", text);

                Mesh mesh;
                ase::Diagnostics diagnostics;
                ASSERT_TRUE(ase::ImportMeshFile(mesh, "Quad", path.c_str(), &diagnostics));
                EXPECT_TRUE(asetest::HasWarning(diagnostics, path + ": " + line + warnings[where]))
                    << (diagnostics.warnings.empty() ? "no warning" : diagnostics.warnings[0]);
                Scene scene;
                ASSERT_EQ(ImportASE(scene, path.c_str()), 1);
                // Both imports read the same file and must treat the refused value in the same
                // way.
                for (const Mesh* imported : {&mesh, scene.meshes[0]}) {
                    for (const Vertex& vertex : imported->vertices) {
                        EXPECT_TRUE(Finite(vertex.position) && Finite(vertex.normal));
                    }
                    if (where == kPosition) {  // face 0 has no finite corner 1
                        ASSERT_EQ(imported->faces.size(), 1u);
                        // Face 0 (0, 1, 2) used vertex 1 and is gone, so face 1 (0, 2, 3) has
                        // moved to index 0 and its second corner is vertex 2. Its normal must have
                        // moved along with it to keep the two arrays parallel.
                        EXPECT_EQ(imported->faces[0].vertex1, 2u);
                        ASSERT_EQ(imported->faceNormals.size(), 1u);
                        ExpectVec3(imported->faceNormals[0], 1.0f, 0.0f, 0.0f);
                        continue;
                    }
                    // A refused normal, unlike a refused position, drops no face, since a
                    // replacement exists for it.
                    ASSERT_EQ(imported->faces.size(), 2u);
                    // The face's geometric normal (the file's +Z is our +Y), else the file's.
                    ExpectVec3(imported->faceNormals[0], where == kFaceNormal ? 0.0f : 1.0f,
                               where == kFaceNormal ? 1.0f : 0.0f, 0.0f);
                    // Not given: the default (0, 1, 0), else the file's +X.
                    ExpectVec3(imported->vertices[3].normal, where == kVertexNormal ? 0.0f : 1.0f,
                               where == kVertexNormal ? 1.0f : 0.0f, 0.0f);
                }
            }
        }
    }
}

// The last entry of a vertex decides, also between a finite and a non-finite one.
TEST(AseNonFinite, TheLastEntryOfAVertexDecides) {
    const std::string finite = "1.0000\t0.0000\t0.0000";
    const std::string nan = "nan\t0.0000\t0.0000";
    for (const bool finiteLast : {true, false}) {
        // The block first gets the entry that must lose; the one that must win is inserted behind
        // it, just before vertex 2.
        std::string block = QuadWithNormals(finiteLast ? nan : finite, finite, finite);
        const std::string last = "*MESH_VERTEX 1\t" + (finiteLast ? finite : nan) + "\n";
        block.insert(block.find("*MESH_VERTEX 2"), last);
        // Reading stops after the announced number of vertex entries, so with a count of 4 the
        // extra entry would leave that of vertex 3 unread. The 17 is the length of the replaced
        // text, count digit included.
        block.replace(block.find("*MESH_NUMVERTEX 4"), 17, "*MESH_NUMVERTEX 5");  // five entries
        Mesh mesh;
        ase::Diagnostics diagnostics;
        ASSERT_TRUE(ase::ParseMeshBlock(mesh, block, &diagnostics)) << finiteLast;
        EXPECT_EQ(mesh.faces.size(), finiteLast ? 2u : 1u);
        // A non-finite entry that a later finite one replaces gives no warning at all. When it
        // comes last there are two, for the position and for the face dropped because of it.
        EXPECT_EQ(diagnostics.warnings.size(), finiteLast ? 0u : 2u);  // and the dropped face
        // This holds for both orders: when nan comes last, the coordinates of the earlier finite
        // entry stay in the mesh, although the face at that vertex is dropped.
        ExpectVec3(mesh.vertices[1].position, 1.0f, 0.0f, 0.0f);
    }
}

// Object lookup and material colours, through the whole import.
class AseImport : public ::testing::Test {
protected:
    // Writes the text to a file and runs the single-object import on it. Only the colour of mesh_
    // is set beforehand, so a test can put geometry into the mesh first and then check what the
    // import did to it. GoogleTest creates a new fixture for each test, so nothing carries over
    // between tests.
    bool Import(const char* name, const std::string& text) {
        path_ = WriteFile("import.ase", text);
        mesh_.colour = kMarker;
        return ase::ImportMeshFile(mesh_, name, path_.c_str(), &diagnostics_);
    }
    Mesh mesh_;
    ase::Diagnostics diagnostics_;
    // Kept because messages begin with the path, which tests need to build the exact text they
    // expect.
    std::string path_;
};

TEST_F(AseImport, ReadsTheNamedObjectAndBuildsItsTopology) {
    const std::string quad =
        "*MESH_NUMVERTEX 4\n*MESH_NUMFACES 2\n*MESH_VERTEX_LIST {\n}\n*MESH_FACE_LIST {\n"
        "*MESH_FACE 0: A: 0 B: 1 C: 2\n*MESH_FACE 1: A: 2 B: 1 C: 3\n}\n";
    // The wanted object comes second, so the lookup has to pass over a complete object and its
    // mesh block first.
    ASSERT_TRUE(Import("Quad", Materials(2) + Object("Tri", kTriangle) +
                                   Object("Quad", quad, "\t*MATERIAL_REF 1\n")));
    EXPECT_EQ(mesh_.vertices.size(), 4u);
    EXPECT_EQ(mesh_.faces.size(), 2u);
    // The faces (0, 1, 2) and (2, 1, 3) have five distinct edges between them, but only the one
    // from 1 to 2 belongs to both, and only that one is in the list.
    EXPECT_EQ(mesh_.edges.size(), 1u);  // the diagonal is shared
    EXPECT_TRUE(SameColour(mesh_.colour, MaterialColour(1)));
    EXPECT_TRUE(diagnostics_.error.empty());
}

// The colour of material 0 is taken before the object is looked up, so a caller sees it changed
// even though the import returns false. The geometry is not touched.
TEST_F(AseImport, ObjectNotFoundFailsAfterTakingMaterialZero) {
    EXPECT_FALSE(Import("Sphere", Materials(2) + Object("Box", kTriangle)));
    EXPECT_TRUE(SameColour(mesh_.colour, MaterialColour(0)));
    EXPECT_TRUE(mesh_.vertices.empty());
    EXPECT_EQ(diagnostics_.error, path_ + ": object \"Sphere\" not found");
}

// The second object announces 4 vertices, so finding 3 shows that the first one was read.
TEST_F(AseImport, EmptyNameReadsTheFirstObject) {
    const std::string quadBlock = "*MESH_NUMVERTEX 4\n*MESH_NUMFACES 1\n";
    ASSERT_TRUE(Import("", Object("First", kTriangle) + Object("Second", quadBlock)));
    EXPECT_EQ(mesh_.vertices.size(), 3u);
}

// A reference counts only at the object's own level, where it may stand behind nested blocks.
// Without one the object takes material 0, but a reference outside the list leaves the colour
// alone instead of falling back to 0. With no material list even reference 0 changes nothing.
TEST_F(AseImport, MaterialReferenceRules) {
    struct Case {
        const char* what;
        std::string afterMesh;
        int materials;
        int expected;  // material index, or -1 for the colour left alone
    };
    const Case cases[] = {
        {"reference in range", "\t*MATERIAL_REF 1\n", 2, 1},
        {"reference beyond the list", "\t*MATERIAL_REF 5\n", 2, -1},
        {"negative reference", "\t*MATERIAL_REF -1\n", 2, -1},
        {"no reference: material 0", "\t*PROP_CASTSHADOW 1\n", 2, 0},
        {"reference behind a nested block",
         "\t*TM_ANIMATION {\n\t\t*NODE_NAME \"Box\"\n\t}\n\t*MATERIAL_REF 1\n", 2, 1},
        {"a nested block's reference is not the object's",
         "\t*TM_ANIMATION {\n\t\t*MATERIAL_REF 1\n\t}\n", 2, 0},
        {"no material list", "\t*MATERIAL_REF 0\n", 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A count of 0 writes no material list at all, rather than an empty one.
        const std::string materials = c.materials > 0 ? Materials(c.materials) : "";
        // Each pass reuses the same mesh, but Import puts the marker colour back first, so no row
        // sees the colour of the row before.
        ASSERT_TRUE(Import("Box", materials + Object("Box", kTriangle, c.afterMesh)));
        EXPECT_TRUE(
            SameColour(mesh_.colour, c.expected < 0 ? kMarker : MaterialColour(c.expected)));
    }
}

TEST_F(AseImport, MaterialListShorterThanItsCountHoldsOnlyTheColoursFound) {
    // The count says 3 but only two diffuse colours follow: reference 2 is not valid.
    std::string materials = Materials(2);
    // Only the announced count is raised; the replaced text is 17 characters long. Going by the
    // count, reference 2 would be valid (0..2), but the list holds just the materials 0 and 1.
    materials.replace(materials.find("*MATERIAL_COUNT 2"), 17, "*MATERIAL_COUNT 3");
    ASSERT_TRUE(Import("Box", materials + Object("Box", kTriangle, "\t*MATERIAL_REF 2\n")));
    EXPECT_TRUE(SameColour(mesh_.colour, kMarker));
}

// The fixture's Import would create the file, so the import functions are called directly. The two
// vertices put in beforehand show that neither call clears the mesh.
TEST_F(AseImport, MissingFileLeavesTheMeshAlone) {
    mesh_.vertices.resize(2);
    Mesh& mesh = mesh_;
    EXPECT_FALSE(ase::ImportMeshFile(mesh, "Box", "missing.ase", &diagnostics_));
    EXPECT_FALSE(ImportASE(mesh, "Box", "missing.ase"));
    EXPECT_EQ(mesh.vertices.size(), 2u);
    // The end of the message is the system's own text for a file that does not exist.
    EXPECT_EQ(diagnostics_.error, "missing.ase: cannot open: No such file or directory");
}

// The block announces 3 vertices and then fails for lack of a face count. The mesh must keep its 5
// vertices and 2 faces, so the new vertex count may not reach it before the whole block has been
// accepted.
TEST_F(AseImport, FailedBlockLeavesTheGeometryAsItWas) {
    mesh_.vertices.resize(5);
    mesh_.faces.assign(2, Face{2, 3, 4});
    mesh_.faceNormals.resize(2);
    mesh_.BuildTopology();
    EXPECT_FALSE(Import("Box", Object("Box", "*MESH_NUMVERTEX 3\n")));
    EXPECT_EQ(mesh_.vertices.size(), 5u);
    EXPECT_EQ(mesh_.faces.size(), 2u);
    EXPECT_NE(diagnostics_.error.find("no face count"), std::string::npos) << diagnostics_.error;
}

TEST_F(AseImport, NoFaceNamesAVertexOutsideTheVertexArray) {
    // Face 1 names vertex 3 of three; face 2 has no entry, and the earlier content, which had
    // more vertices, does not fill it in: both are dropped.
    mesh_.vertices.resize(6);
    // These faces fit the earlier 6 vertices but not the new 3. If one survived in the slot of
    // face 2, it would name vertices that no longer exist.
    mesh_.faces.assign(3, Face{3, 4, 5});
    const std::string block =
        "*MESH_NUMVERTEX 3\n*MESH_NUMFACES 3\n*MESH_VERTEX_LIST {\n}\n*MESH_FACE_LIST {\n"
        "*MESH_FACE 0: A: 0 B: 1 C: 2\n"
        "*MESH_FACE 1: A: 0 B: 1 C: 3\n"
        "}\n";
    ASSERT_TRUE(Import("Box", Object("Box", block)));
    ASSERT_EQ(mesh_.faces.size(), 1u);
    EXPECT_EQ(mesh_.faces.size(), 1u);
    EXPECT_EQ(mesh_.faceNormals.size(), 1u);
    // The bound is the new vertex count: code that follows a face into the vertex array relies on
    // each index being below it.
    for (const Face& face : mesh_.faces) {
        EXPECT_LT(face.vertex0, 3u);
        EXPECT_LT(face.vertex1, 3u);
        EXPECT_LT(face.vertex2, 3u);
    }
    for (const Edge& edge : mesh_.edges) {
        EXPECT_LT(edge.vertex0, 3u);
        EXPECT_LT(edge.vertex1, 3u);
    }
    EXPECT_EQ(mesh_.faces[0].vertex2, 2u);
    EXPECT_TRUE(asetest::HasWarning(
        diagnostics_, path_ + ": line 10: face 1 names a vertex outside 0..3-1; face ignored"));
    EXPECT_TRUE(asetest::HasWarning(
        diagnostics_,
        path_ +
            ": line 8: the face list sets 1 of the 3 faces announced; the other 2 are dropped"));
}

// A grid has one more vertex than cells in each direction and two faces per cell: 121 * 91 = 11011
// vertices and 2 * 120 * 90 = 21600 faces. The highest index, 11010, needs five digits.
TEST_F(AseImport, ReadsEveryFaceBeyondFourDigitIndices) {
    asegen::GridShape grid;
    grid.columns = 120;
    grid.rows = 90;  // 121 x 91 = 11,011 vertices, 21,600 faces
    ASSERT_TRUE(Import("Grid00", asegen::Generate(grid)));
    ASSERT_EQ(mesh_.vertices.size(), 11011u);
    ASSERT_EQ(mesh_.faces.size(), 21600u);
    // The last cell's second face: its far corner, the one beside it, and the corner a row down.
    const Face& last = mesh_.faces.back();
    EXPECT_EQ(last.vertex0, 11010u);
    EXPECT_EQ(last.vertex1, 11009u);
    // A row holds 121 vertices, so 11010 - 122 = 10888 is the vertex one row below 11009.
    EXPECT_EQ(last.vertex2, 11010u - 122u);
    // The last vertex lies at the end of both texture directions, so reading (1, 1) here shows
    // that the texture lists were followed to their end as well.
    EXPECT_FLOAT_EQ(mesh_.vertices[11010].texCoord[0], 1.0f);
    EXPECT_FLOAT_EQ(mesh_.vertices[11010].texCoord[1], 1.0f);
    // GoogleTest evaluates the streamed text only when the check fails, so the first warning is
    // read only if there is one.
    EXPECT_TRUE(diagnostics_.warnings.empty()) << diagnostics_.warnings[0];
}

// A comma as the decimal separator must not change what the files mean.
TEST_F(AseImport, ReadsNumbersAlikeUnderAnyLocale) {
    const std::string folder = testsupport::TempPath("locales");
    std::filesystem::create_directories(folder);
    // Written before the locale changes: the test's own number formatting follows the locale.
    const std::string text = Materials(1) + Object("Box",
                                                   "*MESH_NUMVERTEX 1\n*MESH_NUMFACES 1\n"
                                                   "*MESH_VERTEX_LIST {\n"
                                                   "*MESH_VERTEX 0\t1.5\t-2.25\t3.125\n}\n");
    // localedef with -c writes the locale even after warnings and may then return a non-zero
    // status. Hence only -1, which means that no process could be started, counts as a failure
    // here; whether the locale is usable is left to setlocale.
    const std::string command =
        "localedef -c -i de_DE -f UTF-8 " + folder + "/de_DE.UTF-8 >/dev/null 2>&1";
    const bool made = std::system(command.c_str()) != -1;
    // glibc looks for compiled locales in this folder, so the variable must be set before
    // setlocale is called.
    testsupport::SetEnv("LOCPATH", folder.c_str());
    if (!made || std::setlocale(LC_ALL, "de_DE.UTF-8") == nullptr) {
        GTEST_SKIP() << "no locale with a decimal comma could be made";
    }
    // The result is kept and asserted later: a failing ASSERT returns at once and would leave the
    // German locale in force for the tests that follow.
    const bool imported = Import("Box", text);
    // Proves that the comma was really in effect during the import; otherwise the test would pass
    // without having tried anything.
    const bool comma = std::localeconv()->decimal_point[0] == ',';
    std::setlocale(LC_ALL, "C");
    testsupport::UnsetEnv("LOCPATH");
    ASSERT_TRUE(comma);
    ASSERT_TRUE(imported);
    // The file's (1.5, -2.25, 3.125) with the axes converted. A reader that follows the locale
    // would stop at the point and lose the fractions.
    ExpectVec3(mesh_.vertices[0].position, 1.5f, 3.125f, 2.25f);
    EXPECT_FLOAT_EQ(mesh_.colour.red, 0.0f);
    // The material colours go through number reading too, and 0.5 would lose its fraction in the
    // same way.
    EXPECT_FLOAT_EQ(mesh_.colour.green, 0.5f);
}

}  // namespace
