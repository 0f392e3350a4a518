#include "demo/SceneCulling.h"

#include <GL/gl.h>

#include <cstddef>

#include "demo/Composition.h"
#include "mesh/FaceChunks.h"
#include "mesh/ViewGeometry.h"

namespace {

struct MeshRuns {
    const Mesh* mesh = nullptr;
    FaceChunks chunks;
    std::vector<Vec3> worldLowest;
    std::vector<Vec3> worldHighest;
    std::vector<unsigned char> inView;
};
std::vector<MeshRuns> runs;  // one for each mesh of the scene, in the scene's order
std::vector<unsigned char> chosen;
std::vector<Face> selection;

}  // namespace

void BeginCulledFrame() {
    float projection[16];
    glGetFloatv(GL_PROJECTION_MATRIX, projection);
    const Frustum frustum = FrustumOf(activeCamera->GetMatrix(), projection);
    runs.resize(scene.meshes.size());
    for (std::size_t m = 0; m < scene.meshes.size(); ++m) {
        MeshRuns& r = runs[m];
        const Mesh& mesh = *scene.meshes[m];
        if (r.mesh != &mesh) {
            r.mesh = &mesh;
            r.chunks.Invalidate();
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

void DrawSceneCulled(const std::vector<ShadowReach>* reach) {
    Camera& camera = *scene.camera;
    for (auto light = scene.lights.rbegin(); light != scene.lights.rend(); ++light) {
        glLoadIdentity();
        (*light)->ApplyPosition(camera);
    }
    for (std::size_t m = scene.meshes.size(); m-- > 0;) {
        Mesh& mesh = *scene.meshes[m];
        const MeshRuns& r = runs[m];
        chosen = r.inView;
        if (reach != nullptr) {
            for (std::size_t c = 0; c < chosen.size(); ++c) {
                if (!chosen[c]) continue;
                bool meets = false;
                for (const ShadowReach& box : *reach) {
                    meets = meets || SweptBoxMeetsBox(box.lowest, box.highest, box.travel,
                                                      box.length, r.worldLowest[c],
                                                      r.worldHighest[c]);
                }
                chosen[c] = meets;
            }
        }
        r.chunks.Gather(mesh, chosen, selection);
        glLoadIdentity();
        camera.ApplyTransform();
        mesh.DrawFaces(selection.data(), selection.size());
    }
}
