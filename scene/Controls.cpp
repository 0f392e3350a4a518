/*
 * Holds the shared display options and texts; UpdateStatusLine must run again after an option
 * changes for the texts to follow.
 */
#include "scene/Controls.h"

#include <cstdio>

#include "scene/RenderOptions.h"

RenderOptions renderOptions;
bool overlayVisible = true;
char renderText[8];
char lightsText[4];
char fogText[4];
char statusLine[44];

platform::Point cursorCentre;
float mouseSensitivity = 0.0625f;

void ProcessControls() {}

void UpdateStatusLine() {
    std::snprintf(lightsText, sizeof lightsText, "%s", renderOptions.lighting ? "ON " : "OFF");
    std::snprintf(fogText, sizeof fogText, "%s", renderOptions.fog ? "ON" : "OFF");
    const char* render = "FLAT";
    // Wireframe takes precedence, so texturing shows only when it is off.
    if (renderOptions.wireframe) {
        render = "WIRE";
    } else if (renderOptions.texturing) {
        render = "TEXTURE";
    }
    std::snprintf(renderText, sizeof renderText, "%s", render);
    // Padding keeps the line at 34 characters whatever the words.
    std::snprintf(statusLine, sizeof statusLine, " RENDER:%-7s LIGHTS:%-3s FOG:%-3s", renderText,
                  lightsText, fogText);
}
