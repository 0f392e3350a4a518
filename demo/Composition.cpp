#include "demo/Composition.h"

#include <GL/gl.h>

#include <cassert>
#include <memory>
#include <vector>

#include "demo/FrameRendering.h"
#include "demo/ShadowCounting.h"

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

    boxMesh.CreateBox(Vec3(-0.8f, 0.7f, 0.0f), 0.5f, 0.5f, 0.5f);
    boxMesh.colour = Colour{0.6f, 0.6f, 0.1f, 1.0f};
    scene.AddMesh(&boxMesh);

    // Baked, so the casters' matrices stay the identity and the light needs no conversion.
    fighterMesh.Load("data/fighter.sos");
    fighterMesh.Scale(0.0066666668f);
    fighterMesh.TranslateGlobal(0.0f, 1.7f, 0.0f);
    fighterMesh.BakeTransform();
    fighterMesh.colour = Colour{0.8f, 0.0f, 0.0f, 1.0f};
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
    for (int i = 1; i <= count; ++i) {
        auto copy = std::make_unique<Mesh>(fighterMesh);
        for (Vertex& v : copy->vertices) v.position.x += 5.0f * float(i);
        scene.AddMesh(copy.get());
        shadowCasters.push_back(copy.get());
        copies.push_back(std::move(copy));
    }
    volumesDirty = true;
}
