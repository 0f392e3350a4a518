// The one top-level window everything is drawn in, with its rendering context and, in
// fullscreen mode, the display mode it changed. Its procedure fills keyStates, tracks
// minimising, ends the program on Escape or close and toggles the extensions window.
#pragma once

#include <cstdint>

#include "platform/Handles.h"
#include "platform/Messages.h"
#include "platform/Window.h"

// A plain record: the single instance has static lifetime and starts zeroed.
class GLWindow {
public:
    // Opens a width x height client area (title: at most 55 characters, longer is cut) with a
    // double-buffered pixel format of colorBits colour, depth 24 and stencil 8, and makes its
    // context current. fullscreen first changes the display mode to width x height x
    // colorBits; when the display refuses, the user is asked whether to go on windowed at the
    // same size. False when the class cannot be registered, the user says No, or the window or
    // its context cannot be made; the window is then torn down (the class may remain until
    // the caller's Destroy). Shows no message itself except that question.
    bool Create(const char* title, int width, int height, int colorBits, bool fullscreen);

    // Frees the display lists, restores the display mode, releases context, window and class.
    // Each release happens once: running it again, or after a failed Create, does nothing more.
    void Destroy();

    // Re-create the window in the other mode with the stored title and colorBits, then
    // re-initialise the rendering state (the scene is kept; InitGL's result is not examined).
    // True when already in that mode; false when the new window cannot be made, which leaves
    // no window.
    bool SwitchToWindowed(int width, int height);
    bool SwitchToFullscreen(int width, int height);
    bool SwitchToDesktopFullscreen();

    platform::Rect rect;  // outer rectangle of the window at creation
    std::int32_t width;   // client size, 0 x 0 while minimised
    std::int32_t height;
    platform::InstanceHandle instance;
    platform::WindowHandle window;
    platform::GLContextHandle renderContext;
    platform::DeviceContextHandle deviceContext;  // set once the context is current
    bool fullscreen;  // the display mode was changed and must be restored
    bool active;      // not minimised: frames are rendered only while set
    std::int32_t colorBits;
    char title[56];
};

extern GLWindow mainWindow;

// Indexed by virtual-key code: 1 while the key is held. The controls may write 0 to consume.
extern std::int32_t keyStates[256];
// Indexed likewise: set by every key-down message (auto-repeat too) and cleared only by the
// controls when they take the press, so that a key pressed and released between two frames
// still counts once after its keyStates entry has gone back to 0.
extern bool keyPresses[256];

// Viewport and a 60-degree perspective (near 0.2, far 50) for a client size, stored in
// mainWindow. A height of 0 (minimised) is taken as 1 for the aspect ratio only. Harmless
// before a rendering context exists.
void ResizeView(int width, int height);

// The procedure of the "OpenGL" window class.
std::intptr_t GLWindowProcedure(platform::WindowHandle window, const platform::Message& message);
