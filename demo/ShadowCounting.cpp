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
StencilPasses stencilPasses = StencilPasses::Two;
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
    Vec3 lowest;  // in the mesh's frame
    Vec3 highest;
    bool boundsKnown = false;
    bool capsStale = true;
    // This frame's:
    Vec3 worldLowest;
    Vec3 worldHighest;
    Vec3 travel;
    bool nearTouches = false;
    bool depthFail = false;
    // For the faster frames: the box that holds every point the count can mark, whether any
    // of it shows, and the window rectangle its volume is drawn within.
    ShadowReach reach;
    bool reachShows = true;
    int rectangle[4] = {};
};
std::vector<CasterState> casterStates;

// The lowest point of everything the scene draws (found with the silhouettes): depth-pass walls
// of the faster frames end just below it instead of 15 units out.
float sceneFloor = 0.0f;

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

// A count that is right: depth-fail, or depth-pass with the near plane outside the volume.
// Only then is it 0 wherever the volume cannot reach.
bool Trusted(const CasterState& state) { return state.depthFail || !state.nearTouches; }

// Each caster's method for this view: depth-fail where its volume (its box swept along the
// light as far as the depth-pass walls reach) may touch the near-plane rectangle.
void ChooseMethods() {
    casterStates.resize(shadowCasters.size());
    float projection[16];
    glGetFloatv(GL_PROJECTION_MATRIX, projection);
    const NearRectangle near = NearRectangleOf(activeCamera->GetMatrix(), projection);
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
        bool fail = shadowMethod == ShadowMethod::DepthFail ||
                    (shadowMethod == ShadowMethod::Automatic && state.nearTouches);
        if (fail && !depthClamping) {
            WarnNoDepthClamping();
            fail = false;
        }
        if (fail && state.capsStale) {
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
        if (!referenceFrames && Trusted(state)) {
            state.reachShows = ReachRectangle(state.reach, state.rectangle);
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

void DrawVolumes(bool depthFail) {
    for (std::size_t i = 0; i < shadowCasters.size(); ++i) {
        const CasterState& state = casterStates[i];
        if (state.depthFail != depthFail) continue;
        Mesh& mesh = *shadowCasters[i];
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
        ThroughCamera();
        // The world plane y = sceneFloor in the mesh's frame: n = (0, 1, 0) through R^T.
        const Matrix4& m = mesh.matrix;
        const float floor[4] = {m[1], m[5], m[9], m[13] - sceneFloor};
        if (depthFail) {
            if (referenceFrames) {
                mesh.DrawCappedShadowVolume();
            } else {
                mesh.DrawCappedShadowVolumeToPlane(floor);
            }
        } else if (referenceFrames) {
            mesh.DrawShadowVolume(kVolumeLength);
        } else {
            mesh.DrawShadowVolumeToPlane(kVolumeLength, floor);
        }
        if (bounded) glDisable(GL_SCISSOR_TEST);
    }
}

}  // namespace

bool SingleStencilPassAvailable() {
    return GLVersionAtLeast(2, 0) &&
           platform::GetGLProcAddress("glStencilOpSeparate") != nullptr;
}

void LoadShadowEntryPoints() {
    stencilOpSeparate = nullptr;
    if (SingleStencilPassAvailable()) {
        stencilOpSeparate = reinterpret_cast<StencilOpSeparateProc>(
            platform::GetGLProcAddress("glStencilOpSeparate"));
    }
    warnedNoDepthClamping = false;
    depthClamping = GLVersionAtLeast(3, 2) || IsExtensionSupported("GL_ARB_depth_clamp") ||
                    IsExtensionSupported("GL_NV_depth_clamp");
}

void FindShadowSilhouettes() {
    bool first = true;
    for (const Mesh* mesh : scene.meshes) {
        if (mesh->vertices.empty()) continue;
        Vec3 low, high, worldLow, worldHigh;
        mesh->Bounds(low, high);
        WorldBounds(mesh->matrix.Data(), low, high, worldLow, worldHigh);
        sceneFloor = first ? worldLow.y : std::min(sceneFloor, worldLow.y);
        first = false;
    }
    casterStates.resize(shadowCasters.size());
    for (std::size_t i = 0; i < shadowCasters.size(); ++i) {
        shadowCasters[i]->FindSilhouette(sceneLight);
        casterStates[i].capsStale = true;
        casterStates[i].boundsKnown = false;
    }
}

void CountShadowVolumes() {
    ChooseMethods();
    ShadowCount count;
    for (std::size_t i = 0; i < shadowCasters.size(); ++i) {
        const Mesh& mesh = *shadowCasters[i];
        if (casterStates[i].depthFail) {
            ++count.depthFailCasters;
            count.walls += mesh.capWallCount;
            count.capTriangles += mesh.capFaceCount;
        } else {
            ++count.depthPassCasters;
            count.walls += mesh.silhouetteCount;
        }
    }
    shadowCount = count;
    const bool anyPass = count.depthPassCasters > 0;
    const bool anyFail = count.depthFailCasters > 0;

    if (stencilPasses == StencilPasses::One && stencilOpSeparate != nullptr) {
        // Every wall once with both sides rasterised; back faces are found by the same winding
        // test that culling uses, so the counts match the two passes.
        glDisable(GL_CULL_FACE);
        if (anyPass) {
            stencilOpSeparate(GL_FRONT, GL_KEEP, GL_KEEP, GL_INCR_WRAP);
            stencilOpSeparate(GL_BACK, GL_KEEP, GL_KEEP, GL_DECR_WRAP);
            DrawVolumes(false);
        }
        if (anyFail) {
            BeginDepthFail();
            stencilOpSeparate(GL_BACK, GL_KEEP, GL_INCR_WRAP, GL_KEEP);
            stencilOpSeparate(GL_FRONT, GL_KEEP, GL_DECR_WRAP, GL_KEEP);
            DrawVolumes(true);
            EndDepthFail();
        }
        return;
    }

    // Saturating counts: every increment before any decrement, so no count is clamped at 0 on
    // its way. Without depth-fail casters these are exactly the specified two passes.
    if (anyPass) {
        glCullFace(GL_BACK);
        glStencilOp(GL_KEEP, GL_KEEP, GL_INCR);
        DrawVolumes(false);
    }
    if (anyFail) {
        BeginDepthFail();
        glCullFace(GL_FRONT);
        glStencilOp(GL_KEEP, GL_INCR, GL_KEEP);
        DrawVolumes(true);
        EndDepthFail();
    }
    if (anyPass) {
        glCullFace(GL_FRONT);
        glStencilOp(GL_KEEP, GL_KEEP, GL_DECR);
        DrawVolumes(false);
    }
    if (anyFail) {
        BeginDepthFail();
        glCullFace(GL_BACK);
        glStencilOp(GL_KEEP, GL_DECR, GL_KEEP);
        DrawVolumes(true);
        EndDepthFail();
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
