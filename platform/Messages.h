// The message queue of the layer: SDL events translated into the messages the window
// procedures expect, plus a small queue of our own for posted messages and the quit message.
#pragma once

#include <cstdint>

#include "platform/Handles.h"

namespace platform {

enum class MessageKind {
    Size,             // width, height: the new client size; 0 x 0 when minimised
    Activate,         // active, minimised: sent only when either changes
    KeyDown,          // key: virtual-key code; auto-repeat sends it again
    KeyUp,            // key
    SystemKeyDown,    // key: Alt, F10 or any key while Alt is held; never a KeyDown
    SystemKeyUp,      // key
    Close,            // the user asked to close the window (close box, window manager)
    RightButtonDown,  // x, y: client coordinates
    Paint,            // the client area needs drawing again
    Quit,             // exitCode: posted by PostQuit; window is null
};

struct Message {
    MessageKind kind;
    WindowHandle window;  // the window whose procedure receives it
    int key;
    int width;
    int height;
    bool active;
    bool minimised;
    int x;
    int y;
    int exitCode;
};

// Takes at most one message without waiting: posted messages first, then pending window-system
// events, then the quit message once PostQuit was called. Events that make no message (mouse
// motion, text input, ...) are consumed on the way. False when nothing is waiting.
bool PeekMessage(Message& message);

// Hands the message to the procedure of its window and returns the procedure's result. A
// message for a window destroyed since it was queued, or a Quit message, returns 0 unhandled.
std::intptr_t DispatchMessage(const Message& message);

// Appends a message to our queue; it is returned by PeekMessage before any window-system event.
// False when the queue (256 messages) is full.
bool PostMessage(const Message& message);

// Asks the loop to end: PeekMessage returns a Quit message with this code when no other message
// is waiting. Repeated calls keep the latest code.
void PostQuit(int exitCode);

// What a procedure returns for a message it does not handle itself. Paint paints the class
// background; Close does nothing (the owner decides when a window goes).
std::intptr_t DefaultProcedure(WindowHandle window, const Message& message);

// Real SDL events for tests (which may not include SDL): each call pushes one event onto SDL's
// queue as the window system would deliver it to window. For KeyDown/KeyUp, a is a virtual-key
// code (b non-zero marks an auto-repeat); for Resized, a and b are the new client size; for
// RightButtonDown, LeftButtonDown/Up and MouseMotion, a and b are the position in client
// coordinates (MouseMotion: the relative motion).
// False when SDL refused the event or the key has no SDL counterpart.
enum class TestEvent {
    KeyDown,
    KeyUp,
    Shown,
    FocusGained,
    FocusLost,
    Minimised,
    Restored,
    Resized,
    Close,
    Exposed,
    RightButtonDown,
    LeftButtonDown,
    LeftButtonUp,
    MouseMotion,
};
bool PushTestEvent(WindowHandle window, TestEvent event, int a = 0, int b = 0);

}  // namespace platform
