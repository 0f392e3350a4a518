// meshtool's ASE commands, run as a user runs them.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "mesh/Mesh.h"
#include "tests/builders/AseLayoutCases.h"
#include "tests/builders/AseTestSupport.h"
#include "tests/support/RunCommand.h"

namespace {

using asetest::kTriangle;
using asetest::Materials;
using asetest::Object;
using asetest::WriteFile;

// The arguments join the command line as they stand and a shell splits them, so a caller must
// quote a value that may hold spaces, as the layout cases do with object names.
testsupport::CommandRun Meshtool(const std::string& arguments) {
    return testsupport::RunCommand(std::string(SV_MESHTOOL) + " " + arguments);
}

TEST(AseMeshtool, FailuresAreOneLineWithANonZeroExit) {
    const std::string file =
        WriteFile("tool.ase", Object("Box", kTriangle) + Object("Empty", "*MESH_NUMFACES 1\n"));
    const std::string out = testsupport::TempPath("tool-out.sos");
    struct Case {
        std::string arguments;
        int exitCode;
        std::string message;
    };
    // Exit code 1 stands for input that could not be converted, 2 for a command line that is
    // itself wrong, here one without the object and output names.
    const Case cases[] = {
        {"convert missing.ase Box " + out, 1,
         "meshtool: missing.ase: cannot open: No such file or directory\n"},
        {"convert " + file + " Sphere " + out, 1,
         "meshtool: " + file + ": object \"Sphere\" not found\n"},
        {"convert " + file + " Empty " + out, 1,
         "meshtool: " + file + ": line 18: mesh block has no vertex count (*MESH_NUMVERTEX)\n"},
        {"convert-scene missing.ase " + out, 1,
         "meshtool: missing.ase: cannot open: No such file or directory\n"},
        {"convert " + file, 2, "usage: meshtool convert IN.ase OBJECT OUT.sos\n"},
    };
    for (const Case& c : cases) {
        const testsupport::CommandRun run = Meshtool(c.arguments);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.arguments << "\n" << run.output;
        // Comparing the whole output, not searching it, is what proves that the message is one
        // line with nothing before or after it.
        EXPECT_EQ(run.output, c.message) << c.arguments;
    }
}

TEST(AseMeshtool, ConvertWritesAMeshFileThatLoads) {
    // The object refers to material 1, the second of two, so the colour expected below also shows
    // that the reference is followed and not just the first material taken.
    const std::string file =
        WriteFile("convert.ase", Materials(2) + Object("Box", kTriangle, "\t*MATERIAL_REF 1\n"));
    const std::string out = testsupport::TempPath("convert.sos");
    const testsupport::CommandRun run = Meshtool("convert " + file + " Box " + out);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    // A lone triangle reports 0 edges: each of its three sides touches one face, and sides without
    // a second face are not counted.
    EXPECT_EQ(run.output,
              out + ": 3 vertices, 1 faces, 0 edges, colour 0.1000 0.5000 0.9000 1.0000\n");
    Mesh mesh;
    // Reading the file back checks its contents, which the summary line alone would not prove. The
    // assertion stops the test here because the normals are indexed next.
    ASSERT_TRUE(mesh.Load(out.c_str()));
    EXPECT_EQ(mesh.faces.size(), 1u);
    asetest::ExpectVec3(mesh.faceNormals[0], 0.0f, 1.0f, 0.0f);
}

TEST(AseMeshtool, ConvertSceneWritesEveryUsableObjectWithItsColour) {
    // The unusable object stands between two good ones, so the run must carry on past it, and the
    // two different material references show that colours are not mixed up.
    const std::string file =
        WriteFile("scene.ase", Materials(2) + Object("A", kTriangle, "\t*MATERIAL_REF 1\n") +
                                   Object("Empty", "*MESH_NUMFACES 1\n") +
                                   Object("C", kTriangle, "\t*MATERIAL_REF 0\n"));
    const std::string folder = testsupport::TempPath("scene-out");
    const testsupport::CommandRun run = Meshtool("convert-scene " + file + " " + folder);
    EXPECT_EQ(run.exitCode, 1) << run.output;  // the empty object is not written
    // Files are numbered by the object's place in the input, not by how many were written: A is 0,
    // Empty is 1 and C is 2, so the numbers keep a gap. The lines are searched for one by one, in
    // whatever order they appear.
    for (const std::string& line :
         {folder + "/0.sos: 3 vertices, 1 faces, colour 0.1000 0.5000 0.9000 1.0000\n",
          folder + "/2.sos: 3 vertices, 1 faces, colour 0.0000 0.5000 1.0000 1.0000\n",
          "meshtool: " + file + ": object 1 has no usable vertex or face count; not written\n"}) {
        EXPECT_NE(run.output.find(line), std::string::npos) << line << " in\n" << run.output;
    }
    Mesh mesh;
    EXPECT_TRUE(mesh.Load((folder + "/2.sos").c_str()));
    // The skipped object must not leave a loadable file under its number.
    EXPECT_FALSE(mesh.Load((folder + "/1.sos").c_str(), nullptr));
}

TEST(AseMeshtool, InfoDescribesObjectsAndMaterials) {
    // The camera comes before Box in the file, yet Box is still expected as object 0: only
    // geometric objects take a number, and the camera appears in the count of other objects.
    const std::string file =
        WriteFile("info.ase", Materials(2) + "*CAMERAOBJECT {\n}\n" +
                                  Object("Box", kTriangle, "\t*MATERIAL_REF 1\n"));
    const testsupport::CommandRun run = Meshtool("info " + file);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    for (const char* line :
         {"materials: 2 in the count, 2 colours found\n",
          "  material 1: diffuse 0.1000 0.5000 0.9000\n",
          "object 0 \"Box\": 3 vertices, 1 faces, 0 texture vertices, normals: no, material 1\n",
          "geometric objects: 1\n", "other objects (not imported): 1\n"}) {
        EXPECT_NE(run.output.find(line), std::string::npos) << line << " in\n" << run.output;
    }
}

// The exit codes and messages of the hand-worked layout cases: a file the text ends inside
// converts what it can and fails naming what was lost; a helper's name converts nothing.
TEST(AseMeshtool, LayoutCasesExitAsWorkedOut) {
    // Numbers the files by layout case. The runs of one case share the input file and the output
    // name.
    int n = 0;
    for (const asetest::LayoutCase& c : asetest::LayoutCases()) {
        const std::string file = WriteFile("layout" + std::to_string(n) + ".ase", c.text);
        for (const asetest::ToolRun& run : c.runs) {
            SCOPED_TRACE(std::string(c.what) + ": " + run.command);
            const std::string out = testsupport::TempPath("layout" + std::to_string(n) + "-out");
            std::string arguments = std::string(run.command) + " " + file;
            // convert takes an object name and an output file, convert-scene takes an output
            // folder, and another command gets the input file alone. The name is quoted because it
            // reaches the shell.
            if (std::string(run.command) == "convert") {
                arguments += " '" + std::string(c.object) + "' " + out + ".sos";
            } else if (std::string(run.command) == "convert-scene") {
                arguments += " " + out;
            }
            const testsupport::CommandRun result = Meshtool(arguments);
            EXPECT_EQ(result.exitCode, run.exitCode) << result.output;
            std::string line = run.line;
            // The expected line is written before the temporary path is known, so FILE marks its
            // place: "FILE: text" becomes the path followed by ": text". Only the first FILE is
            // replaced, and a line without one is searched for unchanged.
            if (const std::size_t at = line.find("FILE"); at != std::string::npos) {
                line.replace(at, 4, file);
            }
            EXPECT_NE(result.output.find(line), std::string::npos) << line << " in\n"
                                                                   << result.output;
        }
        ++n;
    }
}

}  // namespace
