// meshtool info, run as a user runs it.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "builders/Box.h"
#include "mesh/Mesh.h"
#include "tests/support/GLTest.h"
#include "tests/support/RunCommand.h"

namespace {

using testsupport::TempPath;

// The tests write a mesh or a few raw bytes to a temporary path, run meshtool on it through a
// command line, and check its exit code and text. The tool sees just the file, so a wrong count
// can come from saving as well as from reporting.
testsupport::CommandRun Meshtool(const std::string& arguments) {
    return testsupport::RunCommand(std::string(SV_MESHTOOL) + " " + arguments);
}

// A failed save is recorded but the path is still returned, since gtest's fatal ASSERT macros
// cannot be used in a function that returns a value.
std::string Save(const Mesh& mesh, const char* name) {
    const std::string path = TempPath(name);
    EXPECT_TRUE(mesh.Save(path.c_str()));
    return path;
}

TEST(MeshtoolTest, InfoReportsClosedAndOpenMeshes) {
    Mesh box;
    CreateBox(box, Vec3(0, 0, 0), 2, 4, 6);
    const testsupport::CommandRun closed = Meshtool("info " + Save(box, "box.sos"));
    EXPECT_EQ(closed.exitCode, 0) << closed.output;
    for (const char* line :
         {"vertices: 8\n", "faces: 12\n", "edges: 18\n", "border edges: 0\n",
          "edges on three or more faces: 0\n", "edges wound the same way in both faces: 0\n",
          "bounding box: (-1, -2, -3) to (1, 2, 3)\n", "closed: yes\n"}) {
        // The newline ending each expected string pins the number, so "faces: 12" cannot match
        // 120.
        EXPECT_NE(closed.output.find(line), std::string::npos) << line << " in\n" << closed.output;
    }

    // The box without its top, plus a fin on the edge 0-1 and a face against the winding.
    Mesh open = box;
    open.faces.erase(open.faces.begin() + 8, open.faces.begin() + 10);
    open.faces.push_back({0, 1, 5});
    // Editing faces leaves faceNormals alone, so its length is matched here to 12 - 2 + 1 = 11
    // faces.
    open.faceNormals.resize(open.faces.size());
    open.BuildTopology();
    const testsupport::CommandRun report = Meshtool("info " + Save(open, "open.sos"));
    EXPECT_EQ(report.exitCode, 0) << report.output;
    for (const char* line :
         {"faces: 11\n", "border edges: 5\n", "edges on three or more faces: 2\n",
          "edges wound the same way in both faces: 1\n", "closed: no\n"}) {
        EXPECT_NE(report.output.find(line), std::string::npos) << line << " in\n" << report.output;
    }
}

TEST(MeshtoolTest, BadFileGivesOneLineAndFailure) {
    const std::string path = TempPath("short.sos");
    // The temporary stream closes at the end of this statement, so the three bytes are written
    // before the tool runs.
    std::ofstream(path, std::ios::binary) << "abc";
    const testsupport::CommandRun bad = Meshtool("info " + path);
    EXPECT_EQ(bad.exitCode, 1);
    EXPECT_EQ(bad.output,
              "meshtool: " + path + ": only 3 bytes, shorter than the 12-byte header\n");

    const testsupport::CommandRun missing = Meshtool("info " + TempPath("missing.sos"));
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_NE(missing.output.find("missing.sos: cannot open"), std::string::npos) << missing.output;

    // Wrong usage exits with 2, an unreadable file with 1.
    EXPECT_EQ(Meshtool("info").exitCode, 2);
    EXPECT_EQ(Meshtool("frobnicate x").exitCode, 2);
}

}  // namespace
