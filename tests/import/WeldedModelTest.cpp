// Models as exporters write them, read through the import: what is drawn (split vertices, the
// faces once cut into triangles) and what the welded topology makes of it, against counts
// worked out by hand.
#include <gtest/gtest.h>

#include "import/Model.h"
#include "tests/import/ModelFiles.h"

namespace {

using modeltest::Box;
using modeltest::Shape;

struct Case {
    const char* name;
    const char* extension;  // "obj" or "ply"
    Shape shape;
    std::uint32_t vertices;  // drawn: OBJ gives every polygon corner a vertex of its own
    std::uint32_t faces;
    std::uint32_t positions;  // welded vertices
    std::uint32_t edges;      // Edge records: a welded edge held by k faces gives k - 1
    std::uint64_t border;
    std::uint64_t crowded;
    std::uint64_t sameWay;
    bool closedAndConsistent;
};

Shape OpenBox() {
    Shape box = Box(Vec3(0, 0, 0), Vec3(1, 1, 1));
    box.polygons.erase(box.polygons.begin() + 3);  // no top
    return box;
}

// Two unit boxes that touch along the edge x = 1, y = 1.
Shape BoxesOnOneEdge() {
    return modeltest::Join(Box(Vec3(0, 0, 0), Vec3(1, 1, 1)), Box(Vec3(1, 1, 0), Vec3(2, 2, 1)));
}

// The closed box in triangles, one of them turned against the others.
Shape BoxWithOneFaceReversed() {
    Shape box = Box(Vec3(0, 0, 0), Vec3(1, 1, 1));
    Shape triangles;
    triangles.positions = box.positions;
    for (const auto& q : box.polygons) {
        triangles.polygons.push_back({q[0], q[1], q[2]});
        triangles.polygons.push_back({q[0], q[2], q[3]});
    }
    std::swap(triangles.polygons[5][1], triangles.polygons[5][2]);
    return triangles;
}

std::vector<Case> Cases() {
    const Shape splitCube = modeltest::SplitCorners(Box(Vec3(-1, -1, -1), Vec3(1, 1, 1)));
    // Sheet: 41 x 41 vertices; 40 * 41 edges along each axis and 1,600 diagonals, 160 of them
    // on the rim.
    return {
        // 12 box edges and 6 side diagonals, every one between two faces.
        {"cube split at every corner, OBJ", "obj", splitCube, 24, 12, 8, 18, 0, 0, 0, true},
        {"cube split at every corner, PLY", "ply", splitCube, 24, 12, 8, 18, 0, 0, 0, true},
        // 8 stacks, 12 slices: 86 positions and 168 faces, so 86 + 168 - 2 = 252 edges.
        {"sphere with a texture seam", "ply", modeltest::SeamedSphere(8, 12), 115, 168, 86, 252, 0,
         0, 0, true},
        // The top's four edges are borders and its diagonal is gone: 17 edges, 13 shared.
        {"open box", "obj", OpenBox(), 20, 10, 8, 13, 4, 0, 0, false},
        {"single quad", "obj", modeltest::Sheet(1), 4, 2, 4, 1, 4, 0, 0, false},
        {"dense open sheet", "ply", modeltest::Sheet(40), 1681, 3200, 1681, 4720, 160, 0, 0, false},
        // 17 edges of each box, and the edge they share held by four faces: three records, one
        // of them pairing two faces that run it the same way.
        {"two boxes sharing an edge", "obj", BoxesOnOneEdge(), 48, 24, 14, 37, 0, 1, 1, false},
        // Each side of the reversed face runs the same way as in its neighbour.
        {"one face wound the wrong way", "ply", BoxWithOneFaceReversed(), 8, 12, 8, 18, 0, 0, 3,
         false},
    };
}

TEST(WeldedModelTest, CountsOfDrawnMeshAndWeldedEdges) {
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.name);
        const std::string text = std::string(c.extension) == "obj" ? modeltest::ObjText(c.shape)
                                                                   : modeltest::PlyText(c.shape);
        import::ModelReport report;
        const Mesh mesh =
            modeltest::Read(modeltest::Write(std::string("welded.") + c.extension, text), report);
        EXPECT_EQ(mesh.vertices.size(), c.vertices);
        EXPECT_EQ(mesh.faces.size(), c.faces);
        EXPECT_EQ(mesh.edges.size(), c.edges);
        EXPECT_EQ(report.topology.weldedVertices, c.positions);
        EXPECT_EQ(report.topology.faces, c.faces);
        EXPECT_EQ(report.topology.borderEdges, c.border);
        EXPECT_EQ(report.topology.crowdedEdges, c.crowded);
        EXPECT_EQ(report.topology.sameWayEdges, c.sameWay);
        EXPECT_EQ(report.topology.ClosedAndConsistent(), c.closedAndConsistent);
        EXPECT_EQ(report.skippedFaces, 0u);
        for (const Edge& e : mesh.edges) {
            ASSERT_LT(e.face0, mesh.faces.size());
            ASSERT_LT(e.face1, mesh.faces.size());
        }
    }
}

}  // namespace
