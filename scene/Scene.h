// What one frame draws: meshes, lights and the active camera. The drawing lists do not own
// their objects; meshes handed over by AdoptMesh (the ASE scene import's) are kept in an owning
// list of the scene's own and released with it.
#pragma once

#include <memory>
#include <vector>

#include "mesh/Mesh.h"
#include "scene/Light.h"
#include "scene/SceneObject.h"

class Scene {
public:
    void AddMesh(Mesh* mesh);  // null is ignored
    // Takes over a mesh made on the heap and adds it as AddMesh does; null is ignored. The mesh
    // lives as long as the scene (RemoveAll takes it off the drawing list only). Returns it.
    Mesh* AdoptMesh(std::unique_ptr<Mesh> mesh);
    void AddLight(Light* light);  // null is ignored
    void SetCamera(Camera* newCamera) { camera = newCamera; }
    // Positions the lights, last added first, then draws the meshes, last added first, each
    // through camera (which must be set; without one nothing is drawn). Changes no enable state.
    void DrawAll();
    void RemoveAll();  // empties meshes and lights only
    void ScaleAll(float s);

    std::vector<Mesh*> meshes;
    std::vector<Light*> lights;
    std::vector<Colour> materialColours;
    Camera* camera = nullptr;

private:
    std::vector<std::unique_ptr<Mesh>> ownedMeshes;
};
