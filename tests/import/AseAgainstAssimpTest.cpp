// Assimp's reading against our own: an ASE model read by our importer, the same file read by
// Assimp through the import, and our mesh written out as OBJ and read back give the same
// triangles, Y-up (Assimp turns the ASE axes itself, and nothing turns them twice).
#include <gtest/gtest.h>

#include "builders/Ase.h"
#include "import/Model.h"
#include "scene/Scene.h"
#include "tests/builders/AseGenerator.h"
#include "tests/import/ModelFiles.h"
#include "tests/support/GLTest.h"

namespace {

modeltest::Shape ShapeOf(const Mesh& mesh) {
    modeltest::Shape shape;
    for (const Vertex& v : mesh.vertices) shape.positions.push_back(v.position);
    for (const Face& f : mesh.faces) shape.polygons.push_back({f.vertex0, f.vertex1, f.vertex2});
    return shape;
}

TEST(AseAgainstAssimpTest, GeneratedGridGivesTheSameTriangles) {
    asegen::GridShape grid;
    grid.columns = 9;
    grid.rows = 6;
    const std::string ase = modeltest::Write("grid.ase", asegen::Generate(grid));
    Mesh ours;
    ASSERT_TRUE(ImportASE(ours, "", ase.c_str()));
    const auto expected = modeltest::Triangles(ours);

    import::ModelReport fromAse, fromObj;
    const Mesh theirs = modeltest::Read(ase, fromAse);
    EXPECT_EQ(modeltest::Triangles(theirs), expected);
    const std::string obj = modeltest::Write("grid.obj", modeltest::ObjText(ShapeOf(ours)));
    const Mesh written = modeltest::Read(obj, fromObj);
    EXPECT_EQ(modeltest::Triangles(written), expected);

    // Welded, both have the edges our mesh has on its shared vertices.
    EXPECT_EQ(theirs.edges.size(), ours.edges.size());
    EXPECT_EQ(written.edges.size(), ours.edges.size());
    EXPECT_EQ(fromAse.topology.borderEdges, 2u * (grid.columns + grid.rows));
    EXPECT_EQ(fromObj.topology.borderEdges, fromAse.topology.borderEdges);
}

TEST(AseAgainstAssimpTest, ExporterFileMergesIntoItsObjects) {
    // Three closed boxes of an exporter, each on 8 shared vertices in our reading.
    const std::string path = testsupport::FixturePath("ase/ThreeCubesGreen.ASE");
    Mesh ours;
    for (const char* name : {"Quader01", "Quader02", "Quader03"}) {
        Mesh object;
        ASSERT_TRUE(ImportASE(object, name, path.c_str()));
        const auto base = static_cast<std::uint32_t>(ours.vertices.size());
        ours.vertices.insert(ours.vertices.end(), object.vertices.begin(), object.vertices.end());
        for (Face f : object.faces)
            ours.faces.push_back({f.vertex0 + base, f.vertex1 + base, f.vertex2 + base});
    }
    import::ModelReport report;
    const Mesh theirs = modeltest::Read(path, report);
    EXPECT_EQ(report.meshes, 3u);
    EXPECT_EQ(modeltest::Triangles(theirs), modeltest::Triangles(ours));
    EXPECT_EQ(theirs.edges.size(), 3u * 18u);
    EXPECT_TRUE(report.topology.ClosedAndConsistent());
    EXPECT_TRUE(report.ownColour);  // the first material's diffuse colour
    EXPECT_NEAR(theirs.colour.red, 0.6510f, 1e-4f);
    EXPECT_NEAR(theirs.colour.green, 0.2902f, 1e-4f);
    EXPECT_NEAR(theirs.colour.blue, 0.0f, 1e-4f);
}

}  // namespace
