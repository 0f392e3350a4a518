// shadow-capture --model through the demonstration's real start-up: the fighter's own file gives
// the composed picture byte for byte, and a file that cannot be read is reported and fails the
// run while the frame shows the fighter as without the option.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "tests/support/GLTest.h"
#include "tests/support/RunCommand.h"

namespace {

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct Shot {
    std::string colour;   // the PNG's bytes
    std::string stencil;  // the PGM's
    std::string output;
    int exitCode = -1;
};

// One capture with shadows on, from `camera`, with `model` ("" for none).
Shot Capture(const std::string& name, const std::string& camera, const std::string& model) {
    const std::string png = testsupport::TempPath(name + ".png");
    const std::string pgm = testsupport::TempPath(name + ".pgm");
    std::string command = "'" + std::string(SV_CAPTURE) + "' --keys V --frames 4 --size 350x250" +
                          " --camera " + camera + " --out '" + png + "' --stencil '" + pgm + "'";
    if (!model.empty()) command += " --model '" + model + "'";
    const testsupport::CommandRun run = testsupport::RunCommand(command);
    return {ReadAll(png), ReadAll(pgm), run.output, run.exitCode};
}

// The start view, and inside the fighter's volume looking down (counted depth-fail there).
const char* const kCameras[] = {"0,2,10,0,0", "-3.32,-2.46,-2.77,0,60"};

TEST(ModelCaptureTest, TheFightersOwnFileGivesTheComposedPictureByteForByte) {
    for (const char* camera : kCameras) {
        SCOPED_TRACE(camera);
        const Shot composed = Capture("composed", camera, "");
        const Shot model = Capture("fighter-model", camera, "data/fighter.sos");
        ASSERT_EQ(composed.exitCode, 0) << composed.output;
        ASSERT_EQ(model.exitCode, 0) << model.output;
        EXPECT_EQ(model.output, "");
        ASSERT_FALSE(composed.colour.empty());
        EXPECT_TRUE(model.colour == composed.colour) << "colour bytes differ";
        EXPECT_TRUE(model.stencil == composed.stencil) << "stencil bytes differ";
    }
}

TEST(ModelCaptureTest, AFileThatCannotBeReadIsToldAndTheFighterShown) {
    const Shot composed = Capture("plain", kCameras[0], "");
    ASSERT_EQ(composed.exitCode, 0) << composed.output;
    struct Case {
        const char* file;
        const char* text;    // written to the file; null: no file at all
        const char* reason;  // what the reader's line says after "FILE: "
    };
    const Case cases[] = {
        {"missing.obj", nullptr, "cannot open"},
        {"lines.obj", "v 0 0 0\nv 1 0 0\nl 1 2\n", "no triangles"},
        {"short.sos", "\x03\x00\x00", "header"},
        {"nothing.ase", "*3DSMAX_ASCIIEXPORT 200\n", "GEOMOBJECT"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string path = testsupport::TempPath(c.file);
        if (c.text != nullptr) std::ofstream(path, std::ios::binary) << c.text;
        const Shot shot = Capture("refused", kCameras[0], path);
        // The frame is written all the same, but the run fails: it was not asked for the fighter.
        EXPECT_EQ(shot.exitCode, 1) << shot.output;
        EXPECT_NE(shot.output.find("the model could not be read"), std::string::npos);
        const std::string line = path + ": ";
        // Once as the reader's line, once as the headless message box prints it.
        EXPECT_NE(shot.output.find(line), std::string::npos) << shot.output;
        EXPECT_NE(shot.output.find("[ERROR] " + line), std::string::npos) << shot.output;
        EXPECT_NE(shot.output.find(c.reason), std::string::npos) << shot.output;
        EXPECT_TRUE(shot.colour == composed.colour) << "not the fighter's picture";
        EXPECT_TRUE(shot.stencil == composed.stencil);
    }
}

}  // namespace
