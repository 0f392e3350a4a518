// shadows-example run as a user runs it: the frame it writes, judged by its pixels, and the
// models and arguments it refuses.
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "builders/Box.h"
#include "mesh/Mesh.h"
#include "tests/support/GLTest.h"
#include "tests/support/RunCommand.h"

namespace {

testsupport::CommandRun RunExample(const std::string& arguments) {
    return testsupport::RunCommand("'" + std::string(SV_EXAMPLE) + "' " + arguments);
}

using Rgb = std::array<int, 3>;

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<Rgb> pixels;  // top row first
    const Rgb& At(int x, int y) const { return pixels[std::size_t(y) * width + x]; }
};

bool ReadPng(const std::string& path, Picture& picture) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
    image.format = PNG_FORMAT_RGB;
    std::vector<png_byte> bytes(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, bytes.data(), 0, nullptr)) return false;
    picture.width = int(image.width);
    picture.height = int(image.height);
    for (std::size_t i = 0; i + 2 < bytes.size(); i += 3) {
        picture.pixels.push_back({bytes[i], bytes[i + 1], bytes[i + 2]});
    }
    return true;
}

int Sum(const Rgb& p) { return p[0] + p[1] + p[2]; }

bool Near(const Rgb& a, const Rgb& b) {
    return std::abs(a[0] - b[0]) <= 2 && std::abs(a[1] - b[1]) <= 2 && std::abs(a[2] - b[2]) <= 2;
}

// What a frame shows, by colour. On a flat ground under a directional light every unshadowed
// ground pixel has one colour (the ground as it would be drawn without shadows), the commonest
// in the bottom rows; a shadowed one has that hue, clearly darker.
struct Census {
    Rgb litGround{};
    int model = 0, shadow = 0;
    int brightestRed = 0;            // of the model
    double modelX = 0, shadowX = 0;  // mean columns
};

Census Count(const Picture& picture) {
    Census census;
    std::map<Rgb, int> bottom;
    for (int y = picture.height - 40; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) ++bottom[picture.At(x, y)];
    }
    int most = 0;
    for (const auto& [colour, n] : bottom) {
        if (n <= most) continue;
        most = n;
        census.litGround = colour;
    }
    const Rgb& lit = census.litGround;
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            const Rgb& p = picture.At(x, y);
            const double k = double(Sum(p)) / Sum(lit);
            bool groundHue = true;
            for (int c = 0; c < 3; ++c) groundHue = groundHue && std::abs(p[c] - k * lit[c]) <= 4;
            if (groundHue && k >= 0.3 && k <= 0.85) {
                ++census.shadow;
                census.shadowX += x;
            } else if (p[0] > p[1] + p[2] + 40) {
                ++census.model;  // the models here are red
                census.brightestRed = std::max(census.brightestRed, p[0]);
                census.modelX += x;
            }
        }
    }
    census.modelX /= std::max(census.model, 1);
    census.shadowX /= std::max(census.shadow, 1);
    return census;
}

// Three models, each standing over the ground with its shadow on it, cast away from the light
// (which shines from the right): the fighter (the default), an open sheet with a hole read through
// the model reader, and a box a hundredth of a unit across, which the scale up to the example's
// size must not leave lit by the ambient light alone.
TEST(ShadowsExample, DrawsTheModelAndItsShadowIntoThePng) {
    Mesh box;
    CreateBox(box, Vec3(0.0f, 0.0f, 0.0f), 0.01f, 0.01f, 0.01f);
    const std::string boxPath = testsupport::TempPath("box.sos");
    ASSERT_TRUE(box.Save(boxPath.c_str()));
    const std::string models[] = {"", testsupport::FixturePath("models/canopy.obj"), boxPath};
    std::vector<std::vector<Rgb>> frames;
    for (const std::string& model : models) {
        SCOPED_TRACE(model.empty() ? "the fighter" : model);
        const std::string png =
            testsupport::TempPath("frame" + std::to_string(frames.size()) + ".png");
        const std::string argument = model.empty() ? "" : "'" + model + "'";
        const testsupport::CommandRun run = RunExample(argument + " --out '" + png + "'");
        ASSERT_EQ(run.exitCode, 0) << run.output;
        EXPECT_EQ(run.output, "");
        Picture picture;
        ASSERT_TRUE(ReadPng(png, picture));
        EXPECT_EQ(picture.width, 640);
        EXPECT_EQ(picture.height, 480);

        // The sky (the clear colour) at the top, the ground at the bottom, green and lit.
        for (int x = 0; x < picture.width; x += 64) {
            EXPECT_TRUE(Near(picture.At(x, 0), Rgb{26, 77, 128})) << "column " << x;
        }
        const Census census = Count(picture);
        const Rgb& ground = census.litGround;
        EXPECT_TRUE(ground[1] > ground[0] && ground[1] > ground[2] && Sum(ground) > 200)
            << ground[0] << " " << ground[1] << " " << ground[2];
        EXPECT_GT(census.model, 2000);
        EXPECT_GT(census.brightestRed, 200) << "the model is lit by more than the ambient light";
        // About as large as the model seen from here: a volume that leaks darkens far more.
        EXPECT_GT(census.shadow, 1500);
        EXPECT_LT(census.shadow, 2 * census.model);
        EXPECT_LT(census.shadowX + 20, census.modelX);
        frames.push_back(picture.pixels);
    }
    EXPECT_TRUE(frames[1] != frames[0]) << "the sheet draws as the fighter";
    EXPECT_TRUE(frames[2] != frames[0]) << "the box draws as the fighter";
}

// A model is refused with a line naming it and exit code 1, a bad command line with its usage
// and 2; no picture is left behind.
TEST(ShadowsExample, RefusesWhatItCannotDraw) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    auto save = [](const char* name, int vertices, float corner, bool face) {
        Mesh mesh;
        mesh.vertices.resize(std::size_t(vertices));
        for (Vertex& v : mesh.vertices) v.position.Set(corner, corner, corner);
        if (face) mesh.faces = {Face{0, 1, 2}};
        mesh.faceNormals.resize(mesh.faces.size());
        mesh.BuildTopology();
        const std::string path = testsupport::TempPath(name);
        EXPECT_TRUE(mesh.Save(path.c_str()));
        return path;
    };
    const std::string text = testsupport::TempPath("notes.obj");
    std::ofstream(text) << "these are notes, not a model\n";
    const std::string png = testsupport::TempPath("refused.png");
    struct Case {
        std::string arguments;
        int exitCode;
        std::string said;
    };
    const Case cases[] = {
        {"no-such-model.sos", 1, "no-such-model.sos: "},
        {"no-such-model.obj", 1, "no-such-model.obj: "},
        {"'" + text + "'", 1, text + ": "},
        {"'" + save("no-faces.sos", 3, 1.0f, false) + "'", 1, "no triangles of a finite size"},
        {"'" + save("a-point.sos", 3, 1.0f, true) + "'", 1, "no triangles of a finite size"},
        {"'" + save("not-a-number.sos", 3, nan, true) + "'", 1, "a position that is not finite"},
        {"--size 64x64", 2, "usage: shadows-example [MODEL] [--out FILE.png]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        std::filesystem::remove(png);
        const testsupport::CommandRun run = RunExample(c.arguments + " --out '" + png + "'");
        EXPECT_EQ(run.exitCode, c.exitCode);
        EXPECT_NE(run.output.find(c.said), std::string::npos) << run.output;
        EXPECT_FALSE(std::filesystem::exists(png));
    }
    // --out without a file, and a file that cannot be written.
    EXPECT_EQ(RunExample("--out").exitCode, 2);
    const testsupport::CommandRun unwritable = RunExample("--out /no-such-folder/frame.png");
    EXPECT_EQ(unwritable.exitCode, 1);
    EXPECT_NE(unwritable.output.find("/no-such-folder/frame.png: cannot write PNG"),
              std::string::npos)
        << unwritable.output;
}

}  // namespace
