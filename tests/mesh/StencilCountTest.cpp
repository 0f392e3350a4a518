// The depth-pass count end to end: a box above a plane, its volume walls counted into the
// stencil buffer, judged against a CPU ray cast from every visible plane point towards the light.
#include <GL/gl.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <functional>

#include "mesh/Mesh.h"
#include "scene/Light.h"
#include "tests/support/GLTest.h"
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
    glBegin(GL_QUADS);
    glVertex3f(-30, 0, 30);
    glVertex3f(30, 0, 30);
    glVertex3f(30, 0, -30);
    glVertex3f(-30, 0, -30);
    glEnd();
    const testsupport::SurfacePoints surface = testsupport::UnprojectCurrentDepth();

    glEnable(GL_CULL_FACE);
    glEnable(GL_STENCIL_TEST);
    glStencilFunc(GL_ALWAYS, 0, 0xff);
    glDepthMask(GL_FALSE);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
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

}  // namespace
