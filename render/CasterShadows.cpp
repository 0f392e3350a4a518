#include "render/CasterShadows.h"

#include <GL/gl.h>

#include <algorithm>

#include "mesh/VolumeDrawing.h"
#include "render/RasteriserTuning.h"
#include "render/ViewGeometry.h"
#include "scene/Light.h"
#include "scene/Scene.h"

namespace render {
namespace {

void ThroughCamera(Camera& camera) {
    glLoadIdentity();
    camera.ApplyTransform();
}

// Depth-fail volumes reach infinity, so the far plane must cut nothing; their light caps lie on
// the casters' own surfaces, where GL_LEQUAL would let a cap fragment pass and shadow the lit
// faces.
void BeginDepthFail() {
    glEnable(GL_DEPTH_CLAMP);
    glDepthFunc(GL_LESS);
}
void EndDepthFail() {
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_DEPTH_CLAMP);
}

// Which casters a pass draws.
constexpr int kClosed = 1;
constexpr int kOpen = 2;
constexpr int kAll = kClosed | kOpen;

bool Includes(int which, const Mesh& mesh) { return (which & (mesh.open ? kOpen : kClosed)) != 0; }

}  // namespace

// The part of `rectangle` (x, y, width, height) that lies in `other` too.
void Intersect(int rectangle[4], const int other[4]) {
    const int x0 = std::max(rectangle[0], other[0]), y0 = std::max(rectangle[1], other[1]);
    const int x1 = std::min(rectangle[0] + rectangle[2], other[0] + other[2]);
    const int y1 = std::min(rectangle[1] + rectangle[3], other[1] + other[3]);
    rectangle[0] = x0;
    rectangle[1] = y0;
    rectangle[2] = std::max(0, x1 - x0);
    rectangle[3] = std::max(0, y1 - y0);
}

std::size_t WallCount(const Mesh& mesh, const CasterShadow& shadow) {
    if (shadow.castsNothing) return 0;
    return mesh.open ? shadow.faces.walls.size() : shadow.silhouette.outline.size();
}

void CasterShadows::Search(const Mesh& mesh, CasterShadow& shadow, Light& light) {
    const volume::LightInMesh l = volume::LightInMeshFrame(mesh.matrix, light);
    // An open caster's outline serves only the views.
    volume::FindSilhouette(mesh, l, false, shadow.silhouette, work_);
    if (mesh.open) {
        if (!shadow.sides.Current(mesh)) volume::BuildSideGroups(mesh, shadow.sides);
        volume::FindFaceVolumes(mesh, shadow.sides, volume::Mirrors(mesh.matrix), l, shadow.faces,
                                work_);
    }
    shadow.lightCapKnown = false;
    shadow.groupedKnown = false;
    shadow.searchedMesh = &mesh;
    shadow.searchedMatrix = mesh.matrix;
    shadow.searchedChanges = mesh.Changes();
    for (int k = 0; k < 4; ++k) shadow.searchedLight[k] = light.lightPosition[k];
    shadow.searchedSpot = light.spotDirection;
}

std::uint32_t CasterShadows::Update(float sceneFloor, const std::vector<Mesh*>& casters,
                                    Light& light, bool everyOne) {
    sceneFloor_ = sceneFloor;

    states_.resize(casters.size());
    std::uint32_t searches = 0;
    for (std::size_t i = 0; i < casters.size(); ++i) {
        const Mesh& mesh = *casters[i];
        CasterShadow& shadow = states_[i];
        bool current = shadow.searchedMesh == &mesh && shadow.searchedChanges == mesh.Changes() &&
                       shadow.searchedMatrix == mesh.matrix;
        for (int k = 0; k < 4; ++k)
            current = current && shadow.searchedLight[k] == light.lightPosition[k];
        current = current && shadow.searchedSpot.x == light.spotDirection.x &&
                  shadow.searchedSpot.y == light.spotDirection.y &&
                  shadow.searchedSpot.z == light.spotDirection.z;
        if (everyOne || !current) {
            Search(mesh, shadow, light);
            ++searches;
        }
    }
    return searches;
}

void CasterShadows::Group(const Mesh& mesh, CasterShadow& shadow) {
    if (shadow.groupedKnown) return;
    shadow.grouped = shadow.silhouette.outline;
    volume::GroupOutlines(shadow.grouped, mesh.vertices.size(), shadow.loopEnds, work_);
    shadow.groupedKnown = true;
}

// Where its depth-pass walls end, a volume is open: a segment from the eye that crosses the end
// enters or leaves the volume without crossing a wall, and its count is lost (from below the
// ground, the casters' own shadowed undersides would read lit). The walls end below the floor
// when the light brings every one of them down to it within their length, and then only an eye
// on or under the floor can look through their ends: everything drawn lies above it.
// Otherwise they end `length` along the light from their corners, and an eye short of every end
// cannot either (a point beyond the ends lies beyond the volume's reach).
static bool EyeMaySeeTheEnd(const Vec3& eye, const CasterShadow& shadow, float floor,
                            float length) {
    const Vec3& l = shadow.travel;
    const float drop = shadow.worldHighest.y - floor;
    if (l.y < 0.0f && drop / -l.y * 1.001f + 1e-3f < length) return eye.y < floor + 1e-3f;
    // The box's corner that lies least far along the light starts the shortest reach.
    const float nearest = (l.x > 0 ? shadow.worldLowest.x : shadow.worldHighest.x) * l.x +
                          (l.y > 0 ? shadow.worldLowest.y : shadow.worldHighest.y) * l.y +
                          (l.z > 0 ? shadow.worldLowest.z : shadow.worldHighest.z) * l.z;
    return eye.x * l.x + eye.y * l.y + eye.z * l.z > nearest + 0.999f * length;
}

// The caster's depth-pass walls may leave out a stretch of height between it and the floor
// where nothing in view can be darkened (volume::Gap): the largest one, when the wall it saves
// is long in the window (the fans that close it cost a triangle per wall, which only pays where
// a wall covers several of the rasteriser's tiles). Only where every wall runs down to the
// floor within its length.
void CasterShadows::FindGap(CasterShadow& shadow, std::vector<HeightRange>& heights) const {
    shadow.gapCount = 0;
    const float top = shadow.worldHighest.y, bottom = shadow.worldLowest.y;
    std::sort(heights.begin(), heights.end(),
              [](const HeightRange& a, const HeightRange& b) { return a.highest > b.highest; });
    // Down from the caster's foot: each stretch ends where the next thing below reaches up.
    float above = bottom, gapTop = 0.0f, gapBottom = 0.0f;
    for (std::size_t i = 0; i <= heights.size(); ++i) {
        const float reach = i < heights.size() ? heights[i].highest : sceneFloor_;
        // The fans stay a twentieth of the stretch clear of what lies above and below it,
        // where the depth test tells them from it without doubt.
        const float margin = 0.05f * (above - reach);
        if (reach < above && above - reach - 2.0f * margin > gapTop - gapBottom) {
            gapTop = above - margin;
            gapBottom = reach + margin;
        }
        if (i < heights.size()) above = std::min(above, heights[i].lowest);
    }
    // The window height of the volume's rectangle, shared out along its height.
    const float saved = float(shadow.rectangle[3]) * (gapTop - gapBottom) / (top - sceneFloor_);
    if (saved < tuning::kGapTilesSaved * float(tuning::kTilePixels)) return;
    shadow.gapCount = 1;
    shadow.gapTop = gapTop;
    shadow.gapBottom = gapBottom;
}

bool CasterShadows::ChooseFail(const Mesh& mesh, CasterShadow& shadow, const Options& options,
                               ContextState& context, FrameStatistics& stats) {
    bool fail = options.method == CountingMethod::DepthFail ||
                (options.method == CountingMethod::Automatic &&
                 (shadow.nearTouches || shadow.eyeSeesTheEnd));
    if (fail && !context.capabilities.depthClamping) {
        context.WarnNoDepthClamping();
        fail = false;
    }
    if (fail && !shadow.lightCapKnown && !mesh.open) {
        volume::FindSilhouette(mesh, shadow.silhouette.light, true, shadow.silhouette, work_);
        shadow.lightCapKnown = true;
        shadow.groupedKnown = false;
        ++stats.lightCapsFound;
    }
    shadow.depthFail = fail;
    return fail;
}

// A point or spot light's volumes spread from it: the near-plane test takes the caster's box's
// shadow frustum, and a light above the caster's top brings every wall down to the floor, where
// the faster frames end them and an eye under the floor would look through their ends;
// otherwise they run to infinity, where no segment ends. What the count can mark lies in the
// box and its corners' shadows on the floor, and within the light's reach.
void CasterShadows::ChoosePositional(const Mesh& mesh, CasterShadow& shadow, const LightReach& lit,
                                     const float view[16], const NearRectangle& near,
                                     const Vec3& eye, float farDistance, const Options& options,
                                     ContextState& context, const SceneCuller& culler,
                                     const std::vector<Box>& underlay, FrameStatistics& stats) {
    const Vec3& p = lit.position;
    const Vec3& low = shadow.worldLowest;
    const Vec3& high = shadow.worldHighest;
    const bool toFloor = p.y > high.y && low.y > sceneFloor_;
    shadow.travel = Vec3(0.0f, 0.0f, 0.0f);
    shadow.nearTouches = ShadowFrustumMayTouch(low, high, p, near);
    shadow.eyeSeesTheEnd = toFloor && eye.y < sceneFloor_ + 1e-3f;
    const bool fail = ChooseFail(mesh, shadow, options, context, stats);

    Box reach{Vec3(-1e30f, -1e30f, -1e30f), Vec3(1e30f, 1e30f, 1e30f)};
    if (toFloor) {
        reach = {low, high};
        for (int corner = 0; corner < 8; ++corner) {
            const Vec3 c((corner & 1) ? high.x : low.x, (corner & 2) ? high.y : low.y,
                         (corner & 4) ? high.z : low.z);
            // Down its ray from the light to a hair below the floor.
            const float s = (sceneFloor_ - 0.01f - c.y) / (c.y - p.y);
            const Vec3 q(c.x + s * (c.x - p.x), sceneFloor_ - 0.01f, c.z + s * (c.z - p.z));
            reach.lowest.Set(std::min(reach.lowest.x, q.x), std::min(reach.lowest.y, q.y),
                             std::min(reach.lowest.z, q.z));
            reach.highest.Set(std::max(reach.highest.x, q.x), std::max(reach.highest.y, q.y),
                              std::max(reach.highest.z, q.z));
        }
    }
    if (lit.bounded) {
        reach.lowest.Set(std::max(reach.lowest.x, lit.box.lowest.x),
                         std::max(reach.lowest.y, lit.box.lowest.y),
                         std::max(reach.lowest.z, lit.box.lowest.z));
        reach.highest.Set(std::min(reach.highest.x, lit.box.highest.x),
                          std::min(reach.highest.y, lit.box.highest.y),
                          std::min(reach.highest.z, lit.box.highest.z));
    }
    shadow.reach = {reach.lowest, reach.highest, shadow.travel, 0.0f};
    shadow.reachShows = true;
    shadow.beforeFarPlane = fail && toFloor &&
                            FarthestDepth(view, reach.lowest, reach.highest, shadow.travel, 0.0f) <
                                0.999f * farDistance;
    shadow.gapCount = 0;
    if (!options.literalSteps && shadow.CountIsRight()) {
        shadow.reachShows =
            culler.ReachRectangle(shadow.reach, underlay, shadow.rectangle, &heights_);
        if (!fail && !mesh.open && shadow.reachShows && toFloor) FindGap(shadow, heights_);
    }
}

void CasterShadows::ChooseMethods(const std::vector<Mesh*>& casters, Light& light,
                                  const LightReach& lit, Camera& camera, const Options& options,
                                  ContextState& context, const SceneCuller& culler,
                                  const std::vector<Box>& underlay, FrameStatistics& stats) {
    states_.resize(casters.size());
    const float length = options.volumeLength;
    float projection[16];
    glGetFloatv(GL_PROJECTION_MATRIX, projection);
    const float* view = camera.GetMatrix();
    const NearRectangle near = NearRectangleOf(view, projection);
    const Vec3 eye = EyeOf(view);
    const float farDistance = projection[14] / (projection[10] + 1.0f);
    const Vec3 towards = light.GetPosition();
    const Vec3 travel(-towards.x, -towards.y, -towards.z);
    const bool vanishesInView =
        !light.positional && DirectionVanishesInView(view, projection, travel);
    for (std::size_t i = 0; i < casters.size(); ++i) {
        Mesh& mesh = *casters[i];
        CasterShadow& shadow = states_[i];
        if (!shadow.boundsKnown || shadow.boundsChanges != mesh.Changes()) {
            mesh.Bounds(shadow.lowest, shadow.highest);
            shadow.boundsChanges = mesh.Changes();
            shadow.boundsKnown = true;
        }
        WorldBounds(mesh.matrix.Data(), shadow.lowest, shadow.highest, shadow.worldLowest,
                    shadow.worldHighest);
        shadow.castsNothing = LightsNothingOf(lit, Box{shadow.worldLowest, shadow.worldHighest});
        shadow.depthFail = false;
        shadow.gapCount = 0;
        if (shadow.castsNothing) {
            shadow.nearTouches = shadow.eyeSeesTheEnd = false;
            shadow.reachShows = false;
            continue;
        }
        if (light.positional) {
            ChoosePositional(mesh, shadow, lit, view, near, eye, farDistance, options, context,
                             culler, underlay, stats);
            continue;
        }
        shadow.travel = travel;
        shadow.nearTouches =
            SweptBoxMayTouch(shadow.worldLowest, shadow.worldHighest, travel, length, near);
        shadow.eyeSeesTheEnd = EyeMaySeeTheEnd(eye, shadow, sceneFloor_, length);
        const bool fail = ChooseFail(mesh, shadow, options, context, stats);

        // Nothing lies below the scene's floor: no box needs to reach further down.
        float reachLength = fail ? 1.0e6f : length;
        if (travel.y < 0.0f) {
            reachLength =
                std::min(reachLength, (shadow.worldHighest.y - sceneFloor_) / -travel.y + 0.01f);
        }
        shadow.reach = {shadow.worldLowest, shadow.worldHighest, travel, reachLength};
        shadow.reachShows = true;
        shadow.beforeFarPlane = false;
        shadow.toInfinity = fail && vanishesInView;
        if (fail && travel.y < 0.0f && !shadow.toInfinity) {
            // The walls run a hair past the floor: sweep a little further.
            const float down = (shadow.worldHighest.y - sceneFloor_) / -travel.y * 1.002f + 0.02f;
            shadow.beforeFarPlane = FarthestDepth(view, shadow.worldLowest, shadow.worldHighest,
                                                  travel, down) < 0.999f * farDistance;
        }
        if (!options.literalSteps && shadow.CountIsRight()) {
            shadow.reachShows =
                culler.ReachRectangle(shadow.reach, underlay, shadow.rectangle, &heights_);
            // Walls that reach the floor from above it.
            const float travelDown = -travel.y;
            const bool toFloor =
                travelDown > 0.0f && shadow.worldLowest.y > sceneFloor_ &&
                (shadow.worldHighest.y - sceneFloor_) / travelDown * 1.001f + 1e-3f < length;
            if (!fail && !mesh.open && shadow.reachShows && toFloor) FindGap(shadow, heights_);
        }
    }
}

const volume::VolumeArrays& CasterShadows::Build(const Mesh& mesh, CasterShadow& shadow,
                                                 bool bounded, const Options& options,
                                                 volume::VolumeArrays& out) {
    using volume::WallEnd;
    out.Clear();
    WallEnd end;
    end.length = options.volumeLength;
    if (options.literalSteps || (shadow.depthFail && shadow.toInfinity)) {
        end.kind = shadow.depthFail ? WallEnd::Kind::AtInfinity : WallEnd::Kind::AtLength;
    } else {
        end.kind = WallEnd::Kind::AtPlane;
        volume::HeightPlane(mesh.matrix, sceneFloor_, end.plane);
    }
    const volume::LightInMesh& light = mesh.open ? shadow.faces.light : shadow.silhouette.light;
    if (mesh.open) {
        if (shadow.depthFail) {
            volume::AddDepthFailVolume(mesh.vertices, shadow.faces.walls, {}, shadow.faces.caps,
                                       shadow.faces.farCaps, light, end, out);
        } else {
            volume::AddDepthPassVolume(mesh.vertices, shadow.faces.walls, {}, light, end, {}, out);
        }
        return out;
    }
    if (shadow.depthFail) {
        Group(mesh, shadow);
        volume::AddDepthFailVolume(mesh.vertices, shadow.grouped, shadow.loopEnds,
                                   shadow.silhouette.lightCap, shadow.silhouette.darkCap, light,
                                   end, out);
        return out;
    }
    if (!bounded || shadow.gapCount == 0) {
        volume::AddDepthPassVolume(mesh.vertices, shadow.silhouette.outline, {}, light, end, {},
                                   out);
        return out;
    }
    Group(mesh, shadow);
    volume::Gap gap;
    volume::HeightPlane(mesh.matrix, shadow.gapTop, gap.entry);
    volume::HeightPlane(mesh.matrix, shadow.gapBottom, gap.exit);
    volume::AddDepthPassVolume(mesh.vertices, shadow.grouped, shadow.loopEnds, light, end,
                               std::span<const volume::Gap>(&gap, 1), out);
    return out;
}

void CasterShadows::DrawVolumes(const std::vector<Mesh*>& casters, Camera& camera,
                                const Options& options, bool depthFail, int which) {
    for (std::size_t i = 0; i < casters.size(); ++i) {
        const CasterShadow& shadow = states_[i];
        if (shadow.castsNothing || shadow.depthFail != depthFail) continue;
        Mesh& mesh = *casters[i];
        if (!Includes(which, mesh)) continue;
        // Faster frames leave out what cannot change the count of a pixel that shows geometry:
        // volumes whose reach shows nowhere, and the parts of the window their reach cannot
        // darken.
        const bool bounded = !options.literalSteps && shadow.CountIsRight();
        if (bounded && !shadow.reachShows) continue;
        int rectangle[4] = {limit_[0], limit_[1], limit_[2], limit_[3]};
        if (bounded) Intersect(rectangle, shadow.rectangle);
        const bool scissored = bounded || limited_;
        if (scissored) {
            glEnable(GL_SCISSOR_TEST);
            glScissor(rectangle[0], rectangle[1], rectangle[2], rectangle[3]);
        }
        const bool unclamped = depthFail && !options.literalSteps && shadow.beforeFarPlane;
        if (unclamped) glDisable(GL_DEPTH_CLAMP);
        ThroughCamera(camera);
        mesh.ApplyTransform();
        volume::Draw(volumes_[i]);
        if (unclamped) glEnable(GL_DEPTH_CLAMP);
        if (scissored) glDisable(GL_SCISSOR_TEST);
    }
}

// One culled pass over the volumes counted one way: depth-pass changes a count where a wall
// passes the depth test, depth-fail where it fails.
void CasterShadows::CountPass(const std::vector<Mesh*>& casters, Camera& camera,
                              const Options& options, bool depthFail, int which, GLenum culled,
                              GLenum operation) {
    if (depthFail) BeginDepthFail();
    glCullFace(culled);
    if (depthFail) {
        glStencilOp(GL_KEEP, operation, GL_KEEP);
    } else {
        glStencilOp(GL_KEEP, GL_KEEP, operation);
    }
    DrawVolumes(casters, camera, options, depthFail, which);
    if (depthFail) EndDepthFail();
}

void CasterShadows::Count(const std::vector<Mesh*>& casters, Camera& camera, const Options& options,
                          ContextState& context, const int* limit, FrameStatistics& stats) {
    limited_ = limit != nullptr;
    for (int k = 0; k < 4; ++k) limit_[k] = limited_ ? limit[k] : (k < 2 ? 0 : 1 << 30);
    bool anyPass = false, anyFail = false, anyOpenPass = false, anyOpenFail = false;
    volumes_.resize(casters.size());
    for (std::size_t i = 0; i < casters.size(); ++i) {
        const Mesh& mesh = *casters[i];
        CasterShadow& shadow = states_[i];
        if (shadow.castsNothing) continue;
        const bool fail = shadow.depthFail;
        if (fail) {
            ++stats.depthFailCasters;
        } else {
            ++stats.depthPassCasters;
        }
        stats.walls += static_cast<std::uint32_t>(WallCount(mesh, shadow));
        if (fail) {
            stats.capTriangles += static_cast<std::uint32_t>(
                mesh.open ? shadow.faces.caps.size() : shadow.silhouette.lightCap.size());
        }
        bool& any = mesh.open ? (fail ? anyOpenFail : anyOpenPass) : (fail ? anyFail : anyPass);
        any = true;
        const bool bounded = !options.literalSteps && shadow.CountIsRight();
        if (!bounded || shadow.reachShows) Build(mesh, shadow, bounded, options, volumes_[i]);
    }
    stats.counted = true;

    const ContextState::StencilOpSeparateProc separate = context.StencilOpSeparate();
    if (options.passes == StencilPasses::One && separate != nullptr) {
        // Every wall once with both sides rasterised; back faces are found by the same winding
        // test that culling uses, so the counts match the two passes.
        glDisable(GL_CULL_FACE);
        if (anyPass || anyOpenPass) {
            separate(GL_FRONT, GL_KEEP, GL_KEEP, GL_INCR_WRAP);
            separate(GL_BACK, GL_KEEP, GL_KEEP, GL_DECR_WRAP);
            DrawVolumes(casters, camera, options, false, kAll);
        }
        if (anyFail || anyOpenFail) {
            BeginDepthFail();
            separate(GL_BACK, GL_KEEP, GL_INCR_WRAP, GL_KEEP);
            separate(GL_FRONT, GL_KEEP, GL_DECR_WRAP, GL_KEEP);
            DrawVolumes(casters, camera, options, true, kAll);
            EndDepthFail();
        }
        return;
    }

    // Saturating counts: every increment before any decrement, so no count is clamped at 0 on
    // its way. Without depth-fail casters these are exactly the two passes of the literal
    // steps.
    const bool failInOnePass =
        options.passes == StencilPasses::Automatic && !options.literalSteps && separate != nullptr;
    const bool failInTwoPasses = anyFail && !failInOnePass;
    if (anyPass) CountPass(casters, camera, options, false, kClosed, GL_BACK, GL_INCR);
    if (failInTwoPasses) CountPass(casters, camera, options, true, kClosed, GL_FRONT, GL_INCR);
    if (anyPass) CountPass(casters, camera, options, false, kClosed, GL_FRONT, GL_DECR);
    if (failInTwoPasses) CountPass(casters, camera, options, true, kClosed, GL_BACK, GL_DECR);
    if (anyFail && failInOnePass) {
        // After the saturating passes are complete: wrapped on its way, a count comes out
        // right modulo the stencil's range.
        glDisable(GL_CULL_FACE);
        BeginDepthFail();
        separate(GL_BACK, GL_KEEP, GL_INCR_WRAP, GL_KEEP);
        separate(GL_FRONT, GL_KEEP, GL_DECR_WRAP, GL_KEEP);
        DrawVolumes(casters, camera, options, true, kClosed);
        EndDepthFail();
        glEnable(GL_CULL_FACE);
    }

    // Open casters after the closed ones are complete, with wrapping operations: hundreds of
    // their walls can lie in front of one pixel, past where a saturating count stops, and a
    // count wrapped on its way comes out right modulo the stencil's range. Counted last, they
    // never make a closed caster's saturating operation meet a wrapped value.
    const bool wrapping = context.capabilities.stencilWrapping;
    const GLenum up = wrapping ? GL_INCR_WRAP : GL_INCR;
    const GLenum down = wrapping ? GL_DECR_WRAP : GL_DECR;
    if (anyOpenPass) {
        CountPass(casters, camera, options, false, kOpen, GL_BACK, up);
        CountPass(casters, camera, options, false, kOpen, GL_FRONT, down);
    }
    if (anyOpenFail) {
        CountPass(casters, camera, options, true, kOpen, GL_FRONT, up);
        CountPass(casters, camera, options, true, kOpen, GL_BACK, down);
    }
}

bool CasterShadows::ReachOf(std::vector<ShadowReach>& reach, int rectangle[4]) const {
    reach.clear();
    int x0 = 1 << 30, y0 = 1 << 30, x1 = 0, y1 = 0;
    for (const CasterShadow& shadow : states_) {
        if (shadow.castsNothing) continue;
        // Counted depth-pass with the count possibly wrong, it may be anything anywhere.
        if (!shadow.CountIsRight()) return false;
        if (!shadow.reachShows) continue;
        reach.push_back(shadow.reach);
        x0 = std::min(x0, shadow.rectangle[0]);
        y0 = std::min(y0, shadow.rectangle[1]);
        x1 = std::max(x1, shadow.rectangle[0] + shadow.rectangle[2]);
        y1 = std::max(y1, shadow.rectangle[1] + shadow.rectangle[3]);
    }
    rectangle[0] = reach.empty() ? 0 : x0;
    rectangle[1] = reach.empty() ? 0 : y0;
    rectangle[2] = reach.empty() ? 0 : x1 - x0;
    rectangle[3] = reach.empty() ? 0 : y1 - y0;
    return true;
}

const volume::VolumeArrays& CasterShadows::VolumeAsCounted(const Mesh& mesh, std::size_t i,
                                                           bool counted, const Options& options) {
    CasterShadow& shadow = states_[i];
    if (shadow.castsNothing) {
        arrays_.Clear();
        return arrays_;
    }
    Options literal = options;
    literal.literalSteps = true;
    // Only a counted frame's choice holds; any other frame shows the depth-pass walls.
    const bool depthFail = shadow.depthFail;
    shadow.depthFail = counted && depthFail;
    Build(mesh, shadow, false, literal, arrays_);
    shadow.depthFail = depthFail;
    return arrays_;
}

}  // namespace render
