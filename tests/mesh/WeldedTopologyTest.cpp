// Welded topology: split vertices at one position count as one for edges, against the box on
// shared vertices and against the pairwise scan run on faces welded by a plain map.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <tuple>
#include <vector>

#include "builders/Box.h"
#include "mesh/Mesh.h"
#include "mesh/Welding.h"
#include "scene/Light.h"
#include "tests/mesh/MeshTestUtil.h"
#include "tests/support/EdgeOracle.h"

namespace {

using Position = std::tuple<float, float, float>;

Position At(const Mesh& mesh, std::uint32_t vertex) {
    const Vec3& p = mesh.vertices[vertex].position;
    return {p.x + 0.0f, p.y + 0.0f, p.z + 0.0f};  // -0 as 0
}

// Every face with three vertices of its own, as most model formats store them.
Mesh SplitEveryCorner(const Mesh& shared) {
    Mesh split;
    for (const Face& f : shared.faces) {
        const std::uint32_t base = static_cast<std::uint32_t>(split.vertices.size());
        for (std::uint32_t v : {f.vertex0, f.vertex1, f.vertex2}) {
            split.vertices.push_back(shared.vertices[v]);
        }
        split.faces.push_back({base, base + 1, base + 2});
    }
    split.faceNormals = shared.faceNormals;
    return split;
}

bool FirstAtItsPosition(const Mesh& mesh, std::uint32_t vertex) {
    for (std::uint32_t v = 0; v < vertex; ++v) {
        if (At(mesh, v) == At(mesh, vertex)) return false;
    }
    return true;
}

// The census as it follows from each welded edge's list of holding faces, in face order.
struct Holder {
    std::uint32_t face;
    bool forward;  // runs from the smaller position to the larger
};

WeldedTopology CensusOf(const std::vector<Face>& welded, const Mesh& mesh) {
    std::map<std::pair<Position, Position>, std::vector<Holder>> holders;
    WeldedTopology census;
    for (std::uint32_t j = 0; j < welded.size(); ++j) {
        const Face& f = welded[j];
        const std::uint32_t corner[3] = {f.vertex0, f.vertex1, f.vertex2};
        for (int i = 0; i < 3; ++i) {
            const Position a = At(mesh, corner[i]);
            const Position b = At(mesh, corner[(i + 1) % 3]);
            holders[a < b ? std::make_pair(a, b) : std::make_pair(b, a)].push_back({j, a < b});
        }
    }
    for (const auto& [pair, list] : holders) {
        if (list.size() == 1) ++census.borderEdges;
        if (list.size() >= 3) ++census.crowdedEdges;
        for (std::size_t k = 1; k < list.size(); ++k) {
            if (list[k].forward == list[0].forward) ++census.sameWayEdges;
        }
    }
    return census;
}

void ExpectCensus(const WeldedTopology& got, const WeldedTopology& expected) {
    EXPECT_EQ(got.faces, expected.faces);
    EXPECT_EQ(got.borderEdges, expected.borderEdges);
    EXPECT_EQ(got.crowdedEdges, expected.crowdedEdges);
    EXPECT_EQ(got.sameWayEdges, expected.sameWayEdges);
}

TEST(WeldedTopologyTest, BoxSplitAtEveryCornerHasTheEdgesOfTheSharedBox) {
    Mesh shared;
    CreateBox(shared, Vec3(0, 0, 0), 1, 2, 3);
    Mesh split = SplitEveryCorner(shared);
    const Mesh drawn = split;
    EXPECT_EQ(split.BuildTopology(), 0u);  // matched by index: nothing meets

    const WeldedTopology census = BuildWeldedTopology(split);
    EXPECT_TRUE(census.ClosedAndConsistent());
    EXPECT_EQ(census.weldedVertices, 8u);
    EXPECT_EQ(census.faces, 12u);
    ASSERT_EQ(split.edges.size(), 18u);
    ASSERT_EQ(split.edges.size(), shared.edges.size());
    for (std::size_t k = 0; k < shared.edges.size(); ++k) {
        const Edge& a = shared.edges[k];
        const Edge& b = split.edges[k];
        EXPECT_EQ(At(shared, a.vertex0), At(split, b.vertex0)) << k;
        EXPECT_EQ(At(shared, a.vertex1), At(split, b.vertex1)) << k;
        EXPECT_EQ(a.face0, b.face0) << k;
        EXPECT_EQ(a.face1, b.face1) << k;
        EXPECT_TRUE(FirstAtItsPosition(split, b.vertex0) && FirstAtItsPosition(split, b.vertex1));
    }
    EXPECT_TRUE(meshtest::SameArray(split.vertices, drawn.vertices));
    EXPECT_TRUE(meshtest::SameArray(split.faces, drawn.faces));

    // Lit along a diagonal, the silhouette is a closed loop of six edges: every corner on it
    // starts one edge and ends one.
    Light light;
    light.SetPosition(-1, -1, -1, false);
    split.FindSilhouette(light);
    ASSERT_EQ(split.silhouette.size(), 6u);
    std::map<Position, int> balance;
    for (std::uint32_t i = 0; i < split.silhouette.size(); ++i) {
        ++balance[At(split, split.silhouette[i].vertex0)];
        --balance[At(split, split.silhouette[i].vertex1)];
    }
    EXPECT_EQ(balance.size(), 6u);
    for (const auto& [corner, count] : balance) EXPECT_EQ(count, 0);
}

TEST(WeldedTopologyTest, MatchesThePairwiseScanOnFacesWeldedByAMap) {
    // Vertices drawn from a few positions, one of them also written as -0, so that many split
    // vertices weld; faces of every kind, flattened ones included.
    std::mt19937 random(2024);
    const Vec3 places[] = {{0, 0, 0}, {-0.0f, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 0},
                           {1, 0, 1}, {0, 1, 1},     {1, 1, 1}, {2, 0, 0}, {0, 2, 0}, {0, 0, 2}};
    for (int round = 0; round < 200; ++round) {
        Mesh mesh;
        mesh.vertices.resize(1 + random() % 40);
        for (Vertex& v : mesh.vertices) v.position = places[random() % std::size(places)];
        const auto last = static_cast<std::uint32_t>(mesh.vertices.size() - 1);
        std::uniform_int_distribution<std::uint32_t> pick(0, last);
        mesh.faces.resize(random() % 60);
        for (Face& f : mesh.faces) f = {pick(random), pick(random), pick(random)};
        mesh.faceNormals.resize(mesh.faces.size());

        std::map<Position, std::uint32_t> first;
        std::vector<Face> welded;
        std::vector<std::uint32_t> origin;
        for (std::uint32_t v = 0; v < mesh.vertices.size(); ++v) first.emplace(At(mesh, v), v);
        for (std::uint32_t j = 0; j < mesh.faces.size(); ++j) {
            const Face& f = mesh.faces[j];
            const Face w{first[At(mesh, f.vertex0)], first[At(mesh, f.vertex1)],
                         first[At(mesh, f.vertex2)]};
            if (w.vertex0 == w.vertex1 || w.vertex1 == w.vertex2 || w.vertex2 == w.vertex0)
                continue;
            welded.push_back(w);
            origin.push_back(j);
        }
        std::vector<Edge> expected = testsupport::OracleEdges(welded);
        for (Edge& e : expected) {
            e.face0 = origin[e.face0];
            e.face1 = origin[e.face1];
        }
        WeldedTopology census = CensusOf(welded, mesh);
        census.faces = static_cast<std::uint32_t>(welded.size());

        const WeldedTopology got = BuildWeldedTopology(mesh);
        ASSERT_EQ(mesh.edges, expected) << "round " << round;
        EXPECT_EQ(got.weldedVertices, first.size());
        ExpectCensus(got, census);
    }
}

TEST(WeldedTopologyTest, FacesFlattenedByTheWeldHoldNoEdges) {
    // 0 - 2      two triangles on the edge 1-2, and a third face that welding flattens:
    // | / |      vertex 4 lies where vertex 3 does. Before the two or after them, the edge names
    // 1 - 3      them by their places among all the faces, and the searches' bound on those
    //            places holds.
    struct Layout {
        std::initializer_list<Face> faces;
        Edge edge;
    };
    const Layout layouts[] = {
        {{{0, 1, 2}, {2, 1, 3}, {3, 4, 2}}, {1, 2, 0, 1}},
        {{{3, 4, 2}, {0, 1, 2}, {2, 1, 3}}, {1, 2, 1, 2}},
    };
    for (const Layout& layout : layouts) {
        Mesh mesh = meshtest::FromFaces(5, layout.faces);
        mesh.vertices[4].position = mesh.vertices[3].position;
        const WeldedTopology census = BuildWeldedTopology(mesh);
        EXPECT_EQ(mesh.edges, (std::vector<Edge>{layout.edge}));
        EXPECT_EQ(mesh.EdgesFaceCount(), 3u);
        EXPECT_EQ(census.faces, 2u);
        EXPECT_EQ(census.weldedVertices, 4u);
        EXPECT_EQ(census.borderEdges, 4u);
        EXPECT_FALSE(census.ClosedAndConsistent());
    }

    Mesh empty;
    empty.vertices.resize(3);
    EXPECT_FALSE(BuildWeldedTopology(empty).ClosedAndConsistent());
    EXPECT_TRUE(empty.edges.empty());
}

}  // namespace
