// Reading the formats: one tetrahedron in each comes out with the same triangles, Y-up, wound
// outwards; node transforms place every instance of a mesh; colours come from the file's own
// materials only; polygons are cut into triangles that cover them.
#include <gtest/gtest.h>

#include <cmath>

#include "import/Model.h"
#include "tests/import/FormatWriters.h"
#include "tests/import/ModelFiles.h"
#include "tests/mesh/MeshTestUtil.h"

namespace {

using modeltest::Shape;

// An irregular tetrahedron in Y-up world axes, wound outwards.
Shape Tetrahedron() {
    Shape t;
    t.positions = {{1, 2, 4}, {3, 2, 4}, {1, 5, 4}, {1, 2, 9}};
    t.polygons = {{0, 2, 1}, {0, 1, 3}, {0, 3, 2}, {1, 2, 3}};
    return t;
}

// The same positions in a Z-up file's axes: readers turn (x, y, z) into (x, z, -y).
Shape InZUpAxes(Shape shape) {
    for (Vec3& p : shape.positions) p.Set(p.x, -p.z, p.y);
    return shape;
}

bool Near(const Vec3& a, const Vec3& b) {
    return std::fabs(a.x - b.x) < 1e-5f && std::fabs(a.y - b.y) < 1e-5f &&
           std::fabs(a.z - b.z) < 1e-5f;
}

TEST(ModelReadTest, EveryFormatGivesTheTetrahedronYUpAndWoundOutwards) {
    const Shape world = Tetrahedron();
    const Shape zUp = InZUpAxes(world);
    struct Case {
        const char* file;
        std::string bytes;
        bool flatNormals;  // the file's vertex normals, or a vertex per corner, give face normals
    };
    const Case cases[] = {
        {"t.obj", modeltest::ObjText(world), true},
        {"t.ply", modeltest::PlyText(world), false},
        {"text.stl", modeltest::StlText(world), true},
        {"binary.stl", modeltest::StlBinary(world), true},
        {"t.off", modeltest::OffText(world), false},
        {"t.gltf", modeltest::GltfText(world), false},
        {"t.glb", modeltest::GltfBinary(world), false},
        {"y-up.dae", modeltest::ColladaText(world, "Y_UP"), false},
        {"z-up.dae", modeltest::ColladaText(zUp, "Z_UP"), false},
        {"t.3ds", modeltest::ThreeDs(zUp), false},
    };
    const auto expected = modeltest::Triangles(modeltest::MeshOf(world));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string path = modeltest::Write(c.file, c.bytes);
        import::ModelReport report;
        const Mesh mesh = modeltest::Read(path, report);
        EXPECT_EQ(modeltest::Triangles(mesh), expected);
        EXPECT_TRUE(report.topology.ClosedAndConsistent());
        EXPECT_EQ(report.topology.weldedVertices, 4u);
        EXPECT_EQ(report.meshes, 1u);
        EXPECT_FALSE(report.ownColour);
        EXPECT_TRUE(meshtest::SameBytes(&mesh.colour, &import::kDefaultColour, sizeof(Colour)));
        for (std::uint32_t f = 0; c.flatNormals && f < mesh.faces.size(); ++f) {
            for (std::uint32_t v :
                 {mesh.faces[f].vertex0, mesh.faces[f].vertex1, mesh.faces[f].vertex2}) {
                EXPECT_TRUE(Near(mesh.vertices[v].normal, mesh.faceNormals[f])) << "face " << f;
            }
        }

        // Assimp inside this process gives the same mesh.
        Mesh direct;
        std::string error;
        import::ReadOptions inProcess;
        inProcess.isolated = false;
        ASSERT_TRUE(import::ReadModel(path.c_str(), direct, &error, nullptr, inProcess)) << error;
        meshtest::ExpectSameMesh(direct, mesh);
    }
}

TEST(ModelReadTest, NodeTransformsPlaceEveryInstanceOfAMesh) {
    // One triangle facing +z, with vertex normals saying so, placed three times: moved up z,
    // mirrored in x, and turned 90 degrees about x under a parent moved along x.
    Shape triangle;
    triangle.positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    triangle.normals.assign(3, Vec3(0, 0, 1));
    triangle.polygons = {{0, 1, 2}};
    const std::string nodes =
        "[{\"children\":[1,2,3]},{\"mesh\":0,\"translation\":[0,0,5]},"
        "{\"mesh\":0,\"scale\":[-1,1,1]},{\"translation\":[10,0,0],\"children\":[4]},"
        "{\"mesh\":0,\"rotation\":[0.70710678,0,0,0.70710678]}]";
    import::ModelReport report;
    const Mesh mesh = modeltest::Read(
        modeltest::Write("instances.gltf", modeltest::GltfText(triangle, nodes)), report);
    EXPECT_EQ(report.meshes, 3u);

    Shape placed;
    placed.positions = {{0, 0, 5},  {1, 0, 5},  {0, 1, 5},  {0, 0, 0}, {0, 1, 0},
                        {-1, 0, 0}, {10, 0, 0}, {11, 0, 0}, {10, 0, 1}};
    placed.polygons = {{0, 1, 2}, {3, 4, 5}, {6, 7, 8}};  // the mirrored one rewound
    EXPECT_EQ(modeltest::Triangles(mesh), modeltest::Triangles(modeltest::MeshOf(placed)));
    ASSERT_EQ(mesh.faces.size(), 3u);
    EXPECT_TRUE(Near(mesh.faceNormals[0], Vec3(0, 0, 1)));
    EXPECT_TRUE(Near(mesh.faceNormals[1], Vec3(0, 0, 1)));  // a mirror keeps the outside out
    EXPECT_TRUE(Near(mesh.faceNormals[2], Vec3(0, -1, 0)));
    for (std::uint32_t f = 0; f < mesh.faces.size(); ++f) {  // the file's normals turned alike
        for (std::uint32_t v :
             {mesh.faces[f].vertex0, mesh.faces[f].vertex1, mesh.faces[f].vertex2}) {
            EXPECT_TRUE(Near(mesh.vertices[v].normal, mesh.faceNormals[f])) << "face " << f;
        }
    }
}

TEST(ModelReadTest, ColourComesFromTheFilesOwnMaterial) {
    const Shape world = Tetrahedron();
    modeltest::Write("own.mtl", "newmtl blue\nKd 0.1 0.2 0.9\n");
    const std::string obj = "mtllib own.mtl\nusemtl blue\n" + modeltest::ObjText(world);
    // An unnamed material: Assimp appends its unnamed stand-in after it.
    const std::string gltf = modeltest::GltfText(
        world, "[{\"mesh\":0}]",
        "\"materials\":[{\"pbrMetallicRoughness\":{\"baseColorFactor\":[0,1,0.5,1]}}],");
    struct Case {
        const char* file;
        std::string bytes;
        Colour colour;
    };
    const Case cases[] = {
        {"own.obj", obj, {0.1f, 0.2f, 0.9f, 1.0f}},
        {"own.gltf", gltf, {0.0f, 1.0f, 0.5f, 1.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        import::ModelReport report;
        const Mesh mesh = modeltest::Read(modeltest::Write(c.file, c.bytes), report);
        EXPECT_TRUE(report.ownColour);
        EXPECT_FLOAT_EQ(mesh.colour.red, c.colour.red);
        EXPECT_FLOAT_EQ(mesh.colour.green, c.colour.green);
        EXPECT_FLOAT_EQ(mesh.colour.blue, c.colour.blue);
        EXPECT_FLOAT_EQ(mesh.colour.alpha, c.colour.alpha);
    }
}

// Twice the signed area of a triangle's shadow on z = 0.
double AreaTwiceXY(const Mesh& mesh, const Face& f) {
    const Vec3& p = mesh.vertices[f.vertex0].position;
    const Vec3& q = mesh.vertices[f.vertex1].position;
    const Vec3& r = mesh.vertices[f.vertex2].position;
    return (double(q.x) - p.x) * (double(r.y) - p.y) - (double(q.y) - p.y) * (double(r.x) - p.x);
}

TEST(ModelReadTest, PolygonsAreCutIntoTrianglesThatCoverThem) {
    // In the plane z = 0, counter-clockwise seen from +z:
    //   a U of area 5 listed from its inner corner (2, 1), from which a fan would fold over;
    //   a convex pentagon; a square; then a point and a line, which are not drawn.
    //   (0,2)-(1,2)  (2,2)-(3,2)
    //     |    |       |    |
    //     |  (1,1)---(2,1)  |
    //   (0,0)-------------(3,0)
    const std::string obj =
        "v 2 1 0\nv 1 1 0\nv 1 2 0\nv 0 2 0\nv 0 0 0\nv 3 0 0\nv 3 2 0\nv 2 2 0\n"
        "v 5 0 0\nv 7 0 0\nv 8 1 0\nv 6 3 0\nv 4 1 0\n"
        "v 10 0 0\nv 11 0 0\nv 11 1 0\nv 10 1 0\n"
        "f 1 2 3 4 5 6 7 8\nf 9 10 11 12 13\nf 14 15 16 17\np 1\nl 1 2\n";
    import::ModelReport report;
    const Mesh mesh = modeltest::Read(modeltest::Write("polygons.obj", obj), report);
    EXPECT_EQ(mesh.faces.size(), 6u + 3u + 2u);
    EXPECT_EQ(report.skippedFaces, 2u);
    double area = 0;
    for (std::uint32_t f = 0; f < mesh.faces.size(); ++f) {
        const double twice = AreaTwiceXY(mesh, mesh.faces[f]);
        EXPECT_GT(twice, 0.0) << "face " << f << " folds over";
        EXPECT_TRUE(Near(mesh.faceNormals[f], Vec3(0, 0, 1))) << "face " << f;
        area += twice / 2;
    }
    EXPECT_NEAR(area, 5.0 + 7.0 + 1.0, 1e-9);  // the pentagon: 7 by the shoelace formula
    for (const Vertex& v : mesh.vertices) EXPECT_TRUE(Near(v.normal, Vec3(0, 0, 1)));
}

}  // namespace
