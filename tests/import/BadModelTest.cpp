// Damaged files and failing readers: every failure is one line naming the file and the reason,
// the mesh read into stays exactly as it was, and this process goes on.
#include <gtest/gtest.h>

#include <string>

#include "builders/Box.h"
#include "import/Model.h"
#include "import/ReaderProcess.h"
#include "import/Reply.h"
#include "tests/import/FormatWriters.h"
#include "tests/import/ModelFiles.h"
#include "tests/mesh/MeshTestUtil.h"
#include "tests/support/Portable.h"
#include "tests/support/RunCommand.h"

namespace {

using modeltest::Shape;

Mesh Before() {
    Mesh box;
    CreateBox(box, Vec3(0, 0, 0), 1, 2, 3);
    box.colour = Colour{0.1f, 0.2f, 0.3f, 0.4f};
    return box;
}

// Reads path into a copy of Before(); on failure checks the error line and that the copy is
// untouched, and returns "" for a success.
std::string Refusal(const std::string& path, const import::ReadOptions& options = {}) {
    const Mesh before = Before();
    Mesh mesh = before;
    std::string error;
    if (import::ReadModel(path.c_str(), mesh, &error, nullptr, options)) {
        for (const Face& f : mesh.faces) {
            EXPECT_LT(std::max({f.vertex0, f.vertex1, f.vertex2}), mesh.vertices.size());
        }
        return "";
    }
    EXPECT_EQ(error.rfind(path + ": ", 0), 0u) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    EXPECT_GT(error.size(), path.size() + 2) << "no reason";
    meshtest::ExpectSameMesh(mesh, before);
    return error.substr(path.size() + 2);
}

TEST(BadModelTest, DamagedFilesOfEveryFormatAreRefusedOrGiveWhatTheyHold) {
    Shape box = modeltest::Box(Vec3(0, 0, 0), Vec3(1, 1, 1));
    struct Format {
        const char* extension;
        std::string whole;
    };
    const Format formats[] = {
        {"obj", modeltest::ObjText(box)},    {"ply", modeltest::PlyText(box)},
        {"stl", modeltest::StlText(box)},    {"stl", modeltest::StlBinary(box)},
        {"off", modeltest::OffText(box)},    {"gltf", modeltest::GltfText(box)},
        {"glb", modeltest::GltfBinary(box)}, {"dae", modeltest::ColladaText(box, "Z_UP")},
        {"3ds", modeltest::ThreeDs(box)},
    };
    std::string garbage;
    for (unsigned i = 0, x = 12345; i < 700; ++i)
        garbage.push_back(char((x = x * 1103515245 + 12345) >> 16));
    for (const Format& format : formats) {
        SCOPED_TRACE(format.extension);
        const std::string name = std::string("damaged.") + format.extension;
        EXPECT_NE(Refusal(modeltest::Write(name, "")), "");
        EXPECT_NE(Refusal(modeltest::Write(name, garbage)), "");
        // Cut anywhere: refused, or whatever the reader made of the rest.
        for (std::size_t cut :
             {format.whole.size() / 3, format.whole.size() / 2, format.whole.size() - 1}) {
            Refusal(modeltest::Write(name, format.whole.substr(0, cut)));
        }
        EXPECT_EQ(Refusal(modeltest::Write(name, format.whole)), "");
    }
}

TEST(BadModelTest, CutFilesThatAssimpMishandles) {
    const std::string ply = modeltest::PlyText(modeltest::Box(Vec3(0, 0, 0), Vec3(1, 1, 1)));
    // Cut before its face line: Assimp gives faces without corners (and its triangulation step
    // would abort the process).
    const std::string beforeFaces = ply.substr(0, ply.find("\n4 ") + 1);
    EXPECT_EQ(Refusal(modeltest::Write("vertices-only.ply", beforeFaces)), "no triangles");
    // Headers that Assimp would read for ever: cut, cut just before the line end, and one
    // whose end_header has become a property's name (found by fuzzing).
    const std::size_t end = ply.find("end_header");
    const std::string endAsName =
        ply.substr(0, end) + "property float end_header\n" + ply.substr(end + 11);
    for (const std::string& header : {ply.substr(0, end), ply.substr(0, end + 10), endAsName}) {
        EXPECT_EQ(Refusal(modeltest::Write("header.ply", header)),
                  "a PLY header without its end_header line");
    }

    // An OBJ cut between lines cannot be told from a smaller model: three of the six sides.
    const std::string obj = modeltest::ObjText(modeltest::Box(Vec3(0, 0, 0), Vec3(1, 1, 1)));
    std::size_t cut = obj.find("f ");
    for (int side = 0; side < 3; ++side) cut = obj.find('\n', cut) + 1;
    const std::string path = modeltest::Write("half.obj", obj.substr(0, cut));
    Mesh mesh;
    ASSERT_TRUE(import::ReadModel(path.c_str(), mesh, nullptr));
    EXPECT_EQ(mesh.faces.size(), 6u);
}

TEST(BadModelTest, ReadersThatFailAreStoppedAndNamed) {
    import::ReadOptions options;
    options.readerPath = SV_FAKE_READER;
    options.seconds = 1.0;
    options.memoryBytes = 64 << 20;
    struct Case {
        const char* behaviour;
        std::string reason;  // "" for a success
    };
    const std::string failed = "the importer failed on this file (";
    const Case cases[] = {
        {"triangle", ""},
        {"crash", failed + testsupport::kCrashEnding},
        {"abort", failed + testsupport::kAbortEnding},
        {"exit", "the importer failed on this file (exit code 3)"},
        {"hang", "the importer took more than 1 s on this file"},
        {"linger", "the importer took more than 1 s on this file"},
        {"hog", "the importer needed more than 64 MiB on this file"},
        {"silent", "the reader sent a broken reply: nothing"},
        {"garbage", "the reader sent a broken reply: no reply header"},
        {"half", "the reader sent a broken reply: length differs from its counts"},
        {"refuse", "no such thing here"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.behaviour);
        EXPECT_EQ(Refusal(modeltest::Write("fake.obj", c.behaviour), options), c.reason);
        EXPECT_FALSE(testsupport::HasChildProcesses()) << "a reader is left behind";
    }
}

TEST(BadModelTest, AReplyTooLargeToHoldStopsTheReader) {
    // The limit lets the announced 190 GB through, but this process cannot take room for them
    // (BigAllocationsFail.cpp).
    import::ReadOptions options;
    options.readerPath = SV_FAKE_READER;
    options.seconds = 5.0;
    options.memoryBytes = std::uint64_t(1) << 40;
    EXPECT_EQ(Refusal(modeltest::Write("fake.obj", "announce"), options),
              import::MemoryLimitReason(options.memoryBytes));
    EXPECT_FALSE(testsupport::HasChildProcesses()) << "the reader is left behind";
}

TEST(BadModelTest, AReadThatTakesOverASecondIsAnnounced) {
    import::ReadOptions options;
    options.readerPath = SV_FAKE_READER;
    options.seconds = 1.5;
    const std::string slow = modeltest::Write("slow.obj", "hang");
    const std::string quick = modeltest::Write("quick.obj", "triangle");
    testing::internal::CaptureStderr();
    Refusal(slow, options);
    const std::string slowLines = testing::internal::GetCapturedStderr();
    testing::internal::CaptureStderr();
    Refusal(quick, options);
    const std::string quickLines = testing::internal::GetCapturedStderr();
    EXPECT_EQ(slowLines, slow + ": reading the model (this may take up to 1.5 s)\n");
    EXPECT_EQ(quickLines, "");
    // A limit of a second or less says nothing before it ends the read.
    options.seconds = 1.0;
    testing::internal::CaptureStderr();
    Refusal(slow, options);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST(BadModelTest, AReaderWhoseCallerIsGoneReadsNothing) {
    const std::string path = modeltest::Write("fine.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");
    // Process 0 is never the caller: the reader ends as it would after its caller's death.
    const testsupport::CommandRun gone = testsupport::RunCommand(
        std::string("\"") + SV_MODEL_READER + "\" \"" + path + "\" 1000000 5 0");
    EXPECT_EQ(gone.exitCode, import::kParentGone);
    EXPECT_EQ(gone.output, "");
}

TEST(BadModelTest, WhatIsNoModelFileIsRefusedBeforeAnyReader) {
    EXPECT_EQ(Refusal(testsupport::TempPath("missing.obj")),
              "cannot open: No such file or directory");
    EXPECT_EQ(Refusal(testsupport::TempPath("")), "not a regular file");  // the folder

    import::ReadOptions options;
    options.readerPath = testsupport::TempPath("no-such-reader");
    const std::string path = modeltest::Write("fine.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");
    EXPECT_EQ(Refusal(path, options), "cannot start the model reader " + options.readerPath +
                                          ": No such file or directory");
    EXPECT_EQ(Refusal(path), "");
}

}  // namespace
