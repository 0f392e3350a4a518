#include "demo/Composition.h"

#include <GL/gl.h>

#include <algorithm>
#include <cassert>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "builders/Ase.h"
#include "builders/Box.h"
#include "demo/FrameRendering.h"
#include "demo/Lights.h"
#include "import/Model.h"
#include "mesh/Welding.h"

Texture grassTexture;
Texture introTexture;

Mesh groundMesh;
Mesh boxMesh;
Mesh fighterMesh;
Light sceneLight;
Camera freeCamera;
Camera topCamera;
Scene scene;
Camera* activeCamera = nullptr;
std::string modelPath;
std::string modelError;

namespace {

bool HasExtension(const char* path, const char* extension) {
    const char* slash = std::strrchr(path, '/');
    const char* dot = std::strrchr(slash != nullptr ? slash : path, '.');
    if (dot == nullptr || std::strlen(dot) != std::strlen(extension)) return false;
    for (std::size_t i = 0; dot[i] != '\0'; ++i) {
        if (std::tolower(static_cast<unsigned char>(dot[i])) != extension[i]) return false;
    }
    return true;
}

// Into a mesh of its own, so that a refusal leaves the caller's as it was.
bool ReadAnyModel(const char* path, Mesh& model, std::string& error) {
    model.colour = import::kDefaultColour;  // unless the file has a colour of its own
    if (HasExtension(path, ".sos")) {
        if (!model.Load(path, &error)) return false;
    } else if (HasExtension(path, ".ase")) {
        ase::Diagnostics diagnostics;
        if (!ase::ImportMeshFile(model, "", path, &diagnostics)) {
            error =
                diagnostics.error.empty() ? std::string(path) + ": not read" : diagnostics.error;
            return false;
        }
    } else {
        import::ModelReport report;
        if (!import::ReadModel(path, model, &error, &report)) return false;
        model.open = !report.topology.ClosedAndConsistent();
        return true;
    }
    if (model.faces.empty()) {
        error = std::string(path) + ": no triangles";
        return false;
    }
    model.open = !BuildWeldedTopology(model).ClosedAndConsistent();
    return true;
}

bool Finite(const Vec3& p) {
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

// A corner at a non-finite position (nan, or the infinity an overflowing number in a file reads
// as) would spoil the model's bounds, and with them its scale and place: nothing would show.
// The faces that use one, and the vertices themselves, are left out. Returns the faces left out.
std::size_t LeaveOutNonFiniteCorners(Mesh& model) {
    const std::size_t vertexTotal = model.vertices.size();
    std::vector<std::uint32_t> renumbered(vertexTotal);
    std::uint32_t kept = 0;
    for (std::size_t v = 0; v < vertexTotal; ++v) {
        renumbered[v] = Finite(model.vertices[v].position) ? kept++ : ~0u;
    }
    if (kept == vertexTotal) return 0;
    std::size_t faceOut = 0;
    for (std::size_t f = 0; f < model.faces.size(); ++f) {
        const Face& face = model.faces[f];
        const Face moved{renumbered[face.vertex0], renumbered[face.vertex1],
                         renumbered[face.vertex2]};
        if (moved.vertex0 == ~0u || moved.vertex1 == ~0u || moved.vertex2 == ~0u) continue;
        model.faces[faceOut] = moved;
        if (f < model.faceNormals.size()) model.faceNormals[faceOut] = model.faceNormals[f];
        ++faceOut;
    }
    const std::size_t left = model.faces.size() - faceOut;
    model.faces.resize(faceOut);
    model.faceNormals.resize(std::min(model.faceNormals.size(), faceOut));
    std::size_t vertexOut = 0;
    for (std::size_t v = 0; v < vertexTotal; ++v) {
        if (renumbered[v] != ~0u) model.vertices[vertexOut++] = model.vertices[v];
    }
    model.vertices.resize(vertexOut);
    return left;
}

}  // namespace

bool LoadModel(const char* path, Mesh& mesh, std::string* error) {
    Mesh model;
    std::string reason;
    if (!ReadAnyModel(path, model, reason)) {
        if (error != nullptr) *error = reason;
        return false;
    }
    if (const std::size_t left = LeaveOutNonFiniteCorners(model); left > 0) {
        std::fprintf(stderr, "%s: %zu face%s with a corner at a non-finite position left out\n",
                     path, left, left == 1 ? "" : "s");
        if (model.faces.empty()) {
            if (error != nullptr) *error = std::string(path) + ": no triangle with finite corners";
            return false;
        }
        model.open = !BuildWeldedTopology(model).ClosedAndConsistent();
    }
    Vec3 lowest, highest;
    model.Bounds(lowest, highest);
    const float centre[3] = {(lowest.x + highest.x) * 0.5f, (lowest.y + highest.y) * 0.5f,
                             (lowest.z + highest.z) * 0.5f};
    const float extent[3] = {highest.x - lowest.x, highest.y - lowest.y, highest.z - lowest.z};
    // In float, as the fighter's scale is: 4 / 600 gives 0.0066666668 exactly.
    float scale = 0.0f;
    for (int axis = 0; axis < 3; ++axis) {
        if (!(extent[axis] > 0.0f)) continue;
        const float fits = kFighterBox[axis] / extent[axis];
        scale = scale == 0.0f ? fits : std::min(scale, fits);
    }
    if (!(scale > 0.0f) || !std::isfinite(scale)) scale = 1.0f;  // a point: no size to fit
    model.Scale(scale);
    model.TranslateGlobal(0.0f - scale * centre[0], 1.7f - scale * centre[1],
                          0.0f - scale * centre[2]);
    model.BakeTransform();
    mesh = std::move(model);
    return true;
}

bool ComposeScene() {
#ifndef NDEBUG
    GLint matrixMode = 0;
    glGetIntegerv(GL_MATRIX_MODE, &matrixMode);
    assert(matrixMode == GL_MODELVIEW && "placement is formed on the modelview stack");
#endif

    // The files' results are not needed: an unreadable mesh stays empty and simply draws
    // nothing, so the demonstration runs on with what it has.
    groundMesh.Load("data/ground.sos");
    groundMesh.Scale(0.04f);
    groundMesh.TranslateGlobal(0.0f, -5.0f, 0.0f);
    groundMesh.BakeTransform();
    groundMesh.texture = &grassTexture;
    scene.AddMesh(&groundMesh);

    CreateBox(boxMesh, Vec3(-0.8f, 0.7f, 0.0f), 0.5f, 0.5f, 0.5f);
    boxMesh.colour = Colour{0.6f, 0.6f, 0.1f, 1.0f};
    scene.AddMesh(&boxMesh);

    // Baked, so the casters' matrices stay the identity and the light needs no conversion.
    modelError.clear();
    if (modelPath.empty() || !LoadModel(modelPath.c_str(), fighterMesh, &modelError)) {
        if (!modelError.empty()) std::fprintf(stderr, "%s\n", modelError.c_str());
        // Welded and checked as a model of the user's would be (LoadModel): a fighter.sos with
        // seams or holes is counted by its faces' volumes rather than leak through them.
        if (fighterMesh.Load("data/fighter.sos")) {
            fighterMesh.open = !BuildWeldedTopology(fighterMesh).ClosedAndConsistent();
        }
        fighterMesh.Scale(0.0066666668f);
        fighterMesh.TranslateGlobal(0.0f, 1.7f, 0.0f);
        fighterMesh.BakeTransform();
        fighterMesh.colour = Colour{0.8f, 0.0f, 0.0f, 1.0f};
    }
    scene.AddMesh(&fighterMesh);

    // Normalised when start-up applies the light.
    sceneLight.SetPosition(12.0f, 15.0f, 10.0f, false);
    sceneLight.SetColours(Colour{0.2f, 0.2f, 0.2f, 1.0f}, Colour{0.9f, 0.9f, 0.9f, 1.0f},
                          Colour{0.4f, 0.4f, 0.4f, 1.0f});
    scene.AddLight(&sceneLight);

    freeCamera.TranslateGlobal(0.0f, -2.0f, -10.0f);  // eye at (0, 2, 10), looking along -z
    topCamera.TranslateGlobal(0.0f, -10.0f, 0.0f);
    topCamera.RotateLocal(90.0f, 1.0f, 0.0f, 0.0f);  // straight down, world -z up on screen

    activeCamera = &freeCamera;
    scene.SetCamera(&freeCamera);

    // The fighter and then the box cast shadows; the origin markers are drawn under the scene.
    shadowRenderer.SetScene(&scene);
    shadowRenderer.SetCasters({&fighterMesh, &boxMesh});
    UpdateRendererLights();
    return true;
}

void PlaceFreeCamera(float x, float y, float z, float yaw, float pitch) {
    freeCamera.SetIdentity();
    freeCamera.ResetPitch();
    freeCamera.TranslateGlobal(-x, -y, -z);
    freeCamera.Yaw(yaw);
    freeCamera.AddPitch(pitch);
}

void AddFighterRow(int count) {
    static std::vector<std::unique_ptr<Mesh>> copies;
    std::vector<Mesh*> casters = shadowRenderer.Casters();
    for (int i = 1; i <= count; ++i) {
        auto copy = std::make_unique<Mesh>(fighterMesh);
        for (Vertex& v : copy->vertices) v.position.x += 5.0f * float(i);
        copy->MarkChanged();
        scene.AddMesh(copy.get());
        casters.push_back(copy.get());
        copies.push_back(std::move(copy));
    }
    shadowRenderer.SetCasters(std::move(casters));
    volumesDirty = true;
}
