#include <GL/gl.h>
#include <gtest/gtest.h>

#include <memory>

#include "mesh/Mesh.h"
#include "scene/Light.h"
#include "scene/Scene.h"
#include "tests/mesh/Feedback.h"
#include "tests/support/GLTest.h"

namespace {

using shadowtests::CapturePolygons;
using shadowtests::FeedbackPolygon;
using testsupport::GLTest;

class SceneTest : public GLTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        shadowtests::UseUnitWindowMapping();
    }
};

// One triangle facing +z around (cx, cy, cz), in a colour of its own.
void MakeTriangle(Mesh& mesh, float cx, float cy, float cz, Colour colour) {
    mesh.vertices.resize(3);
    const float offsets[3][2] = {{-1, -1}, {1, -1}, {0, 1}};
    for (int i = 0; i < 3; ++i) {
        mesh.vertices[i].position.Set(cx + offsets[i][0], cy + offsets[i][1], cz);
        mesh.vertices[i].normal.Set(0, 0, 1);
    }
    mesh.faces = {Face{0, 1, 2}};
    mesh.faceNormals = {Vec3(0, 0, 1)};
    mesh.BuildTopology();
    mesh.colour = colour;
}

TEST_F(SceneTest, DrawsMeshesLastAddedFirst) {
    Mesh ground, box, fighter;
    MakeTriangle(ground, 0, 0, 0, {0, 1, 0, 1});
    MakeTriangle(box, 0, 0, 0, {1, 1, 0, 1});
    MakeTriangle(fighter, 0, 0, 0, {1, 0, 0, 1});
    Camera camera;
    Scene scene;
    scene.AddMesh(&ground);
    scene.AddMesh(&box);
    scene.AddMesh(&fighter);
    scene.AddMesh(&box);  // the same mesh twice is drawn twice
    scene.SetCamera(&camera);

    const auto polygons = CapturePolygons(GL_3D_COLOR, [&] { scene.DrawAll(); });
    ASSERT_EQ(polygons.size(), 4u);
    const float expectedRed[4] = {1, 1, 1, 0};  // box, fighter, box, ground
    const float expectedGreen[4] = {1, 0, 1, 1};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(polygons[i][0].colour[0], expectedRed[i]) << "polygon " << i;
        EXPECT_EQ(polygons[i][0].colour[1], expectedGreen[i]) << "polygon " << i;
    }
}

TEST_F(SceneTest, ListOperations) {
    Mesh a, b;
    Light light;
    Scene scene;
    scene.AddMesh(nullptr);
    scene.AddLight(nullptr);
    EXPECT_TRUE(scene.meshes.empty());
    EXPECT_TRUE(scene.lights.empty());
    EXPECT_EQ(scene.camera, nullptr);

    // An empty scene draws nothing.
    Camera camera;
    scene.SetCamera(&camera);
    EXPECT_TRUE(CapturePolygons(GL_3D, [&] { scene.DrawAll(); }).empty());

    scene.AddMesh(&a);
    scene.AddMesh(nullptr);
    scene.AddMesh(&b);
    EXPECT_EQ(scene.AdoptMesh(nullptr), nullptr);
    auto made = std::make_unique<Mesh>();
    Mesh* const adopted = made.get();
    EXPECT_EQ(scene.AdoptMesh(std::move(made)), adopted);
    scene.AddLight(&light);
    ASSERT_EQ(scene.meshes.size(), 3u);
    EXPECT_EQ(scene.meshes[0], &a);
    EXPECT_EQ(scene.meshes[1], &b);
    EXPECT_EQ(scene.meshes[2], adopted);
    ASSERT_EQ(scene.lights.size(), 1u);

    scene.ScaleAll(0.5f);
    EXPECT_EQ(a.matrix[0], 0.5f);
    EXPECT_EQ(b.matrix[10], 0.5f);

    scene.materialColours.push_back({0.1f, 0.2f, 0.3f, 1});
    scene.RemoveAll();
    EXPECT_TRUE(scene.meshes.empty());
    EXPECT_TRUE(scene.lights.empty());
    EXPECT_EQ(scene.materialColours.size(), 1u);
    EXPECT_EQ(scene.camera, &camera);
    EXPECT_EQ(a.matrix[0], 0.5f);         // the objects themselves are untouched
    EXPECT_EQ(adopted->matrix[5], 0.5f);  // and the adopted one lives as long as the scene
}

// Lights are positioned through the camera before any mesh is drawn, so a lit mesh is lit from
// where the light stands in the world now, whatever the camera and the GL held before.
TEST_F(SceneTest, PositionsLightsFirstThroughTheCurrentCamera) {
    Mesh mesh;
    MakeTriangle(mesh, 0, 0, -5, {1, 1, 1, 1});
    Light light;
    ASSERT_TRUE(light.Enable());
    light.SetPosition(0, 0, 1, false);  // shines from +z onto the mesh's face
    glLoadIdentity();
    const float behind[4] = {0, 0, -1, 0};
    glLightfv(GL_LIGHT0, GL_POSITION, behind);  // what a stale position would light with

    // Lights added later are positioned earlier: the first one added has the last word.
    Light stale;
    stale.SetPosition(0, 0, -1, false);
    Scene scene;
    scene.AddMesh(&mesh);
    scene.AddLight(&light);
    scene.AddLight(&stale);

    Camera front;
    Camera turned;  // looks back along +z: the mesh is now behind the eye's origin
    turned.RotateGlobal(180, 0, 1, 0);

    glEnable(GL_LIGHTING);
    glDisable(GL_COLOR_MATERIAL);
    for (Camera* camera : {&front, &turned}) {
        scene.SetCamera(camera);
        const auto polygons = CapturePolygons(GL_3D_COLOR, [&] { scene.DrawAll(); });
        ASSERT_EQ(polygons.size(), 1u);
        // Global ambient 0.2 times material ambient 0.2, plus material diffuse 0.8 in full.
        EXPECT_NEAR(polygons[0][0].colour[0], 0.84f, 0.01f);

        float held[4];
        glGetLightfv(GL_LIGHT0, GL_POSITION, held);
        EXPECT_NEAR(held[2], camera == &front ? 1.0f : -1.0f, 1e-6f);
        // The mesh is drawn through the camera too: turned, its z flips.
        const float eyeZ = shadowtests::EyePosition(polygons[0][0])[2];
        EXPECT_NEAR(eyeZ, camera == &front ? -5.0f : 5.0f, 1e-3f);
    }
}

}  // namespace
