// Every tool's command line as a user meets it: --help succeeds, a bad option is named, and a
// file the tool was asked for but cannot read fails the run.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/GLTest.h"
#include "tests/support/RunCommand.h"

namespace {

// One command line and what it must give. The program goes into the command unquoted, so it may be
// several words, such as bash followed by a quoted script path.
struct Case {
    std::string program;  // empty: not built in this tree
    std::string arguments;
    int exitCode;
    std::string says;   // in the output
    std::string never;  // not in the output; empty: no such text
};

// Keeps a path with spaces as one shell word. The text must not hold a single quote itself, which
// would end the quoting early.
std::string Quoted(const std::string& s) { return "'" + s + "'"; }

#ifdef SV_DEMO_FPS
// Only SV_DEMO_FPS is tested, so the build has to define both benchmark macros together or
// neither.
const std::string kDemoFps = SV_DEMO_FPS;
const std::string kBenchTorus = SV_BENCH_TORUS;
#else
const std::string kDemoFps, kBenchTorus;  // the benchmarks are not built here
#endif

TEST(CommandLineTest, HelpBadOptionsAndUnreadableFiles) {
    const std::string capture = SV_CAPTURE;
    const std::string meshtool = SV_MESHTOOL;
    const std::string assetgen = SV_ASSETGEN;
    const std::string comparePeer =
        "bash " + Quoted(std::string(SV_SOURCE_DIR) + "/bench/compare-peer.sh");
    const std::string compareLights =
        "bash " + Quoted(std::string(SV_SOURCE_DIR) + "/bench/compare-lights.sh");
    // The path is only named and no file is created there, so the rows that use it exercise a
    // failed model read.
    const std::string missing = Quoted(testsupport::TempPath("missing.obj"));
    const std::string shot = Quoted(testsupport::TempPath("command-line.png"));
    // Kept unquoted because the expected message contains the bare path; the row quotes it for the
    // shell.
    const std::string noObject = testsupport::TempPath("no-object.ase");
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // a tool reads it. It holds a camera and no geometry: readable, but with nothing to describe.
    std::ofstream(noObject) << "*3DSMAX_ASCIIEXPORT 200\n*CAMERAOBJECT {\n}\n";
    const std::string nowhere = testsupport::TempPath("no-such-folder");

    // The exit codes follow one scheme across the tools: 0 for help, 2 for a bad option or value,
    // 1 when a named file or folder cannot be used. The demo-fps row with a missing model also
    // forbids the hint about data/, which would send the user to the wrong cause.
    const Case cases[] = {
        {capture, "--help", 0, "usage: shadow-capture", ""},
        {capture, "--out x.png --colour red", 2, "unknown option \"--colour\"", ""},
        {capture, "--size 160x120 --frames 1 --model " + missing + " --out " + shot, 1,
         "the model could not be read", ""},
        {meshtool, "--help", 0, "usage: meshtool", ""},
        {meshtool, "frobnicate x", 2, "unknown command 'frobnicate'", ""},
        {meshtool, "info " + Quoted(noObject), 1, noObject + ": no geometric object", ""},
        {assetgen, "--help", 0, "usage: assetgen", ""},
        {assetgen, "--colour", 2, "unknown option \"--colour\"", ""},
        {kDemoFps, "--help", 0, "usage: demo-fps", ""},
        {kDemoFps, "--shadows on --colour red", 2, "unknown option \"--colour\"", ""},
        {kDemoFps, "--shadows maybe", 2, "--shadows: \"maybe\" is not on or off", ""},
        {kDemoFps, "--shadows on --frames 3z", 2, "--frames: \"3z\"", ""},
        {kDemoFps, "--shadows on --camera 0,2,10,0,0,", 2, "--camera: \"0,2,10,0,0,\"", ""},
        {kDemoFps, "--shadows on --size 70x50x", 2, "--size: \"70x50x\"", ""},
        {kDemoFps, "--shadows on --casters", 2, "--casters: a value is missing", ""},
        {kDemoFps, "--shadows on --frames 1 --warmup 0 --model " + missing, 1,
         "the model could not be read", "is data/ here?"},
        {kBenchTorus, "--help", 0, "usage: bench-torus", ""},
        {kBenchTorus, "--colour open", 2, "usage: bench-torus", ""},
        {comparePeer, "--help", 0, "usage:", ""},
        {comparePeer, Quoted(nowhere) + " .", 1, nowhere + ": no such folder", ""},
        {compareLights, "--help", 0, "usage:", ""},
        {compareLights, Quoted(nowhere), 1, nowhere + ": no such folder", ""},
        {compareLights, ". 0", 2, "ROUNDS \"0\"", ""},
    };
    for (const Case& c : cases) {
        // An empty program would leave the arguments to be run as a command, so rows for tools
        // that are not built are passed over.
        if (c.program.empty()) continue;
        const std::string command = c.program + " " + c.arguments;
        SCOPED_TRACE(command);
        const testsupport::CommandRun run = testsupport::RunCommand(command);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.output;
        EXPECT_NE(run.output.find(c.says), std::string::npos) << run.output;
        // The guard is needed because an empty string is found at position 0 of every output,
        // which would fail each row that forbids nothing.
        if (!c.never.empty()) {
            EXPECT_EQ(run.output.find(c.never), std::string::npos) << run.output;
        }
    }
    // --help is not a folder to write the data files into, nor a file to write a model to.
    EXPECT_FALSE(std::filesystem::exists("--help"));
    // The name is relative, so this looks in the test's working directory, where a tool that took
    // the option for an output path would have put it.
    EXPECT_FALSE(std::filesystem::exists("--colour"));
}

}  // namespace
