// The small "OpenGL Extensions" window toggled by the right mouse button, and the swap interval.
#pragma once

#include "platform/Handles.h"

extern platform::WindowHandle extensionsWindow;  // null while the window does not exist
extern bool extensionsShown;                     // frames pause while it is set

// owner may be null. False, with nothing made, when the window class is still registered.
bool CreateExtensionsWindow(platform::WindowHandle owner);
// Nothing happens when the window does not exist.
void ShowExtensionsWindow(bool show);
bool ExtensionsWindowExists();

// The GL window's right button: shows the window (pausing frames) or hides it again.
void ToggleExtensionsWindow(platform::WindowHandle glWindow);

// vsync: 0 on, 1 off, 2 leave the driver's interval. Needs a current rendering context.
void ApplyVerticalSync(int vsync);
