// The composed scene, built by the real start-up, and its behaviour without the fighter's file.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "demo/Composition.h"
#include "demo/FrameRendering.h"
#include "demo/RenderOptions.h"
#include "mesh/Mesh.h"
#include "tests/demo/DemoFixture.h"
#include "tests/demo/ShadowCheck.h"
#include "tests/support/GLTest.h"

namespace {

using demotest::DemoTest;

// Runs the demo's start-up and checks the scene it leaves behind: which meshes, light and cameras
// are in place, where the geometry ended up and whether the drawn shadows fit their casters. The
// first test uses the data folder as it is. The others build on OwnDataTest, which fills a private
// data folder, lets WriteFighter decide which fighter file goes in, and only then runs
// DemoTest::SetUp. They switch shadows on, draw one frame and compare the stencil buffer with the
// shadow expected of the given meshes.
bool IsIdentity(const Matrix4& m) {
    for (int k = 0; k < 16; ++k) {
        // In the flat 4 x 4 array the diagonal lies at 0, 5, 10 and 15, the multiples of 5.
        if (m[k] != ((k % 5 == 0) ? 1.0f : 0.0f)) return false;
    }
    return true;
}

TEST_F(DemoTest, ComposesGroundBoxFighterUnderOneLightThroughTheFreeCamera) {
    ASSERT_EQ(scene.meshes.size(), 3u);
    EXPECT_EQ(scene.meshes[0], &groundMesh);
    EXPECT_EQ(scene.meshes[1], &boxMesh);
    EXPECT_EQ(scene.meshes[2], &fighterMesh);
    ASSERT_EQ(scene.lights.size(), 1u);
    EXPECT_EQ(scene.lights[0], &sceneLight);
    EXPECT_EQ(scene.camera, &freeCamera);
    EXPECT_EQ(activeCamera, &freeCamera);

    EXPECT_EQ(groundMesh.texture, &grassTexture);
    EXPECT_NE(grassTexture.name, 0u);
    EXPECT_EQ(boxMesh.texture, nullptr);
    EXPECT_EQ(fighterMesh.texture, nullptr);
    EXPECT_FLOAT_EQ(boxMesh.colour.green, 0.6f);
    EXPECT_FLOAT_EQ(fighterMesh.colour.red, 0.8f);
    for (const Mesh* mesh : scene.meshes) EXPECT_TRUE(IsIdentity(mesh->matrix));

    // The placement is baked: the vertices are the files' positions scaled and moved.
    Mesh groundFile;
    Mesh fighterFile;
    ASSERT_TRUE(groundFile.Load("data/ground.sos"));
    ASSERT_TRUE(fighterFile.Load("data/fighter.sos"));
    ASSERT_EQ(groundMesh.vertices.size(), groundFile.vertices.size());
    ASSERT_EQ(fighterMesh.vertices.size(), fighterFile.vertices.size());
    for (std::size_t i = 0; i < groundFile.vertices.size(); i += 97) {
        const Vec3& file = groundFile.vertices[i].position;
        const Vec3& baked = groundMesh.vertices[i].position;
        EXPECT_NEAR(baked.x, file.x * 0.04f, 1e-4f);
        // Scaling comes before the move: a file height of 100 ends at 100 * 0.04 - 5 = -1.
        EXPECT_NEAR(baked.y, file.y * 0.04f - 5.0f, 1e-4f);
        EXPECT_NEAR(baked.z, file.z * 0.04f, 1e-4f);
    }
    for (std::size_t i = 0; i < fighterFile.vertices.size(); i += 53) {
        const Vec3& file = fighterFile.vertices[i].position;
        const Vec3& baked = fighterMesh.vertices[i].position;
        // The factor is 1 / 150, so a file height of 150 ends at 1 + 1.7 = 2.7.
        EXPECT_NEAR(baked.x, file.x * 0.0066666668f, 1e-5f);
        EXPECT_NEAR(baked.y, file.y * 0.0066666668f + 1.7f, 1e-5f);
        EXPECT_NEAR(baked.z, file.z * 0.0066666668f, 1e-5f);
    }
    // The box spans -1.05 .. -0.55, 0.45 .. 0.95, -0.25 .. 0.25.
    float low[3] = {1e9f, 1e9f, 1e9f};
    float high[3] = {-1e9f, -1e9f, -1e9f};
    for (const Vertex& v : boxMesh.vertices) {
        const float p[3] = {v.position.x, v.position.y, v.position.z};
        for (int a = 0; a < 3; ++a) {
            low[a] = std::min(low[a], p[a]);
            high[a] = std::max(high[a], p[a]);
        }
    }
    EXPECT_FLOAT_EQ(low[0], -1.05f);
    EXPECT_FLOAT_EQ(high[1], 0.95f);
    EXPECT_FLOAT_EQ(low[2], -0.25f);

    // Start-up enabled and applied the light, which normalised its direction.
    EXPECT_EQ(sceneLight.lightId, static_cast<std::uint32_t>(GL_LIGHT0));
    EXPECT_TRUE(glIsEnabled(GL_LIGHT0));
    // The squares of the three components add up to 1 within rounding: 0.307 + 0.480 + 0.213.
    EXPECT_NEAR(sceneLight.lightPosition[0], 0.5541f, 1e-4f);
    EXPECT_NEAR(sceneLight.lightPosition[1], 0.6926f, 1e-4f);
    EXPECT_NEAR(sceneLight.lightPosition[2], 0.4618f, 1e-4f);
    // In OpenGL a fourth component of 0 makes the light directional, so the other three are a
    // direction and not a place.
    EXPECT_EQ(sceneLight.lightPosition[3], 0.0f);

    const Vec3 eye = freeCamera.GetPosition();
    EXPECT_NEAR(eye.x, 0.0f, 1e-6f);
    EXPECT_NEAR(eye.y, 2.0f, 1e-6f);
    EXPECT_NEAR(eye.z, 10.0f, 1e-6f);
    // The top camera sees (0, -5, -10) straight ahead at distance 5.
    const float* view = topCamera.GetMatrix();
    const float p[3] = {0.0f, -5.0f, -10.0f};
    float e[3];
    // Column-major product with p as a point: the columns begin at 0, 4, 8 and 12, and the last,
    // the translation, is added whole because w is 1. Eye space looks along -Z, hence the -5
    // below.
    for (int r = 0; r < 3; ++r)
        e[r] = view[r] * p[0] + view[4 + r] * p[1] + view[8 + r] * p[2] + view[12 + r];
    EXPECT_NEAR(e[0], 0.0f, 1e-5f);
    EXPECT_NEAR(e[1], 0.0f, 1e-5f);
    EXPECT_NEAR(e[2], -5.0f, 1e-5f);
}

// The start-up runs in a folder of its own with the program's data/ but for fighter.sos, which
// WriteFighter may put there.
class OwnDataTest : public DemoTest {
protected:
    virtual void WriteFighter(const std::filesystem::path& /*data*/) {}
    // The order matters. The copies and WriteFighter use paths relative to the folder the test
    // started in, so they come before the change of working directory; the start-up comes after
    // it, to find the private data folder. Capturing begins just before the start-up so that
    // stderr_ holds what that printed.
    void SetUp() override {
        namespace fs = std::filesystem;
        const fs::path root = testsupport::TempPath("own-data");
        fs::create_directories(root / "data");
        for (const char* name : {"grass.bmp", "intro.bmp", "ground.sos"}) {
            fs::copy_file(fs::path("data") / name, root / "data" / name,
                          fs::copy_options::overwrite_existing);
        }
        WriteFighter(root / "data");
        cwd_ = std::make_unique<demotest::WorkingDirectory>(root.string());
        ::testing::internal::CaptureStderr();
        DemoTest::SetUp();
        stderr_ = ::testing::internal::GetCapturedStderr();
    }
    // The demo is torn down first, while its own folder is still the working directory.
    void TearDown() override {
        DemoTest::TearDown();
        cwd_.reset();
    }
    std::unique_ptr<demotest::WorkingDirectory> cwd_;
    std::string stderr_;
};

class WithoutFighterTest : public OwnDataTest {};

TEST_F(WithoutFighterTest, StillComposesAndOnlyTheBoxCastsAShadow) {
    EXPECT_NE(stderr_.find("data/fighter.sos"), std::string::npos) << stderr_;
    ASSERT_EQ(scene.meshes.size(), 3u);
    EXPECT_TRUE(fighterMesh.vertices.empty());
    EXPECT_TRUE(fighterMesh.faces.empty());

    renderOptions.shadows = true;
    clearMask |= GL_STENCIL_BUFFER_BIT;
    Frame();
    // Casters are numbered apart from scene.meshes, where the fighter is 2 and the box 1.
    EXPECT_EQ(shadowRenderer.CasterWalls(0), 0u);  // the fighter's
    EXPECT_GT(shadowRenderer.CasterWalls(1), 0u);  // the box's

    const demotest::ShadowCheck check = demotest::CheckGroundShadow(ReadStencil(), {&boxMesh});
    // Agreement over hardly any shadowed points would prove little, so a minimum number must have
    // been compared.
    EXPECT_GT(check.agreement.shadowedCompared, 25);
    EXPECT_TRUE(testsupport::ShadowAndLightAgree(check.agreement));
}

// The fighter's own file with a seam everywhere: every face has three vertices of its own, as
// exporters split them for normals or texture coordinates. Welded, it is as closed as the
// fighter, so it keeps the silhouette method and casts the whole shadow.
class SeamedFighterTest : public OwnDataTest {
protected:
    void WriteFighter(const std::filesystem::path& data) override {
        Mesh fighter;
        ASSERT_TRUE(fighter.Load("data/fighter.sos"));
        Mesh split;
        for (const Face& f : fighter.faces) {
            // Index of the face's first new vertex, read before its three are added: face 0 gets
            // 0, 1, 2 and face 1 gets 3, 4, 5.
            const auto base = static_cast<std::uint32_t>(split.vertices.size());
            for (std::uint32_t v : {f.vertex0, f.vertex1, f.vertex2}) {
                split.vertices.push_back(fighter.vertices[v]);
            }
            split.faces.push_back(Face{base, base + 1, base + 2});
        }
        // Faces are copied in their order and with their winding, so the normals still fit by
        // index.
        split.faceNormals = fighter.faceNormals;
        split.BuildTopology();
        ASSERT_TRUE(split.edges.empty()) << "by index, no face shares an edge";
        ASSERT_TRUE(split.Save((data / "fighter.sos").string().c_str()));
    }
};

TEST_F(SeamedFighterTest, IsWeldedLikeAModelAndCastsItsWholeShadow) {
    // The saved file shares no edge by index, so a closed mesh with edges here means that the
    // start-up joined the coinciding vertices.
    EXPECT_FALSE(fighterMesh.open);
    EXPECT_FALSE(fighterMesh.edges.empty());
    renderOptions.shadows = true;
    clearMask |= GL_STENCIL_BUFFER_BIT;
    Frame();
    const demotest::ShadowCheck check =
        demotest::CheckGroundShadow(ReadStencil(), {&fighterMesh, &boxMesh});
    EXPECT_GT(check.agreement.shadowedCompared, 200);
    EXPECT_TRUE(testsupport::ShadowAndLightAgree(check.agreement));
}

}  // namespace
