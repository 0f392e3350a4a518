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

    bool Enable();  // claims the first OpenGL light that is not enabled
    void Disable();
    void Apply();   // sends every parameter, normalises a directional light, orients matrix
    void ApplyPosition(Camera& camera);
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
