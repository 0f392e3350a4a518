/*
 * Keeps the scene's lights: one scene light whose kind can be cycled, and a stack of extra lights
 * in a fixed array. Place turns a LightSetting into a light's position, cone and attenuation, both
 * for the keys and for settings parsed from text. Functions that add, remove or move lights end in
 * UpdateRendererLights, which gives the renderer the current list and the boxes round the markers.
 * Since the scene and the renderer are given pointers into the array, entries stay at fixed
 * addresses and leave only from the end.
 */
#include "demo/Lights.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "demo/Composition.h"
#include "demo/FrameRendering.h"
#include "demo/Overlay.h"

SceneLightKind sceneLightKind = SceneLightKind::Directional;
// The entries below extraLightCount are in use; an entry's index also picks its colour and its
// place on the circle.
Light extraLights[kMaxSceneLights - 1];
int extraLightCount = 0;

namespace {

constexpr float kPointDistance = 6.0f;  // from the origin, where K puts the point and spot light
constexpr float kSpotCutoff = 40.0f;
constexpr float kMarkerScale = 0.3f;  // of the origin's marker sphere, radius 0.3
constexpr float kExtraRadius = 3.5f;  // of the circles the extra lights keep to

// The extra lights' colours, each light's diffuse colour at full strength.
constexpr float kExtraColours[kMaxSceneLights - 1][3] = {
    {1.0f, 0.55f, 0.1f},  {0.1f, 0.8f, 1.0f}, {0.9f, 0.2f, 0.9f},  {0.3f, 1.0f, 0.3f},
    {0.35f, 0.45f, 1.0f}, {1.0f, 1.0f, 0.3f}, {1.0f, 0.4f, 0.55f},
};

// The origin markers (axes to 1, a sphere of 0.3) and a box round each light marker.
render::Box underlay[1 + kMaxSceneLights];
// Static, so that the span handed to the renderer does not refer to a local array that is gone
// after the call.
Light* lightList[kMaxSceneLights];

// A vector of length 0 has no direction and gives straight up instead of a division by 0; the
// negated test catches NaN as well.
Vec3 Unit(const Vec3& v) {
    const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    if (!(length > 0.0f)) return Vec3(0.0f, 1.0f, 0.0f);
    return Vec3(v.x / length, v.y / length, v.z / length);
}

// Quadratic attenuation that brings a light down to 1/256 of its strength at `range`.
void SetRange(Light& light, float range) {
    // With a range of 10 the quadratic factor is 2.55, so at distance 10 the divisor is 1 + 2.55 *
    // 100 = 256. A range of 0 means no attenuation at all.
    if (range > 0.0f) {
        light.SetAttenuation(1.0f, 0.0f, 255.0f / (range * range));
    } else {
        light.SetAttenuation(1.0f, 0.0f, 0.0f);
    }
}

// A turn of 90 degrees takes (1, 0, 0) to (0, 0, -1); the height y never changes.
Vec3 Turned(const Vec3& v, float degrees) {
    // As glRotatef(degrees, 0, 1, 0): counter-clockwise seen from above.
    const double a = double(degrees) * 3.14159265358979323846 / 180.0;
    const double c = std::cos(a), s = std::sin(a);
    return Vec3(float(c * v.x + s * v.z), v.y, float(-s * v.x + c * v.z));
}

void Place(Light& light, const LightSetting& setting) {
    const Vec3 at(setting.at[0], setting.at[1], setting.at[2]);
    // For a directional light the three numbers are the direction towards the light, not a place,
    // so it gets no range.
    if (setting.kind == SceneLightKind::Directional) {
        light.SetPosition(at.x, at.y, at.z, false);
        SetRange(light, 0.0f);
        return;
    }
    light.SetPosition(at.x, at.y, at.z, true);
    const Vec3 d = Unit(Vec3(setting.direction[0], setting.direction[1], setting.direction[2]));
    // 180 is OpenGL's value for a light without a cone, which makes a point light shine all round.
    light.SetSpot(d.x, d.y, d.z, setting.kind == SceneLightKind::Spot ? setting.cutoff : 180.0f,
                  0.0f);
    SetRange(light, setting.range);
}

Colour Share(const Colour& c, float share) {
    return Colour{c.red * share, c.green * share, c.blue * share, c.alpha};
}

}  // namespace

// Must run after each change to the number, kind or place of the lights. The scene light comes
// first, so index 0 is valid even when no extra light is left.
void UpdateRendererLights() {
    int count = 0;
    lightList[count++] = &sceneLight;
    for (int i = 0; i < extraLightCount; ++i) lightList[count++] = &extraLights[i];
    shadowRenderer.SetLights(std::span<Light* const>(lightList, std::size_t(count)));
    // Removing lights can leave the viewed index past the end of the list; the view then goes back
    // to the scene light.
    if (shadowRenderer.options.viewedLight >= count) shadowRenderer.options.viewedLight = 0;

    int boxes = 0;
    underlay[boxes++] = {Vec3(-0.3f, -0.3f, -0.3f), Vec3(1.0f, 1.0f, 1.0f)};
    // The marker sphere's radius after scaling, 0.3 * 0.3 = 0.09, so the box encloses it exactly.
    const float r = 0.3f * kMarkerScale;
    for (int i = 0; i < count; ++i) {
        // A directional light has no place in the scene and no marker, so it needs no box.
        if (!lightList[i]->positional) continue;
        const Vec3 p = lightList[i]->GetPosition();
        underlay[boxes++] = {Vec3(p.x - r, p.y - r, p.z - r), Vec3(p.x + r, p.y + r, p.z + r)};
    }
    shadowRenderer.SetUnderlay(std::span<const render::Box>(underlay, std::size_t(boxes)));
}

// Keeps the light on the same side of the origin through the cycle. A direction of (0, 1, 0)
// becomes a point light at (0, 6, 0), then a spot there pointing along (0, -1, 0), then the
// direction (0, 1, 0) again.
void CycleSceneLightKind() {
    const Vec3 at = sceneLight.GetPosition();
    const Vec3 towards = Unit(at);  // from the origin to the light
    LightSetting setting;
    setting.kind = sceneLightKind == SceneLightKind::Directional ? SceneLightKind::Point
                   : sceneLightKind == SceneLightKind::Point     ? SceneLightKind::Spot
                                                                 : SceneLightKind::Directional;
    const float distance = setting.kind == SceneLightKind::Directional ? 1.0f : kPointDistance;
    setting.at[0] = towards.x * distance;
    setting.at[1] = towards.y * distance;
    setting.at[2] = towards.z * distance;
    setting.direction[0] = -towards.x;
    setting.direction[1] = -towards.y;
    setting.direction[2] = -towards.z;
    setting.cutoff = kSpotCutoff;
    Place(sceneLight, setting);
    sceneLight.Apply();
    sceneLightKind = setting.kind;
    // The silhouettes depend on where the light is, so the old ones no longer fit.
    volumesDirty = true;
    UpdateRendererLights();
}

bool AddExtraLight() {
    if (extraLightCount >= kMaxSceneLights - 1) return false;
    Light& light = extraLights[extraLightCount];
    light.SetDefaults();
    // The count has not been raised yet, so a failure here leaves the list as it was.
    if (!light.Enable()) return false;  // every light slot of the context is taken
    const int k = extraLightCount;
    const float* c = kExtraColours[k];
    // The ambient part is black, so that another light does not brighten the shadows everywhere.
    // The first light gets the diffuse colour (0.6, 0.33, 0.06).
    light.SetColours(Colour{0.0f, 0.0f, 0.0f, 1.0f},
                     Colour{0.6f * c[0], 0.6f * c[1], 0.6f * c[2], 1.0f},
                     Colour{0.2f * c[0], 0.2f * c[1], 0.2f * c[2], 1.0f});
    LightSetting setting;
    setting.kind = SceneLightKind::Point;
    // Steps of 45 degrees starting at 20 keep the lights apart: the first stands at about (3.29,
    // 4.5, 1.20), the second at 65 degrees and 0.4 higher.
    const double angle = (45.0 * k + 20.0) * 3.14159265358979323846 / 180.0;
    setting.at[0] = float(kExtraRadius * std::cos(angle));
    setting.at[1] = 4.5f + 0.4f * float(k);  // over the casters: their shadows fall on the ground
    setting.at[2] = float(kExtraRadius * std::sin(angle));
    Place(light, setting);
    light.Apply();
    scene.AddLight(&light);
    // Counted before the update below, which passes on only the first extraLightCount entries.
    ++extraLightCount;
    UpdateRendererLights();
    return true;
}

// Takes the light added last, so the entries in use stay without gaps. Returns false when there is
// none, which ends the loop in UseLights.
bool RemoveExtraLight() {
    if (extraLightCount == 0) return false;
    Light& light = extraLights[--extraLightCount];
    light.Disable();
    scene.lights.erase(std::remove(scene.lights.begin(), scene.lights.end(), &light),
                       scene.lights.end());
    UpdateRendererLights();
    return true;
}

void TurnPositionalLights(float angle) {
    // Index -1 stands for the scene light, so that one loop serves it and the extra lights.
    for (int i = -1; i < extraLightCount; ++i) {
        Light& light = i < 0 ? sceneLight : extraLights[i];
        if (!light.positional) continue;
        const Vec3 p = Turned(light.GetPosition(), angle);
        light.lightPosition[0] = p.x;
        light.lightPosition[1] = p.y;
        light.lightPosition[2] = p.z;
        // The cone turns with the position, so a spot aimed at the origin stays aimed at it: at
        // (6, 0, 0) pointing along (-1, 0, 0), a turn of 90 degrees gives (0, 0, -6) and (0, 0,
        // 1).
        light.spotDirection = Turned(light.spotDirection, angle);
    }
    UpdateRendererLights();
}

void DrawLightMarkers() {
    bool any = sceneLight.positional || extraLightCount > 0;
    if (!any) return;
    // The lighting group keeps the material: with colour material on, the markers' colours
    // would otherwise stay in it, and the next mesh drawn in white would not set it back.
    glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT | GL_LIGHTING_BIT);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    for (int i = -1; i < extraLightCount; ++i) {
        Light& light = i < 0 ? sceneLight : extraLights[i];
        if (!light.positional) continue;
        const Vec3 p = light.GetPosition();
        // Each marker starts again from the camera's transform, otherwise the moves and scales
        // would add up. The attribute stack does not hold matrices, so the modelview matrix is
        // left at the last marker drawn.
        glLoadIdentity();
        activeCamera->ApplyTransform();
        glTranslatef(p.x, p.y, p.z);
        glScalef(kMarkerScale, kMarkerScale, kMarkerScale);
        glColor3fv(light.diffuse.Data());
        glCallList(markerListBase + 1);
    }
    glPopAttrib();
}

// Reads the kind before the colon and the numbers after it, then checks their count and ranges for
// that kind. On failure error names the text and what was expected, and setting may already be
// partly filled.
bool ParseLightSetting(const std::string& text, LightSetting& setting, std::string& error) {
    const std::size_t colon = text.find(':');
    const std::string kind = text.substr(0, colon);
    std::vector<float> values;
    if (colon != std::string::npos) {
        const char* at = text.c_str() + colon + 1;
        for (;;) {
            char* end = nullptr;
            const float v = std::strtof(at, &end);
            // Also refuses an empty number, as after the last comma of "point:1,2,3,", and
            // infinity or NaN.
            if (end == at || !std::isfinite(v)) {
                error = "\"" + text + "\": numbers separated by commas after the kind";
                return false;
            }
            values.push_back(v);
            if (*end == '\0') break;
            if (*end != ',') {
                error = "\"" + text + "\": numbers separated by commas after the kind";
                return false;
            }
            at = end + 1;
        }
    }
    setting = LightSetting{};
    // Without a colon values is empty, so a bare "point" fails here with the expected form as its
    // message.
    auto wants = [&](std::size_t least, std::size_t most, const char* form) {
        if (values.size() >= least && values.size() <= most) return true;
        error = "\"" + text + "\": " + form;
        return false;
    };
    if (kind == "directional") {
        if (!wants(3, 3, "directional:X,Y,Z (towards the light)")) return false;
        setting.kind = SceneLightKind::Directional;
        if (values[0] == 0.0f && values[1] == 0.0f && values[2] == 0.0f) {
            error = "\"" + text + "\": a direction of length 0";
            return false;
        }
    } else if (kind == "point") {
        if (!wants(3, 4, "point:X,Y,Z[,RANGE]")) return false;
        setting.kind = SceneLightKind::Point;
        if (values.size() == 4) {
            if (!(values[3] > 0.0f)) {
                error = "\"" + text + "\": a range above 0";
                return false;
            }
            setting.range = values[3];
        }
    } else if (kind == "spot") {
        if (!wants(7, 7, "spot:X,Y,Z,DX,DY,DZ,CUTOFF (the direction it points, degrees)")) {
            return false;
        }
        setting.kind = SceneLightKind::Spot;
        setting.direction[0] = values[3];
        setting.direction[1] = values[4];
        setting.direction[2] = values[5];
        setting.cutoff = values[6];
        if (!(setting.cutoff > 0.0f && setting.cutoff <= 90.0f)) {
            error = "\"" + text + "\": a cutoff above 0 and at most 90 degrees";
            return false;
        }
        if (values[3] == 0.0f && values[4] == 0.0f && values[5] == 0.0f) {
            error = "\"" + text + "\": a direction of length 0";
            return false;
        }
    } else {
        error = "\"" + text + "\": directional:, point: or spot:";
        return false;
    }
    // Each kind accepted above required at least three values, so these indices exist.
    for (int k = 0; k < 3; ++k) setting.at[k] = values[k];
    return true;
}

void UseLights(const std::vector<LightSetting>& settings) {
    // Starts from the scene light alone, so that extraLights[k - 1] below is the light
    // AddExtraLight has just added.
    while (RemoveExtraLight()) {
    }
    if (settings.empty()) return;
    // Settings beyond the largest number of lights are ignored.
    const std::size_t count = std::min<std::size_t>(settings.size(), kMaxSceneLights);
    // The lights divide the scene light's colours: with four lights a diffuse 0.8 becomes 0.2 for
    // each. The shares are worked out before the loop, because its first pass overwrites the scene
    // light's own colours.
    const float share = 1.0f / float(count);
    const Colour ambient = Share(sceneLight.ambient, share);
    const Colour diffuse = Share(sceneLight.diffuse, share);
    const Colour specular = Share(sceneLight.specular, share);
    for (std::size_t k = 0; k < count; ++k) {
        if (k > 0 && !AddExtraLight()) break;
        Light& light = k == 0 ? sceneLight : extraLights[k - 1];
        Place(light, settings[k]);
        // Replaces the colours AddExtraLight chose, so lights made from settings look alike.
        light.SetColours(ambient, diffuse, specular);
        light.Apply();
        if (k == 0) sceneLightKind = settings[k].kind;
    }
    volumesDirty = true;
    // AddExtraLight updated the renderer while its light still stood at the default place, so the
    // marker boxes are made again from the final positions.
    UpdateRendererLights();
}
