// The generated data files, read from the build directory's data/ folder as the demonstration
// reads them, checked for what the shadows and the composition rely on.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <numeric>
#include <string>
#include <unordered_map>
#include <vector>

#include "mesh/Mesh.h"
#include "platform/Bmp.h"
#include "tests/support/GLTest.h"
#include "tools/assetgen/Double3.h"

namespace {

// Factors from model units to scene units, used so that the limits below can be stated in scene
// units: a ground 1000 units wide becomes 40, a fighter 600 units long becomes 4.
constexpr float kGroundScale = 0.04f;
constexpr float kFighterScale = 0.0066666668f;

using assetgen::Cross;
using assetgen::D3;
using assetgen::Dot;
using assetgen::Length;
using assetgen::Sub;
using assetgen::ToD;

// Starts inside out, with low above high, so the first point added sets both corners. A box that
// was given no point stays that way.
struct Box {
    D3 low{1e30, 1e30, 1e30};
    D3 high{-1e30, -1e30, -1e30};
    void Add(const D3& p) {
        low = {std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z)};
        high = {std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z)};
    }
};

Box Bounds(const Mesh& mesh) {
    Box box;
    for (const Vertex& v : mesh.vertices) box.Add(ToD(v.position));
    return box;
}

// The cross product of two sides, not scaled to unit length: it points to the side from which the
// vertices run counter-clockwise, its length is twice the face's area, and it is zero for a
// degenerate face. Callers that need a cosine divide by the length themselves.
D3 GeometricNormal(const Mesh& mesh, const Face& f) {
    const D3 a = ToD(mesh.vertices[f.vertex0].position);
    return Cross(Sub(ToD(mesh.vertices[f.vertex1].position), a),
                 Sub(ToD(mesh.vertices[f.vertex2].position), a));
}

// Both meshes are loaded once and shared by the tests of this suite, which therefore must only
// read them. The paths are relative, so the tests have to run in the directory that holds data/.
class GeneratedMeshes : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ASSERT_TRUE(fighter.Load("data/fighter.sos")) << "build the 'assets' target first";
        ASSERT_TRUE(ground.Load("data/ground.sos"));
    }
    static Mesh fighter;
    static Mesh ground;
};
Mesh GeneratedMeshes::fighter;
Mesh GeneratedMeshes::ground;

TEST_F(GeneratedMeshes, FighterIsClosedOnSharedVertices) {
    EXPECT_GE(fighter.faces.size(), 2000u);
    EXPECT_LE(fighter.faces.size(), 10000u);
    // Every edge between exactly two faces: no border edge, none shared by three or more.
    EXPECT_EQ(3u * fighter.faces.size(), 2u * fighter.edges.size());
    // Counts each edge by direction. Where two neighbouring faces are wound alike, they run along
    // their common edge in opposite directions, so a direction seen twice means that one of them
    // is flipped.
    std::unordered_map<std::uint64_t, int> directed;
    for (const Face& f : fighter.faces) {
        const std::uint32_t v[3] = {f.vertex0, f.vertex1, f.vertex2};
        for (int k = 0; k < 3; ++k) {
            // The start vertex fills the high 32 bits and the end vertex the low ones, so 2 to 5
            // and 5 to 2 give different keys. The widening must come before the shift, or the
            // start would be lost.
            const std::uint64_t key = std::uint64_t(v[k]) << 32 | v[(k + 1) % 3];
            EXPECT_EQ(++directed[key], 1)
                << "edge " << v[k] << "-" << v[(k + 1) % 3] << " runs the same way in two faces";
        }
    }
    for (const Edge& e : fighter.edges) EXPECT_NE(e.face0, e.face1);
}

TEST_F(GeneratedMeshes, FighterFacesPointOutwards) {
    // Face normals: unit length and on the side the right-hand rule gives.
    for (std::uint32_t i = 0; i < fighter.faces.size(); ++i) {
        const D3 geometric = GeometricNormal(fighter, fighter.faces[i]);
        const D3 stored = ToD(fighter.faceNormals[i]);
        // Checked first because the cosine below divides by this length.
        ASSERT_GT(Length(geometric), 0.0) << "degenerate face " << i;
        ASSERT_NEAR(Length(stored), 1.0, 1e-4) << "face " << i;
        // The quotient is the cosine of the angle between the two normals; 0.99 allows about 8
        // degrees.
        ASSERT_GT(Dot(geometric, stored) / Length(geometric), 0.99) << "face " << i;
    }
    // Each separate part encloses a positive volume, so no single part is turned inside out.
    std::vector<std::uint32_t> parent(fighter.vertices.size());
    // Each vertex starts as a part of its own; the faces then join their three vertices, so what
    // remains is one root for each connected part.
    std::iota(parent.begin(), parent.end(), 0u);
    // Follows parents up to the vertex that is its own parent, pointing each visited vertex at its
    // grandparent on the way, which keeps later walks short. With 3 under 2 and 2 under 1, root(3)
    // puts 3 directly under 1 and returns 1.
    auto root = [&parent](std::uint32_t v) {
        while (parent[v] != v) v = parent[v] = parent[parent[v]];
        return v;
    };
    for (const Face& f : fighter.faces) {
        parent[root(f.vertex1)] = root(f.vertex0);
        parent[root(f.vertex2)] = root(f.vertex0);
    }
    // Each face adds the signed volume of the tetrahedron it forms with the origin, a·(b×c)/6.
    // Over a closed part the pieces outside cancel, wherever the origin lies, and the sum is
    // positive if the faces point outwards. This relies on the surface being closed, which the
    // test above checks. A total over the whole mesh could hide one small inverted part.
    std::unordered_map<std::uint32_t, double> volume;
    for (const Face& f : fighter.faces) {
        volume[root(f.vertex0)] += Dot(ToD(fighter.vertices[f.vertex0].position),
                                       Cross(ToD(fighter.vertices[f.vertex1].position),
                                             ToD(fighter.vertices[f.vertex2].position))) /
                                   6.0;
    }
    EXPECT_GE(volume.size(), 5u) << "fuselage, canopy, wing, tailplane and fin at least";
    for (const auto& [part, v] : volume) EXPECT_GT(v, 0.0) << "part of vertex " << part;
    // Smooth vertex normals are unit vectors on the outer side of the faces round them.
    for (const Face& f : fighter.faces) {
        const D3 n = GeometricNormal(fighter, f);
        for (std::uint32_t v : {f.vertex0, f.vertex1, f.vertex2}) {
            const D3 vn = ToD(fighter.vertices[v].normal);
            ASSERT_NEAR(Length(vn), 1.0, 1e-4);
            // Only the sign matters here, so the face normal is used without scaling it to unit
            // length.
            ASSERT_GT(Dot(vn, n), 0.0) << "vertex " << v;
        }
    }
}

TEST_F(GeneratedMeshes, FighterFitsTheComposition) {
    Box box = Bounds(fighter);
    // The fighter's length runs along x, its span along z and its height along y.
    const double length = (box.high.x - box.low.x) * kFighterScale;
    EXPECT_NEAR(length, 4.0, 0.2);
    EXPECT_GT(box.high.x - box.low.x, box.high.z - box.low.z) << "longer than its span";
    EXPECT_GT(box.high.z - box.low.z, 2.0 * (box.high.y - box.low.y)) << "flat, with wings";
    // Low plus high is twice the middle of the box on that axis, hence the half.
    for (double c : {box.low.x + box.high.x, box.low.y + box.high.y, box.low.z + box.high.z})
        EXPECT_NEAR(c * 0.5 * kFighterScale, 0.0, 0.01) << "centred on the origin";
    // Raised by 1.7 it floats clear above the box, whose top lies at 0.95.
    EXPECT_GT(box.low.y * kFighterScale + 1.7, 0.95);
}

TEST_F(GeneratedMeshes, GroundIsWideGentleAndFacesUp) {
    const Box box = Bounds(ground);
    EXPECT_NEAR((box.high.x - box.low.x) * kGroundScale, 40.0, 1.0);
    EXPECT_NEAR((box.high.z - box.low.z) * kGroundScale, 40.0, 1.0);
    // Still in model units: a sum of at most 1 puts the middle within 0.5 units of the origin, or
    // 0.02 after scaling.
    EXPECT_NEAR(box.low.x + box.high.x, 0.0, 1.0);
    EXPECT_NEAR(box.low.z + box.high.z, 0.0, 1.0);
    const double relief = (box.high.y - box.low.y) * kGroundScale;
    EXPECT_GT(relief, 0.05) << "the ground is not flat";
    EXPECT_LT(relief, 1.0) << "the relief stays gentle";
    // Lowered by 5, even the highest point of the ground must lie below zero.
    EXPECT_LT(box.high.y * kGroundScale - 5.0, 0.0);

    EXPECT_GE(ground.faces.size(), 2000u);
    for (std::uint32_t i = 0; i < ground.faces.size(); ++i) {
        const D3 n = GeometricNormal(ground, ground.faces[i]);
        // With y up, a positive y component means that the face is seen from its front when looked
        // at from above.
        ASSERT_GT(n.y, 0.0) << "face " << i << " is not counter-clockwise seen from above";
        ASSERT_GT(Dot(n, ToD(ground.faceNormals[i])) / Length(n), 0.99) << "face " << i;
    }
    float uMin = 1e9f, uMax = -1e9f, vMin = 1e9f, vMax = -1e9f;
    for (const Vertex& v : ground.vertices) {
        // For a unit normal this limits the slope to about 26 degrees.
        ASSERT_GT(v.normal.y, 0.9f);
        uMin = std::min(uMin, v.texCoord[0]);
        uMax = std::max(uMax, v.texCoord[0]);
        vMin = std::min(vMin, v.texCoord[1]);
        vMax = std::max(vMax, v.texCoord[1]);
    }
    // One unit of texture coordinate is one copy of the picture, so a span of 4 means at least
    // four copies side by side.
    EXPECT_GE(uMax - uMin, 4.0f) << "the grass repeats across the ground";
    EXPECT_GE(vMax - vMin, 4.0f);
}

// Frees the pixels before the image, since the pointer to them is stored in it. A null image is
// accepted.
struct BmpDeleter {
    void operator()(platform::BmpImage* image) const {
        if (image) std::free(image->pixels);
        std::free(image);
    }
};
using BmpPtr = std::unique_ptr<platform::BmpImage, BmpDeleter>;

// n & (n - 1) clears the lowest set bit, which leaves zero only if there was just one: 256 & 255
// is 0, while 384 & 383 is 256. The first test rules out zero and negative sizes.
bool PowerOfTwo(int n) { return n > 0 && (n & (n - 1)) == 0; }

TEST(GeneratedPictures, LoadWithPowerOfTwoSides) {
    for (const char* path : {"data/grass.bmp", "data/intro.bmp"}) {
        SCOPED_TRACE(path);
        const BmpPtr image(platform::LoadBmp(path));
        ASSERT_NE(image, nullptr);
        EXPECT_TRUE(PowerOfTwo(image->width)) << image->width;
        EXPECT_TRUE(PowerOfTwo(image->height)) << image->height;
        EXPECT_GE(image->width, 256);
    }
    // The title is there: near-white text against the dark sky.
    const BmpPtr splash(platform::LoadBmp("data/intro.bmp"));
    ASSERT_NE(splash, nullptr);
    const std::size_t pixels = std::size_t(splash->width) * splash->height;
    std::size_t bright = 0;
    for (std::size_t i = 0; i < pixels; ++i) {
        // Pixels are three bytes each and the rows follow one another without padding, so one
        // running index covers the picture.
        const unsigned char* p = splash->pixels + 3 * i;
        bright += p[0] > 220 && p[1] > 220 && p[2] > 200;
    }
    EXPECT_GT(bright, 2000u);
}

// Mean absolute difference between row (or column) a and b of the picture.
double LineDifference(const platform::BmpImage& image, int a, int b, bool rows) {
    // A row has as many pixels as the picture is wide, a column as many as it is high.
    const int count = rows ? image.width : image.height;
    double sum = 0.0;
    for (int i = 0; i < count; ++i) {
        // The index along the line is i; the other coordinate stays fixed at a or b. For rows that
        // is y, for columns x.
        const int ax = rows ? i : a, ay = rows ? a : i;
        const int bx = rows ? i : b, by = rows ? b : i;
        for (int k = 0; k < 3; ++k)
            sum += std::abs(image.pixels[(std::size_t(ay) * image.width + ax) * 3 + k] -
                            image.pixels[(std::size_t(by) * image.width + bx) * 3 + k]);
    }
    return sum / (count * 3);
}

TEST(GeneratedPictures, GrassTilesWithoutSeams) {
    const BmpPtr grass(platform::LoadBmp("data/grass.bmp"));
    ASSERT_NE(grass, nullptr);
    for (bool rows : {true, false}) {
        SCOPED_TRACE(rows ? "top and bottom rows" : "left and right columns");
        const int n = rows ? grass->height : grass->width;
        // The average difference between neighbouring lines is the yardstick for the seam: n lines
        // have n - 1 neighbouring pairs.
        double interior = 0.0;
        for (int i = 0; i + 1 < n; ++i) interior += LineDifference(*grass, i, i + 1, rows);
        interior /= n - 1;
        EXPECT_GT(interior, 1.0) << "the grass has texture";
        // When the picture repeats, its last line lies next to its first, so that pair may differ
        // little more than neighbours inside do: with an average of 8, the seam must stay below
        // 12.
        EXPECT_LT(LineDifference(*grass, n - 1, 0, rows), 1.5 * interior);
    }
}

// A file that cannot be opened gives an empty string and no error, so callers must check for that
// where it matters.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The result is the status from std::system, whose form depends on the platform, so the tests only
// compare it with zero. The arguments go to the shell unquoted.
int RunGenerator(const std::string& arguments) {
    const std::string command = std::string(SV_ASSETGEN) + " " + arguments;
    return std::system(command.c_str());
}

TEST(AssetGenerator, TwoRunsWriteIdenticalBytes) {
    const std::string first = testsupport::TempPath("run1");
    const std::string second = testsupport::TempPath("run2");
    ASSERT_EQ(RunGenerator(first), 0);
    ASSERT_EQ(RunGenerator(second), 0);
    for (const char* name : {"grass.bmp", "intro.bmp", "ground.sos", "fighter.sos"}) {
        SCOPED_TRACE(name);
        const std::string bytes = ReadFile(first + "/" + name);
        // Without this, two missing files would compare as equal.
        EXPECT_FALSE(bytes.empty());
        // The comparison is made inside EXPECT_TRUE so that a failure does not print the binary
        // contents of both files.
        EXPECT_TRUE(bytes == ReadFile(second + "/" + name));
        EXPECT_TRUE(bytes == ReadFile(std::string("data/") + name)) << "the build's own copy";
    }
}

TEST(AssetGenerator, UnwritableDirectoryFailsNamingIt) {
    // A directory below an ordinary file can be neither created nor written.
    const std::string blocker = testsupport::TempPath("blocker");
    // The temporary stream closes at once, so the ordinary file exists before the generator tries
    // to make a folder below it.
    std::ofstream(blocker) << "not a directory";
    const std::string log = testsupport::TempPath("assetgen.log");
    // std::system returns only a status, so the error output is sent to a file to be searched for
    // the folder's name.
    EXPECT_NE(RunGenerator(blocker + "/data 2>" + log), 0);
    EXPECT_NE(ReadFile(log).find(blocker + "/data"), std::string::npos) << ReadFile(log);
}

}  // namespace
