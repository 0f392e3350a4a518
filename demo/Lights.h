// The demonstration's lights beyond the composed one. K turns the scene's light from directional
// (as composed) to a point light and to a spot light and back; + and - add and remove extra
// point lights, each in a colour of its own, which circle the scene at their own heights while
// the light turns; --light on the tools' command lines replaces the composed light. Every
// positional light is drawn as a small marker in its colour.
#pragma once

#include <string>
#include <vector>

#include "render/ShadowRenderer.h"
#include "scene/Light.h"

enum class SceneLightKind { Directional, Point, Spot };
extern SceneLightKind sceneLightKind;  // directional at start

// At most this many lights in all, the composed one among them: OpenGL's light slots.
inline constexpr int kMaxSceneLights = render::kMaxLights;
extern Light extraLights[kMaxSceneLights - 1];
extern int extraLightCount;

// The scene's light: directional along its direction, a point light 6 units from the origin
// along it, or a spot light there aimed at the origin with a 40 degree cutoff. Needs the
// context InitGL needs (the light is applied again).
void CycleSceneLightKind();
// The next extra light, or the last one away; false when there is no room or none. Need a
// current context.
bool AddExtraLight();
bool RemoveExtraLight();

// After each step of the light animation: the positional lights turn by `angle` degrees about
// the vertical, like the scene's light.
void TurnPositionalLights(float angle);

// Hands the scene's lights (the composed one, then the extras) and the boxes of what is drawn
// under the scene (the origin markers and the light markers) to the renderer.
void UpdateRendererLights();

// A small sphere in each positional light's diffuse colour, unlit and untextured, through the
// active camera.
void DrawLightMarkers();

// What --light asks for: "directional:X,Y,Z" (towards the light), "point:X,Y,Z[,RANGE]",
// "spot:X,Y,Z,DX,DY,DZ,CUTOFF" (the direction it points, the cutoff in degrees).
struct LightSetting {
    SceneLightKind kind = SceneLightKind::Directional;
    float at[3] = {0.0f, 0.0f, 0.0f};
    float direction[3] = {0.0f, 0.0f, -1.0f};
    float range = 0.0f;  // 0: no range
    float cutoff = 180.0f;
};
// False, with the reason in `error`, for text of no such form.
bool ParseLightSetting(const std::string& text, LightSetting& setting, std::string& error);
// Replaces the composed light by these, in order (at most kMaxSceneLights), with its colours,
// each light's share of them divided evenly. Needs the composed scene and a current context.
void UseLights(const std::vector<LightSetting>& settings);
