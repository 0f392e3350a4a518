// Edge matching against small pictured cases and against the literal pairwise scan.
#include <gtest/gtest.h>

#include <random>

#include "builders/Box.h"
#include "mesh/Mesh.h"
#include "tests/mesh/MeshTestUtil.h"
#include "tests/support/EdgeOracle.h"

namespace {

using meshtest::FromFaces;

struct Case {
    const char* name;
    std::uint32_t vertexTotal;
    std::vector<Face> faces;
    std::vector<Edge> expected;
};

// clang-format off
const Case kCases[] = {
    {"single triangle", 3, {{0, 1, 2}}, {}},
    // 0 - 2      two triangles on the edge 1-2
    // | / |
    // 1 - 3
    {"two triangles", 4, {{0, 1, 2}, {2, 1, 3}}, {{1, 2, 0, 1}}},
    {"tetrahedron", 4, {{0, 2, 1}, {0, 1, 3}, {1, 2, 3}, {2, 0, 3}},
     {{0, 2, 0, 3}, {2, 1, 0, 2}, {1, 0, 0, 1}, {1, 3, 1, 2}, {3, 0, 1, 3}, {2, 3, 2, 3}}},
    // Faces 0, 1 and 3 on the edge 0-1: pairs (0, 1) and (0, 3), never (1, 3).
    {"three faces on one edge", 5, {{0, 1, 2}, {1, 0, 3}, {2, 3, 4}, {0, 1, 4}},
     {{0, 1, 0, 1}, {0, 1, 0, 3}}},
    // Both faces run 0->1: paired all the same, in face0's direction.
    {"inconsistent winding", 4, {{0, 1, 2}, {0, 1, 3}}, {{0, 1, 0, 1}}},
    // A face holding the same edge twice pairs with itself.
    {"degenerate face", 2, {{0, 1, 0}}, {{0, 1, 0, 0}}},
    {"point face", 1, {{0, 0, 0}}, {{0, 0, 0, 0}, {0, 0, 0, 0}}},
    {"no faces", 3, {}, {}},
};
// clang-format on

TEST(TopologyTest, PicturedCases) {
    for (const Case& c : kCases) {
        Mesh mesh = FromFaces(c.vertexTotal, {});
        mesh.faces = c.faces;
        mesh.faceNormals.resize(c.faces.size());
        EXPECT_EQ(mesh.BuildTopology(), c.expected.size()) << c.name;
        EXPECT_EQ(mesh.edges, c.expected) << c.name;
        EXPECT_EQ(testsupport::OracleEdges(c.faces), c.expected) << c.name << " (oracle)";
    }
}

TEST(TopologyTest, ClosedBoxOnSharedCornersPairsEveryEdgeBetweenTwoFaces) {
    Mesh box;
    CreateBox(box, Vec3(0, 0, 0), 1, 1, 1);
    ASSERT_EQ(box.edges.size(), 18u);  // 12 box edges and 6 side diagonals
    for (const Edge& e : box.edges) {
        EXPECT_LT(e.face0, e.face1);
        // Consistent winding: the edge runs the other way round in face1.
        const Face& f = box.faces[e.face1];
        const bool reversed = (f.vertex0 == e.vertex1 && f.vertex1 == e.vertex0) ||
                              (f.vertex1 == e.vertex1 && f.vertex2 == e.vertex0) ||
                              (f.vertex2 == e.vertex1 && f.vertex0 == e.vertex0);
        EXPECT_TRUE(reversed);
    }
    EXPECT_EQ(box.edges, testsupport::OracleEdges(box.faces));
}

TEST(TopologyTest, BoxWithUnsharedSidesKeepsOnlyTheDiagonals) {
    // Four vertices per side: corners meet by position but not by index, so the box edges are
    // borders.
    Mesh box;
    CreateBox(box, Vec3(0, 0, 0), 1, 1, 1);
    Mesh split;
    for (std::uint32_t side = 0; side < 6; ++side) {
        const Face a = box.faces[2 * side];
        const Face b = box.faces[2 * side + 1];
        const std::uint32_t corners[4] = {a.vertex0, a.vertex1, a.vertex2, b.vertex2};
        for (std::uint32_t c : corners) split.vertices.push_back(box.vertices[c]);
        const std::uint32_t base = 4 * side;
        split.faces.push_back({base, base + 1, base + 2});
        split.faces.push_back({base, base + 2, base + 3});
        split.faceNormals.push_back(box.faceNormals[2 * side]);
        split.faceNormals.push_back(box.faceNormals[2 * side]);
    }
    ASSERT_EQ(split.BuildTopology(), 6u);
    for (std::uint32_t side = 0; side < 6; ++side) {
        EXPECT_EQ(split.edges[side], (Edge{4 * side + 2, 4 * side, 2 * side, 2 * side + 1}));
    }
}

TEST(TopologyTest, MatchesThePairwiseScanOnRandomMeshes) {
    // Mostly few vertices for many faces: shared, triple and quadruple edges, both windings and
    // faces with repeated corners; every third round sparse indices, mostly borders.
    std::mt19937 random(12345);
    for (int round = 0; round < 300; ++round) {
        const std::uint32_t vertexTotal = 1 + random() % (round % 3 == 0 ? 2000 : 24);
        const std::uint32_t faceTotal = random() % 200;
        std::uniform_int_distribution<std::uint32_t> pick(0, vertexTotal - 1);
        std::vector<Face> faces(faceTotal);
        for (Face& f : faces) {
            f = {pick(random), pick(random), pick(random)};
            if (random() % 8 == 0) f.vertex2 = f.vertex0;
        }
        Mesh mesh;
        mesh.vertices.resize(vertexTotal);
        mesh.faces = faces;
        mesh.faceNormals.resize(faceTotal);
        mesh.BuildTopology();
        ASSERT_EQ(mesh.edges, testsupport::OracleEdges(faces))
            << "round " << round << ", " << vertexTotal << " vertices, " << faceTotal << " faces";
    }
}

TEST(TopologyTest, MatchesThePairwiseScanAroundACrowdedVertex) {
    // A closed fan: vertex 0 lies on every face, vertex 1 on every other; both far more
    // connected than any vertex of an ordinary mesh.
    std::vector<Face> faces;
    const std::uint32_t rim = 700;
    for (std::uint32_t i = 0; i < rim; ++i) {
        faces.push_back({0, 2 + i, 2 + (i + 1) % rim});
        faces.push_back({1, 2 + (i + 1) % rim, 2 + i});
    }
    Mesh mesh;
    mesh.vertices.resize(rim + 2);
    mesh.faces = faces;
    mesh.faceNormals.resize(faces.size());
    EXPECT_EQ(mesh.BuildTopology(), 3 * rim);
    EXPECT_EQ(mesh.edges, testsupport::OracleEdges(faces));
}

// The last search's results stay until the next search, but never name more faces or edges
// than the rebuilt arrays hold.
TEST(TopologyTest, RebuildCutsTheLastSearchToTheNewArrays) {
    Mesh mesh = FromFaces(4, {{0, 1, 2}, {2, 1, 3}});
    mesh.BuildTopology();
    mesh.unlitFaces = {0, 1};
    mesh.silhouette = {Edge{5, 6, 7, 8}};
    const std::vector<Edge> first = mesh.edges;
    EXPECT_EQ(mesh.BuildTopology(), 1u);  // rebuilt unchanged: same edges, same order
    EXPECT_EQ(mesh.edges, first);
    EXPECT_EQ(mesh.unlitFaces, (std::vector<std::uint32_t>{0, 1}));
    EXPECT_EQ(mesh.silhouette, (std::vector<Edge>{{5, 6, 7, 8}}));

    mesh.faces.push_back({3, 1, 0});  // more faces and edges add nothing to the results
    mesh.faceNormals.emplace_back();
    EXPECT_EQ(mesh.BuildTopology(), 3u);
    EXPECT_EQ(mesh.unlitFaces, (std::vector<std::uint32_t>{0, 1}));
    EXPECT_EQ(mesh.silhouette, (std::vector<Edge>{{5, 6, 7, 8}}));

    mesh.faces.resize(1);  // one face, no edge
    mesh.faceNormals.resize(1);
    EXPECT_EQ(mesh.BuildTopology(), 0u);
    EXPECT_EQ(mesh.unlitFaces, (std::vector<std::uint32_t>{0}));
    EXPECT_TRUE(mesh.silhouette.empty());

    mesh.Reset();
    mesh.vertices.resize(3);
    EXPECT_EQ(mesh.BuildTopology(), 0u);
    EXPECT_TRUE(mesh.edges.empty() && mesh.unlitFaces.empty() && mesh.silhouette.empty());
}

}  // namespace
