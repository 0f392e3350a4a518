#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <utility>

#include "builders/Box.h"
#include "mesh/Mesh.h"
#include "scene/Light.h"
#include "tests/mesh/Feedback.h"
#include "tests/mesh/Torus.h"
#include "tests/support/GLTest.h"

namespace {

using shadowtests::CapturePolygons;
using shadowtests::EyePosition;
using testsupport::GLTest;

class SilhouetteTest : public GLTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        shadowtests::UseUnitWindowMapping();
    }
};

// A directional light whose direction of travel is `travel` (not normalised here).
Light TravellingAlong(float x, float y, float z) {
    Light light;
    light.SetPosition(-x, -y, -z, false);
    return light;
}

using DirectedEdge = std::pair<std::uint32_t, std::uint32_t>;

std::set<DirectedEdge> SilhouetteOf(const Mesh& mesh) {
    std::set<DirectedEdge> result;
    for (std::uint32_t i = 0; i < mesh.silhouette.size(); ++i) {
        result.insert({mesh.silhouette[i].vertex0, mesh.silhouette[i].vertex1});
    }
    EXPECT_EQ(result.size(), mesh.silhouette.size()) << "an edge listed twice";
    return result;
}

// Whether a -> b is one of the sides of face f in its winding.
bool RunsInFace(const Face& f, std::uint32_t a, std::uint32_t b) {
    const std::uint32_t v[3] = {f.vertex0, f.vertex1, f.vertex2};
    for (int i = 0; i < 3; ++i) {
        if (v[i] == a && v[(i + 1) % 3] == b) return true;
    }
    return false;
}

struct BoxCase {
    Vec3 travel;
    std::uint32_t edges;
};

// The 8-corner box: lit along a diagonal its outline is a hexagon of box edges; lit along an
// axis its four sides are edge-on, and the outline is the rim of the side turned to the light
// (edge-on faces go with the faces turned away, so the outline stays closed and the box still
// casts its shadow).
TEST_F(SilhouetteTest, BoxSilhouetteByDirection) {
    Mesh box;
    CreateBox(box, Vec3(0, 0, 0), 1, 1, 1);
    std::vector<BoxCase> cases;
    for (int s = 0; s < 8; ++s) {
        cases.push_back({Vec3(s & 1 ? 1 : -1, s & 2 ? 2 : -2, s & 4 ? 0.5f : -0.5f), 6});
    }
    for (const Vec3& axis : {Vec3(1, 0, 0), Vec3(-1, 0, 0), Vec3(0, 1, 0), Vec3(0, -1, 0),
                             Vec3(0, 0, 1), Vec3(0, 0, -1)}) {
        cases.push_back({axis, 4});
    }

    for (const BoxCase& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "travel " << c.travel.x << " " << c.travel.y << " " << c.travel.z);
        Light light = TravellingAlong(c.travel.x, c.travel.y, c.travel.z);
        box.FindSilhouette(light);
        ASSERT_EQ(box.silhouette.size(), c.edges);
        const std::set<DirectedEdge> forward = SilhouetteOf(box);

        // Each edge runs as in a face not turned to the light and against a face turned to it,
        // and together they close into one loop: every corner on it starts one edge and ends
        // one.
        std::multiset<std::uint32_t> starts, ends;
        for (const auto& [a, b] : forward) {
            bool inUnlitFace = false, againstLitFace = false;
            for (std::size_t f = 0; f < box.faces.size(); ++f) {
                const Vec3& n = box.faceNormals[f];
                const float d = n.x * c.travel.x + n.y * c.travel.y + n.z * c.travel.z;
                inUnlitFace = inUnlitFace || (d >= 0 && RunsInFace(box.faces[f], a, b));
                againstLitFace = againstLitFace || (d < 0 && RunsInFace(box.faces[f], b, a));
            }
            EXPECT_TRUE(inUnlitFace) << a << " -> " << b;
            EXPECT_TRUE(againstLitFace) << a << " -> " << b;
            starts.insert(a);
            ends.insert(b);
        }
        EXPECT_EQ(starts, ends);
        EXPECT_EQ(std::set<std::uint32_t>(starts.begin(), starts.end()).size(), starts.size());

        // One quad per edge (fed back as two triangles).
        const auto quads = CapturePolygons(GL_3D, [&] { box.DrawShadowVolume(15); });
        EXPECT_EQ(quads.size(), 2 * c.edges);

        // Light from the other side, where no face is edge-on: the same edges, each reversed.
        if (c.edges != 6) continue;
        Light reversed = TravellingAlong(-c.travel.x, -c.travel.y, -c.travel.z);
        box.FindSilhouette(reversed);
        std::set<DirectedEdge> flipped;
        for (const auto& [a, b] : SilhouetteOf(box)) flipped.insert({b, a});
        EXPECT_EQ(flipped, forward);
    }
}

using Side = std::pair<Vec3, Vec3>;

// The walls fed back are the quads A, B, B + E, A + E over the given sides, in order, each as
// two triangles: every corner of the two triangles is one of the four and all four occur.
void ExpectWalls(const std::vector<shadowtests::FeedbackPolygon>& triangles,
                 const std::vector<Side>& sides, const Vec3& e) {
    ASSERT_EQ(triangles.size(), 2 * sides.size());
    for (std::size_t i = 0; i < sides.size(); ++i) {
        const Vec3& a = sides[i].first;
        const Vec3& b = sides[i].second;
        const Vec3 corners[4] = {a, b, Vec3(b.x + e.x, b.y + e.y, b.z + e.z),
                                 Vec3(a.x + e.x, a.y + e.y, a.z + e.z)};
        bool seen[4] = {false, false, false, false};
        for (std::size_t t = 2 * i; t < 2 * i + 2; ++t) {
            ASSERT_EQ(triangles[t].size(), 3u) << "a clipped wall";
            for (const auto& vertex : triangles[t]) {
                const auto p = EyePosition(vertex);
                int match = -1;
                for (int k = 0; k < 4; ++k) {
                    if (std::fabs(p[0] - corners[k].x) < 1e-4f &&
                        std::fabs(p[1] - corners[k].y) < 1e-4f &&
                        std::fabs(p[2] - corners[k].z) < 1e-4f) {
                        match = k;
                    }
                }
                EXPECT_NE(match, -1) << "wall " << i << ": corner " << p[0] << " " << p[1] << " "
                                     << p[2] << " is none of A, B, B + E, A + E";
                if (match >= 0) seen[match] = true;
            }
        }
        EXPECT_TRUE(seen[0] && seen[1] && seen[2] && seen[3]) << "wall " << i;
    }
}

TEST_F(SilhouetteTest, FarCornersLieLengthAlongTheLightsTravel) {
    Mesh box;
    CreateBox(box, Vec3(1, 2, -3), 2, 1, 3);
    Light light;
    light.SetPosition(12, 15, 10, false);
    light.Apply();
    const Vec3 u = light.GetPosition();
    const Vec3 e(-15 * u.x, -15 * u.y, -15 * u.z);
    auto position = [&](std::uint32_t v) { return box.vertices[v].position; };

    glLoadIdentity();
    box.FindSilhouette(light);
    ASSERT_EQ(box.silhouette.size(), 6u);
    std::vector<Side> edges;
    for (std::uint32_t i = 0; i < box.silhouette.size(); ++i) {
        edges.push_back({position(box.silhouette[i].vertex0), position(box.silhouette[i].vertex1)});
    }
    const auto quads = CapturePolygons(GL_3D, [&] { box.DrawShadowVolume(15); });
    ExpectWalls(quads, edges, e);

    glLoadIdentity();
    box.FindUnlitFaces(light);
    std::vector<Side> sides;
    for (const std::uint32_t face : box.unlitFaces) {
        const Face& f = box.faces[face];
        const Vec3 a = position(f.vertex0), b = position(f.vertex1), c = position(f.vertex2);
        sides.insert(sides.end(), {{a, b}, {b, c}, {c, a}});
    }
    EXPECT_EQ(box.unlitFaces.size(), 6u);  // the -x, -y and -z sides
    const auto walls = CapturePolygons(GL_3D, [&] { box.DrawUnlitFaceVolumes(15); });
    ExpectWalls(walls, sides, e);

    // The light moves on; until the next search the old silhouette is drawn along the old
    // direction.
    box.FindSilhouette(light);
    light.RotateGlobal(90, 0, 1, 0);
    light.UpdateDirectionFromMatrix();
    glLoadIdentity();
    const auto again = CapturePolygons(GL_3D, [&] { box.DrawShadowVolume(15); });
    ExpectWalls(again, edges, e);
}

// Small and large meshes alike give exactly the edges of the per-edge rule (facings of opposite
// strict signs), in edge order.
TEST_F(SilhouetteTest, TorusSilhouetteFollowsThePerEdgeRule) {
    for (const int size : {12, 200}) {  // 288 and 80000 faces
        SCOPED_TRACE(size);
        Mesh torus;
        shadowtests::MakeTorus(torus, size, size);
        Light light = TravellingAlong(-0.5541f, -0.6926f, -0.4618f);
        torus.FindSilhouette(light);

        const Vec3 l = torus.lightVector;
        std::vector<DirectedEdge> expected;
        for (const Edge& e : torus.edges) {
            const Vec3& n0 = torus.faceNormals[e.face0];
            const Vec3& n1 = torus.faceNormals[e.face1];
            const float d0 = l.x * n0.x + l.y * n0.y + l.z * n0.z;
            const float d1 = l.x * n1.x + l.y * n1.y + l.z * n1.z;
            if (d0 > 0 && d1 < 0) expected.push_back({e.vertex0, e.vertex1});
            if (d0 < 0 && d1 > 0) expected.push_back({e.vertex1, e.vertex0});
        }
        ASSERT_EQ(torus.silhouette.size(), expected.size());
        ASSERT_GT(expected.size(), 0u);
        for (std::size_t i = 0; i < expected.size(); ++i) {
            EXPECT_EQ(torus.silhouette[i].vertex0, expected[i].first) << i;
            EXPECT_EQ(torus.silhouette[i].vertex1, expected[i].second) << i;
        }
    }
}

// A lone triangle shares no edge, so it has no silhouette; the per-face method still walls it
// in whenever it is not turned to the light.
TEST_F(SilhouetteTest, TriangleHasNoSilhouetteButUnlitFaceWalls) {
    Mesh triangle;
    triangle.vertices.resize(3);
    triangle.vertices[0].position.Set(0, 0, 0);
    triangle.vertices[1].position.Set(1, 0, 0);
    triangle.vertices[2].position.Set(0, 1, 0);
    triangle.faces = {Face{0, 1, 2}};
    triangle.faceNormals = {Vec3(0, 0, 1)};
    ASSERT_EQ(triangle.BuildTopology(), 0u);

    struct Case {
        const char* name;
        Vec3 travel;
        std::size_t walls;
    };
    const Case cases[] = {
        {"turned away", Vec3(0, 0, 1), 3},
        {"edge-on", Vec3(1, 0, 0), 3},
        {"turned to the light", Vec3(0.3f, 0, -1), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Light light = TravellingAlong(c.travel.x, c.travel.y, c.travel.z);
        triangle.FindSilhouette(light);
        EXPECT_EQ(triangle.silhouette.size(), 0u);
        EXPECT_TRUE(CapturePolygons(GL_3D, [&] { triangle.DrawShadowVolume(15); }).empty());

        triangle.FindUnlitFaces(light);
        EXPECT_EQ(triangle.unlitFaces.size(), c.walls / 3);
        const auto walls = CapturePolygons(GL_3D, [&] { triangle.DrawUnlitFaceVolumes(15); });
        EXPECT_EQ(walls.size(), 2 * c.walls);  // each quad fed back as two triangles
    }
}

// The four sides of a box without lid or floor, lit from straight above: every face is
// edge-on, so every face is unlit and no edge is a silhouette edge.
TEST_F(SilhouetteTest, AllFacesEdgeOn) {
    Mesh box;
    CreateBox(box, Vec3(0, 0, 0), 1, 1, 1);
    Mesh tube;
    tube.vertices = box.vertices;
    for (std::size_t f = 0; f < box.faces.size(); ++f) {
        if (box.faceNormals[f].y == 0) {
            tube.faces.push_back(box.faces[f]);
            tube.faceNormals.push_back(box.faceNormals[f]);
        }
    }
    ASSERT_EQ(tube.faces.size(), 8u);
    ASSERT_GT(tube.BuildTopology(), 0u);

    Light light = TravellingAlong(0, -1, 0);
    tube.FindSilhouette(light);
    EXPECT_EQ(tube.silhouette.size(), 0u);
    tube.FindUnlitFaces(light);
    ASSERT_EQ(tube.unlitFaces.size(), 8u);
    for (std::uint32_t f = 0; f < 8; ++f) EXPECT_EQ(tube.unlitFaces[f], f);
}

// The light is taken into the caster's frame, so that the walls drawn under the caster's matrix
// run along the light's travel in the world; through the identity it passes unchanged.
TEST_F(SilhouetteTest, LightVectorInTheCastersFrame) {
    Light light;
    light.SetPosition(0.3f, 0.8f, -0.52f, false);
    const Vec3 travel(-0.3f, -0.8f, 0.52f);

    Mesh box;
    CreateBox(box, Vec3(0, 0, 0), 1, 1, 1);
    box.FindSilhouette(light);
    EXPECT_EQ(box.lightVector.x, travel.x);
    EXPECT_EQ(box.lightVector.y, travel.y);
    EXPECT_EQ(box.lightVector.z, travel.z);

    struct Placement {
        const char* name;
        void (*build)();
    };
    const Placement placements[] = {
        {"turned", [] { glRotatef(30, 0, 1, 0); }},
        {"moved, turned and stretched",
         [] {
             glTranslatef(4, 5, 6);
             glRotatef(50, 1, 2, 0.5f);
             glScalef(2, 0.5f, 1.5f);
         }},
    };
    for (const Placement& p : placements) {
        SCOPED_TRACE(p.name);
        glLoadIdentity();
        p.build();
        glGetFloatv(GL_MODELVIEW_MATRIX, box.matrix.Data());
        for (bool unlit : {false, true}) {
            if (unlit) {
                box.FindUnlitFaces(light);
            } else {
                box.FindSilhouette(light);
            }
            const Matrix4& m = box.matrix;
            const Vec3& l = box.lightVector;
            EXPECT_NEAR(m[0] * l.x + m[4] * l.y + m[8] * l.z, travel.x, 1e-5f);
            EXPECT_NEAR(m[1] * l.x + m[5] * l.y + m[9] * l.z, travel.y, 1e-5f);
            EXPECT_NEAR(m[2] * l.x + m[6] * l.y + m[10] * l.z, travel.z, 1e-5f);
        }
    }
}

// A producer may replace the faces of a mesh without rebuilding its edges (the scene import's
// block reader does). The search must not read classes for faces that are gone, even where an
// earlier, larger search left some behind.
TEST_F(SilhouetteTest, EdgesOlderThanTheFacesNeverReachPastThem) {
    Mesh mesh;
    CreateBox(mesh, Vec3(0, 0, 0), 1, 1, 1);
    Light light = TravellingAlong(-1, -2, -3);
    light.Apply();
    mesh.FindSilhouette(light);
    ASSERT_EQ(mesh.silhouette.size(), 6u);
    mesh.vertices.resize(3);
    mesh.faces = {Face{0, 1, 2}};
    mesh.faceNormals = {Vec3(0, 0, 1)};
    ASSERT_EQ(mesh.edges.size(), 18u);  // still the box's
    mesh.FindSilhouette(light);
    EXPECT_EQ(mesh.silhouette.size(), 0u);  // every old edge has a face that is gone
    EXPECT_TRUE(CapturePolygons(GL_3D, [&] { mesh.DrawShadowVolume(15); }).empty());
}

}  // namespace
