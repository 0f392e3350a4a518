#include "scene/Scene.h"

#include <GL/gl.h>

#include <cassert>

void Scene::AddMesh(Mesh* mesh) {
    if (mesh != nullptr) {
        meshes.push_back(mesh);
    }
}

Mesh* Scene::AdoptMesh(std::unique_ptr<Mesh> mesh) {
    if (mesh == nullptr) {
        return nullptr;
    }
    // Room first, so that a mesh is either owned and listed or, when memory runs out, neither.
    if (meshes.size() == meshes.capacity()) {
        meshes.reserve(2 * meshes.size() + 1);
    }
    ownedMeshes.push_back(std::move(mesh));
    Mesh* adopted = ownedMeshes.back().get();
    AddMesh(adopted);
    return adopted;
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
