// Shadow volumes of point lights judged as data, with no rasteriser. A point light's walls
// spread from its position, each corner running to infinity along its own travel, and the faces
// turned away from it, taken to infinity, close the volume there; walls ended at a floor close
// with fans, but only while the light stands above every wall. Each depth-fail volume must be a
// closed surface facing outwards, and counts along segments and along rays out to infinity
// (where the dark cap lies) must equal what a segment from the point to the light says of it:
// for lights far above, level with the caster, close to a face, and inside the caster's bounds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "builders/Box.h"
#include "import/Model.h"
#include "mesh/Mesh.h"
#include "mesh/ShadowVolume.h"
#include "mesh/Welding.h"
#include "scene/Light.h"
#include "tests/mesh/Torus.h"
#include "tests/support/GLTest.h"
#include "tests/support/RayCast.h"
#include "tests/support/VolumeCount.h"

namespace {

using testsupport::At;
using testsupport::CountCrossings;
using testsupport::CountCrossingsPastInfinity;
using testsupport::Crossings;
using testsupport::MakeTriangle;
using testsupport::Tally;
using testsupport::Towards;
using testsupport::Triangle4;
using volume::WallEnd;

Vec3 Add(const Vec3& a, const Vec3& b) { return Vec3(a.x + b.x, a.y + b.y, a.z + b.z); }
Vec3 Sub(const Vec3& a, const Vec3& b) { return Vec3(a.x - b.x, a.y - b.y, a.z - b.z); }
Vec3 Scaled(const Vec3& a, float s) { return Vec3(a.x * s, a.y * s, a.z * s); }
float Length(const Vec3& a) { return std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z); }

// ---- The count past infinity -------------------------------------------------------------------

// The triangle at infinity over the three positive axes, wound so that finite points lie
// behind it, and a finite one facing +z: a ray past infinity crosses the first only where its
// direction falls within it, and counts the second as a segment to infinity would.
TEST(VolumeCountPastInfinity, MeetsTrianglesAtInfinityAtTheRaysEnd) {
    const Triangle4 atInfinity =
        MakeTriangle(Towards(Vec3(1, 0, 0)), Towards(Vec3(0, 1, 0)), Towards(Vec3(0, 0, 1)));
    const Triangle4 reversed =
        MakeTriangle(Towards(Vec3(1, 0, 0)), Towards(Vec3(0, 0, 1)), Towards(Vec3(0, 1, 0)));
    const Triangle4 flat = MakeTriangle(At(Vec3(0, 0, 5)), At(Vec3(1, 0, 5)), At(Vec3(0, 1, 5)));
    struct Case {
        const char* name;
        Triangle4 triangle;
        Vec3 direction;
        int entering;
        int leaving;
    };
    const Case cases[] = {
        {"out through it", atInfinity, Vec3(1, 2, 3), 0, 1},
        {"in through it wound the other way", reversed, Vec3(1, 2, 3), 1, 0},
        {"beside it", atInfinity, Vec3(-1, 2, 3), 0, 0},
        {"out through the back of a finite one", flat, Vec3(0.02f, 0.02f, 1), 0, 1},
        {"away from a finite one", flat, Vec3(0.02f, 0.02f, -1), 0, 0},
    };
    for (const Case& c : cases) {
        const Crossings found =
            CountCrossingsPastInfinity({c.triangle}, At(Vec3(0.1f, 0.1f, 0.1f)), c.direction);
        EXPECT_EQ(found.entering, c.entering) << c.name;
        EXPECT_EQ(found.leaving, c.leaving) << c.name;
        EXPECT_FALSE(found.grazes) << c.name;
    }
    // Stopping at infinity, the ray ends on the triangle there: whether it crosses is a tie.
    EXPECT_TRUE(
        CountCrossings({atInfinity}, At(Vec3(0.1f, 0.1f, 0.1f)), Towards(Vec3(1, 2, 3))).grazes);
}

// ---- Casters -----------------------------------------------------------------------------------

// A turn about y after a tilt about x, then a move, after a scale along the axes.
Matrix4 Placement(const Vec3& move, float yawDegrees, float tiltDegrees, const Vec3& scale) {
    const double pi = 3.14159265358979;
    const double cy = std::cos(yawDegrees * pi / 180), sy = std::sin(yawDegrees * pi / 180);
    const double cx = std::cos(tiltDegrees * pi / 180), sx = std::sin(tiltDegrees * pi / 180);
    // Ry Rx by columns.
    const double r[3][3] = {{cy, 0, -sy}, {sy * sx, cx, cy * sx}, {sy * cx, -sx, cy * cx}};
    const float k[3] = {scale.x, scale.y, scale.z};
    Matrix4 m;
    for (int column = 0; column < 3; ++column) {
        for (int row = 0; row < 3; ++row) m[4 * column + row] = float(r[column][row] * k[column]);
    }
    m[12] = move.x;
    m[13] = move.y;
    m[14] = move.z;
    m[15] = 1.0f;
    return m;
}

Vec3 Placed(const Matrix4& m, const Vec3& p) {
    return Vec3(m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12],
                m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
                m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]);
}

// The cube of side 2 about the origin, turned, tilted and stretched away from it.
void TurnedBox(Mesh& mesh) {
    CreateBox(mesh, Vec3(0, 0, 0), 2, 2, 2);
    mesh.matrix = Placement(Vec3(0.5f, 3, -0.5f), 35, 20, Vec3(1.4f, 1, 0.8f));
}

// Ring radius 2, tube radius 0.7, about the y axis, raised by its matrix: two outlines from
// above, the inner one running the other way round.
void RaisedTorus(Mesh& mesh) {
    shadowtests::MakeTorus(mesh, 24, 12);
    mesh.matrix = Placement(Vec3(0, 3, 0), 0, 0, Vec3(1, 1, 1));
}

// As the composition places it when no model is given: its outline touches itself.
void Fighter(Mesh& mesh) {
    ASSERT_TRUE(mesh.Load("data/fighter.sos")) << "build the 'assets' target first";
    const float scale = 0.0066666668f;
    mesh.matrix = Placement(Vec3(0, 1.7f, 0), 0, 0, Vec3(scale, scale, scale));
    mesh.BakeTransform();
}

// A wavy open sheet over x, z in -1 ... 1 (y = 0.4 cos(pi x) cos(pi z / 2)) with a hole in the
// middle of its top, read as a user's model is, mirrored and turned by its matrix.
void MirroredCanopy(Mesh& mesh) {
    std::string error;
    ASSERT_TRUE(
        import::ReadModel(testsupport::FixturePath("models/canopy.obj").c_str(), mesh, &error))
        << error;
    mesh.matrix = Placement(Vec3(0, 3, 0.2f), 25, 15, Vec3(-1.5f, 1, 1.2f));
}

struct Case {
    const char* name;
    void (*make)(Mesh& mesh);
    Vec3 light;  // in the caster's own frame
    bool over;   // the light stands above the whole caster
    bool open;   // cast by its faces' volumes
    bool plain;  // every edge of its depth-fail volumes between exactly two triangles
};
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// A box fills its own bounds, so no light stands inside them without standing inside it.
const Case kCases[] = {
    {"BoxFromAbove", TurnedBox, Vec3(1.3f, 5, 0.6f), true, false, true},
    {"BoxFromBeside", TurnedBox, Vec3(6, 0.2f, 1.5f), false, false, true},
    {"BoxCloseToItsTop", TurnedBox, Vec3(0.3f, 1.05f, -0.2f), false, false, true},
    {"TorusFromAbove", RaisedTorus, Vec3(1, 6, 0.5f), true, false, true},
    {"TorusFromBeside", RaisedTorus, Vec3(8, 0.1f, 2), false, false, true},
    {"TorusCloseToItsRim", RaisedTorus, Vec3(2.78f, 0.05f, 0.1f), false, false, true},
    {"TorusFromItsHole", RaisedTorus, Vec3(0.2f, 0.3f, -0.1f), false, false, true},
    {"FighterFromAbove", Fighter, Vec3(3.3253f, 4.1566f, 2.7711f), true, false, false},
    {"FighterFromBeside", Fighter, Vec3(0.5f, 1.6f, 6), false, false, false},
    {"FighterCloseOverAWing", Fighter, Vec3(-0.6f, 1.35f, 0.9f), false, false, false},
    {"FighterUnderAWing", Fighter, Vec3(-0.6f, 1.22f, 0.9f), false, false, false},
    {"CanopyFromAbove", MirroredCanopy, Vec3(0.5f, 3, 0.3f), true, true, false},
    {"CanopyFromBeside", MirroredCanopy, Vec3(4, 0.1f, 1), false, true, false},
    {"CanopyCloseOverATrough", MirroredCanopy, Vec3(-0.6f, -0.037f, 0.5f), false, true, false},
    {"CanopyFromItsHole", MirroredCanopy, Vec3(0.05f, 0.3f, -0.05f), false, true, false},
};

enum class Build { FailToInfinity, FailToFloor, PassToFloor };
const char* NameOf(Build b) {
    switch (b) {
        case Build::FailToInfinity:
            return "depth-fail to infinity";
        case Build::FailToFloor:
            return "depth-fail to the floor";
        case Build::PassToFloor:
            return "depth-pass to the floor";
    }
    return "";
}

// Points from a fixed seed, four kinds in turn: evenly from a box around the caster and the
// light; on the lines from the light through points of the caster's faces, from past the light
// (where a wall turned round would reach) to beyond the caster (where the walls start), but
// when the light stands above the caster not much lower than the floor, where walls ended there
// stop; further out on the lines from the light through the caster's box, in the shadow far
// away; and evenly from a box twenty times as large.
class Sampler {
public:
    Sampler(const testsupport::Occluder& caster, const Vec3& light, float floor, std::uint64_t seed)
        : caster_(caster), light_(light), rng_(seed) {
        const Vec3& lo = caster.boundsMin;
        const Vec3& hi = caster.boundsMax;
        const float size = std::max({hi.x - lo.x, hi.y - lo.y, hi.z - lo.z});
        const Vec3 margin(size, size, size);
        nearLo_ =
            Sub(Vec3(std::min(lo.x, light.x), std::min(lo.y, light.y), std::min(lo.z, light.z)),
                Scaled(margin, 0.5f));
        nearHi_ =
            Add(Vec3(std::max(hi.x, light.x), std::max(hi.y, light.y), std::max(hi.z, light.z)),
                Scaled(margin, 0.5f));
        const Vec3 centre = Scaled(Add(lo, hi), 0.5f);
        farLo_ = Sub(centre, Scaled(margin, 10));
        farHi_ = Add(centre, Scaled(margin, 10));
        if (light.y > hi.y) drop_ = light.y - floor + 0.1f * size;
    }
    Vec3 Next() {
        switch (kind_++ % 4) {
            case 0:
                return In(nearLo_, nearHi_);
            case 1: {
                const Vec3 c = OnTheCaster();
                const float most =
                    drop_ > 0.0f ? std::min(2.0f, drop_ / (light_.y - c.y) - 1.0f) : 2.0f;
                // As often in front of the caster as behind it.
                return AlongTheLight(c, (rng_() & 1) ? Between(-2.0f, 0.0f) : Between(0.0f, most));
            }
            case 2:
                return AlongTheLight(In(caster_.boundsMin, caster_.boundsMax),
                                     Between(2.0f, 30.0f));
            default:
                return In(farLo_, farHi_);
        }
    }

private:
    float Between(float a, float b) {
        return float(a + (b - a) * (double(rng_() >> 11) * 0x1.0p-53));
    }
    Vec3 In(const Vec3& lo, const Vec3& hi) {
        return Vec3(Between(lo.x, hi.x), Between(lo.y, hi.y), Between(lo.z, hi.z));
    }
    Vec3 OnTheCaster() {
        const testsupport::RayTriangle& t = caster_.triangles[rng_() % caster_.triangles.size()];
        float u = Between(0, 1), v = Between(0, 1);
        if (u + v > 1.0f) u = 1.0f - u, v = 1.0f - v;
        return Add(t.a, Add(Scaled(Sub(t.b, t.a), u), Scaled(Sub(t.c, t.a), v)));
    }
    // c + s (c - light).
    Vec3 AlongTheLight(const Vec3& c, float s) const { return Add(c, Scaled(Sub(c, light_), s)); }

    const testsupport::Occluder& caster_;
    Vec3 light_, nearLo_, nearHi_, farLo_, farHi_;
    float drop_ = 0.0f;  // how far below the light the nearer points may go; 0: any way
    std::mt19937_64 rng_;
    unsigned kind_ = 0;
};

// A point and the count it should have.
struct Sample {
    Vec3 at;
    int layers;
};

class PositionalVolumeTest : public ::testing::TestWithParam<Case> {
protected:
    void SetUp() override {
        const Case& c = GetParam();
        ASSERT_NO_FATAL_FAILURE(c.make(mesh_));
        ASSERT_EQ(!BuildWeldedTopology(mesh_).ClosedAndConsistent(), c.open);
        lightAt_ = Placed(mesh_.matrix, c.light);
        Light light;
        light.SetPosition(lightAt_.x, lightAt_.y, lightAt_.z, true);
        light_ = volume::LightInMeshFrame(mesh_.matrix, light);
        ASSERT_TRUE(light_.positional);
        volume::Workspace work;
        if (c.open) {
            volume::SideGroups groups;
            volume::BuildSideGroups(mesh_, groups);
            volume::FindFaceVolumes(mesh_, groups, volume::Mirrors(mesh_.matrix), light_, faces_,
                                    work);
        } else {
            volume::FindSilhouette(mesh_, light_, true, silhouette_, work);
            grouped_ = silhouette_.outline;
            volume::GroupOutlines(grouped_, mesh_.vertices.size(), loopEnds_, work);
        }

        caster_ = testsupport::PlacedTriangles(mesh_);
        occluder_ = testsupport::MakeOccluder(mesh_);
        lo_ = occluder_.boundsMin;
        hi_ = occluder_.boundsMax;
        centre_ = Scaled(Add(lo_, hi_), 0.5f);
        size_ = std::max({hi_.x - lo_.x, hi_.y - lo_.y, hi_.z - lo_.z});
        floor_ = lo_.y - std::max(1.0f, 1.5f * (hi_.y - lo_.y));
        // The table's light stands where its name says: over everything or not, and outside a
        // closed caster (a segment from it out to far away leaves as often as it enters).
        ASSERT_EQ(lightAt_.y > hi_.y, c.over);
        if (!c.open) {
            const Crossings out =
                CountCrossings(caster_, At(lightAt_), At(Add(lightAt_, Vec3(0.1f, 1e3f, 0.2f))));
            ASSERT_TRUE(!out.grazes && out.Signed() == 0) << "the light is inside the caster";
        }
    }

    // How many layers of the caster the segment from x to the light passes: the count x should
    // have. The segment leaves a closed caster once through each (by a face turned to the
    // light); each face of an open one holds a prism of its own. False where it grazes an edge.
    bool Layers(const Vec3& x, int& layers) const {
        const Crossings c = CountCrossings(caster_, At(x), At(lightAt_));
        layers = GetParam().open ? c.entering + c.leaving : c.leaving;
        return !c.grazes;
    }

    Sampler MakeSampler(std::uint64_t seed) const {
        return Sampler(occluder_, lightAt_, floor_, seed);
    }

    // n points whose segment to the light grazes nothing, with their layers.
    std::vector<Sample> Samples(Sampler& sampler, int n) const {
        std::vector<Sample> samples;
        while (samples.size() < std::size_t(n)) {
            Sample s{sampler.Next(), 0};
            if (Layers(s.at, s.layers)) samples.push_back(s);
        }
        return samples;
    }

    volume::VolumeArrays Volume(Build b) const {
        WallEnd end;
        if (b == Build::FailToInfinity) {
            end.kind = WallEnd::Kind::AtInfinity;
        } else {
            end.kind = WallEnd::Kind::AtPlane;
            end.length = 1e4f;
            volume::HeightPlane(mesh_.matrix, floor_, end.plane);
        }
        const bool open = GetParam().open;
        volume::VolumeArrays out;
        if (b == Build::PassToFloor) {
            // Ended at once, the walls need no order.
            volume::AddDepthPassVolume(mesh_.vertices, open ? faces_.walls : silhouette_.outline,
                                       {}, light_, end, {}, out);
        } else if (open) {
            volume::AddDepthFailVolume(mesh_.vertices, faces_.walls, {}, faces_.caps,
                                       faces_.farCaps, light_, end, out);
        } else {
            volume::AddDepthFailVolume(mesh_.vertices, grouped_, loopEnds_, silhouette_.lightCap,
                                       silhouette_.darkCap, light_, end, out);
        }
        return out;
    }

    // Whether the build ends its walls at the floor: only while the light stands above them.
    bool EndsAtTheFloor(Build b) const { return b != Build::FailToInfinity && GetParam().over; }

    // A point just past the last face on the line from the light through the middle of the
    // light cap's face turned most squarely to it: in the shadow of one layer or more.
    Vec3 BehindTheCaster() const {
        const std::vector<Face>& cap = GetParam().open ? faces_.caps : silhouette_.lightCap;
        Vec3 target = centre_;
        double squarest = -1.0;
        for (const Face& f : cap) {
            const Vec3 a = Placed(mesh_.matrix, mesh_.vertices[f.vertex0].position);
            const Vec3 b = Placed(mesh_.matrix, mesh_.vertices[f.vertex1].position);
            const Vec3 c = Placed(mesh_.matrix, mesh_.vertices[f.vertex2].position);
            const Vec3 u = Sub(b, a), v = Sub(c, a);
            const Vec3 n(u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x);
            const Vec3 middle = Scaled(Add(Add(a, b), c), 1.0f / 3.0f);
            const Vec3 in = Sub(middle, lightAt_);
            const double facing = -(double(n.x) * in.x + double(n.y) * in.y + double(n.z) * in.z) /
                                  (double(Length(n)) * Length(in));
            if (facing > squarest) {
                squarest = facing;
                target = middle;
            }
        }
        // The last hit along the line, by halving: the ray from there on meets nothing.
        const Vec3 d = Sub(target, lightAt_);
        float hit = 1.0f, clear = 1.0f + 4.0f * size_ / Length(d);
        for (int k = 0; k < 40; ++k) {
            const float mid = 0.5f * (hit + clear);
            (testsupport::RayHits(occluder_, lightAt_, d, mid, 1e30f) ? hit : clear) = mid;
        }
        return Add(lightAt_, Scaled(d, clear + 0.01f * size_ / Length(d)));
    }

    // Far out beyond the light, where the segment to it meets nothing: on the line from the
    // caster's middle if that is clear, else up or out along an axis.
    Vec3 BeyondTheLight() const {
        const Vec3 ways[] = {Sub(lightAt_, centre_), Vec3(0, 1, 0),  Vec3(1, 0, 0),
                             Vec3(0, 0, 1),          Vec3(-1, 0, 0), Vec3(0, 0, -1)};
        const Vec3 aside(0.1f * size_, 0.07f * size_, -0.05f * size_);
        for (const Vec3& way : ways) {
            const Vec3 p = Add(lightAt_, Add(Scaled(way, 2.0f * size_ / Length(way)), aside));
            int layers = 0;
            if (Layers(p, layers) && layers == 0) return p;
        }
        ADD_FAILURE() << "nowhere beyond the light is out of the shadow";
        return lightAt_;
    }

    // Eyes drawn from the sampler above the floor, in the shadow or out of it.
    void AddEyes(Sampler& sampler, bool shadowed, std::size_t upTo, std::vector<Vec3>& eyes) const {
        for (int tries = 0; eyes.size() < upTo && tries < 100000; ++tries) {
            const Vec3 e = sampler.Next();
            int layers = 0;
            if (e.y > floor_ + 0.2f && Layers(e, layers) && (layers > 0) == shadowed) {
                eyes.push_back(e);
            }
        }
        ASSERT_EQ(eyes.size(), upTo) << "too few eyes found";
    }

    Mesh mesh_;
    Vec3 lightAt_;  // in the world
    volume::LightInMesh light_{};
    volume::Silhouette silhouette_;
    std::vector<Edge> grouped_;
    std::vector<std::uint32_t> loopEnds_;
    volume::FaceVolumes faces_;
    std::vector<Triangle4> caster_;
    testsupport::Occluder occluder_;
    Vec3 lo_, hi_, centre_;
    float size_ = 0.0f;
    float floor_ = 0.0f;
};

// ---- Closed and facing out ---------------------------------------------------------------------

// Every depth-fail volume is a closed surface (each edge as often one way as the other), with a
// dark cap where it runs to infinity and fans where it ends at the floor; facing outwards, it
// counts 0 far beyond the light and a point's layers just behind the caster, whichever way the
// count runs out to infinity from there.
TEST_P(PositionalVolumeTest, DepthFailVolumesAreClosedAndFaceOut) {
    const Vec3 outside = BeyondTheLight();
    const Vec3 behind = BehindTheCaster();
    int outsideLayers = -1, behindLayers = -1;
    ASSERT_TRUE(Layers(outside, outsideLayers));
    ASSERT_TRUE(Layers(behind, behindLayers));
    ASSERT_EQ(outsideLayers, 0);
    ASSERT_GE(behindLayers, 1);
    for (Build b : {Build::FailToInfinity, Build::FailToFloor}) {
        SCOPED_TRACE(NameOf(b));
        const volume::VolumeArrays v = Volume(b);
        ASSERT_FALSE(v.triangles.empty());
        EXPECT_EQ(
            v.QuadTriangleIndices() + v.wallTriangles + v.darkCapTriangles + v.lightCapTriangles,
            v.triangles.size());
        EXPECT_EQ(v.quadVertices > 0, EndsAtTheFloor(b));
        EXPECT_GT(v.darkCapTriangles, 0u);
        const testsupport::EdgeCensus census = testsupport::CensusOfEdges(v);
        EXPECT_TRUE(census.open.empty()) << census.open.size() << " edges left open";
        if (GetParam().plain) {
            EXPECT_EQ(census.crowded, 0u);
        }

        const std::vector<Triangle4> volume = testsupport::PlacedTriangles(v, mesh_.matrix);
        const Vec3 ways[] = {Sub(behind, lightAt_), Sub(lightAt_, behind), Vec3(1, 0.2f, 0.3f),
                             Vec3(-0.3f, -1, 0.1f), Vec3(0.2f, 0.4f, -1)};
        for (const Vec3& way : ways) {
            const Crossings far = CountCrossingsPastInfinity(volume, At(outside), way);
            const Crossings near = CountCrossingsPastInfinity(volume, At(behind), way);
            ASSERT_FALSE(far.grazes || near.grazes);
            EXPECT_EQ(-far.Signed(), 0)
                << "far out, towards (" << way.x << ", " << way.y << ", " << way.z << ")";
            EXPECT_EQ(-near.Signed(), behindLayers)
                << "behind the caster, towards (" << way.x << ", " << way.y << ", " << way.z << ")";
        }
    }
}

// ---- Counts against the segment to the light ---------------------------------------------------

// A depth-fail volume counts a point's layers from anywhere: the segment from an eye to the
// point crosses the point's layers less the eye's, and the count behind the point, out along
// the eye's sight to infinity and past the dark cap there, is the point's layers whatever the
// eye's. Eyes far beyond the light and drawn at random, outside the shadow and in it. Ended at
// the floor, nothing below it is in the volume.
TEST_P(PositionalVolumeTest, DepthFailCountsTheSegmentToTheLight) {
    Sampler sampler = MakeSampler(0x9017ea01);
    std::vector<Vec3> eyes = {BeyondTheLight()};
    ASSERT_NO_FATAL_FAILURE(AddEyes(sampler, false, 3, eyes));
    eyes.push_back(BehindTheCaster());
    ASSERT_NO_FATAL_FAILURE(AddEyes(sampler, true, 6, eyes));
    constexpr int kPerEye = 600;
    const std::vector<Sample> points = Samples(sampler, kPerEye * int(eyes.size()));
    int disagree = 0;
    for (const Sample& p : points) {
        disagree += (p.layers > 0) !=
                    testsupport::RayHits(occluder_, p.at, Sub(lightAt_, p.at), 0.0f, 1.0f);
    }
    EXPECT_EQ(disagree, 0) << "the layer count and the ray cast differ";

    for (Build b : {Build::FailToInfinity, Build::FailToFloor}) {
        SCOPED_TRACE(NameOf(b));
        const bool floored = EndsAtTheFloor(b);
        const std::vector<Triangle4> volume = testsupport::PlacedTriangles(Volume(b), mesh_.matrix);
        // The count x should have; false in the hair beneath the floor where the walls end.
        auto expect = [&](const Vec3& x, int layers, int& count) {
            count = floored && x.y < floor_ ? 0 : layers;
            return !floored || !(x.y < floor_ && x.y > floor_ - 0.1f);
        };
        Tally along, behind;  // from the eye to the point, and on from it out to infinity
        int grazing = 0;
        for (std::size_t e = 0; e < eyes.size(); ++e) {
            int eyeLayers = 0, eyeCount = 0;
            ASSERT_TRUE(Layers(eyes[e], eyeLayers));
            ASSERT_TRUE(expect(eyes[e], eyeLayers, eyeCount));
            for (std::size_t i = e * kPerEye; i < (e + 1) * kPerEye; ++i) {
                const Vec3& p = points[i].at;
                int count = 0;
                if (!expect(p, points[i].layers, count)) continue;
                const Crossings a = CountCrossings(volume, At(eyes[e]), At(p));
                const Crossings b = CountCrossingsPastInfinity(volume, At(p), Sub(p, eyes[e]));
                if (a.grazes || b.grazes) {
                    ++grazing;
                    continue;
                }
                along.inside += count > 0;
                along.Compare(a.Signed(), count - eyeCount, eyes[e], p);
                behind.Compare(-b.Signed(), count, eyes[e], p);
            }
        }
        EXPECT_EQ(along.wrong, 0) << "from the eye, of " << along.checked << along.first.str();
        EXPECT_EQ(behind.wrong, 0)
            << "out to infinity, of " << behind.checked << behind.first.str();
        EXPECT_GT(along.inside, along.checked / 20) << "too few points in the shadow";
        EXPECT_GT(along.checked - along.inside, along.checked / 5);
        EXPECT_LT(grazing, along.checked / 100);
    }
}

// Depth-pass walls, ended at the floor where the light stands above the caster and run to
// infinity otherwise, count a point's layers above the floor from an eye outside the shadow,
// for the points that eye sees past the caster.
TEST_P(PositionalVolumeTest, DepthPassCountsTheSegmentToTheLightAboveTheFloor) {
    Sampler sampler = MakeSampler(0x9017ea02);
    std::vector<Vec3> eyes = {BeyondTheLight()};
    ASSERT_NO_FATAL_FAILURE(AddEyes(sampler, false, 4, eyes));
    const volume::VolumeArrays v = Volume(Build::PassToFloor);
    EXPECT_EQ(v.quadVertices > 0, EndsAtTheFloor(Build::PassToFloor));
    const std::vector<Triangle4> walls = testsupport::PlacedTriangles(v, mesh_.matrix);
    Tally tally;
    for (const Vec3& eye : eyes) {
        int eyeLayers = 0;
        ASSERT_TRUE(Layers(eye, eyeLayers) && eyeLayers == 0);
        for (int n = 0, tries = 0; n < 800 && tries < 100000; ++tries) {
            const Vec3 p = sampler.Next();
            int layers = 0;
            if (!(p.y > floor_) || !Layers(p, layers) ||
                testsupport::RayHits(occluder_, eye, Sub(p, eye), 0.0f, 1.0f)) {
                continue;
            }
            ++n;
            const Crossings c = CountCrossings(walls, At(eye), At(p));
            if (c.grazes) {
                ++tally.grazing;
                continue;
            }
            tally.inside += layers > 0;
            tally.Compare(c.Signed(), layers, eye, p);
        }
    }
    EXPECT_EQ(tally.wrong, 0) << "of " << tally.checked << tally.first.str();
    EXPECT_EQ(tally.checked + tally.grazing, 800 * int(eyes.size()));
    EXPECT_GT(tally.inside, tally.checked / 20) << "too few points in the shadow";
    EXPECT_LT(tally.grazing, tally.checked / 100);
}

INSTANTIATE_TEST_SUITE_P(PointLights, PositionalVolumeTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
