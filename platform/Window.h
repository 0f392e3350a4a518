// Windows of the layer: registered classes with a procedure and a background colour, top-level
// windows with an owner and a style, OpenGL pixel formats and rendering contexts, buffer swap
// and fullscreen display modes. All calls run on the program's one thread.
#pragma once

#include <cstdint>

#include "platform/Handles.h"
#include "platform/Messages.h"

namespace platform {

// A procedure receives every message of its windows, also those sent synchronously from inside
// CreateWindow (Size), ShowWindow and SetFocus (Activate).
using WindowProcedure = std::intptr_t (*)(WindowHandle window, const Message& message);

struct Colour8 {
    std::uint8_t red;
    std::uint8_t green;
    std::uint8_t blue;
};

struct WindowClass {
    const char* name;  // at most 63 characters
    InstanceHandle instance;
    WindowProcedure procedure;
    bool hasBackground;  // Paint fills the client area with background; GL windows have none
    Colour8 background;
};

// The token that owns this program's window classes. Never null.
InstanceHandle ProgramInstance();

// Connects to the window system once for the process; every call below that needs it does so
// on first use. Without SDL_VIDEODRIVER only the displays named by DISPLAY and WAYLAND_DISPLAY
// are tried, never SDL's offscreen driver (which must be asked for by name). False when none
// can be opened: one line on stderr says what is missing and how to run headless, and later
// calls fail at once without a word.
bool ConnectDisplay();

// False when a class of that name is already registered for the instance, or on a bad argument.
bool RegisterWindowClass(const WindowClass& windowClass);
// False when no such class is registered or a window of it still exists.
bool UnregisterWindowClass(const char* name, InstanceHandle instance);
bool IsWindowClassRegistered(const char* name, InstanceHandle instance);

enum class WindowStyle {
    Overlapped,    // caption, close box, resizable frame: a normal top-level window
    Popup,         // no frame; fullscreen once a display mode has been changed
    CaptionClose,  // caption and close box, fixed size
};

struct Rect {
    std::int32_t left;
    std::int32_t top;
    std::int32_t right;
    std::int32_t bottom;
};

// Widens a client rectangle to the outer rectangle of a window of that style. Frames are drawn
// by the window manager outside what SDL calls the window, so the frame here is empty for every
// style and CreateWindow's size is the client size.
void AdjustWindowRect(Rect& rect, WindowStyle style);

struct PixelFormat {
    int colorBits;  // 32 and 24 ask for 8 bits per channel, 16 for 5-6-5
    int depthBits;
    int stencilBits;
    bool doubleBuffer;
};

struct WindowDescription {
    const char* className;  // a registered class
    InstanceHandle instance;
    const char* title;
    WindowStyle style;
    int x;
    int y;
    int width;  // outer size, from AdjustWindowRect
    int height;
    WindowHandle owner;              // may be null; message boxes and dialogs stand over it
    const PixelFormat* pixelFormat;  // null for a window that OpenGL never draws into
};

// Creates the window hidden and sends it one Size message with its client size. Null when the
// class is unknown, the size is not positive, or the window system refuses (for a GL window:
// no visual with the pixel format); the reason goes to stderr.
WindowHandle CreateWindow(const WindowDescription& description);
// Destroys the window and drops its queued messages; windows it owned lose their owner.
// Null or an already destroyed handle is ignored; returns whether a window was destroyed.
bool DestroyWindow(WindowHandle window);
bool IsWindow(WindowHandle window);

// Show makes the window visible and active (an Activate message unless it already was).
void ShowWindow(WindowHandle window, bool show);
void SetForegroundWindow(WindowHandle window);
// Gives the window the keyboard focus and makes it the active window.
void SetFocus(WindowHandle window);
bool GetClientSize(WindowHandle window, int& width, int& height);
// The class background over the whole client area; nothing for a window without background.
// Whatever GL context was current stays current.
void PaintWindow(WindowHandle window);

// The drawable of a GL window; null for a window made without a pixel format.
DeviceContextHandle GetDeviceContext(WindowHandle window);
void ReleaseDeviceContext(WindowHandle window, DeviceContextHandle deviceContext);

// A rendering context for the device context's pixel format. Null on failure (reason on
// stderr). MakeCurrent with null for both releases the current context.
GLContextHandle CreateGLContext(DeviceContextHandle deviceContext);
bool MakeCurrent(DeviceContextHandle deviceContext, GLContextHandle context);
// The context current on this thread, or null.
GLContextHandle CurrentGLContext();
void DeleteGLContext(GLContextHandle context);
void SwapBuffers(DeviceContextHandle deviceContext);
// The swap interval through the window system's swap-control extension; false if unsupported.
bool SetSwapInterval(int interval);
// Whether the current context's window system can set a swap interval (GLX or EGL swap
// control). Asks by setting the interval it already has, so nothing changes. False without a
// current context.
bool IsSwapControlSupported();
// The current context's swap interval; 0 when unknown.
int GetSwapInterval();

// Changes the display to exactly width x height at colorBits (32 and 24 both match the usual
// 24-bit colour mode). False, with nothing changed, when the display has no such mode. While a
// mode is in force, Popup windows are fullscreen in it.
bool ChangeDisplayMode(int width, int height, int colorBits);
// Returns to the desktop's own mode; fullscreen windows become windowed again.
void RestoreDisplayMode();
// Size of the desktop of the first display; false when no display can be queried.
bool GetDesktopSize(int& width, int& height);

}  // namespace platform
