// One OpenGL fixed-function light. For a directional light, matrix is a rotation whose third
// column is the direction towards the light, so turning the matrix turns the light.
#pragma once

#include <cstdint>

#include "scene/SceneObject.h"

class Light : public SceneObject {
public:
    Light();  // OpenGL's light-0 defaults; no OpenGL call

    Vec3 GetPosition() override;  // x, y, z of lightPosition as stored (not negated)

    void SetDefaults();
    void SetPosition(float x, float y, float z, bool positional);
    void SetColours(const Colour& ambient, const Colour& diffuse, const Colour& specular);
    void SetSpot(float x, float y, float z, float cutoff, float exponent);
    void SetAttenuation(float constant, float linear, float quadratic);

    // The GL operations below need a current context with GL_MODELVIEW as the matrix mode.
    // Claims the first OpenGL light that is not enabled and enables it; false (lightId kept)
    // when all are taken.
    bool Enable();
    void Disable();
    // Sends every parameter (the position as stored, under the current modelview), then
    // normalises a directional light's x, y, z in place and sets matrix to the rotation carrying
    // +z onto it; a spot light gets T(position) times the rotation carrying -z onto its
    // direction. Leaves the modelview holding matrix. A zero direction is left as it is.
    void Apply();
    // Loads the camera's view and re-sends the position (and a spot's direction), so the light
    // stays fixed in the world. Leaves the camera's view on the modelview.
    void ApplyPosition(Camera& camera);
    // A directional light's x, y, z := the third column of matrix; a positional light is kept.
    void UpdateDirectionFromMatrix();

    std::uint32_t lightId;  // GL_LIGHT0 + i
    float lightPosition[4];
    bool positional;
    Colour ambient;
    Colour diffuse;
    Colour specular;
    Vec3 spotDirection;
    float spotCutoff;
    float spotExponent;
    float constantAttenuation;
    float linearAttenuation;
    float quadraticAttenuation;
};
