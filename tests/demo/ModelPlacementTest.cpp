// A model in the fighter's place: every format the demonstration takes lands in the fighter's
// box with its own colour or the fighter's red, the fighter's own file lands exactly where the
// composition puts it, and the command line names the model or is ignored.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "demo/Composition.h"
#include "demo/Startup.h"
#include "tests/demo/DemoFixture.h"
#include "tests/import/ModelFiles.h"
#include "tests/support/GLTest.h"

namespace {

using demotest::DemoTest;

struct Format {
    const char* name;
    std::string path;
    Colour colour;
    bool open;
};

TEST_F(DemoTest, EveryFormatLandsInTheFightersBoxWithItsColour) {
    const Colour red{0.8f, 0.0f, 0.0f, 1.0f};
    // A long flat box, so that one axis sets the scale and the others are left room.
    const modeltest::Shape slab = modeltest::Box(Vec3(1, 2, 3), Vec3(9, 3, 5));
    const Format formats[] = {
        {"obj", modeltest::Write("slab.obj", modeltest::ObjText(slab)), red, false},
        {"ply", modeltest::Write("open.ply", modeltest::PlyText(modeltest::Sheet(3))), red, true},
        // The first geometric object, in its material's colour.
        {"ase", testsupport::FixturePath("ase/ThreeCubesGreen.ASE"),
         Colour{0.6510f, 0.2902f, 0.0f, 1.0f}, false},
        {"sos", std::string(SV_DATA_DIR) + "/fighter.sos", red, false},
    };
    for (const Format& f : formats) {
        SCOPED_TRACE(f.name);
        Mesh mesh;
        std::string error;
        ASSERT_TRUE(LoadModel(f.path.c_str(), mesh, &error)) << error;
        EXPECT_EQ(mesh.open, f.open);
        for (int c = 0; c < 4; ++c) EXPECT_FLOAT_EQ(mesh.colour.Data()[c], f.colour.Data()[c]);
        Vec3 low, high;
        mesh.Bounds(low, high);
        const float lows[3] = {low.x, low.y - 1.7f, low.z};
        const float highs[3] = {high.x, high.y - 1.7f, high.z};
        float fill = 0.0f;  // the largest share of the box an axis takes
        for (int axis = 0; axis < 3; ++axis) {
            EXPECT_NEAR(lows[axis] + highs[axis], 0.0f, 1e-5f) << "centred, axis " << axis;
            EXPECT_LE(highs[axis] - lows[axis], kFighterBox[axis] * (1 + 1e-6f)) << axis;
            fill = std::max(fill, (highs[axis] - lows[axis]) / kFighterBox[axis]);
        }
        EXPECT_NEAR(fill, 1.0f, 1e-6f) << "as large as fits";
        EXPECT_EQ(mesh.matrix.Data()[0], 1.0f) << "the placement baked";
    }
}

// A tetrahedron and one more face whose new corner has a coordinate that is not a finite number
// (an overflowing one reads as infinity): that corner would spoil the bounds, and with them the
// scale and the place, so it is left out with its face, and the rest is placed as ever.
TEST_F(DemoTest, ACornerAtANonFinitePositionIsLeftOutOfThePlacement) {
    for (const char* value : {"nan", "inf", "-inf", "1e39"}) {
        SCOPED_TRACE(value);
        std::string text =
            "*3DSMAX_ASCIIEXPORT\t200\n*GEOMOBJECT {\n\t*NODE_NAME \"Tetra\"\n\t*MESH {\n"
            "\t\t*MESH_NUMVERTEX 5\n\t\t*MESH_NUMFACES 5\n\t\t*MESH_VERTEX_LIST {\n";
        const char* corners[5][3] = {
            {"0", "0", "0"}, {"2", "0", "0"}, {"0", "2", "0"}, {"0", "0", "2"}, {value, "1", "1"}};
        for (int v = 0; v < 5; ++v) {
            text += "\t\t\t*MESH_VERTEX    " + std::to_string(v) + "\t" + corners[v][0] + "\t" +
                    corners[v][1] + "\t" + corners[v][2] + "\n";
        }
        text += "\t\t}\n\t\t*MESH_FACE_LIST {\n";
        const int faces[5][3] = {{0, 2, 1}, {0, 1, 3}, {0, 3, 2}, {1, 2, 3}, {1, 2, 4}};
        for (int f = 0; f < 5; ++f) {
            char line[96];
            std::snprintf(line, sizeof line, "\t\t\t*MESH_FACE %4d:    A: %4d B: %4d C: %4d\n", f,
                          faces[f][0], faces[f][1], faces[f][2]);
            text += line;
        }
        text += "\t\t}\n\t}\n}\n";
        const std::string path = modeltest::Write("non-finite.ase", text);
        Mesh mesh;
        std::string error;
        ASSERT_TRUE(LoadModel(path.c_str(), mesh, &error)) << error;
        EXPECT_EQ(mesh.faces.size(), 4u);
        Vec3 low, high;
        mesh.Bounds(low, high);
        const float extents[3] = {high.x - low.x, high.y - low.y, high.z - low.z};
        float fill = 0.0f;
        for (int axis = 0; axis < 3; ++axis) {
            ASSERT_TRUE(std::isfinite(extents[axis])) << axis;
            fill = std::max(fill, extents[axis] / kFighterBox[axis]);
        }
        EXPECT_NEAR(fill, 1.0f, 1e-6f) << "placed as large as fits";
        EXPECT_NEAR(low.y + high.y, 2 * 1.7f, 1e-5f);
    }
}

// What the composition does to the fighter, bit for bit, edges included.
TEST_F(DemoTest, TheFightersFileIsPlacedExactlyAsComposed) {
    Mesh model;
    std::string error;
    ASSERT_TRUE(LoadModel("data/fighter.sos", model, &error)) << error;
    ASSERT_EQ(model.vertices.size(), fighterMesh.vertices.size());
    for (std::size_t v = 0; v < model.vertices.size(); ++v) {
        const Vec3& p = model.vertices[v].position;
        const Vec3& q = fighterMesh.vertices[v].position;
        ASSERT_TRUE(p.x == q.x && p.y == q.y && p.z == q.z) << "vertex " << v;
    }
    ASSERT_EQ(model.edges.size(), fighterMesh.edges.size());
    for (std::size_t e = 0; e < model.edges.size(); ++e) {
        const Edge& a = model.edges[e];
        const Edge& b = fighterMesh.edges[e];
        ASSERT_TRUE(a.vertex0 == b.vertex0 && a.vertex1 == b.vertex1 && a.face0 == b.face0 &&
                    a.face1 == b.face1)
            << "edge " << e;
    }
    EXPECT_FALSE(model.open);
}

TEST(CommandLine, NamesTheModelOrIsIgnored) {
    struct Case {
        std::vector<const char*> arguments;
        bool taken;
        const char* model;
    };
    const Case cases[] = {
        {{"shadow-volumes"}, true, ""},
        {{"shadow-volumes", "--model", "a.obj"}, true, "a.obj"},
        {{"shadow-volumes", "--model"}, false, ""},
        {{"shadow-volumes", "--model", ""}, false, ""},
        {{"shadow-volumes", "a.obj"}, false, ""},
        {{"shadow-volumes", "--model", "a.obj", "b.obj"}, false, ""},
    };
    for (const Case& c : cases) {
        modelPath.clear();
        testing::internal::CaptureStderr();
        EXPECT_EQ(TakeCommandLine(int(c.arguments.size()), c.arguments.data()), c.taken);
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(modelPath, c.model);
        EXPECT_EQ(said.find("usage: shadow-volumes [--model FILE]") != std::string::npos, !c.taken)
            << said;
    }
    modelPath.clear();
}

}  // namespace
