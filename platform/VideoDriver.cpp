#include "platform/VideoDriver.h"

#include <SDL.h>

#include <cstdlib>
#include <cstring>

namespace platform {

void SetEnvironmentDefault(const char* name, const char* value) {
    if (std::getenv(name) != nullptr) return;
#ifdef _WIN32
    _putenv_s(name, value);
#else
    setenv(name, value, 0);
#endif
}

bool OffscreenRequested() {
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    return driver != nullptr && std::strcmp(driver, "offscreen") == 0;
}

void PrepareVideoDriver() {
#ifdef _WIN32
    if (OffscreenRequested()) {
        SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "windows", SDL_HINT_OVERRIDE);
    }
    // In relative mode SDL for Windows pins the cursor to the window's middle, which lies where
    // the window does; the cursor must stay where SetCursorPos puts it, as elsewhere.
    SDL_SetHint(SDL_HINT_MOUSE_RELATIVE_MODE_CENTER, "0");
#endif
}

}  // namespace platform
