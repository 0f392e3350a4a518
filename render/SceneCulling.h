// The scene drawn without what a frame cannot show: every mesh in runs of faces (FaceChunks),
// and the runs outside the view's frustum left out. A run drawn is drawn whole and in the
// mesh's own order, so the pixels are those of the scene's DrawAll, which stays the reference.
#pragma once

#include <cstdint>
#include <vector>

#include "render/FaceChunks.h"
#include "render/ShadowRenderer.h"
#include "render/ViewGeometry.h"
#include "scene/Light.h"
#include "scene/Scene.h"

namespace render {

// A box that may hold points in shadow: a caster's world bounds swept `length` units along the
// light's travel.
struct ShadowReach {
    Vec3 lowest;
    Vec3 highest;
    Vec3 travel;
    float length;
};

// A world height range.
struct HeightRange {
    float lowest;
    float highest;
};

// What a culled draw of the scene leaves out besides the runs outside the frustum, and how it
// is ordered.
struct CulledPass {
    // Runs that meet none of these boxes (they cannot be in shadow); null: none left out.
    const std::vector<ShadowReach>* reach = nullptr;
    // For a pass that differs from the one before only in this light's diffuse colour: faces on
    // which that colour cannot show (they would only draw again the colour they have).
    Light* diffuseChangedOf = nullptr;
    // When every mesh draws opaque: the scene's own order instead of DrawAll's, the first mesh
    // (the ground) handed to the rasteriser threads before the rest are drawn. Opaque meshes
    // give the same pixels in any order but where two meet at exactly the same depth, and the
    // ground, which covers most of the window, is then filled while the others are transformed.
    bool groundFirst = false;
    // Adding a light's share over what is drawn: blending stays as the caller set it for every
    // mesh, opaque or not.
    bool additive = false;
    // Runs that meet none of these boxes are left out too (a light that lights nothing else).
    const Box* within = nullptr;
};

// lit[f] := whether the light's diffuse colour can show on face f when lit per vertex: 0 only
// when the normal of each of its corners is turned clearly away from a directional light (by a
// thousandth of the lengths), where the diffuse term is 0 whatever the colour. Every face is 1
// for a positional light, under a flattened placement and for a face naming a vertex outside
// the array. `away` is working memory.
void FindFacesLitByDiffuse(const Mesh& mesh, Light& light, std::vector<unsigned char>& lit,
                           std::vector<unsigned char>& away);

// The box of everything a scene draws, in the world; each mesh's own bounds found again after
// it changes.
class SceneBounds {
public:
    void Update(const Scene& scene);
    const Box& Whole() const { return whole_; }  // all zero for a scene with nothing in it
    float Floor() const { return whole_.lowest.y; }

private:
    struct MeshBounds {
        const Mesh* mesh = nullptr;
        std::uint64_t changes = 0;
        Vec3 lowest;
        Vec3 highest;
    };
    std::vector<MeshBounds> meshes_;
    Box whole_;
};

class SceneCuller {
public:
    // Takes the camera's view, the current projection and viewport for this frame, and brings
    // the meshes' runs up to date. Call once per frame before the calls below.
    void Begin(Scene& scene, Camera& camera);
    // The scene as DrawAll draws it, less what `pass` leaves out.
    void Draw(Scene& scene, const CulledPass& pass);

    // Where in the window the box can darken something: the rectangle (x, y, width, height)
    // that holds every pixel of the runs in view that meet it (and of the underlay's boxes),
    // or the whole viewport when one of them reaches behind the eye. False when nothing in
    // view meets it. With `heights`, also the height range of every box in view that meets it.
    bool ReachRectangle(const ShadowReach& reach, const std::vector<Box>& underlay,
                        int rectangle[4], std::vector<HeightRange>* heights = nullptr) const;

    int ViewportWidth() const { return viewportWidth_; }
    int ViewportHeight() const { return viewportHeight_; }

private:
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
    const std::vector<unsigned char>& LitByDiffuse(MeshRuns& runs, const Mesh& mesh, Light& light);

    std::vector<MeshRuns> runs_;  // one for each mesh of the scene, in the scene's order
    Frustum frustum_;
    int viewportWidth_ = 0;
    int viewportHeight_ = 0;
    std::vector<unsigned char> chosen_;
    std::vector<Face> selection_;
    std::vector<unsigned char> away_;
};

}  // namespace render
