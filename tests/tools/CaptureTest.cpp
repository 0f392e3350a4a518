// shadow-capture run as a user runs it: its pictures, its keys and its refusals.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/GLTest.h"
#include "tests/support/RunCommand.h"

namespace {

testsupport::CommandRun RunCapture(const std::string& arguments,
                                   const std::string& directory = ".") {
    return testsupport::RunCommand("cd '" + directory + "' && '" + std::string(SV_CAPTURE) + "' " +
                                   arguments);
}

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;  // RGB (PNG) or counts (PGM), top row first
};

bool ReadPng(const std::string& path, Picture& picture) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
    image.format = PNG_FORMAT_RGB;
    picture.width = static_cast<int>(image.width);
    picture.height = static_cast<int>(image.height);
    picture.pixels.resize(PNG_IMAGE_SIZE(image));
    return png_image_finish_read(&image, nullptr, picture.pixels.data(), 0, nullptr) != 0;
}

bool ReadPgm(const std::string& path, Picture& picture) {
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    int maxValue = 0;
    in >> magic >> picture.width >> picture.height >> maxValue;
    in.get();
    if (!in || magic != "P5" || maxValue != 255) return false;
    picture.pixels.resize(std::size_t(picture.width) * picture.height);
    in.read(reinterpret_cast<char*>(picture.pixels.data()),
            static_cast<std::streamsize>(picture.pixels.size()));
    return static_cast<std::size_t>(in.gcount()) == picture.pixels.size();
}

TEST(CaptureTest, WritesTheShadowedFrameAndItsStencil) {
    const std::string png = testsupport::TempPath("shot.png");
    const std::string pgm = testsupport::TempPath("shot.pgm");
    const testsupport::CommandRun run =
        RunCapture("--keys V --frames 5 --out '" + png + "' --stencil '" + pgm + "'");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(run.output, "");

    Picture colour;
    Picture stencil;
    ASSERT_TRUE(ReadPng(png, colour));
    ASSERT_TRUE(ReadPgm(pgm, stencil));
    EXPECT_EQ(colour.width, 700);
    EXPECT_EQ(colour.height, 500);
    ASSERT_EQ(stencil.width, 700);
    ASSERT_EQ(stencil.height, 500);

    // The shadows fall on the ground to the lower left of the fighter, away from the sky (top
    // rows), where the counts are 0; shadowed pixels are darker than their lit neighbourhood.
    int shadowedLowerLeft = 0;
    int countedSky = 0;
    for (int y = 0; y < 500; ++y) {
        for (int x = 0; x < 700; ++x) {
            const bool counted = stencil.pixels[std::size_t(y) * 700 + x] != 0;
            if (y < 150) countedSky += counted;
            if (y > 350 && x < 350) shadowedLowerLeft += counted;
        }
    }
    EXPECT_EQ(countedSky, 0);
    EXPECT_GT(shadowedLowerLeft, 2000);

    // The same frames without shadows: counted pixels are darker than there, the others the
    // same (above the overlay bar, whose text is the same in both).
    const std::string litPng = testsupport::TempPath("lit.png");
    const testsupport::CommandRun litRun = RunCapture("--frames 5 --out '" + litPng + "'");
    ASSERT_EQ(litRun.exitCode, 0) << litRun.output;
    Picture lit;
    ASSERT_TRUE(ReadPng(litPng, lit));
    ASSERT_EQ(lit.pixels.size(), colour.pixels.size());
    // Faces turned away from the light show ambient only, lit or not: counted pixels there
    // are no darker, but never brighter.
    int counted = 0, darker = 0, brighter = 0, uncounted = 0, unchanged = 0;
    for (std::size_t i = 0; i < 700 * 465; ++i) {
        int shadowedSum = 0, litSum = 0;
        for (int c = 0; c < 3; ++c) {
            shadowedSum += colour.pixels[3 * i + c];
            litSum += lit.pixels[3 * i + c];
        }
        if (stencil.pixels[i] != 0) {
            ++counted;
            darker += shadowedSum + 15 <= litSum;
            brighter += shadowedSum > litSum + 3;
        } else {
            ++uncounted;
            unchanged += std::abs(shadowedSum - litSum) <= 3;
        }
    }
    EXPECT_GE(darker, counted * 3 / 4) << darker << " of " << counted << " shadowed pixels darker";
    EXPECT_EQ(brighter, 0);
    EXPECT_GE(unchanged, uncounted * 99 / 100) << unchanged << " of " << uncounted << " unchanged";
}

TEST(CaptureTest, KeysReachTheProgramOnePerFrame) {
    const std::string plain = testsupport::TempPath("plain.png");
    const std::string top = testsupport::TempPath("top.png");
    const std::string back = testsupport::TempPath("back.png");
    ASSERT_EQ(RunCapture("--size 160x120 --frames 3 --out '" + plain + "'").exitCode, 0);
    ASSERT_EQ(RunCapture("--size 160x120 --frames 3 --keys C --out '" + top + "'").exitCode, 0);
    // C twice: back at the free camera, so the same picture as without keys. (The markers are
    // lit from where the frame before left the light, hence a third frame.)
    ASSERT_EQ(RunCapture("--size 160x120 --frames 3 --keys c,C --out '" + back + "'").exitCode, 0);
    Picture a;
    Picture b;
    Picture c;
    ASSERT_TRUE(ReadPng(plain, a));
    ASSERT_TRUE(ReadPng(top, b));
    ASSERT_TRUE(ReadPng(back, c));
    EXPECT_EQ(a.width, 160);
    EXPECT_EQ(a.height, 120);
    EXPECT_NE(a.pixels, b.pixels);
    EXPECT_EQ(a.pixels, c.pixels);
}

// The keys of the views and panels are names like any other: each changes the picture, and
// pressed twice (or view 1 after view 4) gives it back.
TEST(CaptureTest, ViewAndPanelKeysReachTheFrame) {
    auto shot = [](const std::string& keys) {
        const std::string png = testsupport::TempPath("keys.png");
        const testsupport::CommandRun run =
            RunCapture("--size 160x120 --frames 4 --keys " + keys + " --out '" + png + "'");
        EXPECT_EQ(run.exitCode, 0) << keys << "\n" << run.output;
        Picture p;
        EXPECT_TRUE(ReadPng(png, p)) << keys;
        return p.pixels;
    };
    const std::vector<std::uint8_t> plain = shot("V");
    for (const char* keys : {"V,F1", "V,G", "V,4"}) EXPECT_NE(shot(keys), plain) << keys;
    for (const char* keys : {"V,f1,F1", "V,G,g", "V,4,1"}) EXPECT_EQ(shot(keys), plain) << keys;
}

// --camera 0,2,10,0,0 is the start view; a camera and the counting switches reach the frame.
TEST(CaptureTest, CameraAndCountingOptionsReachTheFrame) {
    const std::string start = testsupport::TempPath("start.png");
    const std::string placed = testsupport::TempPath("placed.png");
    const std::string moved = testsupport::TempPath("moved.png");
    ASSERT_EQ(RunCapture("--size 160x120 --out '" + start + "'").exitCode, 0);
    ASSERT_EQ(RunCapture("--size 160x120 --camera 0,2,10,0,0 --out '" + placed + "'").exitCode, 0);
    ASSERT_EQ(RunCapture("--size 160x120 --camera 0,2,10,20,30 --out '" + moved + "'").exitCode, 0);
    Picture a, b, c;
    ASSERT_TRUE(ReadPng(start, a));
    ASSERT_TRUE(ReadPng(placed, b));
    ASSERT_TRUE(ReadPng(moved, c));
    EXPECT_EQ(a.pixels, b.pixels);
    EXPECT_NE(a.pixels, c.pixels);

    // The literal steps give the faster frames' picture (tests/demo/FastFrameTest.cpp has the
    // pixel-by-pixel account).
    const std::string reference = testsupport::TempPath("reference.png");
    ASSERT_EQ(RunCapture("--size 160x120 --keys V --reference --out '" + reference + "'").exitCode,
              0);
    ASSERT_EQ(RunCapture("--size 160x120 --keys V --out '" + start + "'").exitCode, 0);
    Picture fast, literal;
    ASSERT_TRUE(ReadPng(start, fast));
    ASSERT_TRUE(ReadPng(reference, literal));
    int differing = 0;
    for (std::size_t i = 0; i < fast.pixels.size(); i += 3) {
        differing += fast.pixels[i] != literal.pixels[i] ||
                     fast.pixels[i + 1] != literal.pixels[i + 1] ||
                     fast.pixels[i + 2] != literal.pixels[i + 2];
    }
    EXPECT_LE(differing, 10);

    // From inside the fighter's volume, depth-pass loses shadow that the other two count, with
    // one stencil pass or two.
    const std::string inside = "--keys V --camera -3.32,-2.46,-2.77,0,60 --size 350x250";
    const char* runs[4] = {"--method pass", "--method auto", "--method fail",
                           "--method auto --passes 1"};
    Picture counts[4];
    for (int r = 0; r < 4; ++r) {
        const std::string pgm = testsupport::TempPath("counts" + std::to_string(r) + ".pgm");
        const testsupport::CommandRun run =
            RunCapture(inside + " " + runs[r] + " --out '" + testsupport::TempPath("inside.png") +
                       "' --stencil '" + pgm + "'");
        ASSERT_EQ(run.exitCode, 0) << runs[r] << "\n" << run.output;
        ASSERT_TRUE(ReadPgm(pgm, counts[r]));
    }
    auto shadowed = [](const Picture& p) {
        int n = 0;
        for (std::uint8_t v : p.pixels) n += v != 0;
        return n;
    };
    EXPECT_GT(shadowed(counts[1]), 2 * shadowed(counts[0]) + 1000);
    EXPECT_EQ(shadowed(counts[1]), shadowed(counts[2]));
    EXPECT_EQ(shadowed(counts[1]), shadowed(counts[3]));
}

// --stencil-light names the lights as the frame has them, those the keys add (+) among them:
// each light's counts are its own, and a light the frame lacks is refused before anything is
// written.
TEST(CaptureTest, StencilLightChoosesAmongTheLightsTheKeysAdd) {
    const std::string base = "--size 160x120 --frames 3 --keys V,Plus --camera 0,10,6,0,62";
    Picture counts[2];
    for (int k = 0; k < 2; ++k) {
        const std::string pgm = testsupport::TempPath("light-" + std::to_string(k) + ".pgm");
        const testsupport::CommandRun run =
            RunCapture(base + " --stencil-light " + std::to_string(k) + " --stencil '" + pgm +
                       "' --out '" + testsupport::TempPath("light.png") + "'");
        ASSERT_EQ(run.exitCode, 0) << run.output;
        ASSERT_TRUE(ReadPgm(pgm, counts[k]));
    }
    EXPECT_NE(counts[0].pixels, counts[1].pixels) << "each light counts its own shadows";

    const std::string png = testsupport::TempPath("no-such-light.png");
    const testsupport::CommandRun run = RunCapture(base + " --stencil-light 2 --out '" + png + "'");
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(run.output.find("--stencil-light: 2 names no light of 2"), std::string::npos)
        << run.output;
    EXPECT_FALSE(std::filesystem::exists(png));
}

TEST(CaptureTest, RefusesBadArgumentsWithTheReason) {
    struct Case {
        const char* arguments;
        const char* reason;
    };
    const Case cases[] = {
        {"--frames 2", "--out is required"},
        {"--out x.png --size 700", "--size: \"700\""},
        {"--out x.png --size 0x500", "--size: \"0x500\""},
        {"--out x.png --size 70x50x", "--size"},
        {"--out x.png --ms -1", "--ms: \"-1\""},
        {"--out x.png --frames 0", "--frames: \"0\""},
        {"--out x.png --frames 3z", "--frames: \"3z\""},
        {"--out x.png --keys V,,C", "unknown key name \"\""},
        {"--out x.png --keys Escape", "unknown key name \"Escape\""},
        {"--out x.png --keys V,C,S --frames 2", "3 keys need at least as many --frames"},
        {"--out x.png --colour red", "unknown option \"--colour\""},
        {"--out x.png --camera 0,2,10,0", "--camera: \"0,2,10,0\" is not X,Y,Z,YAW,PITCH"},
        {"--out x.png --camera 0,2,10,0,91", "the pitch from -90 to 90"},
        {"--out x.png --camera 0,2,10,0,0,", "--camera: \"0,2,10,0,0,\""},
        {"--out x.png --camera 0,2,x,0,0", "--camera: \"0,2,x,0,0\""},
        {"--out x.png --camera 0,nan,10,0,0", "--camera: \"0,nan,10,0,0\""},
        {"--out x.png --method zfail", "--method: \"zfail\" is not auto, pass or fail"},
        {"--out x.png --passes 3", "--passes: \"3\" is not auto, 1 or 2"},
        {"--out", "--out: a value is missing"},
    };
    for (const Case& c : cases) {
        const testsupport::CommandRun run = RunCapture(c.arguments);
        EXPECT_EQ(run.exitCode, 2) << c.arguments;
        EXPECT_NE(run.output.find(c.reason), std::string::npos) << c.arguments << "\n"
                                                                << run.output;
        EXPECT_NE(run.output.find("usage: shadow-capture"), std::string::npos);
    }
    EXPECT_FALSE(std::filesystem::exists("x.png"));
}

TEST(CaptureTest, FailsClearlyWithoutDataOrWithAnUnwritableOutput) {
    const std::string empty = testsupport::TempPath("no-data");
    std::filesystem::create_directories(empty);
    testsupport::CommandRun run = RunCapture("--out shot.png", empty);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.output.find("data/grass.bmp"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("Fail to load texture file."), std::string::npos) << run.output;
    EXPECT_FALSE(std::filesystem::exists(empty + "/shot.png"));

    run = RunCapture("--frames 1 --out /nonexistent-dir/shot.png");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.output.find("/nonexistent-dir/shot.png"), std::string::npos) << run.output;
}

}  // namespace
