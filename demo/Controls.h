// Per-frame controls: held keys move the active camera, toggle keys flip render options, and
// the mouse turns the free camera while mouse look is on.
#pragma once

#include "platform/Cursor.h"

// Screen point the cursor is returned to after every mouse reading.
extern platform::Point cursorCentre;
extern float mouseSensitivity;  // degrees per pixel

// Reads keyStates, the mouse and frameTime; called once per frame before RenderFrame. Does
// nothing before the scene is composed (no active camera).
void ProcessControls();

// Mouse look from here on: the motion so far is dropped, and unless frames follow the literal
// steps the window system is asked for relative motion (on) or gives the cursor back (off).
void StartMouseMotion(bool on);

// Rebuilds renderText, lightsText, fogText and statusLine from renderOptions.
void UpdateStatusLine();
