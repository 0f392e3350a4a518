/*
 * Keeps the cursor's show count, a fallback position and the summed mouse motion as file-wide
 * state. NoteMouseMotion feeds the sum and, after a failed warp, the position GetCursorPos then
 * returns.
 */
#include "platform/Cursor.h"

#include "platform/WindowInternal.h"

namespace platform {
namespace {
int showCount = 0;
// Where the cursor cannot be warped, our own position stands in for the real one.
bool ownPosition = false;
Point position{0, 0};
Point motion{0, 0};  // summed since the last TakeMouseMotion
bool relativeRequested = false;
}  // namespace

int ShowCursor(bool show) {
    // Counted even without video; from 0, two hides give -2, and one show leaves -1, still hidden.
    showCount += show ? 1 : -1;
    if (EnsureVideo()) SDL_ShowCursor(showCount >= 0 ? SDL_ENABLE : SDL_DISABLE);
    return showCount;
}

Point GetCursorPos() {
    if (ownPosition || !EnsureVideo()) return position;
    Point p{};
    SDL_GetGlobalMouseState(&p.x, &p.y);
    return p;
}

void SetCursorPos(int x, int y) {
    // Decided anew on each call, so a later successful warp returns GetCursorPos to SDL's reading.
    ownPosition = !EnsureVideo() || SDL_WarpMouseGlobal(x, y) != 0;
    position = Point{x, y};
}

void NoteMouseMotion(int dx, int dy) {
    motion.x += dx;
    motion.y += dy;
    if (!ownPosition) return;
    position.x += dx;
    position.y += dy;
}

bool SetRelativeMouse(bool on) {
    relativeRequested = on;
    return EnsureVideo() && SDL_SetRelativeMouseMode(on ? SDL_TRUE : SDL_FALSE) == 0;
}

void TakeMouseMotion(int& dx, int& dy) {
    dx = motion.x;
    dy = motion.y;
    motion = Point{0, 0};
}

bool RelativeMouseRequested() { return relativeRequested; }

}  // namespace platform
