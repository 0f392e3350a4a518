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

}  // namespace platform
