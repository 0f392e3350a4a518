#include "demo/ShadowCounting.h"

#include <GL/gl.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "demo/Composition.h"
#include "demo/Extensions.h"
#include "demo/FrameRendering.h"
#include "mesh/Mesh.h"
#include "mesh/ViewGeometry.h"
#include "platform/GLProcAddress.h"

#ifndef GL_DEPTH_CLAMP
#define GL_DEPTH_CLAMP 0x864F  // also ARB_depth_clamp's and NV_depth_clamp's value
#endif

ShadowMethod shadowMethod = ShadowMethod::Automatic;
StencilPasses stencilPasses = StencilPasses::Automatic;
bool depthClamping = false;
std::vector<Mesh*> shadowCasters = {&fighterMesh, &boxMesh};
ShadowCount shadowCount;

namespace {

constexpr float kVolumeLength = kShadowVolumeLength;

using StencilOpSeparateProc = void (*)(GLenum face, GLenum fail, GLenum depthFail,
                                       GLenum depthPass);
StencilOpSeparateProc stencilOpSeparate = nullptr;

// What a caster needs beyond its mesh: its bounds (found again when the light has moved, which
// is when a scene would have changed them too), whether its caps are older than its silhouette,
// and this frame's method.
struct CasterState {
    // What the latest search was for: a caster moved or changed since is searched again.
    Matrix4 searchedMatrix;
    std::uint64_t searchedChanges = 0;
    bool searched = false;
    Vec3 lowest;  // in the mesh's frame
    Vec3 highest;
    bool boundsKnown = false;
    bool capsStale = true;
    // This frame's:
    Vec3 worldLowest;
    Vec3 worldHighest;
    Vec3 travel;
    bool nearTouches = false;
    bool eyeSeesTheEnd = false;
    bool depthFail = false;
    // For the faster frames: the box that holds every point the count can mark, whether any
    // of it shows, and the window rectangle its volume is drawn within.
    ShadowReach reach;
    bool reachShows = true;
    // A depth-fail volume closed at the floor that lies wholly in front of the far plane needs
    // no depth clamping, and without it the near plane cuts off what lies between it and the
    // eye: wall that would only ever pass the depth test, and so never count.
    bool beforeFarPlane = false;
    int rectangle[4] = {};
    // Depth-pass walls of the faster frames: a stretch of height (world y) where nothing in
    // view can be darkened, which they leave out.
    int gapCount = 0;
    float gapTop = 0.0f;
    float gapBottom = 0.0f;
};
std::vector<CasterState> casterStates;

// The lowest point of everything the scene draws: depth-pass walls of the faster frames end just
// below it instead of 15 units out. Each mesh's own bounds are found again after it changed.
float sceneFloor = 0.0f;
struct MeshBounds {
    const Mesh* mesh = nullptr;
    std::uint64_t changes = 0;
    Vec3 lowest;
    Vec3 highest;
};
std::vector<MeshBounds> sceneBounds;

void FindSceneFloor() {
    sceneBounds.resize(scene.meshes.size());
    bool first = true;
    for (std::size_t m = 0; m < scene.meshes.size(); ++m) {
        const Mesh& mesh = *scene.meshes[m];
        MeshBounds& b = sceneBounds[m];
        if (b.mesh != &mesh || b.changes != mesh.Changes()) {
            mesh.Bounds(b.lowest, b.highest);
            b.mesh = &mesh;
            b.changes = mesh.Changes();
        }
        if (mesh.vertices.empty()) continue;
        Vec3 worldLow, worldHigh;
        WorldBounds(mesh.matrix.Data(), b.lowest, b.highest, worldLow, worldHigh);
        sceneFloor = first ? worldLow.y : std::min(sceneFloor, worldLow.y);
        first = false;
    }
}

bool SameMatrix(const Matrix4& a, const Matrix4& b) {
    for (int i = 0; i < 16; ++i) {
        if (a[i] != b[i]) return false;
    }
    return true;
}

// An open caster's silhouette serves only the views and the statistics.
void SearchCaster(std::size_t i) {
    Mesh& mesh = *shadowCasters[i];
    CasterState& state = casterStates[i];
    mesh.FindSilhouette(sceneLight);
    if (mesh.open) mesh.FindFaceVolumes(sceneLight);
    state.capsStale = true;
    state.boundsKnown = false;
    state.searchedMatrix = mesh.matrix;
    state.searchedChanges = mesh.Changes();
    state.searched = true;
}

bool GLVersionAtLeast(int major, int minor) {
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    if (version == nullptr) return false;
    char* end = nullptr;
    const long haveMajor = std::strtol(version, &end, 10);
    if (end == version || *end != '.') return false;
    const long haveMinor = std::strtol(end + 1, nullptr, 10);
    return haveMajor > major || (haveMajor == major && haveMinor >= minor);
}

void ThroughCamera() {
    glLoadIdentity();
    activeCamera->ApplyTransform();
}

// GL 1.4's (or EXT_stencil_wrap's) wrapping increment and decrement, for open casters.
bool stencilWrapping = false;

bool warnedNoDepthClamping = false;  // once for each context

void WarnNoDepthClamping() {
    bool& warned = warnedNoDepthClamping;
    if (warned) return;
    warned = true;
    std::fprintf(stderr,
                 "shadows: this OpenGL cannot clamp depth (GL 3.2, ARB_depth_clamp or "
                 "NV_depth_clamp), so every caster is counted depth-pass; shadows are wrong while "
                 "the eye is inside one\n");
}

// A count that is right: depth-fail, or depth-pass with the near plane outside the volume and
// the eye looking at no point through the open end of the walls. Only then is it 0 wherever
// the volume cannot reach.
bool Trusted(const CasterState& state) {
    return state.depthFail || (!state.nearTouches && !state.eyeSeesTheEnd);
}

// Where its depth-pass walls end, a volume is open: a segment from the eye that crosses the end
// enters or leaves the volume without crossing a wall, and its count is lost (from below the
// ground, the casters' own shadowed undersides would read lit). The walls end below the floor
// when the light brings every one of them down to it within their length, and then only an eye
// on or under the floor can look through their ends: everything drawn lies above it.
// Otherwise they end `kVolumeLength` along the light from their corners, and an eye short of
// every end cannot either (a point beyond the ends lies beyond the volume's reach).
bool EyeMaySeeTheEnd(const Vec3& eye, const CasterState& state) {
    const Vec3& l = state.travel;
    const float drop = state.worldHighest.y - sceneFloor;
    if (l.y < 0.0f && drop / -l.y * 1.001f + 1e-3f < kVolumeLength)
        return eye.y < sceneFloor + 1e-3f;
    // The box's corner that lies least far along the light starts the shortest reach.
    const float nearest = (l.x > 0 ? state.worldLowest.x : state.worldHighest.x) * l.x +
                          (l.y > 0 ? state.worldLowest.y : state.worldHighest.y) * l.y +
                          (l.z > 0 ? state.worldLowest.z : state.worldHighest.z) * l.z;
    return eye.x * l.x + eye.y * l.y + eye.z * l.z > nearest + 0.999f * kVolumeLength;
}

// The caster's depth-pass walls may leave out a stretch of height between it and the floor
// where nothing in view can be darkened (Mesh::Gap): the largest one, when the wall it saves
// is long in the window (the fans that close it cost a triangle per wall, which only pays where
// a wall covers several of the rasteriser's 64-pixel tiles). Only where every wall runs down to
// the floor within its length.
void FindGap(CasterState& state, std::vector<HeightRange>& heights) {
    state.gapCount = 0;
    const float travelDown = -state.travel.y;
    const float top = state.worldHighest.y, bottom = state.worldLowest.y;
    if (!(travelDown > 0.0f) || !(bottom > sceneFloor) ||
        (top - sceneFloor) / travelDown * 1.001f + 1e-3f >= kVolumeLength) {
        return;
    }
    std::sort(heights.begin(), heights.end(),
              [](const HeightRange& a, const HeightRange& b) { return a.highest > b.highest; });
    // Down from the caster's foot: each stretch ends where the next thing below reaches up.
    float above = bottom, gapTop = 0.0f, gapBottom = 0.0f;
    for (std::size_t i = 0; i <= heights.size(); ++i) {
        const float reach = i < heights.size() ? heights[i].highest : sceneFloor;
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
    const float saved = float(state.rectangle[3]) * (gapTop - gapBottom) / (top - sceneFloor);
    if (saved < 3.0f * 64.0f) return;
    state.gapCount = 1;
    state.gapTop = gapTop;
    state.gapBottom = gapBottom;
}

// Each caster's method for this view: depth-fail where its volume (its box swept along the
// light as far as the depth-pass walls reach) may touch the near-plane rectangle.
void ChooseMethods() {
    casterStates.resize(shadowCasters.size());
    float projection[16];
    glGetFloatv(GL_PROJECTION_MATRIX, projection);
    const float* view = activeCamera->GetMatrix();
    const NearRectangle near = NearRectangleOf(view, projection);
    const Vec3 eye = EyeOf(view);
    const float farDistance = projection[14] / (projection[10] + 1.0f);
    const Vec3 towards = sceneLight.GetPosition();
    const Vec3 travel(-towards.x, -towards.y, -towards.z);
    for (std::size_t i = 0; i < shadowCasters.size(); ++i) {
        Mesh& mesh = *shadowCasters[i];
        CasterState& state = casterStates[i];
        if (!state.boundsKnown) {
            mesh.Bounds(state.lowest, state.highest);
            state.boundsKnown = true;
        }
        WorldBounds(mesh.matrix.Data(), state.lowest, state.highest, state.worldLowest,
                    state.worldHighest);
        state.travel = travel;
        state.nearTouches =
            SweptBoxMayTouch(state.worldLowest, state.worldHighest, travel, kVolumeLength, near);
        state.eyeSeesTheEnd = EyeMaySeeTheEnd(eye, state);
        bool fail =
            shadowMethod == ShadowMethod::DepthFail ||
            (shadowMethod == ShadowMethod::Automatic && (state.nearTouches || state.eyeSeesTheEnd));
        if (fail && !depthClamping) {
            WarnNoDepthClamping();
            fail = false;
        }
        if (fail && state.capsStale && !mesh.open) {
            mesh.FindShadowCaps(sceneLight);
            state.capsStale = false;
        }
        state.depthFail = fail;

        // Nothing lies below the scene's floor: no box needs to reach further down.
        float length = fail ? 1.0e6f : kVolumeLength;
        if (travel.y < 0.0f) {
            length = std::min(length, (state.worldHighest.y - sceneFloor) / -travel.y + 0.01f);
        }
        state.reach = {state.worldLowest, state.worldHighest, travel, length};
        state.reachShows = true;
        state.beforeFarPlane = false;
        if (fail && travel.y < 0.0f) {
            // The walls run a hair past the floor (see ReachToPlane): sweep a little further.
            const float down = (state.worldHighest.y - sceneFloor) / -travel.y * 1.002f + 0.02f;
            state.beforeFarPlane = FarthestDepth(view, state.worldLowest, state.worldHighest,
                                                 travel, down) < 0.999f * farDistance;
        }
        state.gapCount = 0;
        if (!referenceFrames && Trusted(state)) {
            static std::vector<HeightRange> heights;
            state.reachShows = ReachRectangle(state.reach, state.rectangle, &heights);
            if (!fail && !mesh.open && state.reachShows) FindGap(state, heights);
        }
    }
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

// Which casters a pass draws: closed ones, open ones (per-face volumes) or both.
enum class Casters { Closed, Open, All };

bool Includes(Casters which, const Mesh& mesh) {
    return which == Casters::All || (which == Casters::Open) == mesh.open;
}

void DrawVolumes(bool depthFail, Casters which) {
    for (std::size_t i = 0; i < shadowCasters.size(); ++i) {
        const CasterState& state = casterStates[i];
        if (state.depthFail != depthFail) continue;
        Mesh& mesh = *shadowCasters[i];
        if (!Includes(which, mesh)) continue;
        // Faster frames leave out what cannot change the count of a pixel that shows geometry:
        // volumes whose reach shows nowhere, and the parts of the window their reach cannot
        // darken.
        const bool bounded = !referenceFrames && Trusted(state);
        if (bounded && !state.reachShows) continue;
        if (bounded) {
            glEnable(GL_SCISSOR_TEST);
            glScissor(state.rectangle[0], state.rectangle[1], state.rectangle[2],
                      state.rectangle[3]);
        }
        const bool unclamped = depthFail && !referenceFrames && state.beforeFarPlane;
        if (unclamped) glDisable(GL_DEPTH_CLAMP);
        ThroughCamera();
        // The world plane y = sceneFloor in the mesh's frame: n = (0, 1, 0) through R^T.
        const Matrix4& m = mesh.matrix;
        const float floor[4] = {m[1], m[5], m[9], m[13] - sceneFloor};
        if (mesh.open) {
            if (depthFail && referenceFrames) {
                mesh.DrawCappedFaceVolumes();
            } else if (depthFail) {
                mesh.DrawCappedFaceVolumesToPlane(floor);
            } else if (referenceFrames) {
                mesh.DrawFaceVolumes(kVolumeLength);
            } else {
                mesh.DrawFaceVolumesToPlane(kVolumeLength, floor);
            }
        } else if (depthFail) {
            if (referenceFrames) {
                mesh.DrawCappedShadowVolume();
            } else {
                mesh.DrawCappedShadowVolumeToPlane(floor);
            }
        } else if (referenceFrames) {
            mesh.DrawShadowVolume(kVolumeLength);
        } else {
            const Mesh::Gap gap = {{m[1], m[5], m[9], m[13] - state.gapTop},
                                   {m[1], m[5], m[9], m[13] - state.gapBottom}};
            mesh.DrawShadowVolumeToPlane(kVolumeLength, floor, &gap,
                                         bounded ? std::size_t(state.gapCount) : 0);
        }
        if (unclamped) glEnable(GL_DEPTH_CLAMP);
        if (bounded) glDisable(GL_SCISSOR_TEST);
    }
}

// One culled pass over the volumes counted one way: depth-pass changes a count where a wall
// passes the depth test, depth-fail where it fails.
void CountPass(bool depthFail, Casters which, GLenum culled, GLenum operation) {
    if (depthFail) BeginDepthFail();
    glCullFace(culled);
    if (depthFail) {
        glStencilOp(GL_KEEP, operation, GL_KEEP);
    } else {
        glStencilOp(GL_KEEP, GL_KEEP, operation);
    }
    DrawVolumes(depthFail, which);
    if (depthFail) EndDepthFail();
}

}  // namespace

bool SingleStencilPassAvailable() {
    return GLVersionAtLeast(2, 0) && platform::GetGLProcAddress("glStencilOpSeparate") != nullptr;
}

void LoadShadowEntryPoints() {
    stencilOpSeparate = nullptr;
    if (SingleStencilPassAvailable()) {
        stencilOpSeparate = reinterpret_cast<StencilOpSeparateProc>(
            platform::GetGLProcAddress("glStencilOpSeparate"));
    }
    warnedNoDepthClamping = false;
    stencilWrapping = GLVersionAtLeast(1, 4) || IsExtensionSupported("GL_EXT_stencil_wrap");
    depthClamping = GLVersionAtLeast(3, 2) || IsExtensionSupported("GL_ARB_depth_clamp") ||
                    IsExtensionSupported("GL_NV_depth_clamp");
}

void FindShadowSilhouettes() {
    casterStates.resize(shadowCasters.size());
    for (std::size_t i = 0; i < shadowCasters.size(); ++i) SearchCaster(i);
    FindSceneFloor();
}

void UpdateShadowSilhouettes() {
    if (volumesDirty) {
        volumesDirty = false;
        FindShadowSilhouettes();
        return;
    }
    casterStates.resize(shadowCasters.size());
    for (std::size_t i = 0; i < shadowCasters.size(); ++i) {
        const Mesh& mesh = *shadowCasters[i];
        const CasterState& state = casterStates[i];
        if (!state.searched || state.searchedChanges != mesh.Changes() ||
            !SameMatrix(state.searchedMatrix, mesh.matrix)) {
            SearchCaster(i);
        }
    }
    FindSceneFloor();
}

void CountShadowVolumes() {
    ChooseMethods();
    ShadowCount count;
    bool anyPass = false, anyFail = false, anyOpenPass = false, anyOpenFail = false;
    for (std::size_t i = 0; i < shadowCasters.size(); ++i) {
        const Mesh& mesh = *shadowCasters[i];
        const bool fail = casterStates[i].depthFail;
        if (fail) {
            ++count.depthFailCasters;
        } else {
            ++count.depthPassCasters;
        }
        if (mesh.open) {
            count.walls += mesh.faceWallCount;
            count.capTriangles += fail ? mesh.faceCapCount : 0;
        } else {
            count.walls += fail ? mesh.capWallCount : mesh.silhouetteCount;
            count.capTriangles += fail ? mesh.capFaceCount : 0;
        }
        bool& any = mesh.open ? (fail ? anyOpenFail : anyOpenPass) : (fail ? anyFail : anyPass);
        any = true;
    }
    shadowCount = count;

    if (stencilPasses == StencilPasses::One && stencilOpSeparate != nullptr) {
        // Every wall once with both sides rasterised; back faces are found by the same winding
        // test that culling uses, so the counts match the two passes.
        glDisable(GL_CULL_FACE);
        if (anyPass || anyOpenPass) {
            stencilOpSeparate(GL_FRONT, GL_KEEP, GL_KEEP, GL_INCR_WRAP);
            stencilOpSeparate(GL_BACK, GL_KEEP, GL_KEEP, GL_DECR_WRAP);
            DrawVolumes(false, Casters::All);
        }
        if (anyFail || anyOpenFail) {
            BeginDepthFail();
            stencilOpSeparate(GL_BACK, GL_KEEP, GL_INCR_WRAP, GL_KEEP);
            stencilOpSeparate(GL_FRONT, GL_KEEP, GL_DECR_WRAP, GL_KEEP);
            DrawVolumes(true, Casters::All);
            EndDepthFail();
        }
        return;
    }

    // Saturating counts: every increment before any decrement, so no count is clamped at 0 on
    // its way. Without depth-fail casters these are exactly the two passes of the literal
    // steps.
    const bool failInOnePass = stencilPasses == StencilPasses::Automatic && !referenceFrames &&
                               stencilOpSeparate != nullptr;
    const bool failInTwoPasses = anyFail && !failInOnePass;
    if (anyPass) CountPass(false, Casters::Closed, GL_BACK, GL_INCR);
    if (failInTwoPasses) CountPass(true, Casters::Closed, GL_FRONT, GL_INCR);
    if (anyPass) CountPass(false, Casters::Closed, GL_FRONT, GL_DECR);
    if (failInTwoPasses) CountPass(true, Casters::Closed, GL_BACK, GL_DECR);
    if (anyFail && failInOnePass) {
        // After the saturating passes are complete: wrapped on its way, a count comes out
        // right modulo the stencil's range.
        glDisable(GL_CULL_FACE);
        BeginDepthFail();
        stencilOpSeparate(GL_BACK, GL_KEEP, GL_INCR_WRAP, GL_KEEP);
        stencilOpSeparate(GL_FRONT, GL_KEEP, GL_DECR_WRAP, GL_KEEP);
        DrawVolumes(true, Casters::Closed);
        EndDepthFail();
        glEnable(GL_CULL_FACE);
    }

    // Open casters after the closed ones are complete, with wrapping operations: hundreds of
    // their walls can lie in front of one pixel, past where a saturating count stops, and a
    // count wrapped on its way comes out right modulo the stencil's range. Counted last, they
    // never make a closed caster's saturating operation meet a wrapped value.
    const GLenum up = stencilWrapping ? GL_INCR_WRAP : GL_INCR;
    const GLenum down = stencilWrapping ? GL_DECR_WRAP : GL_DECR;
    if (anyOpenPass) {
        CountPass(false, Casters::Open, GL_BACK, up);
        CountPass(false, Casters::Open, GL_FRONT, down);
    }
    if (anyOpenFail) {
        CountPass(true, Casters::Open, GL_FRONT, up);
        CountPass(true, Casters::Open, GL_BACK, down);
    }
}

bool ShadowReachOf(std::vector<ShadowReach>& reach, int rectangle[4]) {
    reach.clear();
    int x0 = 1 << 30, y0 = 1 << 30, x1 = 0, y1 = 0;
    for (std::size_t i = 0; i < shadowCasters.size() && i < casterStates.size(); ++i) {
        const CasterState& state = casterStates[i];
        // Counted depth-pass with the near plane in the volume, a count may be anything
        // anywhere.
        if (!Trusted(state)) return false;
        if (!state.reachShows) continue;
        reach.push_back(state.reach);
        x0 = std::min(x0, state.rectangle[0]);
        y0 = std::min(y0, state.rectangle[1]);
        x1 = std::max(x1, state.rectangle[0] + state.rectangle[2]);
        y1 = std::max(y1, state.rectangle[1] + state.rectangle[3]);
    }
    rectangle[0] = reach.empty() ? 0 : x0;
    rectangle[1] = reach.empty() ? 0 : y0;
    rectangle[2] = reach.empty() ? 0 : x1 - x0;
    rectangle[3] = reach.empty() ? 0 : y1 - y0;
    return true;
}

void CountShadowVolumesOverDepth() {
    glEnable(GL_CULL_FACE);
    glEnable(GL_STENCIL_TEST);
    glStencilFunc(GL_ALWAYS, 0, stencilMask);
    glDepthMask(GL_FALSE);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    CountShadowVolumes();
}

bool CountedDepthFail(std::size_t caster) {
    return caster < casterStates.size() && casterStates[caster].depthFail;
}

const char* ShadowMethodName(ShadowMethod method) {
    switch (method) {
        case ShadowMethod::DepthPass:
            return "PASS";
        case ShadowMethod::DepthFail:
            return "FAIL";
        case ShadowMethod::Automatic:
            break;
    }
    return "AUTO";
}
