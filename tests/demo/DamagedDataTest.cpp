// The demonstration run from a folder whose data/ holds one damaged file, the other three
// intact. A bad picture must end the program through its two message boxes and the orderly
// teardown with exit code 0; a bad mesh must leave that mesh empty while the program runs on.
// Each run is its own process, so a crash is seen as one and statics start fresh.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/GLTest.h"
#include "tests/support/RunCommand.h"

namespace {

namespace fs = std::filesystem;
using testsupport::CommandRun;
using testsupport::RunCommand;

enum class Damage { Missing, Empty, Half, HeaderOnly };

struct Case {
    const char* file;  // below data/
    Damage damage;
    const char* reason;  // what the file's reader says after "data/<file>: "
};

const char* DamageName(Damage d) {
    switch (d) {
        case Damage::Missing:
            return "Missing";
        case Damage::Empty:
            return "Empty";
        case Damage::Half:
            return "Half";
        case Damage::HeaderOnly:
            return "HeaderOnly";
    }
    return "?";
}

std::vector<char> ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteAll(const fs::path& path, const std::vector<char>& bytes) {
    std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
}

// A working directory holding a copy of the build's data/.
fs::path CopyDataFolder(const std::string& name) {
    const fs::path root = testsupport::TempPath(name);
    fs::remove_all(root);
    fs::create_directories(root / "data");
    for (const char* file : {"grass.bmp", "intro.bmp", "ground.sos", "fighter.sos"}) {
        fs::copy_file(fs::path(SV_DATA_DIR) / file, root / "data" / file);
    }
    return root;
}

// The header of a BMP is its 54 bytes of file and info header; a mesh file's is its 12 bytes
// of counts, kept here with one byte of the first vertex.
void DamageFile(const fs::path& file, Damage damage) {
    std::vector<char> bytes = ReadAll(file);
    switch (damage) {
        case Damage::Missing:
            fs::remove(file);
            return;
        case Damage::Empty:
            bytes.clear();
            break;
        case Damage::Half:
            bytes.resize(bytes.size() / 2);
            break;
        case Damage::HeaderOnly:
            bytes.resize(file.extension() == ".bmp" ? 54 : 13);
            break;
    }
    WriteAll(file, bytes);
}

CommandRun RunIn(const fs::path& directory, const std::string& command) {
    return RunCommand("cd '" + directory.string() + "' && " + command);
}

// What demo-headless prints after the program's teardown.
struct Summary {
    bool read = false;
    int exitCode = -1;
    int readings = -1;
    std::string shadows, window, windowClass;
    unsigned grass = 0, intro = 0;
    unsigned groundVertices = 0, groundFaces = 0, boxVertices = 0, boxFaces = 0;
    unsigned fighterVertices = 0, fighterFaces = 0;
};

Summary ReadSummary(const std::string& output) {
    Summary s;
    const std::size_t at = output.rfind("exit ");
    if (at == std::string::npos) return s;
    char shadows[8] = {}, window[8] = {}, windowClass[16] = {};
    s.read = std::sscanf(output.c_str() + at,
                         "exit %d readings %d shadows %7s window %7s class %15s grass %u intro %u"
                         " ground %u %u box %u %u fighter %u %u",
                         &s.exitCode, &s.readings, shadows, window, windowClass, &s.grass, &s.intro,
                         &s.groundVertices, &s.groundFaces, &s.boxVertices, &s.boxFaces,
                         &s.fighterVertices, &s.fighterFaces) == 13;
    s.shadows = shadows;
    s.window = window;
    s.windowClass = windowClass;
    return s;
}

CommandRun RunDemonstration(const fs::path& directory) {
    return RunIn(directory, std::string("'") + SV_DEMO_HEADLESS + "'");
}

// A shadowed frame of the demonstration as shadow-capture draws it: its PNG and its stencil.
struct Frame {
    std::vector<char> png;
    std::vector<unsigned char> stencil;  // counts, top row first
};

Frame CaptureShadows(const fs::path& directory) {
    const CommandRun run = RunIn(directory, std::string("'") + SV_CAPTURE +
                                                "' --size 350x250 --frames 3 --keys V"
                                                " --out frame.png --stencil frame.pgm");
    EXPECT_EQ(run.exitCode, 0) << directory << "\n" << run.output;
    Frame frame;
    frame.png = ReadAll(directory / "frame.png");
    const std::vector<char> pgm = ReadAll(directory / "frame.pgm");
    const std::string header = "P5\n350 250\n255\n";
    EXPECT_EQ(std::string(pgm.begin(), pgm.begin() + long(std::min(pgm.size(), header.size()))),
              header);
    if (pgm.size() == header.size() + 350 * 250) {
        frame.stencil.assign(pgm.begin() + long(header.size()), pgm.end());
    }
    return frame;
}

int CountShadowed(const Frame& frame) {
    int n = 0;
    for (unsigned char count : frame.stencil) n += count != 0;
    return n;
}

class DamagedDataTest : public ::testing::TestWithParam<Case> {
protected:
    void SetUp() override {
        const Case& c = GetParam();
        name_ = std::string(c.file) + "-" + DamageName(c.damage);
        folder_ = CopyDataFolder(name_);
        DamageFile(folder_ / "data" / c.file, c.damage);
    }
    void TearDown() override { fs::remove_all(folder_); }

    // Runs the program in the folder: it ended by itself with code 0 after its teardown, and
    // the damaged file's reader named it with the case's reason. Returns where it said so.
    std::size_t RunProgram(CommandRun& run, Summary& summary) {
        const Case& c = GetParam();
        run = RunDemonstration(folder_);
        summary = ReadSummary(run.output);
        EXPECT_EQ(run.exitCode, 0) << run.output;  // a crash or a sanitizer report is never 0
        EXPECT_TRUE(summary.read) << run.output;
        EXPECT_EQ(summary.exitCode, 0);
        EXPECT_EQ(summary.window, "gone");
        EXPECT_EQ(summary.windowClass, "gone");
        const std::string line = std::string("data/") + c.file + ": " + c.reason;
        const std::size_t said = run.output.find(line);
        EXPECT_NE(said, std::string::npos) << "expected \"" << line << "\" in\n" << run.output;
        return said;
    }

    std::string name_;
    fs::path folder_;
};

using PictureDamageTest = DamagedDataTest;
using MeshDamageTest = DamagedDataTest;

TEST_P(PictureDamageTest, EndsAfterTwoMessagesWithCodeZero) {
    CommandRun run;
    Summary summary;
    const std::size_t said = RunProgram(run, summary);
    const std::string& out = run.output;
    // The loader's line, then the texture's box, then the start-up's.
    const std::size_t texture = out.find("[ERROR] Fail to load texture file.\n", said);
    EXPECT_NE(texture, std::string::npos) << out;
    EXPECT_NE(out.find("[ERROR] Failed to initialize!\n", texture), std::string::npos) << out;
    // No frame ran (the one reading is the frame timer's restart when the window became
    // active) and the scene was never composed.
    EXPECT_LE(summary.readings, 1);
    EXPECT_EQ(summary.groundVertices + summary.boxVertices + summary.fighterVertices, 0u);
    const bool grass = std::string(GetParam().file) == "grass.bmp";
    EXPECT_EQ(summary.grass != 0, !grass);
    EXPECT_EQ(summary.intro, 0u);
    if (grass) {
        EXPECT_EQ(out.find("data/intro.bmp"), std::string::npos) << out;  // never tried
    }
}

TEST_P(MeshDamageTest, RunsOnWithThatMeshEmpty) {
    CommandRun run;
    Summary summary;
    const std::size_t said = RunProgram(run, summary);
    const std::string& out = run.output;
    // Frames ran with shadows on until Escape; nothing but the reader's line was said.
    EXPECT_EQ(out.find("[ERROR]"), std::string::npos) << out;
    EXPECT_EQ(out.find("data/", said + 1), std::string::npos) << out;
    EXPECT_GE(summary.readings, 60);
    EXPECT_EQ(summary.shadows, "on");
    const bool fighter = std::string(GetParam().file) == "fighter.sos";
    EXPECT_EQ(summary.fighterVertices == 0 && summary.fighterFaces == 0, fighter);
    EXPECT_EQ(summary.groundVertices == 0 && summary.groundFaces == 0, !fighter);
    EXPECT_EQ(summary.boxVertices, 8u);
    EXPECT_EQ(summary.boxFaces, 12u);
}

// The frame drawn without the damaged mesh is exactly the frame of a scene whose mesh file is
// a valid empty one (12 zero bytes), and not the frame of the whole scene.
TEST_P(MeshDamageTest, DrawsTheSceneWithoutTheMesh) {
    const Case& c = GetParam();
    const fs::path reference = CopyDataFolder(name_ + "-reference");
    WriteAll(reference / "data" / c.file, std::vector<char>(12, 0));
    const fs::path whole = CopyDataFolder(name_ + "-whole");

    const Frame damaged = CaptureShadows(folder_);
    const Frame empty = CaptureShadows(reference);
    const Frame intact = CaptureShadows(whole);
    fs::remove_all(reference);
    fs::remove_all(whole);
    ASSERT_FALSE(damaged.png.empty());
    ASSERT_FALSE(damaged.stencil.empty());
    EXPECT_TRUE(damaged.png == empty.png);
    EXPECT_TRUE(damaged.stencil == empty.stencil);
    EXPECT_FALSE(damaged.png == intact.png);
    if (std::string(c.file) == "fighter.sos") {
        // Only the box casts a shadow now: some of the ground is still shadowed, less of it.
        EXPECT_GT(CountShadowed(damaged), 0);
        EXPECT_LT(CountShadowed(damaged), CountShadowed(intact));
    }
}

std::vector<Case> PictureCases() {
    std::vector<Case> cases;
    for (const char* file : {"grass.bmp", "intro.bmp"}) {
        cases.push_back({file, Damage::Missing, "cannot open: No such file or directory"});
        cases.push_back({file, Damage::Empty, "not a BMP picture"});
        cases.push_back({file, Damage::Half, "file ends before the picture's rows"});
        cases.push_back({file, Damage::HeaderOnly, "file ends before the picture's rows"});
    }
    return cases;
}

std::vector<Case> MeshCases() {
    std::vector<Case> cases;
    for (const char* file : {"ground.sos", "fighter.sos"}) {
        cases.push_back({file, Damage::Missing, "cannot open: No such file or directory"});
        cases.push_back({file, Damage::Empty, "only 0 bytes, shorter than the 12-byte header"});
        cases.push_back({file, Damage::Half, "header announces"});
        cases.push_back({file, Damage::HeaderOnly, "header announces"});
    }
    return cases;
}

std::string CaseName(const ::testing::TestParamInfo<Case>& info) {
    std::string name = info.param.file;
    name = name.substr(0, name.find('.'));
    name[0] = static_cast<char>(name[0] - 'a' + 'A');
    return name + DamageName(info.param.damage);
}

INSTANTIATE_TEST_SUITE_P(DataFiles, PictureDamageTest, ::testing::ValuesIn(PictureCases()),
                         CaseName);
INSTANTIATE_TEST_SUITE_P(DataFiles, MeshDamageTest, ::testing::ValuesIn(MeshCases()), CaseName);

}  // namespace
