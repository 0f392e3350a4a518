// The scene drawn without what the frame cannot show: every mesh in runs of faces (FaceChunks),
// and the runs outside activeCamera's frustum left out. A run drawn is drawn whole and in the
// mesh's own order, so the pixels are those of the scene's DrawAll, which stays the reference.
#pragma once

#include <vector>

#include "scene/SceneObject.h"

class Light;

// A box that may hold points in shadow: a caster's world bounds swept `length` units along
// the light's travel.
struct ShadowReach {
    Vec3 lowest;
    Vec3 highest;
    Vec3 travel;
    float length;
};

// Takes activeCamera's view and the current projection for the frame's culling, and brings the
// meshes' runs up to date. Call once per frame before the draws below.
void BeginCulledFrame();
// What a culled draw of the scene leaves out besides the runs outside the frustum, and how it
// is ordered.
struct CulledPass {
    // Runs that meet none of these boxes (they cannot be in shadow); null: none left out.
    const std::vector<ShadowReach>* reach = nullptr;
    // For a pass that differs from the one before only in this light's diffuse colour: faces on
    // which that colour cannot show (Mesh::FindFacesLitByDiffuse), which would only draw again
    // the colour they have.
    Light* diffuseChangedOf = nullptr;
    // When every mesh draws opaque: the scene's own order instead of DrawAll's, the first mesh
    // (the ground) handed to the rasteriser threads before the rest are drawn. Opaque meshes
    // give the same pixels in any order but where two meet at exactly the same depth, and the
    // ground, which covers most of the window, is then filled while the others are transformed.
    bool groundFirst = false;
};
// The scene as DrawAll draws it, less what `pass` leaves out.
void DrawSceneCulled(const CulledPass& pass = {});

// Where in the window the box can darken something: the rectangle (x, y, width, height) that
// holds every pixel of the runs in view that meet it (and of the origin markers, when it meets
// them), or the whole viewport when one of them reaches behind the eye. False when nothing in
// view meets it: the box can shadow nothing seen.
// With `heights`, also the height range (world y) of every box in view that meets it: the
// heights at which something may need its count.
struct HeightRange {
    float lowest;
    float highest;
};
bool ReachRectangle(const ShadowReach& reach, int rectangle[4],
                    std::vector<HeightRange>* heights = nullptr);
