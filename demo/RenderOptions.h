// The user's render options and the texts of the status line that shows them.
#pragma once

struct RenderOptions {
    bool lighting = true;
    bool fog = false;
    bool wireframe = false;
    bool texturing = true;
    bool shadows = false;
    bool animateLight = false;
    bool mouseLook = true;
    bool hideScene = false;
};

extern RenderOptions renderOptions;
extern bool overlayVisible;  // the bar with the frame rate and the status line

extern char renderText[8];   // "WIRE", "TEXTURE" or "FLAT"
extern char lightsText[4];   // "ON " or "OFF"
extern char fogText[4];      // "ON" or "OFF"
extern char statusLine[44];  // always 34 characters, fields at fixed places
