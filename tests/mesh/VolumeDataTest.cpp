// Shadow volumes judged as data, with no rasteriser: each depth-fail volume is a closed surface
// facing outwards, depth-pass walls are open only at the outline and at their far end, and the
// count of the segment from an eye to a point (the crossings the stencil buffer would add up)
// equals what a ray cast towards the light says of the point, at thousands of points around
// each caster, from eyes inside and outside its volume.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <span>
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
using testsupport::Crossings;
using testsupport::MakeTriangle;
using testsupport::Point4;
using testsupport::Tally;
using testsupport::Towards;
using testsupport::Triangle4;
using volume::WallEnd;

Vec3 Add(const Vec3& a, const Vec3& b) { return Vec3(a.x + b.x, a.y + b.y, a.z + b.z); }
Vec3 Scaled(const Vec3& a, float s) { return Vec3(a.x * s, a.y * s, a.z * s); }
double Dot(const Vec3& a, const Vec3& b) {
    return double(a.x) * b.x + double(a.y) * b.y + double(a.z) * b.z;
}

// ---- The counter itself ----------------------------------------------------------------------

// One triangle, counter-clockwise seen from +z, and a wall from its lower edge down to infinity
// along -y, facing -z.
TEST(VolumeCount, SignsFollowTheWindingAndTiesAreReported) {
    const Triangle4 flat = MakeTriangle(At(Vec3(0, 0, 0)), At(Vec3(1, 0, 0)), At(Vec3(0, 1, 0)));
    const Triangle4 wall =
        MakeTriangle(At(Vec3(0, 0, 0)), At(Vec3(1, 0, 0)), Towards(Vec3(0, -1, 0)));
    struct Case {
        const char* name;
        Triangle4 triangle;
        Point4 from;
        Point4 to;
        int entering;
        int leaving;
        bool grazes;
    };
    const Case cases[] = {
        {"front to back", flat, At(Vec3(0.2f, 0.2f, 1)), At(Vec3(0.2f, 0.3f, -1)), 1, 0, false},
        {"back to front", flat, At(Vec3(0.2f, 0.2f, -1)), At(Vec3(0.3f, 0.2f, 1)), 0, 1, false},
        {"short of the plane", flat, At(Vec3(0.2f, 0.2f, 2)), At(Vec3(0.2f, 0.2f, 1)), 0, 0, false},
        {"beside it", flat, At(Vec3(0.8f, 0.8f, 1)), At(Vec3(0.8f, 0.8f, -1)), 0, 0, false},
        {"through an edge", flat, At(Vec3(0.5f, 0.5f, 1)), At(Vec3(0.5f, 0.5f, -1)), 0, 0, true},
        {"ending on it", flat, At(Vec3(0.2f, 0.2f, 1)), At(Vec3(0.2f, 0.2f, 0)), 0, 0, true},
        {"along its plane", flat, At(Vec3(-1, 0.2f, 0)), At(Vec3(2, 0.2f, 0)), 0, 0, true},
        {"a ray through it", flat, At(Vec3(0.2f, 0.2f, -1)), Towards(Vec3(0, 0, 3)), 0, 1, false},
        {"a ray beside it", flat, At(Vec3(0.2f, 0.2f, -1)), Towards(Vec3(1, 1, 0.1f)), 0, 0, false},
        {"a ray parallel to it", flat, At(Vec3(0.2f, 0.2f, -1)), Towards(Vec3(0, 1, 0)), 0, 0,
         false},
        {"the wall far down", wall, At(Vec3(0.5f, -50, -1)), At(Vec3(0.5f, -50, 1)), 1, 0, false},
        {"beside the wall", wall, At(Vec3(1.5f, -50, -1)), At(Vec3(1.5f, -50, 1)), 0, 0, false},
        {"above the wall", wall, At(Vec3(0.5f, 1, -1)), At(Vec3(0.5f, 1, 1)), 0, 0, false},
    };
    for (const Case& c : cases) {
        const Crossings found = CountCrossings({c.triangle}, c.from, c.to);
        EXPECT_EQ(found.entering, c.entering) << c.name;
        EXPECT_EQ(found.leaving, c.leaving) << c.name;
        EXPECT_EQ(found.grazes, c.grazes) << c.name;
    }
}

// ---- Casters ---------------------------------------------------------------------------------

// Rotation by `degrees` about `axis`, then a translation, after a scale along the axes.
Matrix4 Placement(const Vec3& move, float degrees, Vec3 axis, const Vec3& scale) {
    const double length = std::sqrt(Dot(axis, axis));
    const double x = axis.x / length, y = axis.y / length, z = axis.z / length;
    const double a = degrees * 3.14159265358979 / 180.0, c = std::cos(a), s = std::sin(a);
    const double r[9] = {c + x * x * (1 - c),     y * x * (1 - c) + z * s, z * x * (1 - c) - y * s,
                         x * y * (1 - c) - z * s, c + y * y * (1 - c),     z * y * (1 - c) + x * s,
                         x * z * (1 - c) + y * s, y * z * (1 - c) - x * s, c + z * z * (1 - c)};
    const double k[3] = {scale.x, scale.y, scale.z};
    Matrix4 m;
    for (int column = 0; column < 3; ++column) {
        for (int row = 0; row < 3; ++row)
            m[4 * column + row] = float(r[3 * column + row] * k[column]);
    }
    m[12] = move.x;
    m[13] = move.y;
    m[14] = move.z;
    m[15] = 1.0f;
    return m;
}

void DemoBox(Mesh& mesh) { CreateBox(mesh, Vec3(-0.8f, 0.7f, 0.0f), 0.5f, 0.5f, 0.5f); }

void TurnedStretchedBox(Mesh& mesh) {
    CreateBox(mesh, Vec3(0, 0, 0), 2, 2, 2);
    mesh.matrix = Placement(Vec3(0.5f, 6, -0.5f), 35, Vec3(0.3f, 1, 0.2f), Vec3(1.4f, 1, 0.8f));
}

void RaisedBox(Mesh& mesh) { CreateBox(mesh, Vec3(0, 3.5f, 0), 2, 2, 2); }

void RaisedTorus(Mesh& mesh) {
    shadowtests::MakeTorus(mesh, 24, 12);
    for (Vertex& v : mesh.vertices) v.position.y += 5;
}

// As the composition places it when no model is given.
void Fighter(Mesh& mesh) {
    ASSERT_TRUE(mesh.Load("data/fighter.sos")) << "build the 'assets' target first";
    const float scale = 0.0066666668f;
    mesh.matrix = Placement(Vec3(0, 1.7f, 0), 0, Vec3(0, 1, 0), Vec3(scale, scale, scale));
    mesh.BakeTransform();
}

// A wavy open sheet with a hole, read as a user's model is; its folds turn parts of it away
// from the light.
void Canopy(Mesh& mesh) {
    std::string error;
    ASSERT_TRUE(
        import::ReadModel(testsupport::FixturePath("models/canopy.obj").c_str(), mesh, &error))
        << error;
    mesh.matrix = Placement(Vec3(0.3f, 2, 0), 0, Vec3(0, 1, 0), Vec3(1, 1, 1));
}

void MirroredCanopy(Mesh& mesh) {
    Canopy(mesh);
    mesh.matrix = Placement(Vec3(0, 3, 0.2f), 25, Vec3(1, 0, 0.3f), Vec3(-1.5f, 1, 1.2f));
}

struct CasterCase {
    const char* name;
    void (*make)(Mesh& mesh);
    Vec3 towardsLight;
    bool open;   // cast by its faces' volumes
    bool plain;  // every edge of its depth-fail volumes between exactly two triangles
};
void PrintTo(const CasterCase& c, std::ostream* os) { *os << c.name; }

const Vec3 kDemoLight(12, 15, 10);
const CasterCase kCasters[] = {
    {"Box", DemoBox, kDemoLight, false, true},
    {"TurnedStretchedBox", TurnedStretchedBox, Vec3(1, 1.3f, 0.8f), false, true},
    // Four sides edge-on, the walls in their planes.
    {"BoxLitAlongAnAxis", RaisedBox, Vec3(0, 1, 0), false, true},
    // Two outlines, the inner one running the other way round.
    {"TorusLitFromAbove", RaisedTorus, Vec3(0.3f, 1, 0.2f), false, true},
    // Its outline touches itself at a few corners.
    {"Fighter", Fighter, kDemoLight, false, false},
    // Lit low enough that its slopes fold away from the light: walls of two faces there run
    // the same way and add up.
    {"Canopy", Canopy, Vec3(12, 8, 6), true, false},
    {"MirroredTurnedCanopy", MirroredCanopy, Vec3(12, 8, 6), true, false},
};

// The ways a volume is built, as the renderer builds them.
enum class Build {
    FailToInfinity,
    FailToFloor,
    PassToLength,
    PassToFloor,
    PassCutOpen,  // to the floor, with two gaps between the caster and the floor
};
const char* NameOf(Build b) {
    switch (b) {
        case Build::FailToInfinity:
            return "depth-fail to infinity";
        case Build::FailToFloor:
            return "depth-fail to the floor";
        case Build::PassToLength:
            return "depth-pass to a length";
        case Build::PassToFloor:
            return "depth-pass to the floor";
        case Build::PassCutOpen:
            return "depth-pass cut open";
    }
    return "";
}

// Points from a fixed seed: every other one drawn evenly from a box around the caster and its
// shadow, the others from the caster's own box swept along the light, where its thin shadows
// lie.
class Sampler {
public:
    Sampler(const Vec3& lo, const Vec3& hi, const Vec3& casterLo, const Vec3& casterHi,
            const Vec3& sweep, std::uint64_t seed)
        : lo_(lo), hi_(hi), casterLo_(casterLo), casterHi_(casterHi), sweep_(sweep), rng_(seed) {}
    Vec3 Next() {
        even_ = !even_;
        if (even_) return Vec3(At(lo_.x, hi_.x), At(lo_.y, hi_.y), At(lo_.z, hi_.z));
        const Vec3 p(At(casterLo_.x, casterHi_.x), At(casterLo_.y, casterHi_.y),
                     At(casterLo_.z, casterHi_.z));
        return Add(p, Scaled(sweep_, At(-0.2f, 1.0f)));
    }

private:
    float At(float a, float b) { return float(a + (b - a) * (double(rng_() >> 11) * 0x1.0p-53)); }
    Vec3 lo_, hi_, casterLo_, casterHi_, sweep_;
    std::mt19937_64 rng_;
    bool even_ = false;
};

// A point and the count it should have.
struct Sample {
    Vec3 at;
    int layers;
};

class VolumeDataTest : public ::testing::TestWithParam<CasterCase> {
protected:
    void SetUp() override {
        const CasterCase& c = GetParam();
        ASSERT_NO_FATAL_FAILURE(c.make(mesh_));
        ASSERT_EQ(!BuildWeldedTopology(mesh_).ClosedAndConsistent(), c.open);
        towards_ = c.towardsLight;
        travel_ = Vec3(-towards_.x, -towards_.y, -towards_.z);
        Light light;
        light.SetPosition(towards_.x, towards_.y, towards_.z, false);
        light_ = volume::DirectionalLightInMeshFrame(mesh_.matrix, light);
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
        const float height = hi_.y - lo_.y;
        floor_ = lo_.y - std::max(1.0f, 1.5f * height);
        // The walls to a length stop short of the floor, well below the caster.
        passLength_ = 0.8f * (hi_.y - floor_) / towards_.y;
        // Gaps between the caster's foot and the floor, the lower one reaching near the floor.
        const float drop = lo_.y - floor_;
        gapHeights_[0] = lo_.y - 0.15f * drop;
        gapHeights_[1] = lo_.y - 0.35f * drop;
        gapHeights_[2] = lo_.y - 0.55f * drop;
        gapHeights_[3] = lo_.y - 0.9f * drop;

        // Around the caster and its shadow down to below the floor, with a margin.
        Vec3 boxLo = lo_, boxHi = hi_;
        for (int corner = 0; corner < 8; ++corner) {
            const Vec3 p((corner & 1) ? hi_.x : lo_.x, (corner & 2) ? hi_.y : lo_.y,
                         (corner & 4) ? hi_.z : lo_.z);
            const Vec3 q = Add(p, Scaled(travel_, (p.y - floor_ + 0.5f) / towards_.y));
            boxLo = Vec3(std::min(boxLo.x, q.x), std::min(boxLo.y, q.y), std::min(boxLo.z, q.z));
            boxHi = Vec3(std::max(boxHi.x, q.x), std::max(boxHi.y, q.y), std::max(boxHi.z, q.z));
        }
        const float margin =
            0.2f * std::max({boxHi.x - boxLo.x, boxHi.y - boxLo.y, boxHi.z - boxLo.z});
        sampleLo_ = Add(boxLo, Vec3(-margin, -margin, -margin));
        sampleHi_ = Add(boxHi, Vec3(margin, margin, margin));
        centre_ = Scaled(Add(lo_, hi_), 0.5f);
        sweep_ = Scaled(travel_, (hi_.y - floor_ + 0.5f) / towards_.y);
        nearestAlong_ = 1e300;
        for (const Triangle4& t : caster_) {
            for (const Point4* p : {&t.a, &t.b, &t.c}) {
                nearestAlong_ =
                    std::min(nearestAlong_, p->x * travel_.x + p->y * travel_.y + p->z * travel_.z);
            }
        }
    }

    Sampler MakeSampler(std::uint64_t seed) const {
        return Sampler(sampleLo_, sampleHi_, lo_, hi_, sweep_, seed);
    }

    // n points away from the caster's edges, with their layers.
    std::vector<Sample> Samples(Sampler& sampler, int n) const {
        std::vector<Sample> samples;
        while (samples.size() < std::size_t(n)) {
            Sample s{sampler.Next(), 0};
            if (Layers(s.at, s.layers)) samples.push_back(s);
        }
        return samples;
    }

    std::span<const Edge> Walls(Build b) const {
        if (GetParam().open) return faces_.walls;
        // Depth-pass walls ended at once need no order; cut open or closed by fans they do.
        return b == Build::PassToLength || b == Build::PassToFloor
                   ? std::span<const Edge>(silhouette_.outline)
                   : std::span<const Edge>(grouped_);
    }
    std::span<const std::uint32_t> LoopEnds(Build b) const {
        if (GetParam().open || b == Build::PassToLength || b == Build::PassToFloor) return {};
        return loopEnds_;
    }

    WallEnd EndOf(Build b) const {
        WallEnd end;
        switch (b) {
            case Build::FailToInfinity:
                end.kind = WallEnd::Kind::AtInfinity;
                break;
            case Build::PassToLength:
                end.kind = WallEnd::Kind::AtLength;
                end.length = passLength_;
                break;
            default:
                end.kind = WallEnd::Kind::AtPlane;
                end.length = 1e4f;
                volume::HeightPlane(mesh_.matrix, floor_, end.plane);
        }
        return end;
    }

    volume::VolumeArrays Volume(Build b) const {
        volume::VolumeArrays out;
        const WallEnd end = EndOf(b);
        if (b == Build::FailToInfinity || b == Build::FailToFloor) {
            const bool open = GetParam().open;
            const std::span<const Face> cap = open ? faces_.caps : silhouette_.lightCap;
            const std::span<const Face> dark = open ? faces_.farCaps : silhouette_.darkCap;
            volume::AddDepthFailVolume(mesh_.vertices, Walls(b), LoopEnds(b), cap, dark, light_,
                                       end, out);
            return out;
        }
        volume::Gap gaps[2];
        for (int g = 0; g < 2; ++g) {
            volume::HeightPlane(mesh_.matrix, gapHeights_[2 * g], gaps[g].entry);
            volume::HeightPlane(mesh_.matrix, gapHeights_[2 * g + 1], gaps[g].exit);
        }
        const std::size_t gapCount = b == Build::PassCutOpen ? 2 : 0;
        volume::AddDepthPassVolume(mesh_.vertices, Walls(b), LoopEnds(b), light_, end,
                                   std::span<const volume::Gap>(gaps, gapCount), out);
        return out;
    }

    // How many layers of the caster the ray from x towards the light passes: the count x should
    // have. The ray leaves a closed caster once through each (by a face turned to the light);
    // each face of an open one holds a prism of its own. False where the ray grazes an edge.
    bool Layers(const Vec3& x, int& layers) const {
        const Crossings c = CountCrossings(caster_, At(x), Towards(towards_));
        layers = GetParam().open ? c.entering + c.leaving : c.leaving;
        return !c.grazes;
    }

    // Where the walls to a length reach: short of the nearest far corner along the light.
    bool ReachedBefore(const Vec3& x) const {
        return Dot(x, travel_) < nearestAlong_ + 0.999 * passLength_ * Dot(travel_, travel_);
    }

    // Eyes: a point below the caster in its shadow, one beside the shadow, one far out on the
    // light's side.
    Vec3 EyeInTheShadow(Sampler& sampler) const {
        for (int tries = 0; tries < 100000; ++tries) {
            const Vec3 p = sampler.Next();
            int layers = 0;
            if (p.y < lo_.y && p.y > floor_ + 0.2f && Layers(p, layers) && layers > 0) return p;
        }
        ADD_FAILURE() << "no point found in the shadow";
        return centre_;
    }
    // Level with the shadow a little below the caster, off to one side (side = 1 or -1).
    Vec3 EyeBesideTheShadow(float side) const {
        const float below = lo_.y - 0.3f * (lo_.y - floor_);
        const Vec3 base = Add(centre_, Scaled(travel_, (centre_.y - below) / towards_.y));
        Vec3 across(travel_.z, 0, -travel_.x);
        const float length = float(std::sqrt(Dot(across, across)));
        across = length > 0.0f ? Scaled(across, 1.0f / length) : Vec3(1, 0, 0);
        const Vec3 size(hi_.x - lo_.x, hi_.y - lo_.y, hi_.z - lo_.z);
        return Add(base, Scaled(across, side * 1.5f * float(std::sqrt(Dot(size, size)))));
    }
    Vec3 EyeTowardsTheLight() const {
        const float away = 2.0f * (hi_.y - floor_) / float(std::sqrt(Dot(towards_, towards_)));
        return Add(centre_, Scaled(towards_, away));
    }

    Mesh mesh_;
    Vec3 towards_, travel_;
    volume::LightInMesh light_{};
    volume::Silhouette silhouette_;
    std::vector<Edge> grouped_;
    std::vector<std::uint32_t> loopEnds_;
    volume::FaceVolumes faces_;
    std::vector<Triangle4> caster_;
    testsupport::Occluder occluder_;
    Vec3 lo_, hi_, centre_, sampleLo_, sampleHi_, sweep_;
    float floor_ = 0.0f;
    float passLength_ = 0.0f;
    double nearestAlong_ = 0.0;  // the caster's least reach along the light's travel
    float gapHeights_[4] = {};   // entry and exit of the upper gap, then of the lower
};

// ---- Closed volumes and open walls ------------------------------------------------------------

// Every depth-fail volume is a closed surface: each edge as often one way as the other. The
// parts it reports cover its triangles.
TEST_P(VolumeDataTest, DepthFailVolumesAreClosed) {
    for (Build b : {Build::FailToInfinity, Build::FailToFloor}) {
        SCOPED_TRACE(NameOf(b));
        const volume::VolumeArrays v = Volume(b);
        ASSERT_FALSE(v.triangles.empty());
        EXPECT_EQ(
            v.QuadTriangleIndices() + v.wallTriangles + v.darkCapTriangles + v.lightCapTriangles,
            v.triangles.size());
        const testsupport::EdgeCensus census = testsupport::CensusOfEdges(v);
        EXPECT_TRUE(census.open.empty()) << census.open.size() << " edges left open";
        if (GetParam().plain) {
            EXPECT_EQ(census.crowded, 0u);
        }
    }
}

// Depth-pass walls are open exactly along the walls themselves (each as it runs) and along the
// far edges, which run back the other way where the walls end: `length` along the light, or
// just past the floor. The fans of walls cut open over gaps close every cut.
TEST_P(VolumeDataTest, DepthPassWallsAreOpenOnlyAtTheOutlineAndTheFarEnd) {
    for (Build b : {Build::PassToLength, Build::PassToFloor, Build::PassCutOpen}) {
        SCOPED_TRACE(NameOf(b));
        const volume::VolumeArrays v = Volume(b);
        const WallEnd end = EndOf(b);
        EXPECT_EQ(
            v.QuadTriangleIndices() + v.wallTriangles + v.darkCapTriangles + v.lightCapTriangles,
            v.triangles.size());
        const std::span<const Edge> walls = Walls(b);
        ASSERT_FALSE(walls.empty());
        auto position = [&](std::uint32_t vertex) { return mesh_.vertices[vertex].position; };
        // Whether f is where a wall from corner x ends.
        auto endsAt = [&](const Point4& f, const Vec3& x) {
            const Vec3& l = light_.at;
            const double d[3] = {f.x - x.x, f.y - x.y, f.z - x.z};
            const double along = d[0] * l.x + d[1] * l.y + d[2] * l.z;
            const double off[3] = {d[1] * l.z - d[2] * l.y, d[2] * l.x - d[0] * l.z,
                                   d[0] * l.y - d[1] * l.x};
            const double ll = Dot(l, l);
            if (f.w != 1.0 || !(along > 0.0) ||
                std::sqrt(off[0] * off[0] + off[1] * off[1] + off[2] * off[2]) >
                    1e-5 * along / std::sqrt(ll)) {
                return false;
            }
            if (end.kind == WallEnd::Kind::AtLength) {
                return std::fabs(along - end.length * ll) <= 1e-5 * end.length * ll;
            }
            const float* n = end.plane;
            const double above = n[0] * x.x + n[1] * x.y + n[2] * x.z + n[3];
            const double approach = -(n[0] * l.x + n[1] * l.y + n[2] * l.z);
            const double past = n[0] * f.x + n[1] * f.y + n[2] * f.z + n[3];
            return past < 0.0 && past > -0.01 * (above + approach);
        };
        auto isCorner = [&](const Point4& p) {
            for (const Edge& w : walls) {
                for (std::uint32_t vertex : {w.vertex0, w.vertex1}) {
                    const Vec3& q = position(vertex);
                    if (p.w == 1.0 && p.x == q.x && p.y == q.y && p.z == q.z) return true;
                }
            }
            return false;
        };

        const testsupport::EdgeCensus census = testsupport::CensusOfEdges(v);
        std::vector<bool> nearMatched(walls.size(), false), farMatched(walls.size(), false);
        int unexplained = 0;
        for (const auto& [p, q] : census.open) {
            const bool near = isCorner(p) && isCorner(q);
            bool matched = false;
            for (std::size_t i = 0; i < walls.size() && !matched; ++i) {
                const Vec3 a = position(walls[i].vertex0), b = position(walls[i].vertex1);
                if (near && !nearMatched[i] && p.x == a.x && p.y == a.y && p.z == a.z &&
                    q.x == b.x && q.y == b.y && q.z == b.z) {
                    nearMatched[i] = matched = true;
                } else if (!near && !farMatched[i] && endsAt(p, b) && endsAt(q, a)) {
                    farMatched[i] = matched = true;
                }
            }
            if (!matched && ++unexplained <= 5) {
                ADD_FAILURE() << (near ? "near" : "far") << " edge (" << p.x << ", " << p.y << ", "
                              << p.z << ") -> (" << q.x << ", " << q.y << ", " << q.z
                              << ") is open but no wall's";
            }
        }
        EXPECT_EQ(unexplained, 0);
        EXPECT_EQ(std::size_t(std::count(nearMatched.begin(), nearMatched.end(), true)),
                  walls.size());
        EXPECT_EQ(std::size_t(std::count(farMatched.begin(), farMatched.end(), true)),
                  walls.size());
    }
}

// ---- Counts against the ray cast ---------------------------------------------------------------

// A depth-fail count is the point's layers less the eye's, from anywhere: from far out on the
// light's side, from inside the shadow, from under the floor, and from eyes drawn at random.
// Ended at the floor, nothing below it is in the volume.
TEST_P(VolumeDataTest, DepthFailCountsTheRayCastFromAnyEye) {
    Sampler sampler = MakeSampler(0x5eed0001);
    std::vector<Vec3> eyes = {EyeTowardsTheLight(), EyeInTheShadow(sampler)};
    eyes.push_back(Add(eyes.back(), Scaled(travel_, (eyes.back().y - floor_ + 0.5f) /
                                                        towards_.y)));  // under the floor
    while (eyes.size() < 6) {
        const Vec3 e = sampler.Next();
        if (std::fabs(e.y - floor_) > 0.2f) eyes.push_back(e);
    }
    constexpr int kPerEye = 800;
    const std::vector<Sample> points = Samples(sampler, kPerEye * int(eyes.size()));
    int rayCastDisagrees = 0;
    for (const Sample& p : points) {
        rayCastDisagrees +=
            (p.layers > 0) != testsupport::RayHits(occluder_, p.at, towards_, 0.0f, 1e30f);
    }
    EXPECT_EQ(rayCastDisagrees, 0) << "the layer count and the ray cast differ";

    for (Build b : {Build::FailToInfinity, Build::FailToFloor}) {
        SCOPED_TRACE(NameOf(b));
        const std::vector<Triangle4> volume = testsupport::PlacedTriangles(Volume(b), mesh_.matrix);
        // The count x should have; false in the hair beneath the floor where the volume ends.
        auto inside = [&](const Vec3& x, int layers, int& count) {
            count = b == Build::FailToFloor && x.y < floor_ ? 0 : layers;
            return b != Build::FailToFloor || !(x.y < floor_ && x.y > floor_ - 0.1f);
        };
        Tally tally;
        for (std::size_t e = 0; e < eyes.size(); ++e) {
            int eyeLayers = 0, eyeCount = 0;
            ASSERT_TRUE(Layers(eyes[e], eyeLayers));
            ASSERT_TRUE(inside(eyes[e], eyeLayers, eyeCount));
            for (std::size_t i = e * kPerEye; i < (e + 1) * kPerEye; ++i) {
                int expected = 0;
                if (!inside(points[i].at, points[i].layers, expected)) continue;
                const Crossings c = CountCrossings(volume, At(eyes[e]), At(points[i].at));
                if (c.grazes) {
                    ++tally.grazing;
                    continue;
                }
                tally.inside += expected > 0;
                tally.Compare(c.Signed(), expected - eyeCount, eyes[e], points[i].at);
            }
        }
        EXPECT_EQ(tally.wrong, 0) << "of " << tally.checked << tally.first.str();
        EXPECT_GT(tally.inside, tally.checked / 20) << "too few points in the shadow";
        EXPECT_GT(tally.checked - tally.inside, tally.checked / 5);
        EXPECT_LT(tally.grazing, tally.checked / 100);
    }
}

// Depth-pass walls count a point's layers from an eye outside every volume and short of the
// walls' far ends, for the points the walls reach that the eye sees past the caster.
TEST_P(VolumeDataTest, DepthPassCountsTheRayCastFromOutside) {
    for (Build b : {Build::PassToLength, Build::PassToFloor}) {
        SCOPED_TRACE(NameOf(b));
        auto reached = [&](const Vec3& x) {
            return b == Build::PassToLength ? ReachedBefore(x) : x.y > floor_;
        };
        Sampler sampler = MakeSampler(0x5eed0002);
        std::vector<Vec3> eyes = {EyeTowardsTheLight(), EyeBesideTheShadow(1),
                                  EyeBesideTheShadow(-1)};
        for (const Vec3& e : eyes) {
            int layers = 0;
            ASSERT_TRUE(reached(e) && Layers(e, layers) && layers == 0);
        }
        while (eyes.size() < 5) {
            const Vec3 e = sampler.Next();
            int layers = 0;
            if (reached(e) && Layers(e, layers) && layers == 0) eyes.push_back(e);
        }
        const std::vector<Triangle4> walls = testsupport::PlacedTriangles(Volume(b), mesh_.matrix);
        Tally tally;
        for (const Vec3& eye : eyes) {
            for (int n = 0, tries = 0; n < 1000 && tries < 100000; ++tries) {
                const Vec3 p = sampler.Next();
                const Vec3 sight(p.x - eye.x, p.y - eye.y, p.z - eye.z);
                int layers = 0;
                if (!reached(p) || testsupport::RayHits(occluder_, eye, sight, 0.0f, 1.0f) ||
                    !Layers(p, layers)) {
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
        EXPECT_EQ(tally.checked + tally.grazing, 1000 * int(eyes.size()));
        EXPECT_GT(tally.inside, tally.checked / 20) << "too few points in the shadow";
        EXPECT_LT(tally.grazing, tally.checked / 100);
    }
}

// Walls cut open over two gaps count as the whole walls do, less what the gaps leave out: a
// point in a gap loses its layers (so it counts 0 from an eye outside that sees it), one
// outside the gaps keeps the whole count. From any eye above the floor.
TEST_P(VolumeDataTest, CutOpenWallsCountTheWholeVolumeOutsideTheGaps) {
    Sampler sampler = MakeSampler(0x5eed0003);
    auto inGap = [&](const Vec3& x) {
        return (x.y < gapHeights_[0] && x.y > gapHeights_[1]) ||
               (x.y < gapHeights_[2] && x.y > gapHeights_[3]);
    };
    auto nearAPlane = [&](const Vec3& x) {
        for (float h : gapHeights_) {
            if (std::fabs(x.y - h) < 0.01f) return true;
        }
        return x.y < floor_ + 0.01f;
    };
    std::vector<Vec3> eyes = {EyeTowardsTheLight(), EyeInTheShadow(sampler)};
    while (eyes.size() < 5) {
        const Vec3 e = sampler.Next();
        if (!nearAPlane(e)) eyes.push_back(e);
    }
    constexpr int kPerEye = 1000;
    const std::vector<Sample> points = Samples(sampler, kPerEye * int(eyes.size()));
    const std::vector<Triangle4> whole =
        testsupport::PlacedTriangles(Volume(Build::PassToFloor), mesh_.matrix);
    const std::vector<Triangle4> cut =
        testsupport::PlacedTriangles(Volume(Build::PassCutOpen), mesh_.matrix);
    Tally tally;
    int inGapShadowed = 0;
    for (std::size_t e = 0; e < eyes.size(); ++e) {
        const Vec3& eye = eyes[e];
        int eyeLost = 0;  // the layers a gap leaves out at the eye
        if (inGap(eye)) {
            ASSERT_TRUE(Layers(eye, eyeLost));
        }
        for (std::size_t i = e * kPerEye; i < (e + 1) * kPerEye; ++i) {
            const Vec3& p = points[i].at;
            if (nearAPlane(p)) continue;
            const int pointLost = inGap(p) ? points[i].layers : 0;
            const Crossings w = CountCrossings(whole, At(eye), At(p));
            const Crossings c = CountCrossings(cut, At(eye), At(p));
            if (w.grazes || c.grazes) {
                ++tally.grazing;
                continue;
            }
            inGapShadowed += pointLost > 0;
            tally.inside += pointLost > 0 || w.Signed() != 0;
            tally.Compare(c.Signed(), w.Signed() - pointLost + eyeLost, eye, p);
        }
    }
    EXPECT_EQ(tally.wrong, 0) << "of " << tally.checked << tally.first.str();
    EXPECT_GT(inGapShadowed, tally.checked / 20) << "too few points in the gaps' shadow";
    EXPECT_GT(tally.inside - inGapShadowed, tally.checked / 20);
    EXPECT_LT(tally.grazing, tally.checked / 100);
}

INSTANTIATE_TEST_SUITE_P(Casters, VolumeDataTest, ::testing::ValuesIn(kCasters),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
