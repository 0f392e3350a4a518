// Models in the fighter's place as shadow casters, closed or not. Each is written as OBJ or PLY
// text, read through the composition's LoadModel and counted by the real frames; the stencil
// mask must agree with a ray cast against every triangle of the model and the box, from either
// side, seen from the start, tilted down onto the shadow and from inside the model's volume.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "demo/Composition.h"
#include "demo/FrameRendering.h"
#include "demo/RenderOptions.h"
#include "mesh/ShadowVolume.h"
#include "tests/demo/DemoFixture.h"
#include "tests/demo/ShadowCheck.h"
#include "tests/import/ModelFiles.h"
#include "tests/support/RayCast.h"

namespace {

using demotest::DemoTest;
using modeltest::Shape;

Vec3 Travel() {
    const Vec3 towards = sceneLight.GetPosition();
    return Vec3(-towards.x, -towards.y, -towards.z);
}

// The box [0, 1]^3 on 8 shared corners with one side (-x, +x, -y, +y, -z, +z) left out.
Shape OpenBox(std::size_t missing) {
    Shape box = modeltest::Box(Vec3(0, 0, 0), Vec3(1, 1, 1));
    box.polygons.erase(box.polygons.begin() + std::ptrdiff_t(missing));
    return box;
}

// A unit square in y = 0 wound to face down: turned away from the light, which comes from
// above.
Shape QuadFacingDown() {
    Shape quad;
    quad.positions = {Vec3(0, 0, 0), Vec3(1, 0, 0), Vec3(1, 0, 1), Vec3(0, 0, 1)};
    quad.polygons = {{0, 1, 2, 3}};
    return quad;
}

// `count` strips along x folded up and down in z, far steeper than the light: every strip
// rising towards -z turns away from the light and every falling one to it, so no fold's walls
// cancel, and the walls of hundreds of folds stand side by side, parallel, across the view.
Shape Pleats(std::uint32_t count) {
    Shape pleats;
    for (std::uint32_t i = 0; i <= count; ++i) {
        const float z = float(i) / float(count);
        const float y = (i % 2 == 0) ? 0.0f : 1.0f;
        pleats.positions.emplace_back(0.0f, y, z);
        pleats.positions.emplace_back(1.0f, y, z);
    }
    for (std::uint32_t i = 0; i < count; ++i) {
        pleats.polygons.push_back({2 * i, 2 * i + 2, 2 * i + 3, 2 * i + 1});
    }
    return pleats;
}

// How many of an open caster's depth-pass walls face the eye and lie between it and a point:
// the count a pixel of that point reaches before any wall that faces away is counted.
int WallsFacingTheEyeBefore(const Mesh& mesh, const Vec3& eye, const Vec3& point) {
    auto sub = [](const Vec3& p, const Vec3& q) { return Vec3(p.x - q.x, p.y - q.y, p.z - q.z); };
    auto cross = [](const Vec3& p, const Vec3& q) {
        return Vec3(p.y * q.z - p.z * q.y, p.z * q.x - p.x * q.z, p.x * q.y - p.y * q.x);
    };
    auto dot = [](const Vec3& p, const Vec3& q) { return p.x * q.x + p.y * q.y + p.z * q.z; };
    volume::SideGroups groups;
    volume::BuildSideGroups(mesh, groups);
    volume::FaceVolumes found;
    volume::Workspace work;
    volume::FindFaceVolumes(mesh, groups, volume::Mirrors(mesh.matrix),
                            volume::DirectionalLightInMeshFrame(mesh.matrix, sceneLight), found,
                            work);
    const float length = shadowRenderer.options.volumeLength;
    const Vec3 e(length * found.light.at.x, length * found.light.at.y, length * found.light.at.z);
    const Vec3 ray = sub(point, eye);
    int count = 0;
    for (const Edge& wall : found.walls) {
        const Vec3& a = mesh.vertices[wall.vertex0].position;
        const Vec3& b = mesh.vertices[wall.vertex1].position;
        if (dot(cross(sub(b, a), e), sub(eye, a)) <= 0.0f) continue;  // faces away
        const Vec3 ab = sub(b, a);
        const Vec3 s = sub(eye, a);
        // eye + u ray = a + v ab + w e, with u in (0, 1) and v, w in [0, 1].
        const Vec3 n = cross(ab, e);
        const float denominator = dot(n, ray);
        if (denominator == 0.0f) continue;
        const float u = -dot(n, s) / denominator;
        if (!(u > 0.0f && u < 1.0f)) continue;
        const Vec3 hit(s.x + u * ray.x, s.y + u * ray.y, s.z + u * ray.z);
        const Vec3 m = cross(e, n);
        const Vec3 k = cross(n, ab);
        const float v = dot(hit, m) / dot(ab, m);
        const float w = dot(hit, k) / dot(e, k);
        count += v >= 0.0f && v <= 1.0f && w >= 0.0f && w <= 1.0f;
    }
    return count;
}

struct ModelCase {
    const char* name;
    std::function<std::string()> write;  // the file, below the test's temporary folder
    bool open;                           // as the welded census finds it
    std::uint32_t edges;                 // welded edges expected, or 0 for any
};
void PrintTo(const ModelCase& c, std::ostream* os) { *os << c.name; }

std::string Obj(const std::string& name, const Shape& shape) {
    return modeltest::Write(name + ".obj", modeltest::ObjText(shape));
}
std::string Ply(const std::string& name, const Shape& shape) {
    return modeltest::Write(name + ".ply", modeltest::PlyText(shape));
}

const ModelCase kModels[] = {
    // Split at every corner, as exporters write hard edges: welded, the 12 sides' edges and
    // the 6 diagonals.
    {"CubeOfSplitCorners",
     [] {
         return Obj("cube", modeltest::SplitCorners(modeltest::Box(Vec3(0, 0, 0), Vec3(1, 1, 1))));
     },
     false, 18},
    {"SphereWithATextureSeam", [] { return Ply("sphere", modeltest::SeamedSphere(10, 16)); }, false,
     0},
    {"OpenBox", [] { return Obj("open-box", OpenBox(3)); }, true, 0},
    {"QuadTurnedAway", [] { return Obj("quad", QuadFacingDown()); }, true, 0},
    {"DenseSheet", [] { return Ply("sheet", modeltest::Sheet(40)); }, true, 0},
    // The edge x = 1, y = 1 is held by two sides of each box.
    {"BoxesSharingAnEdge",
     [] {
         return Obj("two-boxes", modeltest::Join(modeltest::Box(Vec3(0, 0, 0), Vec3(1, 1, 1)),
                                                 modeltest::Box(Vec3(1, 1, 0), Vec3(2, 2, 1))));
     },
     true, 0},
    {"OneFaceWoundBackwards",
     [] {
         Shape box = modeltest::Box(Vec3(0, 0, 0), Vec3(1, 1, 1));
         std::reverse(box.polygons[1].begin(), box.polygons[1].end());
         return Obj("wrong-face", box);
     },
     true, 0},
    {"Pleats", [] { return Obj("pleats", Pleats(400)); }, true, 0},
    // The fixture of the README's pictures: a wavy sheet with a hole, folded where it is steep.
    {"Canopy", [] { return testsupport::FixturePath("models/canopy.obj"); }, true, 0},
};

Vec3 Along(const Vec3& from, float t) {
    const Vec3 l = Travel();
    return Vec3(from.x + t * l.x, from.y + t * l.y, from.z + t * l.z);
}

constexpr double kDegrees = 180.0 / 3.14159265358979323846;

void LookAlong(const Vec3& eye, const Vec3& d) {
    PlaceFreeCamera(eye.x, eye.y, eye.z, float(std::atan2(d.x, -d.z) * kDegrees),
                    float(std::atan2(-d.y, std::sqrt(d.x * d.x + d.z * d.z)) * kDegrees));
}

// Looks from the eye at the middle of the model's shadow on the ground (y = -5).
void LookAtTheShadowFrom(const Vec3& eye) {
    const Vec3 l = Travel();
    const float t = (1.7f + 5.0f) / -l.y;
    LookAlong(eye, Vec3(t * l.x - eye.x, 1.7f + t * l.y - eye.y, t * l.z - eye.z));
}

class ModelShadowTest : public DemoTest, public ::testing::WithParamInterface<ModelCase> {
protected:
    void SetUp() override {
        DemoTest::SetUp();
        std::string error;
        ASSERT_TRUE(LoadModel(GetParam().write().c_str(), fighterMesh, &error)) << error;
        renderOptions.shadows = true;
        clearMask |= GL_STENCIL_BUFFER_BIT;
        volumesDirty = true;
    }

    std::vector<std::uint8_t> Stencil(render::CountingMethod method, render::StencilPasses passes) {
        return CountedStencil(method, passes);
    }

    void ExpectAgreement(const std::vector<std::uint8_t>& stencil, int shadowedAtLeast) {
        const demotest::ShadowCheck check =
            demotest::CheckGroundShadow(stencil, {&fighterMesh, &boxMesh});
        EXPECT_GT(check.groundPixels, width_ * height_ / 5);
        EXPECT_GE(check.agreement.shadowedCompared, shadowedAtLeast) << "the shadow in view";
        EXPECT_TRUE(testsupport::ShadowAndLightAgree(check.agreement));
    }

    // A point in the model's volume: above the face nearest the model's centre, `t` units on
    // along the light, looking the way the light goes so that the shadow is ahead.
    void EyeInTheModelsVolume(float t) {
        const testsupport::Occluder model = testsupport::MakeOccluder(fighterMesh);
        const Vec3 centre(0.0f, 1.7f, 0.0f);
        const testsupport::RayTriangle* nearest = nullptr;
        float best = 1e30f;
        for (const testsupport::RayTriangle& tri : model.triangles) {
            const Vec3 c((tri.a.x + tri.b.x + tri.c.x) / 3, (tri.a.y + tri.b.y + tri.c.y) / 3,
                         (tri.a.z + tri.b.z + tri.c.z) / 3);
            const float d = (c.x - centre.x) * (c.x - centre.x) +
                            (c.y - centre.y) * (c.y - centre.y) +
                            (c.z - centre.z) * (c.z - centre.z);
            if (d < best) best = d, nearest = &tri;
        }
        ASSERT_NE(nearest, nullptr);
        const Vec3 l = Travel();
        const Vec3 eye((nearest->a.x + nearest->b.x + nearest->c.x) / 3 + t * l.x,
                       (nearest->a.y + nearest->b.y + nearest->c.y) / 3 + t * l.y,
                       (nearest->a.z + nearest->b.z + nearest->c.z) / 3 + t * l.z);
        ASSERT_TRUE(testsupport::RayHits(model, eye, sceneLight.GetPosition(), 1e-3f, 1e3f));
        LookAlong(eye, l);
    }
};

TEST_P(ModelShadowTest, TheWeldedCensusChoosesTheMethod) {
    EXPECT_EQ(fighterMesh.open, GetParam().open);
    if (GetParam().edges != 0) {
        EXPECT_EQ(fighterMesh.edges.size(), GetParam().edges);
    }
}

TEST_P(ModelShadowTest, StencilAgreesWithTheRayCastSeenFromOutside) {
    // From the start the model's shadow is out of view (the box's is in it); tilted down onto
    // it from above and behind the model, both are.
    const struct {
        const char* name;
        std::function<void()> place;
        int shadowedAtLeast;
    } views[] = {
        {"start", [] { PlaceFreeCamera(0, 2, 10, 0, 0); }, 50},
        {"tilted", [] { LookAtTheShadowFrom(Vec3(-2.0f, 2.0f, 3.0f)); }, 300},
        // Down along the light onto the model, which hides its shadow: the ground
        // seen past a face seen from behind would be counted 0.
        {"fromTheLight", [] { LookAtTheShadowFrom(Along(Vec3(0.3f, 1.7f, 0.0f), -5.0f)); }, 0}};
    for (const auto& v : views) {
        SCOPED_TRACE(v.name);
        v.place();
        for (render::CountingMethod method :
             {render::CountingMethod::Automatic, render::CountingMethod::DepthFail}) {
            SCOPED_TRACE(render::CountingMethodName(method));
            const std::vector<std::uint8_t> two = Stencil(method, render::StencilPasses::Two);
            EXPECT_EQ(frameStatistics.depthFailCasters,
                      method == render::CountingMethod::DepthFail ? 2 : 0);
            ExpectAgreement(two, v.shadowedAtLeast);
            if (shadowRenderer.ContextCapabilities().separateStencil) {
                const std::vector<std::uint8_t> one = Stencil(method, render::StencilPasses::One);
                int differing = 0;
                for (std::size_t i = 0; i < two.size(); ++i) {
                    differing += (two[i] != 0) != (one[i] != 0);
                }
                EXPECT_EQ(differing, 0) << "one wrapping pass against two";
            }
        }
    }
}

TEST_P(ModelShadowTest, StencilAgreesWithTheRayCastFromInsideTheVolume) {
    ASSERT_TRUE(shadowRenderer.ContextCapabilities().depthClamping) << "llvmpipe clamps depth";
    EyeInTheModelsVolume(3.0f);
    for (render::StencilPasses passes : {render::StencilPasses::Two, render::StencilPasses::One}) {
        if (passes == render::StencilPasses::One &&
            !shadowRenderer.ContextCapabilities().separateStencil)
            continue;
        const std::vector<std::uint8_t> stencil =
            Stencil(render::CountingMethod::Automatic, passes);
        EXPECT_GE(frameStatistics.depthFailCasters, 1);
        ExpectAgreement(stencil, 300);
    }
}

INSTANTIATE_TEST_SUITE_P(Models, ModelShadowTest, ::testing::ValuesIn(kModels),
                         [](const ::testing::TestParamInfo<ModelCase>& info) {
                             return std::string(info.param.name);
                         });

// Hundreds of walls in front of one pixel: a saturating count would stop at 255 on its way up
// and end wrong; the wrapping one ends right modulo 256 on every such pixel.
TEST_F(DemoTest, WallsStackedPastTheStencilsRangeStillCountRight) {
    std::string error;
    const std::string path = modeltest::Write("pleats.obj", modeltest::ObjText(Pleats(400)));
    ASSERT_TRUE(LoadModel(path.c_str(), fighterMesh, &error)) << error;
    renderOptions.shadows = true;
    clearMask |= GL_STENCIL_BUFFER_BIT;
    volumesDirty = true;
    const Vec3 eye(-2.0f, 2.0f, 3.0f);
    LookAtTheShadowFrom(eye);
    RenderFrame();
    RenderFrame();
    ASSERT_EQ(frameStatistics.depthFailCasters, 0) << "depth-pass, the walls in front counted";
    const std::vector<std::uint8_t> stencil = ReadStencil();
    const demotest::ShadowCheck check =
        demotest::CheckGroundShadow(stencil, {&fighterMesh, &boxMesh});
    EXPECT_TRUE(testsupport::ShadowAndLightAgree(check.agreement));

    // Every stacked ground pixel whose neighbours the ray cast classes alike.
    int stacked = 0, agreeing = 0;
    for (int y = 1; y + 1 < height_; ++y) {
        for (int x = 1; x + 1 < width_; ++x) {
            const std::size_t i = std::size_t(y) * width_ + x;
            if (!check.ground.valid[i]) continue;
            bool inside = true;
            for (int dy = -1; dy <= 1; ++dy) {
                for (int dx = -1; dx <= 1; ++dx) {
                    const std::size_t j = std::size_t(y + dy) * width_ + (x + dx);
                    inside =
                        inside && check.ground.valid[j] && check.expected[j] == check.expected[i];
                }
            }
            if (!inside ||
                WallsFacingTheEyeBefore(fighterMesh, eye, check.ground.points[i]) <= 255) {
                continue;
            }
            ++stacked;
            agreeing += (stencil[i] != 0) == (check.expected[i] != 0);
        }
    }
    EXPECT_GT(stacked, 1000);
    EXPECT_EQ(agreeing, stacked);
}

}  // namespace
