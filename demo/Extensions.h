// OpenGL extensions: the whole-word test of the driver's extension list, the swap interval
// from the vertical-sync choice, and the small "OpenGL Extensions" window that the right mouse
// button shows and hides over the GL window (frames pause while it is shown).
#pragma once

#include <cstdint>

#include "platform/Handles.h"
#include "platform/Messages.h"

extern platform::WindowHandle extensionsWindow;  // null while the window does not exist
extern bool extensionsShown;                     // frames pause while it is set

// Whether name is a whole entry of glGetString(GL_EXTENSIONS). An empty name, or one with a
// space, is false without reading the list. Needs a current rendering context; false when the
// driver gives no list.
bool IsExtensionSupported(const char* name);
// The same test over a given list (null: no list). An occurrence counts when it starts the
// list, follows a space, or follows the previous occurrence directly, and ends at a space or
// the end; so "GL_foo" is not found in "GL_foo_bar" alone.
bool IsExtensionSupported(const char* name, const char* extensions);

// vsync: 0 on (interval 1), 1 off (interval 0), 2 leaves the driver's interval. Nothing when
// the window system has no swap control. Needs a current rendering context.
void ApplyVerticalSync(int vsync);

// Registers the class "OpenGLExt" and creates the window hidden, 200 x 200 at (100, 100).
// owner may be null. False, with nothing made, when the class is still registered; false too
// when the window cannot be made (the class then stays registered).
bool CreateExtensionsWindow(platform::WindowHandle owner);
// Shows it with the focus, or hides it. Nothing happens when the window does not exist.
void ShowExtensionsWindow(bool show);
bool ExtensionsWindowExists();
// What its close box does: destroys the window and unregisters the class. extensionsShown is
// left as it is. Nothing when the window does not exist.
void DestroyExtensionsWindow();

// The right button, on the GL window or on the shown extensions window: shows the window
// (creating it, owned by glWindow, when it is gone) and pauses frames, or hides it, resumes
// frames and gives the GL window the focus. While the window is shown the pointer is free:
// mouse look lets it go for the pause and takes it back when the pause ends.
void ToggleExtensionsWindow(platform::WindowHandle glWindow);

// The procedure of the "OpenGLExt" class: paints its background, toggles on the right button
// as above, closes as described above.
std::intptr_t ExtensionsWindowProcedure(platform::WindowHandle window,
                                        const platform::Message& message);
