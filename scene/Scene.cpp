#include "scene/Scene.h"

#include <GL/gl.h>

#include <cassert>

void Scene::AddMesh(Mesh* mesh) {
    if (mesh != nullptr) {
        meshes.push_back(mesh);
    }
}

void Scene::AddLight(Light* light) {
    if (light != nullptr) {
        lights.push_back(light);
    }
}

void Scene::DrawAll() {
    assert(camera != nullptr && "DrawAll needs a camera; SetCamera first");
    if (camera == nullptr) {
        return;
    }
    // Lights first, so that every mesh of this pass is lit from where the lights stand now.
    for (auto light = lights.rbegin(); light != lights.rend(); ++light) {
        glLoadIdentity();
        (*light)->ApplyPosition(*camera);
    }
    for (auto mesh = meshes.rbegin(); mesh != meshes.rend(); ++mesh) {
        glLoadIdentity();
        camera->ApplyTransform();
        (*mesh)->Draw();
    }
}

void Scene::RemoveAll() {
    meshes.clear();
    lights.clear();
}

void Scene::ScaleAll(float s) {
    for (Mesh* mesh : meshes) {
        mesh->Scale(s);
    }
}
