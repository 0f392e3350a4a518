// What one frame draws: meshes, lights and the active camera. The drawing lists do not own
// their objects; meshes created by ImportASE are kept in an owning list of the scene's own and
// released with it.
#pragma once

#include <memory>
#include <vector>

#include "mesh/Mesh.h"
#include "scene/Light.h"
#include "scene/SceneObject.h"

namespace ase {
class Diagnostics;
}

class Scene {
public:
    void AddMesh(Mesh* mesh);     // null is ignored
    void AddLight(Light* light);  // null is ignored
    void SetCamera(Camera* newCamera) { camera = newCamera; }
    // Positions the lights, last added first, then draws the meshes, last added first, each
    // through camera (which must be set; without one nothing is drawn). Changes no enable state.
    void DrawAll();
    void RemoveAll();             // empties meshes and lights only
    void ScaleAll(float s);

    // Every geometric object of an ASE file becomes a new mesh (builders/AseScene.cpp).
    // Returns the number of objects added, or -1 when the file cannot be read.
    int ImportASE(const char* fileName);
    // The same; the reason for a failure and the values refused go to diagnostics (may be null).
    int ImportASE(const char* fileName, ase::Diagnostics* diagnostics);

    std::vector<Mesh*> meshes;
    std::vector<Light*> lights;
    std::vector<Colour> materialColours;
    Camera* camera = nullptr;

private:
    std::vector<std::unique_ptr<Mesh>> ownedMeshes;
};
