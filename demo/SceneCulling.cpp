#include "demo/SceneCulling.h"

#include <GL/gl.h>

#include <algorithm>
#include <cstddef>

#include "demo/Composition.h"
#include "mesh/FaceChunks.h"
#include "mesh/ViewGeometry.h"
#include "scene/Light.h"

namespace {

struct MeshRuns {
    const Mesh* mesh = nullptr;
    FaceChunks chunks;
    std::vector<Vec3> worldLowest;
    std::vector<Vec3> worldHighest;
    std::vector<unsigned char> inView;
    // The faces the diffuse colour can show on, and what they were found for.
    std::vector<unsigned char> litByDiffuse;
    Vec3 litTowards;
    Matrix4 litMatrix;
    std::uint64_t litChanges = 0;
    bool litKnown = false;
};
std::vector<MeshRuns> runs;  // one for each mesh of the scene, in the scene's order
Frustum frustum;
int viewportWidth = 0;
int viewportHeight = 0;
std::vector<unsigned char> chosen;
std::vector<Face> selection;

bool SameMatrix(const Matrix4& a, const Matrix4& b) {
    for (int i = 0; i < 16; ++i) {
        if (a[i] != b[i]) return false;
    }
    return true;
}

// Found again when the light, the mesh's placement or its arrays have changed: the light moves
// at most forty times a second.
const std::vector<unsigned char>& LitByDiffuse(MeshRuns& r, const Mesh& mesh, Light& light) {
    const Vec3 towards = light.GetPosition();
    const bool same = r.litKnown && towards.x == r.litTowards.x && towards.y == r.litTowards.y &&
                      towards.z == r.litTowards.z && SameMatrix(mesh.matrix, r.litMatrix) &&
                      mesh.Changes() == r.litChanges && !light.positional;
    if (!same) {
        mesh.FindFacesLitByDiffuse(light, r.litByDiffuse);
        r.litTowards = towards;
        r.litMatrix = mesh.matrix;
        r.litChanges = mesh.Changes();
        r.litKnown = true;
    }
    return r.litByDiffuse;
}

}  // namespace

void BeginCulledFrame() {
    float projection[16];
    glGetFloatv(GL_PROJECTION_MATRIX, projection);
    frustum = FrustumOf(activeCamera->GetMatrix(), projection);
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    viewportWidth = viewport[2];
    viewportHeight = viewport[3];
    runs.resize(scene.meshes.size());
    for (std::size_t m = 0; m < scene.meshes.size(); ++m) {
        MeshRuns& r = runs[m];
        const Mesh& mesh = *scene.meshes[m];
        if (r.mesh != &mesh) {
            r.mesh = &mesh;
            r.litKnown = false;
        }
        r.chunks.Update(mesh);
        const std::size_t n = r.chunks.Count();
        r.worldLowest.resize(n);
        r.worldHighest.resize(n);
        r.inView.resize(n);
        for (std::size_t c = 0; c < n; ++c) {
            WorldBounds(mesh.matrix.Data(), r.chunks.Lowest(c), r.chunks.Highest(c),
                        r.worldLowest[c], r.worldHighest[c]);
            r.inView[c] = BoxMayBeInView(frustum, r.worldLowest[c], r.worldHighest[c]);
        }
    }
}

void DrawSceneCulled(const CulledPass& pass) {
    Camera& camera = *scene.camera;
    const std::vector<ShadowReach>* reach = pass.reach;
    bool groundFirst = pass.groundFirst;
    // Blending with an alpha of exactly 1 gives the source colour, so an opaque mesh is drawn
    // without it, which saves the rasteriser reading the colour buffer back. Every mesh draws
    // opaque but for one whose colour is translucent: lit, its alpha is the colour's, and its
    // texture, if any, has no alpha of its own (Texture keeps RGB).
    const bool blending = glIsEnabled(GL_BLEND) == GL_TRUE;
    auto opaque = [](const Mesh& mesh) {
        return mesh.colour.alpha == 1.0f || mesh.texture != nullptr;
    };
    if (groundFirst && blending) {
        groundFirst = std::all_of(scene.meshes.begin(), scene.meshes.end(),
                                  [&](const Mesh* mesh) { return opaque(*mesh); });
    }
    for (auto light = scene.lights.rbegin(); light != scene.lights.rend(); ++light) {
        glLoadIdentity();
        (*light)->ApplyPosition(camera);
    }
    const std::size_t meshTotal = scene.meshes.size();
    for (std::size_t i = 0; i < meshTotal; ++i) {
        const std::size_t m = groundFirst ? i : meshTotal - 1 - i;
        Mesh& mesh = *scene.meshes[m];
        MeshRuns& r = runs[m];
        chosen = r.inView;
        if (reach != nullptr) {
            for (std::size_t c = 0; c < chosen.size(); ++c) {
                if (!chosen[c]) continue;
                bool meets = false;
                for (const ShadowReach& box : *reach) {
                    meets =
                        meets || SweptBoxMeetsBox(box.lowest, box.highest, box.travel, box.length,
                                                  r.worldLowest[c], r.worldHighest[c]);
                }
                chosen[c] = meets;
            }
        }
        const std::vector<unsigned char>* keep =
            pass.diffuseChangedOf != nullptr ? &LitByDiffuse(r, mesh, *pass.diffuseChangedOf)
                                             : nullptr;
        r.chunks.Gather(mesh, chosen, selection, keep);
        glLoadIdentity();
        camera.ApplyTransform();
        const bool drawnOpaque = blending && opaque(mesh);
        if (drawnOpaque) glDisable(GL_BLEND);
        mesh.DrawFaces(selection.data(), selection.size());
        if (drawnOpaque) glEnable(GL_BLEND);
        if (groundFirst && i == 0) glFlush();
    }
}

bool ReachRectangle(const ShadowReach& reach, int rectangle[4], std::vector<HeightRange>* heights) {
    if (heights != nullptr) heights->clear();
    bool any = false, behindEye = false;
    int x0 = viewportWidth, y0 = viewportHeight, x1 = 0, y1 = 0;
    auto add = [&](const Vec3& lowest, const Vec3& highest) {
        if (!SweptBoxMeetsBox(reach.lowest, reach.highest, reach.travel, reach.length, lowest,
                              highest)) {
            return;
        }
        if (heights != nullptr) heights->push_back({lowest.y, highest.y});
        int box[4];
        if (!ScreenRectangleOf(frustum.clip, viewportWidth, viewportHeight, lowest, highest, box)) {
            behindEye = true;
            return;
        }
        if (box[2] == 0 || box[3] == 0) return;  // nothing of it beyond the near plane
        any = true;
        x0 = std::min(x0, box[0]);
        y0 = std::min(y0, box[1]);
        x1 = std::max(x1, box[0] + box[2]);
        y1 = std::max(y1, box[1] + box[3]);
    };
    // The origin markers are drawn too, and shadowed counts on them must stay right.
    const Vec3 markersLowest(-0.3f, -0.3f, -0.3f);
    const Vec3 markersHighest(1.0f, 1.0f, 1.0f);
    if (BoxMayBeInView(frustum, markersLowest, markersHighest)) add(markersLowest, markersHighest);
    for (const MeshRuns& r : runs) {
        for (std::size_t c = 0; c < r.inView.size(); ++c) {
            if (r.inView[c]) add(r.worldLowest[c], r.worldHighest[c]);
        }
    }
    if (behindEye) {
        rectangle[0] = rectangle[1] = 0;
        rectangle[2] = viewportWidth;
        rectangle[3] = viewportHeight;
        return true;
    }
    if (!any) return false;
    rectangle[0] = x0;
    rectangle[1] = y0;
    rectangle[2] = std::max(0, x1 - x0);
    rectangle[3] = std::max(0, y1 - y0);
    return true;
}
