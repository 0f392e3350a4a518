// The renderer on scenes of its own, without the demonstration: its shadows against the ray
// cast, by the literal steps and in faster frames, and two renderers drawing two scenes in one
// context without either changing what the other draws.
#include <GL/gl.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "builders/Box.h"
#include "mesh/Mesh.h"
#include "render/ShadowRenderer.h"
#include "scene/Light.h"
#include "scene/Scene.h"
#include "tests/support/GLTest.h"
#include "tests/support/RayCast.h"

namespace {

using testsupport::GLTest;

// A flat ground of 2 x 2 quads a unit, n a side, at height y, facing up.
void MakeGround(Mesh& ground, int n, float y) {
    for (int i = 0; i <= n; ++i) {
        for (int j = 0; j <= n; ++j) {
            Vertex v;
            v.position = Vec3(float(2 * i - n), y, float(2 * j - n));
            ground.vertices.push_back(v);
        }
    }
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) {
            const auto at = [n](int a, int b) { return std::uint32_t(a * (n + 1) + b); };
            ground.faces.push_back(Face{at(i, j), at(i, j + 1), at(i + 1, j + 1)});
            ground.faces.push_back(Face{at(i, j), at(i + 1, j + 1), at(i + 1, j)});
        }
    }
    ground.faceNormals.assign(ground.faces.size(), Vec3(0, 1, 0));
    ground.BuildTopology();
}

// A scene of a ground and boxes that cast, one directional light, a camera over it all, and a
// renderer of its own.
struct World {
    Mesh ground;
    std::vector<std::unique_ptr<Mesh>> boxes;
    Light light;
    Camera camera;
    Scene scene;
    render::ShadowRenderer renderer;

    World(const std::vector<Vec3>& boxCentres, const Vec3& towardsLight) {
        MakeGround(ground, 10, -2.0f);
        ground.colour = Colour{0.3f, 0.7f, 0.3f, 1.0f};
        scene.AddMesh(&ground);
        std::vector<Mesh*> casters;
        for (const Vec3& centre : boxCentres) {
            boxes.push_back(std::make_unique<Mesh>());
            CreateBox(*boxes.back(), centre, 1.0f, 1.0f, 1.0f);
            boxes.back()->colour = Colour{0.8f, 0.2f, 0.1f, 1.0f};
            scene.AddMesh(boxes.back().get());
            casters.push_back(boxes.back().get());
        }
        light.SetPosition(towardsLight.x, towardsLight.y, towardsLight.z, false);
        light.SetColours(Colour{0.2f, 0.2f, 0.2f, 1.0f}, Colour{0.9f, 0.9f, 0.9f, 1.0f},
                         Colour{0.0f, 0.0f, 0.0f, 1.0f});
        scene.AddLight(&light);
        renderer.SetScene(&scene);
        renderer.SetCasters(casters);
        renderer.SetLight(&light);
        renderer.options.shadows = true;
    }

    // The light's parameters into OpenGL (both worlds drive light 0), then one frame.
    render::FrameStatistics Draw(const float eye[3]) {
        light.lightId = GL_LIGHT0;
        light.Apply();
        glLoadIdentity();
        camera.SetIdentity();
        camera.ResetPitch();
        gluLookAt(eye[0], eye[1], eye[2], 0, -2, 0, 0, 1, 0);
        glGetFloatv(GL_MODELVIEW_MATRIX, camera.matrix.Data());
        renderer.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        return renderer.DrawFrame(camera);
    }

    std::vector<const Mesh*> Casters() const {
        std::vector<const Mesh*> c;
        for (const auto& b : boxes) c.push_back(b.get());
        return c;
    }
};

class ShadowRendererTest : public GLTest {
protected:
    ShadowRendererTest() : GLTest(200, 150) {}
    void SetUp() override {
        GLTest::SetUp();
        // What the renderer needs of the caller (render/ShadowRenderer.h, DrawFrame).
        glClearColor(0.1f, 0.3f, 0.5f, 1.0f);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glEnable(GL_CULL_FACE);
        glEnable(GL_LIGHTING);
        glEnable(GL_LIGHT0);
        glEnable(GL_COLOR_MATERIAL);
        glEnable(GL_NORMALIZE);
        glEnableClientState(GL_VERTEX_ARRAY);
        glEnableClientState(GL_NORMAL_ARRAY);
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        gluPerspective(60.0, double(width_) / height_, 0.2, 50.0);
        glMatrixMode(GL_MODELVIEW);
    }

    struct Picture {
        std::vector<std::uint8_t> rgb;
        std::vector<std::uint8_t> stencil;
    };
    Picture Read() { return {ReadRGB(), ReadStencil()}; }

    // The frame's shadow on the ground against the ray cast towards the world's light.
    void ExpectShadowAgrees(World& world, const float eye[3], const std::vector<uint8_t>& stencil) {
        glLoadIdentity();
        gluLookAt(eye[0], eye[1], eye[2], 0, -2, 0, 0, 1, 0);
        testsupport::SurfacePoints ground = testsupport::UnprojectCurrentDepth();
        for (std::size_t i = 0; i < ground.valid.size(); ++i) {
            ground.valid[i] = ground.valid[i] && ground.points[i].y < -1.9f;
        }
        std::vector<testsupport::Occluder> occluders;
        for (const Mesh* caster : world.Casters()) {
            occluders.push_back(testsupport::MakeOccluder(*caster));
        }
        std::vector<const testsupport::Occluder*> pointers;
        for (const auto& o : occluders) pointers.push_back(&o);
        const std::vector<std::uint8_t> expected =
            testsupport::ShadowMask(ground, world.light.GetPosition(), pointers);
        const testsupport::MaskAgreement agreement =
            testsupport::CompareMasks(stencil, expected, ground);
        EXPECT_GT(agreement.shadowedCompared, 50) << "the shadows must be in view";
        EXPECT_TRUE(testsupport::ShadowAndLightAgree(agreement));
    }
};

TEST_F(ShadowRendererTest, TwoRenderersDrawTwoScenesInOneContext) {
    World one({Vec3(0, 0, 0)}, Vec3(0.4f, 1.0f, 0.3f));
    // The same light, so that nothing but its own keeps a renderer from another's volumes.
    World two({Vec3(-2.5f, 0.5f, 1), Vec3(2, -0.5f, -1)}, Vec3(0.4f, 1.0f, 0.3f));
    one.renderer.AttachContext();
    two.renderer.AttachContext();
    const float eyeOne[3] = {0, 8, 9};
    const float eyeTwo[3] = {-3, 9, 7};

    // Each alone, by the literal steps and in faster frames, against the ray cast.
    Picture alone[2][2];
    for (bool literal : {true, false}) {
        for (World* world : {&one, &two}) {
            SCOPED_TRACE(::testing::Message() << (world == &one ? "one" : "two")
                                              << (literal ? ", literal" : ", faster"));
            world->renderer.options.literalSteps = literal;
            const float* eye = world == &one ? eyeOne : eyeTwo;
            const render::FrameStatistics stats = world->Draw(eye);
            EXPECT_TRUE(stats.counted);
            EXPECT_EQ(stats.depthPassCasters, int(world->boxes.size()));
            alone[world == &two][literal] = Read();
            ExpectShadowAgrees(*world, eye, alone[world == &two][literal].stencil);
        }
    }

    // Frames of the two taken in turn give each the bytes it gives alone.
    for (int round = 0; round < 3; ++round) {
        for (bool literal : {false, true}) {
            for (World* world : {&two, &one}) {
                world->renderer.options.literalSteps = literal;
                world->Draw(world == &one ? eyeOne : eyeTwo);
                const Picture now = Read();
                const Picture& before = alone[world == &two][literal];
                EXPECT_EQ(now.rgb, before.rgb) << "round " << round;
                EXPECT_EQ(now.stencil, before.stencil) << "round " << round;
            }
        }
    }
}

// The state a frame must give back as it found it, by name (the stencil test is left off, its
// function and operations as they fell).
std::vector<std::pair<std::string, float>> CallersState() {
    std::vector<std::pair<std::string, float>> state;
    auto add = [&](const std::string& name, const float* v, int n) {
        for (int i = 0; i < n; ++i) state.emplace_back(name + "[" + std::to_string(i) + "]", v[i]);
    };
    auto integers = [&](const char* name, GLenum what, int n) {
        GLint v[4] = {0, 0, 0, 0};
        glGetIntegerv(what, v);
        const float f[4] = {float(v[0]), float(v[1]), float(v[2]), float(v[3])};
        add(name, f, n);
    };
    const std::pair<const char*, GLenum> enables[] = {{"blend", GL_BLEND},
                                                      {"scissor", GL_SCISSOR_TEST},
                                                      {"stencil", GL_STENCIL_TEST},
                                                      {"cull", GL_CULL_FACE},
                                                      {"lighting", GL_LIGHTING},
                                                      {"texture", GL_TEXTURE_2D},
                                                      {"fog", GL_FOG},
                                                      {"depth", GL_DEPTH_TEST},
                                                      {"light0", GL_LIGHT0},
                                                      {"light1", GL_LIGHT1},
                                                      {"light2", GL_LIGHT2},
                                                      {"polygon offset", GL_POLYGON_OFFSET_FILL},
                                                      {"colour material", GL_COLOR_MATERIAL}};
    for (const auto& [name, what] : enables) {
        const float on = glIsEnabled(what) ? 1.0f : 0.0f;
        add(name, &on, 1);
    }
    integers("depth mask", GL_DEPTH_WRITEMASK, 1);
    integers("colour mask", GL_COLOR_WRITEMASK, 4);
    integers("depth func", GL_DEPTH_FUNC, 1);
    integers("blend source", GL_BLEND_SRC, 1);
    integers("blend destination", GL_BLEND_DST, 1);
    integers("stencil write mask", GL_STENCIL_WRITEMASK, 1);
    integers("scissor box", GL_SCISSOR_BOX, 4);
    integers("polygon mode", GL_POLYGON_MODE, 2);
    integers("cull face", GL_CULL_FACE_MODE, 1);
    integers("matrix mode", GL_MATRIX_MODE, 1);
    GLfloat v[4];
    glGetFloatv(GL_LIGHT_MODEL_AMBIENT, v);
    add("model ambient", v, 4);
    glGetFloatv(GL_FOG_COLOR, v);
    add("fog colour", v, 4);
    for (GLenum light : {GL_LIGHT0, GL_LIGHT1}) {
        const std::string name = light == GL_LIGHT0 ? "light 0 " : "light 1 ";
        for (const auto& [part, what] : {std::pair<const char*, GLenum>{"ambient", GL_AMBIENT},
                                         {"diffuse", GL_DIFFUSE},
                                         {"specular", GL_SPECULAR}}) {
            glGetLightfv(light, what, v);
            add(name + part, v, 4);
        }
    }
    return state;
}

// Every way of drawing a frame (one directional light, one point light, both; the literal
// steps and the faster frames; with and without shadows) gives the caller back the state it
// found: a depth mask left off would keep the next frame's clear from clearing depth.
TEST_F(ShadowRendererTest, AFrameLeavesTheCallersStateAsItFoundIt) {
    World world({Vec3(0, 0, 0), Vec3(2, -0.5f, -1)}, Vec3(0.4f, 1.0f, 0.3f));
    Light point;
    point.SetPosition(1.0f, 4.0f, 1.0f, true);
    point.SetColours(Colour{0.0f, 0.0f, 0.0f, 1.0f}, Colour{0.5f, 0.4f, 0.3f, 1.0f},
                     Colour{0.2f, 0.2f, 0.2f, 1.0f});
    point.lightId = GL_LIGHT1;
    point.Apply();
    glEnable(GL_LIGHT1);
    world.scene.AddLight(&point);
    world.renderer.AttachContext();
    const float eye[3] = {0, 8, 9};
    const std::vector<std::vector<Light*>> lightSets = {
        {&world.light}, {&point}, {&world.light, &point}};
    for (const std::vector<Light*>& lights : lightSets) {
        world.renderer.SetLights(std::span<Light* const>(lights.data(), lights.size()));
        for (bool literal : {true, false}) {
            for (bool shadows : {true, false}) {
                SCOPED_TRACE(::testing::Message() << lights.size() << " lights, first "
                                                  << (lights[0] == &point ? "point" : "directional")
                                                  << (literal ? ", literal" : ", faster")
                                                  << (shadows ? "" : ", no shadows"));
                world.renderer.options.literalSteps = literal;
                world.renderer.options.shadows = shadows;
                world.light.lightId = GL_LIGHT0;
                world.light.Apply();
                glLoadIdentity();
                world.camera.SetIdentity();
                gluLookAt(eye[0], eye[1], eye[2], 0, -2, 0, 0, 1, 0);
                glGetFloatv(GL_MODELVIEW_MATRIX, world.camera.matrix.Data());
                glDepthMask(GL_TRUE);  // each case from the caller's state, whatever the last left
                world.renderer.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT |
                                     GL_STENCIL_BUFFER_BIT);
                const auto before = CallersState();
                world.renderer.DrawFrame(world.camera);
                const auto after = CallersState();
                ASSERT_EQ(before.size(), after.size());
                for (std::size_t i = 0; i < before.size(); ++i) {
                    EXPECT_EQ(before[i].second, after[i].second) << before[i].first;
                }
            }
        }
    }
}

TEST(StencilMaskTest, EveryBitOfTheBufferAndNoShiftPastTheWord) {
    const std::pair<int, std::uint32_t> cases[] = {
        {-1, 0}, {0, 0}, {1, 1}, {8, 255}, {31, 0x7FFFFFFFu}, {32, 0xFFFFFFFFu}, {40, 0xFFFFFFFFu}};
    for (auto [bits, mask] : cases)
        EXPECT_EQ(render::StencilMaskFor(bits), mask) << bits << " bits";
}

}  // namespace
