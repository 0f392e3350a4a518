// Counting the casters' shadow volumes into the stencil buffer, chosen per caster and frame.
//
// Depth-pass (front faces up, back faces down where they pass the depth test) is right while the
// near-plane rectangle lies outside every volume; a volume the near plane cuts loses the walls
// in front of it, and the shadow around the eye vanishes or turns inside out. Depth-fail counts
// the faces behind the visible surface instead (back faces up, front faces down where they
// fail), which is right wherever the eye is, but needs closed volumes: a light cap from the
// caster's faces turned to the light and walls that run to infinity, drawn with depth clamping
// so that the far plane cuts nothing. Automatic counting takes depth-pass, the original
// method, wherever the near plane cannot touch the caster's volume, and depth-fail elsewhere.
//
// A caster that is not closed and consistently wound (Mesh::open) is counted by every face's
// own volume instead of its silhouette (Mesh::FindFaceVolumes), chosen between depth-pass and
// depth-fail the same way, after the closed casters and with wrapping stencil operations: a
// pixel is then shadowed when its count is not 0 modulo the stencil's range, which is when its
// ray towards the light crosses any of the caster's faces.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "demo/SceneCulling.h"

class Mesh;

enum class ShadowMethod { Automatic, DepthPass, DepthFail };
extern ShadowMethod shadowMethod;  // key P cycles it; automatic at start

// How the walls are counted: two passes with saturating increments, every increment before any
// decrement, or one pass with separate front and back operations, whose fragments arrive in any
// order and so must wrap. Both rasterise the same fragments, but the software rasteriser clips
// a triangle before it culls it, so two passes clip every wall twice; that costs where walls
// surround the eye. Automatic (the default) counts the depth-fail casters of faster frames in
// one pass where the context has separate operations, and everything else in two.
enum class StencilPasses { Two, One, Automatic };
extern StencilPasses stencilPasses;

// Whether depth-fail counting can be used: the context clamps depth (GL 3.2, ARB_depth_clamp or
// NV_depth_clamp). Found by LoadShadowEntryPoints; a test may clear it. Without it every caster
// is counted depth-pass, and the first frame that wanted depth-fail says so on stderr.
extern bool depthClamping;

// How far the depth-pass walls reach along the light.
inline constexpr float kShadowVolumeLength = 15.0f;

// The shadow casters, in drawing order: the fighter, then the box.
extern std::vector<Mesh*> shadowCasters;

// What the latest shadowed frame counted.
struct ShadowCount {
    int depthPassCasters = 0;
    int depthFailCasters = 0;
    std::uint32_t walls = 0;         // one per silhouette edge (open casters: per net wall)
    std::uint32_t capTriangles = 0;  // light-cap faces of the depth-fail casters
};
extern ShadowCount shadowCount;

// Whether the current context offers separate front and back stencil operations with wrapping
// (GL 2.0). Needs a current rendering context.
bool SingleStencilPassAvailable();
// Fetches the single pass's entry point and finds whether depth can be clamped, for the current
// context; without the entry point One draws as Two. Needs a current rendering context.
void LoadShadowEntryPoints();

// The light has moved (or shadows came on): every caster's silhouette is searched again (an
// open caster's face volumes too), and its caps and bounds will be found again when next
// needed.
void FindShadowSilhouettes();
// Before the volumes are drawn or shown: FindShadowSilhouettes when volumesDirty is set (and
// clears it); otherwise the search again for each caster that moved (its matrix) or changed
// (Mesh::Changes) since its last one. Also finds the scene's floor again.
void UpdateShadowSilhouettes();
// Chooses each caster's method for this frame's view and counts every volume into the stencil
// buffer through activeCamera. The caller has set the stencil test, the colour and depth write
// masks and switched lighting and texturing off; culling, the stencil operations, the depth
// function and depth clamping are left as the literal passes leave them (GL_LEQUAL, clamping
// off). Fills shadowCount.
void CountShadowVolumes();
// CountShadowVolumes over the depths already drawn, after setting the stencil-only state of a
// count: stencil test on, culling on, no colour or depth writes, lighting and texturing off,
// and walls filled whatever the scene is drawn as (in wireframe they would otherwise count
// along their outlines only). The caller's attribute push gives back what it needs.
void CountShadowVolumesOverDepth();

// After CountShadowVolumes in a faster frame: the boxes that hold every point of a run in view
// this frame's count can have marked (each caster's bounds swept along the light as far as the
// scene's floor), and the window rectangle (x, y, width, height) that holds all such points.
// False, with no boxes, when a count may be non-zero anywhere: a caster counted depth-pass
// although the near plane may cut its volume.
bool ShadowReachOf(std::vector<ShadowReach>& reach, int rectangle[4]);

// Whether the latest CountShadowVolumes counted this caster (an index into shadowCasters)
// depth-fail, its caps then current; false for an index it did not count.
bool CountedDepthFail(std::size_t caster);

// "AUTO", "PASS" or "FAIL".
const char* ShadowMethodName(ShadowMethod method);
