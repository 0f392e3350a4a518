#include "demo/ShadowCounting.h"

#include <GL/gl.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "demo/Composition.h"
#include "demo/Extensions.h"
#include "mesh/Mesh.h"
#include "mesh/NearPlane.h"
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
    Vec3 lowest;
    Vec3 highest;
    bool boundsKnown = false;
    bool capsStale = true;
    bool depthFail = false;
};
std::vector<CasterState> casterStates;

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

// Each caster's method for this view: depth-fail where its volume (its box swept along the
// light as far as the depth-pass walls reach) may touch the near-plane rectangle.
void ChooseMethods() {
    casterStates.resize(shadowCasters.size());
    bool nearKnown = false;
    NearRectangle near;
    const Vec3 towards = sceneLight.GetPosition();
    const Vec3 travel(-towards.x, -towards.y, -towards.z);
    for (std::size_t i = 0; i < shadowCasters.size(); ++i) {
        Mesh& mesh = *shadowCasters[i];
        CasterState& state = casterStates[i];
        bool fail = shadowMethod == ShadowMethod::DepthFail;
        if (shadowMethod == ShadowMethod::Automatic) {
            if (!nearKnown) {
                float projection[16];
                glGetFloatv(GL_PROJECTION_MATRIX, projection);
                near = NearRectangleOf(activeCamera->GetMatrix(), projection);
                nearKnown = true;
            }
            if (!state.boundsKnown) {
                mesh.Bounds(state.lowest, state.highest);
                state.boundsKnown = true;
            }
            Vec3 lowest, highest;
            WorldBounds(mesh.matrix.Data(), state.lowest, state.highest, lowest, highest);
            fail = SweptBoxMayTouch(lowest, highest, travel, kVolumeLength, near);
        }
        if (fail && !depthClamping) {
            WarnNoDepthClamping();
            fail = false;
        }
        if (fail && state.capsStale) {
            mesh.FindShadowCaps(sceneLight);
            state.capsStale = false;
        }
        state.depthFail = fail;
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
        if (casterStates[i].depthFail != depthFail) continue;
        ThroughCamera();
        if (depthFail) {
            shadowCasters[i]->DrawCappedShadowVolume();
        } else {
            shadowCasters[i]->DrawShadowVolume(kVolumeLength);
        }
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
