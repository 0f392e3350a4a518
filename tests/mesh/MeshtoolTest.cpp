// meshtool info, run as a user runs it.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <string>

#include "mesh/Mesh.h"
#include "tests/support/GLTest.h"

namespace {

using testsupport::TempPath;

struct ToolRun {
    // Stays -1 when the pipe cannot be opened or the command does not exit normally.
    int exitCode;
    std::string out;  // stdout and stderr together
};

ToolRun Meshtool(const std::string& arguments) {
    // popen reads stdout alone, so stderr is joined to it for the error messages to reach out.
    const std::string command = std::string(SV_MESHTOOL) + " " + arguments + " 2>&1";
    ToolRun run{-1, {}};
    std::FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return run;
    std::array<char, 256> buffer;
    while (std::fgets(buffer.data(), buffer.size(), pipe)) run.out += buffer.data();
    // Called only after reading to the end, so the tool is never cut off while still writing. The
    // result is a wait status, from which the exit code must be unpacked.
    const int status = pclose(pipe);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

std::string Save(const Mesh& mesh, const char* name) {
    const std::string path = TempPath(name);
    // A failed save is recorded but does not stop the test; the path is returned regardless.
    EXPECT_TRUE(mesh.Save(path.c_str()));
    return path;
}

TEST(MeshtoolTest, InfoReportsClosedAndOpenMeshes) {
    Mesh box;
    box.CreateBox(Vec3(0, 0, 0), 2, 4, 6);
    const ToolRun closed = Meshtool("info " + Save(box, "box.sos"));
    EXPECT_EQ(closed.exitCode, 0) << closed.out;
    // Lines may come in any order among others. The closing newline keeps "faces: 12" from
    // matching "faces: 120". Twelve triangles have 36 sides, shared in pairs: 18 edges.
    for (const char* line :
         {"vertices: 8\n", "faces: 12\n", "edges: 18\n", "border edges: 0\n",
          "edges on three or more faces: 0\n", "edges wound the same way in both faces: 0\n",
          "bounding box: (-1, -2, -3) to (1, 2, 3)\n", "closed: yes\n"}) {
        EXPECT_NE(closed.out.find(line), std::string::npos) << line << " in\n" << closed.out;
    }

    // The box without its top, plus a fin on the edge 0-1 and a face against the winding.
    Mesh open = box;
    // The end of the range is excluded, so faces 8 and 9 go: 12 - 2 + 1 = 11 faces once the next
    // one is added.
    open.faces.erase(open.faces.begin() + 8, open.faces.begin() + 10);
    open.faces.push_back({0, 1, 5});
    open.faceNormals.resize(open.faces.size());
    // The copy still carries the whole box's edges, so they are found again for the changed faces
    // before saving.
    open.BuildTopology();
    const ToolRun report = Meshtool("info " + Save(open, "open.sos"));
    // An open mesh is a finding to report, not a failure of the tool.
    EXPECT_EQ(report.exitCode, 0) << report.out;
    for (const char* line :
         {"faces: 11\n", "border edges: 5\n", "edges on three or more faces: 2\n",
          "edges wound the same way in both faces: 1\n", "closed: no\n"}) {
        EXPECT_NE(report.out.find(line), std::string::npos) << line << " in\n" << report.out;
    }
}

TEST(MeshtoolTest, BadFileGivesOneLineAndFailure) {
    const std::string path = TempPath("short.sos");
    // The temporary stream closes at the end of this statement, so the three bytes are on disk
    // before the tool runs.
    std::ofstream(path, std::ios::binary) << "abc";
    const ToolRun bad = Meshtool("info " + path);
    EXPECT_EQ(bad.exitCode, 1);
    // Equality, not a search: anything more on stdout or stderr fails.
    EXPECT_EQ(bad.out, "meshtool: " + path + ": only 3 bytes, shorter than the 12-byte header\n");

    const ToolRun missing = Meshtool("info " + TempPath("missing.sos"));
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_NE(missing.out.find("missing.sos: cannot open"), std::string::npos) << missing.out;

    // Wrong usage, here a missing path and then an unknown command, exits with 2, apart from the 1
    // for a file that cannot be read.
    EXPECT_EQ(Meshtool("info").exitCode, 2);
    EXPECT_EQ(Meshtool("frobnicate x").exitCode, 2);
}

}  // namespace
