// The mesh file: exact bytes in both directions, and bad files refused without touching the mesh.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "builders/Box.h"
#include "mesh/Mesh.h"
#include "scene/Texture.h"
#include "tests/mesh/MeshTestUtil.h"
#include "tests/support/GLTest.h"
#include "tests/support/Portable.h"

namespace {

using testsupport::TempPath;
using Bytes = std::vector<unsigned char>;

// Little-endian building blocks of a file.
struct FileBytes {
    // The calls return the object itself, so a file can be written as one chain in the order of
    // its bytes.
    Bytes bytes;
    FileBytes& U32(std::uint32_t v) {
        // Shifting puts the lowest byte first whatever the byte order of the machine: 258 becomes
        // 2, 1, 0, 0.
        for (int i = 0; i < 4; ++i) bytes.push_back((v >> (8 * i)) & 0xFF);
        return *this;
    }
    FileBytes& F32(float f) {
        std::uint32_t v;
        // Copies the bits, so the float is stored exactly and not converted to an integer.
        std::memcpy(&v, &f, 4);
        return U32(v);
    }
    FileBytes& Floats(std::initializer_list<float> fs) {
        for (float f : fs) F32(f);
        return *this;
    }
};

// One triangle, its vertex records in file order: position, normal, texCoord.
Bytes TriangleFile(std::uint32_t headerEdges = 0) {
    FileBytes f;
    // The header holds the counts of vertices, faces and edges. Loading ignores the last, while
    // saving writes the mesh's own, hence the parameter.
    f.U32(3).U32(1).U32(headerEdges);
    // The values differ from field to field, so fields read in the wrong order show up.
    f.Floats({1, 2, 3, 0, 0, 1, 0.5f, 0.25f});
    f.Floats({4, 5, 6, 0, 1, 0, 1, 0});
    f.Floats({7, 8, 9, 1, 0, 0, 0, 1});
    f.U32(0).U32(1).U32(2);
    f.Floats({0, 0, 1});
    return f.bytes;
}

// Two triangles on a shared edge, V = 4 and F = 2: 12 + 128 + 48 bytes.
Bytes TwoTriangleFile() {
    FileBytes f;
    f.U32(4).U32(2).U32(1);
    for (int i = 0; i < 4; ++i) f.Floats({float(i), float(i % 2), 0, 0, 0, 1, 0, 0});
    // The faces 0, 1, 2 and 2, 1, 3 run their shared edge 1-2 in opposite directions, which gives
    // one edge record.
    f.U32(0).U32(1).U32(2).U32(2).U32(1).U32(3);
    f.Floats({0, 0, 1, 0, 0, 1});
    return f.bytes;
}

std::string Write(const std::string& name, const Bytes& bytes) {
    const std::string path = TempPath(name);
    // The temporary stream is destroyed at the end of the statement, so the file is flushed and
    // closed before its path is returned. A file of the same name is replaced.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    return path;
}

// Stream buffer iterators pass on every byte, white space included. A file that cannot be opened
// gives an empty result, which then fails the comparison.
Bytes Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

TEST(MeshFileTest, TriangleLoadsFieldByFieldAndSavesBackByteForByte) {
    const Bytes bytes = TriangleFile();
    // 12 for the header, 3 * 32 for the vertices, 12 for the indices and 12 for the face normal.
    ASSERT_EQ(bytes.size(), 132u);
    Mesh mesh;
    ASSERT_TRUE(mesh.Load(Write("triangle.sos", bytes).c_str()));
    ASSERT_EQ(mesh.vertices.size(), 3u);
    const Vertex& v = mesh.vertices[0];
    EXPECT_EQ(v.position.x, 1.0f);
    EXPECT_EQ(v.position.y, 2.0f);
    EXPECT_EQ(v.position.z, 3.0f);
    EXPECT_EQ(v.normal.z, 1.0f);
    EXPECT_EQ(v.texCoord[0], 0.5f);
    EXPECT_EQ(v.texCoord[1], 0.25f);
    EXPECT_EQ(mesh.vertices[2].position.z, 9.0f);
    EXPECT_EQ(mesh.faces.size(), 1u);
    EXPECT_EQ(mesh.faces[0].vertex2, 2u);
    EXPECT_EQ(mesh.faceNormals[0].z, 1.0f);
    EXPECT_EQ(mesh.edges.size(), 0u);  // each of its edges has one face only

    const std::string out = TempPath("triangle-out.sos");
    ASSERT_TRUE(mesh.Save(out.c_str()));
    // The bytes can match because the file announces 0 edges and the loaded mesh has none.
    EXPECT_EQ(Read(out), bytes);
}

TEST(MeshFileTest, HeaderEdgeCountAndTrailingBytesAreIgnored) {
    Mesh reference;
    ASSERT_TRUE(reference.Load(Write("reference.sos", TwoTriangleFile()).c_str()));
    EXPECT_EQ(reference.edges.size(), 1u);

    struct Variant {
        const char* name;
        Bytes bytes;
    };
    Bytes anyEdges = TwoTriangleFile();
    // Bytes 8 to 11 are the edge count; the edges are worked out from the faces, so even
    // 4,294,967,295 must change nothing.
    anyEdges[8] = anyEdges[9] = anyEdges[10] = anyEdges[11] = 0xFF;
    Bytes trailing = TwoTriangleFile();
    trailing.insert(trailing.end(), {1, 2, 3, 4, 5, 6, 7});
    const Variant variants[] = {{"any edge count", anyEdges}, {"trailing bytes", trailing}};
    for (const Variant& variant : variants) {
        Mesh mesh;
        ASSERT_TRUE(mesh.Load(Write("variant.sos", variant.bytes).c_str())) << variant.name;
        meshtest::ExpectSameMesh(mesh, reference);
    }
}

TEST(MeshFileTest, EmptyMeshIsTwelveBytes) {
    // The chain ends in a reference to the temporary, and its bytes are copied before that
    // temporary goes away.
    const Bytes empty = FileBytes().U32(0).U32(0).U32(0).bytes;
    // Starts with a face and vertices, so the load has to clear them and not merely add nothing.
    Mesh mesh = meshtest::FromFaces(3, {{0, 1, 2}});
    mesh.BuildTopology();
    ASSERT_TRUE(mesh.Load(Write("empty.sos", empty).c_str()));
    EXPECT_TRUE(mesh.vertices.empty() && mesh.faces.empty() && mesh.edges.empty());
    const std::string out = TempPath("empty-out.sos");
    ASSERT_TRUE(mesh.Save(out.c_str()));
    EXPECT_EQ(Read(out), empty);
}

TEST(MeshFileTest, LoadingIntoALargerMeshShrinksItAndKeepsItsMaterialAndPlacement) {
    Texture texture{};
    Mesh mesh;
    CreateBox(mesh, Vec3(0, 0, 0), 1, 1, 1);
    mesh.texture = &texture;
    mesh.colour = {0.2f, 0.4f, 0.6f, 1};
    mesh.matrix[12] = 3;
    mesh.unlitFaces.resize(12);  // as a search of the box's every face and edge would leave them
    mesh.silhouette.resize(18);
    ASSERT_TRUE(mesh.Load(Write("two.sos", TwoTriangleFile()).c_str()));
    EXPECT_EQ(mesh.vertices.size(), 4u);
    EXPECT_EQ(mesh.faces.size(), 2u);
    EXPECT_EQ(mesh.faceNormals.size(), 2u);
    EXPECT_EQ(mesh.edges.size(), 1u);
    // The search results are resized with the mesh, one entry a face and one an edge; at their old
    // sizes of 12 and 18 they would not fit the loaded mesh.
    EXPECT_EQ(mesh.unlitFaces.size(), 2u);
    EXPECT_EQ(mesh.silhouette.size(), 1u);
    // The file holds geometry only, so texture, colour and matrix stay as the caller set them.
    EXPECT_EQ(mesh.texture, &texture);
    EXPECT_EQ(mesh.colour.green, 0.4f);
    EXPECT_EQ(mesh.matrix[12], 3.0f);
}

TEST(MeshFileTest, SavedBoxLoadsBackIdentically) {
    Mesh box;
    CreateBox(box, Vec3(0.25f, -1, 2), 1, 2, 3);
    const std::string path = TempPath("box.sos");
    ASSERT_TRUE(box.Save(path.c_str()));
    // Each face takes 24 bytes, 12 of indices and 12 of normal: 12 + 256 + 288 = 556.
    EXPECT_EQ(std::filesystem::file_size(path), 12u + 32 * 8 + 24 * 12);
    Mesh loaded;
    ASSERT_TRUE(loaded.Load(path.c_str()));
    meshtest::ExpectSameMesh(loaded, box);
}

// Bad files: Load is false, the error line names the file and says why, and the mesh that was
// loaded before is untouched, to the last bit.
TEST(MeshFileTest, BadFilesLeaveTheMeshExactlyAsItWas) {
    struct Bad {
        const char* name;
        Bytes bytes;
        // A part of the error text that is looked for, not the whole message.
        const char* reason;
    };
    std::vector<Bad> cases;
    const Bytes good = TwoTriangleFile();
    // Every length from 0 to 187. Below 12 the header itself is incomplete; from 12 on it can be
    // read, and its counts ask for more than the file holds.
    for (std::size_t length = 0; length < good.size(); ++length) {
        cases.push_back({"truncated", Bytes(good.begin(), good.begin() + long(length)),
                         length < 12 ? "header" : "header announces"});
    }
    Bytes hugeVertices = good;
    hugeVertices[0] = hugeVertices[1] = hugeVertices[2] = hugeVertices[3] = 0xFF;
    cases.push_back({"huge vertex count", hugeVertices, "4294967295 vertices"});
    Bytes hugeFaces = good;
    // The highest byte of the face count: 2 becomes 0x80000002, or 2,147,483,650.
    hugeFaces[7] = 0x80;
    cases.push_back({"huge face count", hugeFaces, "faces"});
    Bytes tooManyFaces = good;  // one face more than the edge topology can index
    // The smallest count that has to be refused. The file is also far too short for it, but the
    // error must name the limit of the topology.
    const std::uint32_t unindexable = Mesh::kMaxFaces + 1;
    std::memcpy(&tooManyFaces[4], &unindexable, 4);
    cases.push_back({"faces beyond the topology", tooManyFaces, "whose edges can be indexed"});
    Bytes badIndex = good;
    // 140 is where the indices start, and 20 bytes on is the sixth, 3 in the good file. With 4
    // vertices the highest valid index is 3, so 4 is the first bad one.
    badIndex[12 + 128 + 20] = 4;  // last index of face 1 becomes V
    cases.push_back({"index not below V", badIndex, "face 1 refers to vertex 4"});
    Bytes badFirst = good;
    // The low byte of the very first index, so 0 becomes 255.
    badFirst[12 + 128] = 0xFF;
    cases.push_back({"first index out of range", badFirst, "face 0 refers to vertex 255"});
    // Values that are not finite in each coordinate of a position, a vertex normal and a face
    // normal (a number beyond float's range is written as an infinity).
    struct Place {
        std::size_t offset;  // of the x coordinate
        const char* reason;
    };
    // Vertex 2 starts at 12 + 64 = 76, a normal lies 12 bytes into its vertex, and face normal 1
    // starts at 176, the last 12 bytes of the file.
    const Place places[] = {{12 + 32 * 2, "vertex 2 has a position that is not finite"},
                            {12 + 32 * 1 + 12, "vertex 1 has a normal that is not finite"},
                            {12 + 128 + 24 + 12, "face normal 1 is not finite"}};
    // Two NaNs, the second with its sign bit and a payload set, then plus and minus infinity. A
    // check for one kind alone would let others through.
    const std::uint32_t notFinite[] = {0x7FC00000u, 0xFFC00001u, 0x7F800000u, 0xFF800000u};
    for (const Place& place : places) {
        // 3 places, 3 coordinates and 4 values make 36 files, so a check that skips one coordinate
        // is caught.
        for (std::size_t coordinate = 0; coordinate < 3; ++coordinate) {
            for (const std::uint32_t bits : notFinite) {
                Bytes bytes = good;
                std::memcpy(&bytes[place.offset + 4 * coordinate], &bits, 4);
                cases.push_back({"not finite", bytes, place.reason});
            }
        }
    }

    Mesh before;
    CreateBox(before, Vec3(1, 2, 3), 1, 1, 1);
    before.colour = {0.5f, 0.5f, 0.5f, 1};
    for (const Bad& bad : cases) {
        // A fresh copy for each file, so damage done by one case cannot hide in or spoil the next.
        Mesh mesh = before;
        const std::string path = Write("bad.sos", bad.bytes);
        std::string error;
        // The size is printed too, as it is what tells the truncated files apart.
        EXPECT_FALSE(mesh.Load(path.c_str(), &error)) << bad.name << " " << bad.bytes.size();
        EXPECT_NE(error.find(path), std::string::npos) << error;
        EXPECT_NE(error.find(bad.reason), std::string::npos) << bad.name << ": " << error;
        meshtest::ExpectSameMesh(mesh, before);
    }

    // A file that does not exist keeps the same promise: an error naming it, and the mesh
    // unchanged.
    Mesh mesh = before;
    std::string error;
    EXPECT_FALSE(mesh.Load(TempPath("missing.sos").c_str(), &error));
    EXPECT_NE(error.find("missing.sos: cannot open"), std::string::npos) << error;
    meshtest::ExpectSameMesh(mesh, before);
}

TEST(MeshFileTest, PipeIsReadAsFarAsItGoes) {
    // A pipe has no size to check against: the records must still be read without trusting the
    // header's counts for an allocation.
    if (testsupport::PipePath(0).empty()) GTEST_SKIP() << "this system names no pipe by a path";
    const Bytes good = TwoTriangleFile();
    Bytes lying = good;
    // The highest byte of the vertex count, giving 0x40000004 = 1,073,741,828. At 32 bytes each
    // that would be over 34 GB if allocated up front.
    lying[3] = 0x40;  // a billion vertices announced, 188 bytes sent
    // Pointers, so that the loop can tell by address which of the two it is on.
    for (const Bytes* bytes : std::initializer_list<const Bytes*>{&good, &lying}) {
        int fds[2];
        ASSERT_TRUE(testsupport::MakePipe(fds));
        // Nobody reads yet, so the write must fit in the pipe's buffer or it would block; 188
        // bytes do.
        ASSERT_EQ(write(fds[1], bytes->data(), bytes->size()), ssize_t(bytes->size()));
        // The reader meets the end of the data only once the write end is closed; left open, Load
        // could wait forever.
        close(fds[1]);
        const std::string path = testsupport::PipePath(fds[0]);
        Mesh mesh;
        std::string error;
        const bool ok = mesh.Load(path.c_str(), &error);
        // Closed only after the load, because the path names this open descriptor.
        close(fds[0]);
        if (bytes == &good) {
            EXPECT_TRUE(ok) << error;
            EXPECT_EQ(mesh.edges.size(), 1u);
        } else {
            EXPECT_FALSE(ok);
            EXPECT_NE(error.find(path + ": ends early"), std::string::npos) << error;
            EXPECT_TRUE(mesh.vertices.empty());
        }
    }
}

TEST(MeshFileTest, SaveWritesTheArraysAsTheyAre) {
    // Edited since the last BuildTopology: a vertex and an edge more, and a face normal beyond
    // the faces, which has no face to belong to.
    Mesh mesh;
    ASSERT_TRUE(mesh.Load(Write("edited.sos", TriangleFile()).c_str()));
    Vertex extra;
    extra.position.Set(10, 11, 12);
    mesh.vertices.push_back(extra);
    // The lone triangle has no shared edge, so this record can reach the header only if Save
    // counts the array as it stands.
    mesh.edges.push_back(Edge{0, 1, 0, 0});
    mesh.faceNormals.emplace_back(5, 5, 5);

    // The announced edge count is 1, for the edge record added by hand.
    Bytes expected = TriangleFile(1);
    expected[0] = 4;  // V
    // Set aside before the resize below cuts them off: the fourth vertex has to go between the
    // vertex records and the face records.
    const Bytes faceRecords(expected.begin() + 12 + 96, expected.end());
    expected.resize(12 + 96);
    FileBytes fourth;
    // Position, then the normal 0, 1, 0 that a new Vertex starts with, then zero texture
    // coordinates. The stray face normal 5, 5, 5 is expected nowhere.
    fourth.Floats({10, 11, 12, 0, 1, 0, 0, 0});
    expected.insert(expected.end(), fourth.bytes.begin(), fourth.bytes.end());
    expected.insert(expected.end(), faceRecords.begin(), faceRecords.end());

    const std::string out = TempPath("edited-out.sos");
    ASSERT_TRUE(mesh.Save(out.c_str()));
    EXPECT_EQ(Read(out), expected);
}

TEST(MeshFileTest, SaveRefusesFacesWithoutNormals) {
    // The mesh is saved over the file it came from, so the refusal has to come before that file is
    // opened for writing, which would empty it.
    const std::string path = Write("keep.sos", TriangleFile());
    Mesh mesh;
    ASSERT_TRUE(mesh.Load(path.c_str()));
    mesh.faceNormals.clear();
    std::string error;
    EXPECT_FALSE(mesh.Save(path.c_str(), &error));
    EXPECT_NE(error.find("not written: fewer face normals (0) than faces (1)"), std::string::npos)
        << error;
    EXPECT_EQ(Read(path), TriangleFile()) << "the existing file was touched";
}

TEST(MeshFileTest, SaveReportsOpenAndWriteErrors) {
    Mesh box;
    CreateBox(box, Vec3(0, 0, 0), 1, 1, 1);
    std::string error;
    // The directory does not exist, so the file cannot even be created.
    EXPECT_FALSE(box.Save(TempPath("no-such-dir/box.sos").c_str(), &error));
    EXPECT_NE(error.find("cannot create"), std::string::npos) << error;
    // On Linux this device opens normally but fails each write as if the disk were full, which
    // tests the errors after opening. Systems without it skip the check.
    if (std::filesystem::exists("/dev/full")) {
        EXPECT_FALSE(box.Save("/dev/full", &error));
        EXPECT_NE(error.find("/dev/full: write error"), std::string::npos) << error;
    }
}

}  // namespace
