// The counts end to end, judged against a CPU ray cast from every visible plane point towards
// the light: a box's depth-pass walls above a plane, and closed depth-fail volumes ended at a
// plane below it, seen from outside and from inside.
#include <GL/gl.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <functional>

#include "mesh/Mesh.h"
#include "scene/Light.h"
#include "tests/support/GLTest.h"
#include "tests/mesh/Torus.h"
#include "tests/support/RayCast.h"

namespace {

using testsupport::GLTest;

struct Placement {
    const char* name;
    Vec3 centre;                   // of the 2 x 2 x 2 box, in its own frame
    std::function<void()> matrix;  // builds the box's matrix on the modelview stack
};

void PrintTo(const Placement& p, std::ostream* os) { *os << p.name; }

class StencilCountTest : public GLTest, public ::testing::WithParamInterface<Placement> {
protected:
    StencilCountTest() : GLTest(128, 128) {}
};

// A square receiver on y = 0 reaching `half` units each way, facing up.
void DrawReceiver(float half) {
    glBegin(GL_QUADS);
    glVertex3f(-half, 0, half);
    glVertex3f(half, 0, half);
    glVertex3f(half, 0, -half);
    glVertex3f(-half, 0, -half);
    glEnd();
}

// Cleared buffers and a 60-degree perspective, for receivers whose depths the walls meet.
void BeginReceivers(GLenum depthFunction) {
    glClearStencil(0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(depthFunction);
    glDepthMask(GL_TRUE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDisable(GL_STENCIL_TEST);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(60, 1, 0.1, 100);
    glMatrixMode(GL_MODELVIEW);
}

// Walls drawn from here on change only the stencil, and culling picks the side counted.
void BeginCountingWalls() {
    glEnable(GL_CULL_FACE);
    glEnable(GL_STENCIL_TEST);
    glStencilFunc(GL_ALWAYS, 0, 0xff);
    glDepthMask(GL_FALSE);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
}

void LoadView() {
    glLoadIdentity();
    // From high above the shadow, looking straight down with -z up on the screen.
    gluLookAt(-4, 20, -3, -4, 0, -3, 0, 0, -1);
}

TEST_P(StencilCountTest, VolumeCountMatchesRayCast) {
    const Placement& p = GetParam();
    Mesh box;
    box.CreateBox(p.centre, 2, 2, 2);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    p.matrix();
    glGetFloatv(GL_MODELVIEW_MATRIX, box.matrix.Data());

    Light light;
    light.SetPosition(1, 1.3f, 0.8f, false);
    light.Apply();
    box.FindSilhouette(light);

    glClearStencil(0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(50, 1, 1, 60);
    glMatrixMode(GL_MODELVIEW);

    // Only the receiving plane goes into the depth buffer. The box is held high enough that the
    // eye never sees the shadow through it: a depth-pass volume has no cap at the caster, so
    // such pixels would count 0 unless the caster's own depth hid them.
    LoadView();
    DrawReceiver(30);
    const testsupport::SurfacePoints surface = testsupport::UnprojectCurrentDepth();

    BeginCountingWalls();
    glCullFace(GL_BACK);
    glStencilOp(GL_KEEP, GL_KEEP, GL_INCR);
    LoadView();
    box.DrawShadowVolume(15);
    glCullFace(GL_FRONT);
    glStencilOp(GL_KEEP, GL_KEEP, GL_DECR);
    LoadView();
    box.DrawShadowVolume(15);
    const std::vector<std::uint8_t> stencil = ReadStencil();

    const testsupport::Occluder caster = testsupport::MakeOccluder(box);
    const std::vector<std::uint8_t> expected =
        testsupport::ShadowMask(surface, light.GetPosition(), {&caster});
    const testsupport::MaskAgreement agreement =
        testsupport::CompareMasks(stencil, expected, surface);

    EXPECT_GT(agreement.compared, 128 * 128 * 9 / 10);
    EXPECT_GT(agreement.shadowedCompared, 200) << "the shadow should cover a fair area";
    EXPECT_GE(agreement.Fraction(), 0.99);
    EXPECT_GE(agreement.ShadowedFraction(), 0.99);
}

INSTANTIATE_TEST_SUITE_P(Placements, StencilCountTest,
                         ::testing::Values(Placement{"Unplaced", Vec3(0, 6, 0), [] {}},
                                           Placement{"TurnedAboutY", Vec3(0, 6, 0),
                                                     [] { glRotatef(30, 0, 1, 0); }},
                                           Placement{"MovedTurnedStretched", Vec3(0, 0, 0),
                                                     [] {
                                                         glTranslatef(0.5f, 6, -0.5f);
                                                         glRotatef(35, 0.3f, 1, 0.2f);
                                                         glScalef(1.4f, 1, 0.8f);
                                                     }}),
                         [](const auto& info) { return std::string(info.param.name); });

// Casters whose light caps have several outlines: two boxes in one mesh, and a torus lit from
// above, whose outer outline runs round an inner one the other way.
struct Caster {
    const char* name;
    std::function<void(Mesh&)> make;
    std::size_t outlines;
    Vec3 inside;  // a point of its volume, between it and its shadow
};
void PrintTo(const Caster& c, std::ostream* os) { *os << c.name; }

void TwoBoxes(Mesh& mesh) {
    Mesh a, b;
    a.CreateBox(Vec3(-2.5f, 5, 0), 2, 2, 2);
    b.CreateBox(Vec3(2, 4, 1), 2, 1, 3);
    mesh = a;
    const auto base = static_cast<std::uint32_t>(mesh.vertices.size());
    mesh.vertices.insert(mesh.vertices.end(), b.vertices.begin(), b.vertices.end());
    for (const Face& f : b.faces) {
        mesh.faces.push_back(Face{f.vertex0 + base, f.vertex1 + base, f.vertex2 + base});
    }
    mesh.faceNormals.insert(mesh.faceNormals.end(), b.faceNormals.begin(), b.faceNormals.end());
    mesh.BuildTopology();
}

void RaisedTorus(Mesh& mesh) {
    shadowtests::MakeTorus(mesh, 24, 12);
    for (Vertex& v : mesh.vertices) v.position.y += 5;
}

class CappedVolumeTest : public GLTest, public ::testing::WithParamInterface<Caster> {
protected:
    CappedVolumeTest() : GLTest(128, 128) {}
};

TEST_P(CappedVolumeTest, CountMatchesRayCastFromOutsideAndInside) {
    Mesh caster;
    GetParam().make(caster);
    Light light;
    light.SetPosition(0.3f, 1, 0.2f, false);
    light.Apply();
    caster.FindShadowCaps(light);
    ASSERT_EQ(caster.capLoopEnds.size(), GetParam().outlines);
    EXPECT_EQ(caster.capLoopEnds.back(), caster.capWallCount);

    const testsupport::Occluder occluder = testsupport::MakeOccluder(caster);
    struct Eye {
        const char* name;
        Vec3 at;
    };
    const Eye eyes[] = {{"outside", Vec3(0, 14, 0.1f)}, {"inside", GetParam().inside}};
    for (const Eye& eye : eyes) {
        SCOPED_TRACE(eye.name);
        BeginReceivers(GL_LESS);
        auto view = [&] {
            glLoadIdentity();
            gluLookAt(eye.at.x, eye.at.y, eye.at.z, eye.at.x, 0, eye.at.z, 0, 0, -1);
        };
        view();
        DrawReceiver(40);
        const testsupport::SurfacePoints surface = testsupport::UnprojectCurrentDepth();

        // Depth-fail: back faces up and front faces down where they lie behind the receiver.
        const float floor[4] = {0, 1, 0, 0.5f};  // y = -0.5, below the receiver
        BeginCountingWalls();
        glCullFace(GL_FRONT);
        glStencilOp(GL_KEEP, GL_INCR, GL_KEEP);
        view();
        caster.DrawCappedShadowVolumeToPlane(floor);
        glCullFace(GL_BACK);
        glStencilOp(GL_KEEP, GL_DECR, GL_KEEP);
        view();
        caster.DrawCappedShadowVolumeToPlane(floor);
        const std::vector<std::uint8_t> stencil = ReadStencil();
        glDisable(GL_CULL_FACE);
        glDisable(GL_STENCIL_TEST);

        const std::vector<std::uint8_t> expected =
            testsupport::ShadowMask(surface, light.GetPosition(), {&occluder});
        const testsupport::MaskAgreement agreement =
            testsupport::CompareMasks(stencil, expected, surface);
        EXPECT_GT(agreement.shadowedCompared, 200) << "the shadow should cover a fair area";
        EXPECT_GE(agreement.Fraction(), 0.99);
        EXPECT_GE(agreement.ShadowedFraction(), 0.99);
    }
}

// A plate on y = height over x in [x0, x1], z in [z0, z1], facing up.
void DrawPlate(float height, float x0, float x1, float z0, float z1) {
    glBegin(GL_QUADS);
    glVertex3f(x0, height, z1);
    glVertex3f(x1, height, z1);
    glVertex3f(x1, height, z0);
    glVertex3f(x0, height, z0);
    glEnd();
}

// Depth-pass walls cut open over two stretches of height, closed by fans where they stop and
// start again: on the floor and on a plate between the gaps every count is the whole volume's,
// and on a plate inside a gap every count is 0 though the whole volume shadows it.
TEST_P(CappedVolumeTest, CutOpenWallsCountLikeTheWholeVolumeOutsideTheGaps) {
    Mesh caster;
    GetParam().make(caster);
    Light light;
    light.SetPosition(0.3f, 1, 0.2f, false);
    light.Apply();
    caster.FindSilhouette(light);
    const float floor[4] = {0, 1, 0, 0.5f};  // walls end at y = -0.5
    const Mesh::Gap gaps[2] = {{{0, 1, 0, -3.3f}, {0, 1, 0, -2.5f}},
                               {{0, 1, 0, -1.6f}, {0, 1, 0, -0.4f}}};
    auto count = [&](std::size_t gapCount, testsupport::SurfacePoints* surface) {
        BeginReceivers(GL_LEQUAL);
        auto view = [] {
            glLoadIdentity();
            gluLookAt(0, 14, 0.1f, 0, 0, 0.1f, 0, 0, -1);
        };
        view();
        DrawReceiver(40);
        DrawPlate(2.9f, -4.5f, -1, -2.5f, 2.5f);  // inside the upper gap
        DrawPlate(2.0f, 0.5f, 4.5f, -2.5f, 3.5f);  // between the gaps
        if (surface != nullptr) *surface = testsupport::UnprojectCurrentDepth();
        BeginCountingWalls();
        glCullFace(GL_BACK);
        glStencilOp(GL_KEEP, GL_KEEP, GL_INCR);
        view();
        caster.DrawShadowVolumeToPlane(15, floor, gaps, gapCount);
        glCullFace(GL_FRONT);
        glStencilOp(GL_KEEP, GL_KEEP, GL_DECR);
        view();
        caster.DrawShadowVolumeToPlane(15, floor, gaps, gapCount);
        glDisable(GL_CULL_FACE);
        glDisable(GL_STENCIL_TEST);
        return ReadStencil();
    };
    testsupport::SurfacePoints surface;
    const std::vector<std::uint8_t> whole = count(0, &surface);
    const std::vector<std::uint8_t> cut = count(2, nullptr);

    int shadowed[3] = {0, 0, 0};  // in the gap, between the gaps, on the floor
    for (std::size_t i = 0; i < whole.size(); ++i) {
        if (!surface.valid[i]) continue;
        const float y = surface.points[i].y;
        const int where = std::fabs(y - 2.9f) < 0.05f ? 0 : std::fabs(y - 2.0f) < 0.05f ? 1 : 2;
        if (where == 0) {
            EXPECT_EQ(cut[i], 0) << "pixel " << i << " in the gap";
        } else {
            EXPECT_EQ(cut[i], whole[i]) << "pixel " << i << " at y = " << y;
        }
        shadowed[where] += whole[i] != 0;
    }
    EXPECT_GT(shadowed[0], 20);
    EXPECT_GT(shadowed[1], 50);
    EXPECT_GT(shadowed[2], 50);
}

INSTANTIATE_TEST_SUITE_P(Casters, CappedVolumeTest,
                         // Three units from a box's middle and from the ring, against the light.
                         ::testing::Values(Caster{"TwoBoxes", TwoBoxes, 2, Vec3(-3.4f, 2, -0.6f)},
                                           Caster{"Torus", RaisedTorus, 2, Vec3(1.1f, 2, -0.6f)}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
