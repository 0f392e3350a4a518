// The mouse cursor: a show counter and the position on the screen.
#pragma once

namespace platform {

struct Point {
    int x;
    int y;
};

// Counts like the system it stands in for: show adds one, hide subtracts one, and the cursor is
// visible while the count is 0 or more. Returns the new count. Hiding twice needs two shows.
int ShowCursor(bool show);

// Screen coordinates. Where the window system does not let us move the cursor (no display,
// Wayland), the layer keeps a position of its own that SetCursorPos sets and relative mouse
// motion moves, so readings relative to a set point still work.
Point GetCursorPos();
void SetCursorPos(int x, int y);

// Mouse look without reading and moving the cursor each frame, which under X costs two round
// trips to the server: while on, the window system holds the cursor (hidden, kept in the window
// that has the keyboard focus, whichever it is) and reports every motion of the mouse as a
// relative step. False where it cannot; the steps of motion events are summed either way.
// TakeMouseMotion gives the sum since its last call and starts a new one.
bool SetRelativeMouse(bool on);
void TakeMouseMotion(int& dx, int& dy);
// What SetRelativeMouse last asked for, granted or not (the offscreen driver grants nothing).
bool RelativeMouseRequested();

}  // namespace platform
