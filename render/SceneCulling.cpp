/*
 * Decides which runs of faces a pass draws and which part of the window a shadow can touch.
 * SceneCuller::Begin must come first in a frame, and again after the camera, viewport or meshes
 * change: it stores the frustum and, for each mesh, its runs' world boxes and visibility. Draw
 * narrows those visible runs by the pass's limits and draws the faces that remain, while
 * ReachRectangle projects the runs a shadow meets into one window rectangle. SceneBounds
 * separately keeps the box round the whole scene. Where a test cannot decide, the code keeps the
 * face or takes the whole window.
 */
#include "render/SceneCulling.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "mesh/ShadowVolume.h"
#include "render/RasteriserTuning.h"

namespace render {

void FindFacesLitByDiffuse(const Mesh& mesh, Light& light, std::vector<unsigned char>& lit,
                           std::vector<unsigned char>& away) {
    // Every face starts as lit, so the early return below and faces with a corner out of range
    // leave it drawn.
    lit.assign(mesh.faces.size(), 1);
    // A positional light's direction changes from vertex to vertex; a flattened matrix has no
    // inverse to take normals through.
    if (light.positional || volume::Flattens(mesh.matrix)) return;
    // The facing of a normal n under the matrix, dot(M^-T n, towards), is dot(n, M^-1 towards),
    // as for the faces of the silhouette.
    const Vec3 t = volume::DirectionalLightInMeshFrame(mesh.matrix, light).at;
    // The threshold is scaled by both lengths, so neither the normals nor the light vector need be
    // of unit length.
    const double travelLength =
        std::sqrt(double(t.x) * t.x + double(t.y) * t.y + double(t.z) * t.z);
    const std::vector<Vertex>& vertices = mesh.vertices;
    away.resize(vertices.size());
    for (std::size_t v = 0; v < vertices.size(); ++v) {
        const Vec3& n = vertices[v].normal;
        const double facing = double(n.x) * t.x + double(n.y) * t.y + double(n.z) * t.z;
        const double length = std::sqrt(double(n.x) * n.x + double(n.y) * n.y + double(n.z) * n.z);
        // Turned away means a cosine above 0.001: a normal almost edge-on to the light still
        // counts as lit, and so does a zero normal, for which both sides are 0.
        away[v] = facing > 1e-3 * length * travelLength;  // along the travel: turned away
    }
    const std::size_t vertexTotal = vertices.size();
    for (std::size_t f = 0; f < mesh.faces.size(); ++f) {
        const Face& face = mesh.faces[f];
        if (face.vertex0 >= vertexTotal || face.vertex1 >= vertexTotal ||
            face.vertex2 >= vertexTotal) {
            continue;
        }
        // One corner facing the light is enough to keep the face, since its colour is blended
        // across the whole triangle.
        lit[f] = !(away[face.vertex0] && away[face.vertex1] && away[face.vertex2]);
    }
}

// Found again when the light, the mesh's placement or its geometry have changed: the light
// moves at most forty times a second.
const std::vector<unsigned char>& SceneCuller::LitByDiffuse(MeshRuns& r, const Mesh& mesh,
                                                            Light& light) {
    const Vec3 towards = light.GetPosition();
    // A positional light never matches, so its list is filled again on each call; that costs
    // little, as FindFacesLitByDiffuse then only sets every entry to 1.
    const bool same = r.litKnown && towards.x == r.litTowards.x && towards.y == r.litTowards.y &&
                      towards.z == r.litTowards.z && mesh.matrix == r.litMatrix &&
                      mesh.Changes() == r.litChanges && !light.positional;
    if (!same) {
        FindFacesLitByDiffuse(mesh, light, r.litByDiffuse, away_);
        r.litTowards = towards;
        r.litMatrix = mesh.matrix;
        r.litChanges = mesh.Changes();
        r.litKnown = true;
    }
    return r.litByDiffuse;
}

void SceneBounds::Update(const Scene& scene) {
    meshes_.resize(scene.meshes.size());
    bool first = true;
    for (std::size_t m = 0; m < scene.meshes.size(); ++m) {
        const Mesh& mesh = *scene.meshes[m];
        MeshBounds& b = meshes_[m];
        // The mesh-frame box is cached by mesh and change count. The world box is not, because it
        // also depends on the matrix, so it is worked out on every call.
        if (b.mesh != &mesh || b.changes != mesh.Changes()) {
            mesh.Bounds(b.lowest, b.highest);
            b.mesh = &mesh;
            b.changes = mesh.Changes();
        }
        // An empty mesh has no extent, and its box would stretch the whole for nothing.
        if (mesh.vertices.empty()) continue;
        Vec3 low, high;
        WorldBounds(mesh.matrix.Data(), b.lowest, b.highest, low, high);
        if (first) {
            whole_ = {low, high};
            first = false;
            continue;
        }
        whole_.lowest.Set(std::min(whole_.lowest.x, low.x), std::min(whole_.lowest.y, low.y),
                          std::min(whole_.lowest.z, low.z));
        whole_.highest.Set(std::max(whole_.highest.x, high.x), std::max(whole_.highest.y, high.y),
                           std::max(whole_.highest.z, high.z));
    }
    if (first) whole_ = Box{};
}

// Takes the projection and viewport from OpenGL's present state, so both must already be set for
// the frame.
void SceneCuller::Begin(Scene& scene, Camera& camera) {
    float projection[16];
    glGetFloatv(GL_PROJECTION_MATRIX, projection);
    frustum_ = FrustumOf(camera.GetMatrix(), projection);
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    viewportWidth_ = viewport[2];
    viewportHeight_ = viewport[3];
    runs_.resize(scene.meshes.size());
    for (std::size_t m = 0; m < scene.meshes.size(); ++m) {
        MeshRuns& r = runs_[m];
        const Mesh& mesh = *scene.meshes[m];
        // A slot may now hold another mesh. The run boxes look after themselves in Update, but the
        // diffuse list has to be dropped here.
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
            // Tested against the world box, which can be looser than the run itself, so a run may
            // pass without showing a pixel but is still drawn correctly.
            r.inView[c] = BoxMayBeInView(frustum_, r.worldLowest[c], r.worldHighest[c]);
        }
    }
}

// Looks up runs_ by mesh index, so Begin must have seen this scene with the same mesh list.
void SceneCuller::Draw(Scene& scene, const CulledPass& pass) {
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
    // Blending over what is already there depends on the order, so the ground goes first only if
    // every mesh is opaque.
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
        // With three meshes the order is 0, 1, 2 with the ground first and 2, 1, 0 otherwise.
        const std::size_t m = groundFirst ? i : meshTotal - 1 - i;
        Mesh& mesh = *scene.meshes[m];
        MeshRuns& r = runs_[m];
        // A copy, so that this pass's limits leave inView whole for later passes and for
        // ReachRectangle.
        chosen_ = r.inView;
        if (pass.within != nullptr) {
            for (std::size_t c = 0; c < chosen_.size(); ++c) {
                // No travel and no length: a plain overlap test of two boxes.
                chosen_[c] = chosen_[c] &&
                             SweptBoxMeetsBox(pass.within->lowest, pass.within->highest, Vec3(),
                                              0.0f, r.worldLowest[c], r.worldHighest[c]);
            }
        }
        // A null list sets no limit, but an empty one chooses nothing, since a run must meet at
        // least one reach to stay.
        if (reach != nullptr) {
            for (std::size_t c = 0; c < chosen_.size(); ++c) {
                if (!chosen_[c]) continue;
                bool meets = false;
                for (const ShadowReach& box : *reach) {
                    meets =
                        meets || SweptBoxMeetsBox(box.lowest, box.highest, box.travel, box.length,
                                                  r.worldLowest[c], r.worldHighest[c]);
                }
                chosen_[c] = meets;
            }
        }
        // This filter works on single faces within the chosen runs, unlike the tests above, which
        // drop whole runs.
        const std::vector<unsigned char>* keep =
            pass.diffuseChangedOf != nullptr ? &LitByDiffuse(r, mesh, *pass.diffuseChangedOf)
                                             : nullptr;
        r.chunks.Gather(mesh, chosen_, selection_, keep);
        glLoadIdentity();
        camera.ApplyTransform();
        // An additive pass must go on blending, or an opaque mesh would replace the light already
        // in the colour buffer instead of adding to it.
        const bool drawnOpaque = blending && !pass.additive && opaque(mesh);
        if (drawnOpaque) glDisable(GL_BLEND);
        mesh.DrawFaces(selection_.data(), selection_.size());
        if (drawnOpaque) glEnable(GL_BLEND);
        if (groundFirst && i == 0) tuning::HandOff();
    }
}

// Writes x, y, width and height. On false nothing in view can be darkened and rectangle is left
// untouched.
bool SceneCuller::ReachRectangle(const ShadowReach& reach, const std::vector<Box>& underlay,
                                 int rectangle[4], std::vector<HeightRange>* heights) const {
    if (heights != nullptr) heights->clear();
    bool any = false, behindEye = false;
    // Starts inside out, so the first box added sets all four edges.
    int x0 = viewportWidth_, y0 = viewportHeight_, x1 = 0, y1 = 0;
    // What the reach can darken of a box lies in the box of its sweep too.
    Vec3 sweptLowest = reach.lowest, sweptHighest = reach.highest;
    // Only the side the sweep moves towards grows: a travel of (0, -1, 0) over a length of 15
    // lowers the bottom by 15 and leaves the top where it is.
    const float along[3] = {reach.travel.x * reach.length, reach.travel.y * reach.length,
                            reach.travel.z * reach.length};
    for (int k = 0; k < 3; ++k) {
        (&sweptLowest.x)[k] += std::min(0.0f, along[k]);
        (&sweptHighest.x)[k] += std::max(0.0f, along[k]);
    }
    auto add = [&](const Vec3& lowest, const Vec3& highest) {
        if (!SweptBoxMeetsBox(reach.lowest, reach.highest, reach.travel, reach.length, lowest,
                              highest)) {
            return;
        }
        // The full height of the box is recorded, before it is cut to the sweep and even if it
        // turns out to have no rectangle.
        if (heights != nullptr) heights->push_back({lowest.y, highest.y});
        // Cutting the box to the sweep keeps one large run from claiming window space the shadow
        // cannot reach.
        Vec3 low(std::max(lowest.x, sweptLowest.x), std::max(lowest.y, sweptLowest.y),
                 std::max(lowest.z, sweptLowest.z));
        Vec3 high(std::min(highest.x, sweptHighest.x), std::min(highest.y, sweptHighest.y),
                  std::min(highest.z, sweptHighest.z));
        if (low.x > high.x || low.y > high.y || low.z > high.z) {
            low = lowest;  // they only touch, in rounding: the whole box, to be safe
            high = highest;
        }
        int box[4];
        if (!ScreenRectangleOf(frustum_.clip, viewportWidth_, viewportHeight_, low, high, box)) {
            // No rectangle could be found for this box, so the whole viewport is used at the end.
            // The remaining boxes are still visited, which keeps heights complete.
            behindEye = true;
            return;
        }
        if (box[2] == 0 || box[3] == 0) return;  // nothing of it beyond the near plane
        any = true;
        x0 = std::min(x0, box[0]);
        y0 = std::min(y0, box[1]);
        // Widths become right and top edges while boxes are joined, then widths again below: boxes
        // at x = 10 of width 20 and x = 50 of width 5 give 10 to 55, a width of 45.
        x1 = std::max(x1, box[0] + box[2]);
        y1 = std::max(y1, box[1] + box[3]);
    };
    // What the caller drew under the scene is counted on too, and its counts must stay right.
    for (const Box& b : underlay) {
        if (BoxMayBeInView(frustum_, b.lowest, b.highest)) add(b.lowest, b.highest);
    }
    for (const MeshRuns& r : runs_) {
        for (std::size_t c = 0; c < r.inView.size(); ++c) {
            // Runs out of view show no pixel, so a shadow on them needs no counting.
            if (r.inView[c]) add(r.worldLowest[c], r.worldHighest[c]);
        }
    }
    // Comes before the test of any, because such a box may be the only one the reach meets.
    if (behindEye) {
        rectangle[0] = rectangle[1] = 0;
        rectangle[2] = viewportWidth_;
        rectangle[3] = viewportHeight_;
        return true;
    }
    if (!any) return false;
    rectangle[0] = x0;
    rectangle[1] = y0;
    rectangle[2] = std::max(0, x1 - x0);
    rectangle[3] = std::max(0, y1 - y0);
    return true;
}

}  // namespace render
