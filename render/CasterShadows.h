// The casters' shadow volumes for one light: found again when the light or a caster moves or
// changes, each caster's counting method chosen per frame, the volumes built (mesh/ShadowVolume.h)
// and counted into the stencil buffer.
//
// Depth-pass counting is right while the near-plane rectangle lies outside every volume and no
// segment from the eye to a visible point crosses a volume's open end: a volume the near plane
// cuts loses the walls in front of it, and the shadow around the eye vanishes or turns inside
// out. Depth-fail counts the faces behind the visible surface instead, which is right wherever
// the eye is, but needs closed volumes drawn with depth clamping so that the far plane cuts
// nothing. Automatic counting takes depth-pass wherever it is right, and depth-fail elsewhere.
//
// A caster that is not closed and consistently wound (Mesh::open) is counted by every face's
// own volume instead of its outline, after the closed casters and with wrapping operations: a
// pixel is then shadowed when its count is not 0 modulo the stencil's range, which is when its
// ray towards the light crosses any of the caster's faces.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "mesh/ShadowVolume.h"
#include "render/Context.h"
#include "render/LightReach.h"
#include "render/SceneCulling.h"
#include "render/ShadowRenderer.h"

namespace render {

// One caster's shadow for the light.
struct CasterShadow {
    // Of the mesh, found again after it changes: its bounds in its own frame and, for an open
    // caster, the sides of its faces grouped by welded edge.
    Vec3 lowest;
    Vec3 highest;
    std::uint64_t boundsChanges = 0;
    bool boundsKnown = false;
    volume::SideGroups sides;

    // What the latest search was for: a caster moved or changed since, or a light moved, is
    // searched again.
    const Mesh* searchedMesh = nullptr;
    Matrix4 searchedMatrix;
    std::uint64_t searchedChanges = 0;
    float searchedLight[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    Vec3 searchedSpot;

    volume::Silhouette silhouette;  // a closed caster's: outline in edge order, light cap
    bool lightCapKnown = false;
    // The outline put in the order of its closed outlines, for the fans that close walls ended
    // at a plane or cut open.
    std::vector<Edge> grouped;
    std::vector<std::uint32_t> loopEnds;
    bool groupedKnown = false;
    volume::FaceVolumes faces;  // an open caster's

    // This frame's:
    Vec3 worldLowest;
    Vec3 worldHighest;
    Vec3 travel;
    bool castsNothing = false;  // the light lights nothing of it (out of range or of the cone)
    bool nearTouches = false;
    bool eyeSeesTheEnd = false;
    bool depthFail = false;
    // For the faster frames: the box that holds every point the count can mark, whether any
    // of it shows, and the window rectangle its volume is drawn within.
    ShadowReach reach{};
    bool reachShows = true;
    // A depth-fail volume closed at the floor that lies wholly in front of the far plane needs
    // no depth clamping, and without it the near plane cuts off what lies between it and the
    // eye: wall that would only ever pass the depth test, and so never count.
    bool beforeFarPlane = false;
    // A directional light's depth-fail volume whose walls run to where the light's direction
    // vanishes in the view: there they end, one triangle each, and no cap closes them, which
    // is less to rasterise than walls ended at the floor and the fans that close them.
    bool toInfinity = false;
    int rectangle[4] = {};
    // Depth-pass walls of the faster frames: a stretch of height (world y) where nothing in
    // view can be darkened, which they leave out.
    int gapCount = 0;
    float gapTop = 0.0f;
    float gapBottom = 0.0f;

    // Whether this frame's count is right: depth-fail, or depth-pass with the near plane outside
    // the volume and the eye looking at no point through the open end of the walls. Only then
    // is it 0 wherever the volume cannot reach.
    bool CountIsRight() const { return depthFail || (!nearTouches && !eyeSeesTheEnd); }
};

// The walls a caster counts: its net face walls when open, else its outline.
std::size_t WallCount(const Mesh& mesh, const CasterShadow& shadow);

class CasterShadows {
public:
    // Brings every caster's search up to date with the light: all of them when `everyOne` (the
    // light moved, or shadows came back), else those that moved, changed or see another light.
    // sceneFloor: the lowest point of everything the scene draws (SceneBounds). Returns how many
    // were searched.
    std::uint32_t Update(float sceneFloor, const std::vector<Mesh*>& casters, Light& light,
                         bool everyOne);

    // Each caster's method for this frame's view (depth-fail where it may be needed), and for
    // faster frames its reach and window rectangle (culler must have begun the frame). Finds
    // light caps the first frame they are needed after a search; adds to `stats`.
    void ChooseMethods(const std::vector<Mesh*>& casters, Light& light, const LightReach& lit,
                       Camera& camera, const Options& options, ContextState& context,
                       const SceneCuller& culler, const std::vector<Box>& underlay,
                       FrameStatistics& stats);

    // Counts every volume into the stencil buffer through `camera`, as ChooseMethods chose.
    // The caller has set the stencil test, the colour and depth write masks and switched
    // lighting and texturing off, and pushed the polygon attributes: the cull face and its
    // mode, and the stencil operations, are left changed (one pass leaves culling off). Depth
    // clamping ends off and the depth function GL_LEQUAL.
    // With `limit` (x, y, width, height; may be null), nothing outside that window rectangle
    // is counted.
    void Count(const std::vector<Mesh*>& casters, Camera& camera, const Options& options,
               ContextState& context, const int* limit, FrameStatistics& stats);

    // After Count in a faster frame: the boxes that hold every point of a run in view the
    // count can have marked, and the window rectangle (x, y, width, height) that holds all such
    // points. False, with no boxes, when a count may be non-zero anywhere: a caster counted
    // depth-pass although that count may be wrong.
    bool ReachOf(std::vector<ShadowReach>& reach, int rectangle[4]) const;

    // Caster i's volume as this frame counted it (walls to infinity and the light cap when it
    // was `counted` depth-fail, the literal depth-pass walls else), for the views. Valid until
    // the next call.
    const volume::VolumeArrays& VolumeAsCounted(const Mesh& mesh, std::size_t i, bool counted,
                                                const Options& options);

    bool CountedDepthFail(std::size_t i) const {
        return i < states_.size() && states_[i].depthFail;
    }
    const CasterShadow& State(std::size_t i) const { return states_[i]; }
    std::size_t Size() const { return states_.size(); }

private:
    void Search(const Mesh& mesh, CasterShadow& shadow, Light& light);
    // Depth-fail where the caster's near-plane and open-end tests ask for it (and the context
    // clamps depth), its light cap found the first time it is needed after a search.
    bool ChooseFail(const Mesh& mesh, CasterShadow& shadow, const Options& options,
                    ContextState& context, FrameStatistics& stats);
    void ChoosePositional(const Mesh& mesh, CasterShadow& shadow, const LightReach& lit,
                          const float view[16], const NearRectangle& near, const Vec3& eye,
                          float farDistance, const Options& options, ContextState& context,
                          const SceneCuller& culler, const std::vector<Box>& underlay,
                          FrameStatistics& stats);
    // For depth-pass walls that run from the caster down to the floor: the tallest stretch of
    // height between the caster's foot and the floor where none of `heights` lies.
    void FindGap(CasterShadow& shadow, std::vector<HeightRange>& heights) const;
    void Group(const Mesh& mesh, CasterShadow& shadow);
    // The volume the frame counts: the literal one (15-unit walls, or walls to infinity), or
    // the faster frames' (walls to the floor; cut open over the gap when bounded).
    const volume::VolumeArrays& Build(const Mesh& mesh, CasterShadow& shadow, bool bounded,
                                      const Options& options, volume::VolumeArrays& out);
    void DrawVolumes(const std::vector<Mesh*>& casters, Camera& camera, const Options& options,
                     bool depthFail, int which);
    void CountPass(const std::vector<Mesh*>& casters, Camera& camera, const Options& options,
                   bool depthFail, int which, GLenum culled, GLenum operation);

    std::vector<CasterShadow> states_;
    float sceneFloor_ = 0.0f;
    volume::Workspace work_;
    std::vector<volume::VolumeArrays> volumes_;  // each caster's, as this frame counts it
    volume::VolumeArrays arrays_;
    std::vector<HeightRange> heights_;
    bool limited_ = false;
    int limit_[4] = {};
};

// The part of `rectangle` (x, y, width, height) that lies in `other` too.
void Intersect(int rectangle[4], const int other[4]);

}  // namespace render
