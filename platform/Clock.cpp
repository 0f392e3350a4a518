#include "platform/Clock.h"

#include <SDL.h>

namespace platform {
namespace {
ClockSource clockOverride = nullptr;
}

std::uint32_t TimeMs() {
    if (clockOverride != nullptr) return clockOverride();
    // SDL_GetTicks64 never wraps; the truncation gives the 32-bit wrap callers expect.
    return static_cast<std::uint32_t>(SDL_GetTicks64());
}

void SetClockOverride(ClockSource source) { clockOverride = source; }

}  // namespace platform
