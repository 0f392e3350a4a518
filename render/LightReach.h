// Where a light's light can go: a point or spot light's range (how far its attenuation lets it
// light anything at 8 bits a colour), a spot light's cone, and the box that holds all it can
// light, so that its counting and its light are limited to there.
#pragma once

#include "render/ShadowRenderer.h"
#include "scene/Light.h"

namespace render {

// The distance at which the light's attenuation 1 / (c + l d + q d^2) falls to 1/256 of its
// strength: nothing beyond it shows its light. Infinite without linear or quadratic
// attenuation, and for a directional light.
float RangeOf(const Light& light);

struct LightReach {
    bool positional = false;
    Vec3 position;           // a positional light's, in the world
    float range = 0.0f;      // RangeOf
    bool spot = false;       // a cone of less than a half-space
    Vec3 axis;               // a spot light's direction, of unit length
    double halfAngle = 0.0;  // radians
    bool bounded = false;    // everything the light can light lies in box
    Box box;
};

// For a light placed as Light::Apply and ApplyPosition leave it (position and spot direction in
// the world), within the scene's bounds.
LightReach ReachOf(Light& light, const Box& scene);

// Whether the light can light nothing of the box: the box lies beyond its range or wholly
// outside its cone. A caster in such a box casts no shadow of that light.
bool LightsNothingOf(const LightReach& reach, const Box& box);

}  // namespace render
