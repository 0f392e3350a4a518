// meshtool on the formats read through Assimp, run as a user runs it.
#include <gtest/gtest.h>

#include <string>

#include "mesh/Mesh.h"
#include "tests/import/ModelFiles.h"
#include "tests/support/GLTest.h"
#include "tests/support/RunCommand.h"

namespace {

using modeltest::Box;

// The tests write small box models as OBJ or PLY, run meshtool's info and convert on them, and
// compare the results with counts worked out from the boxes. Some boxes have split corners, so
// that edges matched by index differ from edges matched by position. Converted files are loaded
// back through Mesh to check what was written.
testsupport::CommandRun Meshtool(const std::string& arguments) {
    return testsupport::RunCommand(std::string(SV_MESHTOOL) + " " + arguments);
}

// Each line may stand anywhere in the output, so order and extra lines do not matter.
void ExpectLines(const testsupport::CommandRun& run, std::initializer_list<const char*> lines) {
    EXPECT_EQ(run.exitCode, 0) << run.output;
    for (const char* line : lines) {
        EXPECT_NE(run.output.find(line), std::string::npos) << line << " in\n" << run.output;
    }
}

TEST(ModelMeshtoolTest, InfoCountsTheWeldedEdges) {
    // Splitting gives each of the six sides its own four vertices, 6 * 4 = 24 at 8 positions.
    // Welded by position, the edges number 12 * 3 / 2 = 18 and none is a border.
    const std::string cube = modeltest::Write(
        "tool-cube.obj",
        modeltest::ObjText(modeltest::SplitCorners(Box(Vec3(0, 0, 0), Vec3(2, 4, 6)))));
    ExpectLines(
        Meshtool("info " + cube),
        {"meshes merged: 1\n", "vertices: 24 (8 positions)\n", "faces: 12\n",
         "faces not drawn (points, lines, bad corners): 0\n", "welded edges: 18\n",
         "border edges: 0\n", "edges on three or more faces: 0\n",
         "edges wound the same way in both faces: 0\n", "bounding box: (0, 0, 0) to (2, 4, 6)\n",
         "closed: yes\n", "closed and consistently wound: yes\n",
         "colour: 0.8000 0.0000 0.0000 1.0000 (no material of its own: the default)\n"});

    // Two boxes on one edge, with a line that is not drawn: closed, but not a single shell.
    const std::string pair = modeltest::Write(
        "tool-pair.ply", modeltest::PlyText(modeltest::Join(Box(Vec3(0, 0, 0), Vec3(1, 1, 1)),
                                                            Box(Vec3(1, 1, 0), Vec3(2, 2, 1)))));
    // The boxes share the edge from (1, 1, 0) to (1, 1, 1), which leaves 8 + 8 - 2 = 14 positions
    // and 18 + 18 - 1 = 37 edges. Four faces meet there, so the pair has no border but is not
    // consistently wound.
    ExpectLines(Meshtool("info " + pair),
                {"vertices: 16 (14 positions)\n", "welded edges: 37\n",
                 "edges on three or more faces: 1\n", "edges wound the same way in both faces: 1\n",
                 "closed: yes\n", "closed and consistently wound: no\n"});
}

TEST(ModelMeshtoolTest, ConvertWritesTheMergedMeshAsDrawn) {
    const std::string in = modeltest::Write(
        "tool-in.obj",
        modeltest::ObjText(modeltest::SplitCorners(Box(Vec3(0, 0, 0), Vec3(1, 1, 1)))));
    const std::string out = testsupport::TempPath("tool-out.sos");
    const testsupport::CommandRun run = Meshtool("convert " + in + " " + out);
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(run.output, out +
                              ": 24 vertices, 12 faces, 18 welded edges, colour 0.8000 0.0000 "
                              "0.0000 1.0000\n");
    Mesh mesh;
    ASSERT_TRUE(mesh.Load(out.c_str()));
    // Split as drawn: read back by index, only the diagonals pair.
    EXPECT_EQ(mesh.vertices.size(), 24u);
    // Two triangles of a side share the indices of their diagonal, one pair on each of six sides;
    // neighbouring sides meet by position, not by index.
    EXPECT_EQ(mesh.edges.size(), 6u);
    EXPECT_EQ(modeltest::Triangles(mesh),
              modeltest::Triangles(modeltest::MeshOf(Box(Vec3(0, 0, 0), Vec3(1, 1, 1)))));

    // Two arguments take an ASE export through Assimp, every object merged.
    const std::string cubes = testsupport::FixturePath("ase/ThreeCubesGreen.ASE");
    EXPECT_EQ(Meshtool("convert " + cubes + " " + out).exitCode, 0);
    ASSERT_TRUE(mesh.Load(out.c_str()));
    // Three cubes of 12 faces each; the second convert reused the output path, and loading it
    // replaced the earlier 12 faces.
    EXPECT_EQ(mesh.faces.size(), 36u);
}

TEST(ModelMeshtoolTest, FailuresAreOneLineNamingTheFile) {
    const std::string cut = modeltest::Write("tool-cut.ply", "ply\nformat ascii 1.0\nelement vert");
    const std::string out = testsupport::TempPath("never.sos");
    struct Case {
        std::string arguments;
        int exitCode;
        std::string message;
    };
    const Case cases[] = {
        {"info " + cut, 1, "meshtool: " + cut + ": a PLY header without its end_header line\n"},
        {"convert " + cut + " " + out, 1,
         "meshtool: " + cut + ": a PLY header without its end_header line\n"},
        {"convert " + testsupport::TempPath("none.glb") + " " + out, 1,
         "meshtool: " + testsupport::TempPath("none.glb") +
             ": cannot open: No such file or directory\n"},
    };
    for (const Case& c : cases) {
        const testsupport::CommandRun run = Meshtool(c.arguments);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.arguments;
        // Comparing the whole output rejects any extra line, and shows that a failed convert names
        // its input, not the output path.
        EXPECT_EQ(run.output, c.message) << c.arguments;
    }
}

}  // namespace
