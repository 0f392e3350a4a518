// Shared by the layer's own sources only: the records behind the handles.
#pragma once

#include <SDL.h>

#include "platform/Window.h"

namespace platform {

struct DeviceContextRecord {
    WindowRecord* window;
};

struct WindowRecord {
    SDL_Window* sdlWindow;
    Uint32 sdlId;
    const WindowClass* windowClass;  // points into the class registry
    WindowProcedure procedure;
    WindowHandle owner;
    WindowStyle style;
    bool gl;
    bool active;     // the last Activate sent
    bool minimised;  // likewise
    DeviceContextRecord deviceContext;
};

// ConnectDisplay: SDL's video subsystem, started on first use and kept for the life of the
// process.
bool EnsureVideo();

// The live window of an SDL window id, or null.
WindowRecord* FindWindowById(Uint32 sdlId);
bool IsLiveWindow(const WindowRecord* window);

// Calls the window's procedure at once, as the system sends messages from inside its calls.
std::intptr_t SendMessage(WindowRecord* window, const Message& message);
// Sends an Activate when (active, minimised) differs from what the window last got.
void SetActivation(WindowRecord* window, bool active, bool minimised);

// Drops queued messages of a window that is going away.
void ForgetQueuedMessages(const WindowRecord* window);

// Mouse motion reaches the cursor's own position where it cannot be warped.
void NoteMouseMotion(int dx, int dy);

// True when message boxes cannot be shown on a display (the offscreen driver).
bool IsHeadless();

}  // namespace platform
