// The counts end to end, judged against a CPU ray cast from every visible plane point towards
// the light: a box's depth-pass walls above a plane, and closed depth-fail volumes ended at a
// plane below it, seen from outside and from inside.
#include <GL/gl.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "builders/Box.h"
#include "mesh/Mesh.h"
#include "mesh/ShadowVolume.h"
#include "mesh/VolumeDrawing.h"
#include "mesh/Welding.h"
#include "scene/Light.h"
#include "tests/mesh/Torus.h"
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

// A closed caster's volumes for a light, as the renderer builds them: the outline and light cap,
// and the outline put in the order of its closed outlines.
struct ClosedVolume {
    volume::Silhouette silhouette;
    std::vector<Edge> grouped;
    std::vector<std::uint32_t> loopEnds;
};
ClosedVolume FindClosedVolume(const Mesh& caster, Light& light) {
    ClosedVolume v;
    volume::Workspace work;
    volume::FindSilhouette(caster, volume::DirectionalLightInMeshFrame(caster.matrix, light), true,
                           v.silhouette, work);
    v.grouped = v.silhouette.outline;
    volume::GroupOutlines(v.grouped, caster.vertices.size(), v.loopEnds, work);
    return v;
}

// The depth-fail volume closed just past `plane` (walls, fans, light cap), drawn under the
// caster's matrix.
void DrawClosedToPlane(Mesh& caster, const ClosedVolume& v, const float plane[4]) {
    volume::WallEnd end;
    end.kind = volume::WallEnd::Kind::AtPlane;
    std::copy(plane, plane + 4, end.plane);
    volume::VolumeArrays arrays;
    volume::AddDepthFailVolume(caster.vertices, v.grouped, v.loopEnds, v.silhouette.lightCap,
                               v.silhouette.darkCap, v.silhouette.light, end, arrays);
    caster.ApplyTransform();
    volume::Draw(arrays);
}

// The counts read back against the ray cast of the caster towards the light, judged on the
// shadowed pixels and the lit ones apart; the shadow must cover a fair area.
void ExpectTheRayCastsShadow(const std::vector<std::uint8_t>& stencil,
                             const testsupport::SurfacePoints& surface, Light& light,
                             const testsupport::Occluder& caster) {
    const std::vector<std::uint8_t> expected =
        testsupport::ShadowMask(surface, light.GetPosition(), {&caster});
    const testsupport::MaskAgreement agreement =
        testsupport::CompareMasks(stencil, expected, surface);
    EXPECT_GT(agreement.shadowedCompared, 200) << "the shadow should cover a fair area";
    EXPECT_TRUE(testsupport::ShadowAndLightAgree(agreement));
}

TEST_P(StencilCountTest, VolumeCountMatchesRayCast) {
    const Placement& p = GetParam();
    Mesh box;
    CreateBox(box, p.centre, 2, 2, 2);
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
    EXPECT_TRUE(testsupport::ShadowAndLightAgree(agreement));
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
    CreateBox(a, Vec3(-2.5f, 5, 0), 2, 2, 2);
    CreateBox(b, Vec3(2, 4, 1), 2, 1, 3);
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
    const ClosedVolume closed = FindClosedVolume(caster, light);
    ASSERT_EQ(closed.loopEnds.size(), GetParam().outlines);
    EXPECT_EQ(closed.loopEnds.back(), closed.grouped.size());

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
        DrawClosedToPlane(caster, closed, floor);
        glCullFace(GL_BACK);
        glStencilOp(GL_KEEP, GL_DECR, GL_KEEP);
        view();
        DrawClosedToPlane(caster, closed, floor);
        const std::vector<std::uint8_t> stencil = ReadStencil();
        glDisable(GL_CULL_FACE);
        glDisable(GL_STENCIL_TEST);

        ExpectTheRayCastsShadow(stencil, surface, light, occluder);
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
    const ClosedVolume closed = FindClosedVolume(caster, light);
    volume::WallEnd end;
    end.kind = volume::WallEnd::Kind::AtPlane;
    end.length = 15;
    const float floor[4] = {0, 1, 0, 0.5f};  // walls end at y = -0.5
    std::copy(floor, floor + 4, end.plane);
    const volume::Gap gaps[2] = {{{0, 1, 0, -3.3f}, {0, 1, 0, -2.5f}},
                                 {{0, 1, 0, -1.6f}, {0, 1, 0, -0.4f}}};
    auto count = [&](std::size_t gapCount, testsupport::SurfacePoints* surface) {
        BeginReceivers(GL_LEQUAL);
        auto view = [] {
            glLoadIdentity();
            gluLookAt(0, 14, 0.1f, 0, 0, 0.1f, 0, 0, -1);
        };
        view();
        DrawReceiver(40);
        DrawPlate(2.9f, -4.5f, -1, -2.5f, 2.5f);   // inside the upper gap
        DrawPlate(2.0f, 0.5f, 4.5f, -2.5f, 3.5f);  // between the gaps
        if (surface != nullptr) *surface = testsupport::UnprojectCurrentDepth();
        BeginCountingWalls();
        glCullFace(GL_BACK);
        glStencilOp(GL_KEEP, GL_KEEP, GL_INCR);
        view();
        volume::VolumeArrays walls;
        volume::AddDepthPassVolume(caster.vertices, closed.grouped, closed.loopEnds,
                                   closed.silhouette.light, end,
                                   std::span<const volume::Gap>(gaps, gapCount), walls);
        volume::Draw(walls);
        glCullFace(GL_FRONT);
        glStencilOp(GL_KEEP, GL_KEEP, GL_DECR);
        view();
        volume::Draw(walls);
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

// Closed casters with faces that are neither turned to the light nor away from it: a box lit
// straight down (four sides edge-on), one lit along a diagonal of its sides (two sides
// edge-on), and boxes with a face of no area on their outline (a sliver that closes a split
// edge, its normal (0, 0, 0); a face whose corners weld into a line). Each outline must stay
// closed, so that depth-pass walls and the closed depth-fail volume both count what the ray
// cast finds, and none of these faces may open the mesh.
struct EdgeOnCase {
    const char* name;
    Vec3 travel;
    void (*make)(Mesh& mesh, const Vec3& travel);
};
void PrintTo(const EdgeOnCase& c, std::ostream* os) { *os << c.name; }

void RaisedBox(Mesh& mesh, const Vec3&) { CreateBox(mesh, Vec3(0, 3.5f, 0), 2, 2, 2); }

// Splits the box's first outline edge a -> b at its middle m in the face that runs it (a, b,
// c becomes (a, m, c) and (m, b, c)) and closes the split with the sliver (a, b, m).
void BoxWithSliver(Mesh& mesh, const Vec3& travel) {
    RaisedBox(mesh, travel);
    Light light;
    light.SetPosition(-travel.x, -travel.y, -travel.z, false);
    mesh.FindSilhouette(light);
    ASSERT_GT(mesh.silhouette.size(), 0u);
    const std::uint32_t a = mesh.silhouette[0].vertex0, b = mesh.silhouette[0].vertex1;
    const Vec3& pa = mesh.vertices[a].position;
    const Vec3& pb = mesh.vertices[b].position;
    Vertex middle = mesh.vertices[a];
    middle.position = Vec3(0.5f * (pa.x + pb.x), 0.5f * (pa.y + pb.y), 0.5f * (pa.z + pb.z));
    const auto m = static_cast<std::uint32_t>(mesh.vertices.size());
    mesh.vertices.push_back(middle);
    for (std::size_t f = 0; f < mesh.faces.size(); ++f) {
        const Face face = mesh.faces[f];
        const std::uint32_t v[3] = {face.vertex0, face.vertex1, face.vertex2};
        for (int i = 0; i < 3; ++i) {
            if (v[i] != a || v[(i + 1) % 3] != b) continue;
            const std::uint32_t c = v[(i + 2) % 3];
            mesh.faces[f] = Face{a, m, c};
            mesh.faces.push_back(Face{m, b, c});
            mesh.faceNormals.push_back(mesh.faceNormals[f]);
            mesh.faces.push_back(Face{a, b, m});
            mesh.faceNormals.push_back(Vec3(0, 0, 0));
            mesh.BuildTopology();
            return;
        }
    }
    FAIL() << "no face runs the outline edge";
}

// A corner of one face moved onto a copy of its neighbour corner: welded, the face is a line.
void BoxWithFlatFace(Mesh& mesh, const Vec3& travel) {
    RaisedBox(mesh, travel);
    const Face f = mesh.faces[0];
    Vertex copy = mesh.vertices[f.vertex1];
    mesh.vertices.push_back(copy);
    mesh.faces.push_back(
        Face{f.vertex0, f.vertex1, static_cast<std::uint32_t>(mesh.vertices.size() - 1)});
    mesh.faceNormals.push_back(Vec3(0, 0, 0));
}

class EdgeOnFaceTest : public GLTest, public ::testing::WithParamInterface<EdgeOnCase> {
protected:
    EdgeOnFaceTest() : GLTest(160, 160) {}
};

TEST_P(EdgeOnFaceTest, OutlineStaysClosedInBothMethods) {
    const EdgeOnCase& c = GetParam();
    Mesh caster;
    c.make(caster, c.travel);
    EXPECT_TRUE(BuildWeldedTopology(caster).ClosedAndConsistent());
    Light light;
    light.SetPosition(-c.travel.x, -c.travel.y, -c.travel.z, false);
    light.Apply();
    caster.FindSilhouette(light);
    const ClosedVolume closed = FindClosedVolume(caster, light);
    EXPECT_EQ(caster.silhouette.size(), closed.grouped.size());

    const testsupport::Occluder occluder = testsupport::MakeOccluder(caster);
    const float floor[4] = {0, 1, 0, 0.5f};  // y = -0.5, below the receiver
    for (bool depthFail : {false, true}) {
        SCOPED_TRACE(depthFail ? "depth-fail" : "depth-pass");
        BeginReceivers(depthFail ? GL_LESS : GL_LEQUAL);
        // From above and aside, under the box's bottom onto the whole of its shadow.
        auto view = [] {
            glLoadIdentity();
            gluLookAt(7, 9, 7, 0.5f, 0, 0, 0, 1, 0);
        };
        view();
        DrawReceiver(40);
        caster.Draw();  // hides what lies behind it, as in a scene
        testsupport::SurfacePoints surface = testsupport::UnprojectCurrentDepth();
        for (std::size_t i = 0; i < surface.valid.size(); ++i) {  // the receiver's pixels
            surface.valid[i] = surface.valid[i] && surface.points[i].y < 0.01f;
        }
        BeginCountingWalls();
        for (bool up : {true, false}) {
            // Depth-pass counts front faces up where they pass; depth-fail back faces where
            // they fail.
            glCullFace(up != depthFail ? GL_BACK : GL_FRONT);
            const GLenum op = up ? GL_INCR : GL_DECR;
            glStencilOp(GL_KEEP, depthFail ? op : GL_KEEP, depthFail ? GL_KEEP : op);
            view();
            if (depthFail) {
                DrawClosedToPlane(caster, closed, floor);
            } else {
                caster.DrawShadowVolume(15);
            }
        }
        const std::vector<std::uint8_t> stencil = ReadStencil();
        glDisable(GL_CULL_FACE);
        glDisable(GL_STENCIL_TEST);

        ExpectTheRayCastsShadow(stencil, surface, light, occluder);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Casters, EdgeOnFaceTest,
    ::testing::Values(EdgeOnCase{"LitStraightDown", Vec3(0, -1, 0), RaisedBox},
                      EdgeOnCase{"LitAlongASideDiagonal", Vec3(0.6f, -1, 0), RaisedBox},
                      EdgeOnCase{"SliverOnTheOutline", Vec3(0.3f, -1, 0.2f), BoxWithSliver},
                      EdgeOnCase{"FaceWeldedFlat", Vec3(0.3f, -1, 0.2f), BoxWithFlatFace}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
