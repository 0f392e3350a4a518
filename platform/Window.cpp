#include <malloc.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/VideoDriver.h"
#include "platform/WindowInternal.h"

namespace platform {
namespace {

struct InstanceRecordStorage {
    int unused;
};
const InstanceRecordStorage programInstance{0};

struct ClassEntry {
    std::string name;
    WindowClass windowClass;  // windowClass.name points into name
    int windows;
};

std::vector<std::unique_ptr<ClassEntry>> classes;
std::vector<WindowRecord*> windows;
WindowRecord* activeWindow = nullptr;

bool displayModeInForce = false;
SDL_DisplayMode fullscreenMode{};

ClassEntry* FindClass(const char* name, InstanceHandle instance) {
    for (auto& entry : classes) {
        if (entry->windowClass.instance == instance && entry->name == name) return entry.get();
    }
    return nullptr;
}

ClassEntry* ClassOf(const WindowRecord* window) {
    for (auto& entry : classes) {
        if (&entry->windowClass == window->windowClass) return entry.get();
    }
    return nullptr;
}

bool BitsMatch(int modeBits, int colorBits) {
    if (colorBits == 0) return true;
    if (colorBits == 32 || colorBits == 24) return modeBits == 24 || modeBits == 32;
    if (colorBits == 16 || colorBits == 15) return modeBits == 16 || modeBits == 15;
    return modeBits == colorBits;
}

void EnterFullscreen(WindowRecord* window) {
    SDL_SetWindowDisplayMode(window->sdlWindow, &fullscreenMode);
    SDL_SetWindowFullscreen(window->sdlWindow, SDL_WINDOW_FULLSCREEN);
}

// The software rasteriser wakes every one of its threads for each pass a frame hands it (a
// shadowed frame hands it three) and waits for all of them at its end. At the sizes of this
// program's windows more than eight threads cost more in those hand-offs than they give: with
// fifteen, the shadowed frame ran 15 to 20 % slower. A count the user sets is kept.
void LimitRasteriserThreads() {
    if (std::getenv("LP_NUM_THREADS") != nullptr) return;
    const int threads = std::clamp(SDL_GetCPUCount(), 1, 8);
    char text[8];
    std::snprintf(text, sizeof text, "%d", threads);
    SetEnvironmentDefault("LP_NUM_THREADS", text);
}

const char* ProgramName() {
#ifdef __GLIBC__
    return program_invocation_short_name;
#else
    return "the program";
#endif
}

// The one line said when there is no display: what is missing, and how to run without one.
void SayNoDisplay(const std::string& what) {
    std::fprintf(stderr,
                 "%s: no display: %s; run it on a desktop, or headless under Xvfb: "
                 "xvfb-run -a %s\n",
                 ProgramName(), what.c_str(), ProgramName());
}

#ifndef _WIN32
std::string EnvironmentValue(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}
#endif

// Left to itself, SDL falls back to its offscreen driver when no display answers, and the
// program then waits on windows that nobody can see. So unless a driver is named, only the
// displays that the environment names are tried. Returns what is tried, for the message when
// it fails; empty when there is nothing to try.
std::string ChooseVideoDriver() {
    const char* named = SDL_GetHint(SDL_HINT_VIDEODRIVER);  // the environment variable too
    if (named != nullptr && named[0] != '\0') return std::string("the video driver ") + named;
#ifdef _WIN32
    return "the desktop";
#else
    const std::string x11 = EnvironmentValue("DISPLAY");
    const std::string wayland = EnvironmentValue("WAYLAND_DISPLAY");
    std::string drivers;
    std::string tried;
    if (!x11.empty()) {
        drivers = "x11";
        tried = "DISPLAY=" + x11;
    }
    if (!wayland.empty()) {
        drivers += drivers.empty() ? "wayland" : ",wayland";
        tried += (tried.empty() ? "WAYLAND_DISPLAY=" : ", WAYLAND_DISPLAY=") + wayland;
    }
    if (!drivers.empty()) SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
    return tried;
#endif
}

}  // namespace

bool EnsureVideo() {
    enum class State { Untried, Running, Failed };
    static State state = State::Untried;
    if (state != State::Untried) return state == State::Running;
    state = State::Failed;  // said once; later calls fail quietly
    const std::string tried = ChooseVideoDriver();
    if (tried.empty()) {
        SayNoDisplay("DISPLAY and WAYLAND_DISPLAY are not set");
        return false;
    }
    LimitRasteriserThreads();  // before any GL library is loaded
    // Ctrl-C in a terminal should end the program as usual, not become a window message.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // A fullscreen window that loses the focus to one of our own windows must keep drawing.
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    PrepareVideoDriver();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        SayNoDisplay(tried + " cannot be opened (" + SDL_GetError() + ")");
        return false;
    }
    state = State::Running;
    return true;
}

bool ConnectDisplay() { return EnsureVideo(); }

WindowRecord* FindWindowById(Uint32 sdlId) {
    for (WindowRecord* window : windows) {
        if (window->sdlId == sdlId) return window;
    }
    return nullptr;
}

bool IsLiveWindow(const WindowRecord* window) {
    return window != nullptr && std::find(windows.begin(), windows.end(), window) != windows.end();
}

std::intptr_t SendMessage(WindowRecord* window, const Message& message) {
    if (!IsLiveWindow(window) || window->procedure == nullptr) return 0;
    return window->procedure(window, message);
}

void SetActivation(WindowRecord* window, bool active, bool minimised) {
    if (!IsLiveWindow(window)) return;
    if (active && activeWindow != window) {
        // Only one window is active: the one losing it hears so first.
        WindowRecord* previous = activeWindow;
        activeWindow = window;
        if (previous != nullptr) SetActivation(previous, false, previous->minimised);
    } else if (!active && activeWindow == window) {
        activeWindow = nullptr;
    }
    if (window->active == active && window->minimised == minimised) return;
    window->active = active;
    window->minimised = minimised;
    Message message{};
    message.kind = MessageKind::Activate;
    message.window = window;
    message.active = active;
    message.minimised = minimised;
    SendMessage(window, message);
}

InstanceHandle ProgramInstance() { return reinterpret_cast<InstanceHandle>(&programInstance); }

bool RegisterWindowClass(const WindowClass& windowClass) {
    if (windowClass.name == nullptr || windowClass.name[0] == '\0' ||
        std::strlen(windowClass.name) > 63 || windowClass.procedure == nullptr) {
        return false;
    }
    if (FindClass(windowClass.name, windowClass.instance) != nullptr) return false;
    auto entry = std::make_unique<ClassEntry>();
    entry->name = windowClass.name;
    entry->windowClass = windowClass;
    entry->windowClass.name = entry->name.c_str();
    entry->windows = 0;
    classes.push_back(std::move(entry));
    return true;
}

bool UnregisterWindowClass(const char* name, InstanceHandle instance) {
    if (name == nullptr) return false;
    ClassEntry* entry = FindClass(name, instance);
    if (entry == nullptr || entry->windows > 0) return false;
    classes.erase(std::find_if(classes.begin(), classes.end(),
                               [entry](const auto& e) { return e.get() == entry; }));
    return true;
}

bool IsWindowClassRegistered(const char* name, InstanceHandle instance) {
    return name != nullptr && FindClass(name, instance) != nullptr;
}

void AdjustWindowRect(Rect&, WindowStyle) {}

WindowHandle CreateWindow(const WindowDescription& description) {
    if (description.className == nullptr) return nullptr;
    ClassEntry* entry = FindClass(description.className, description.instance);
    if (entry == nullptr) {
        std::fprintf(stderr, "platform: no window class \"%s\"\n", description.className);
        return nullptr;
    }
    if (description.width <= 0 || description.height <= 0) {
        std::fprintf(stderr, "platform: window size %d x %d is not positive\n", description.width,
                     description.height);
        return nullptr;
    }
    if (!EnsureVideo()) return nullptr;

    Uint32 flags = SDL_WINDOW_HIDDEN;
    const PixelFormat* format = description.pixelFormat;
    if (format != nullptr) {
        // The visual is chosen when the window is made, so the pixel format goes first.
        SDL_GL_ResetAttributes();
        const bool sixteen = format->colorBits > 0 && format->colorBits <= 16;
        SDL_GL_SetAttribute(SDL_GL_RED_SIZE, sixteen ? 5 : 8);
        SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, sixteen ? 6 : 8);
        SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, sixteen ? 5 : 8);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, format->depthBits);
        SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, format->stencilBits);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, format->doubleBuffer ? 1 : 0);
        flags |= SDL_WINDOW_OPENGL;
    }
    switch (description.style) {
        case WindowStyle::Overlapped:
            flags |= SDL_WINDOW_RESIZABLE;
            break;
        case WindowStyle::Popup:
            flags |= SDL_WINDOW_BORDERLESS;
            break;
        case WindowStyle::CaptionClose:
            break;
    }
    SDL_Window* sdlWindow =
        SDL_CreateWindow(description.title != nullptr ? description.title : "", description.x,
                         description.y, description.width, description.height, flags);
    if (sdlWindow == nullptr) {
        std::fprintf(stderr, "platform: window \"%s\" cannot be made: %s\n",
                     description.title != nullptr ? description.title : "", SDL_GetError());
        return nullptr;
    }

    auto* window = new WindowRecord{};
    window->sdlWindow = sdlWindow;
    window->sdlId = SDL_GetWindowID(sdlWindow);
    window->windowClass = &entry->windowClass;
    window->procedure = entry->windowClass.procedure;
    window->owner = IsLiveWindow(description.owner) ? description.owner : nullptr;
    window->style = description.style;
    window->gl = format != nullptr;
    window->deviceContext.window = window;
    windows.push_back(window);
    ++entry->windows;
    if (description.style == WindowStyle::Popup && displayModeInForce) EnterFullscreen(window);

    Message size{};
    size.kind = MessageKind::Size;
    size.window = window;
    SDL_GetWindowSize(sdlWindow, &size.width, &size.height);
    SendMessage(window, size);
    return window;
}

bool DestroyWindow(WindowHandle window) {
    if (!IsLiveWindow(window)) return false;
    if (activeWindow == window) activeWindow = nullptr;
    ForgetQueuedMessages(window);
    windows.erase(std::find(windows.begin(), windows.end(), window));
    for (WindowRecord* other : windows) {
        if (other->owner == window) other->owner = nullptr;
    }
    if (ClassEntry* entry = ClassOf(window)) --entry->windows;
    SDL_DestroyWindow(window->sdlWindow);
    delete window;
    return true;
}

bool IsWindow(WindowHandle window) { return IsLiveWindow(window); }

void ShowWindow(WindowHandle window, bool show) {
    if (!IsLiveWindow(window)) return;
    if (show) {
        SDL_ShowWindow(window->sdlWindow);
        SetActivation(window, true, false);
    } else {
        SDL_HideWindow(window->sdlWindow);
        SetActivation(window, false, window->minimised);
    }
}

void SetForegroundWindow(WindowHandle window) {
    if (!IsLiveWindow(window)) return;
    SDL_RaiseWindow(window->sdlWindow);
    SetActivation(window, true, false);
}

void SetFocus(WindowHandle window) {
    if (!IsLiveWindow(window)) return;
    // Only some drivers can move the focus explicitly; raising is the portable fallback.
    if (SDL_SetWindowInputFocus(window->sdlWindow) != 0) SDL_RaiseWindow(window->sdlWindow);
    SetActivation(window, true, false);
}

bool GetClientSize(WindowHandle window, int& width, int& height) {
    if (!IsLiveWindow(window)) return false;
    SDL_GetWindowSize(window->sdlWindow, &width, &height);
    return true;
}

void PaintWindow(WindowHandle window) {
    if (!IsLiveWindow(window) || window->gl || !window->windowClass->hasBackground) return;
    // A window surface may be drawn by SDL's own renderer in a GL context of its own, which
    // SDL makes current (under X11 and the offscreen driver alike) and leaves so; the caller's
    // context must be current again afterwards, or its frames go nowhere.
    SDL_Window* const previousWindow = SDL_GL_GetCurrentWindow();
    const SDL_GLContext previous = SDL_GL_GetCurrentContext();
    SDL_Surface* surface = SDL_GetWindowSurface(window->sdlWindow);
    if (surface != nullptr) {
        const Colour8& c = window->windowClass->background;
        SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, c.red, c.green, c.blue));
        SDL_UpdateWindowSurface(window->sdlWindow);
    }
    if (SDL_GL_GetCurrentContext() != previous || SDL_GL_GetCurrentWindow() != previousWindow) {
        SDL_GL_MakeCurrent(previousWindow, previous);
    }
}

DeviceContextHandle GetDeviceContext(WindowHandle window) {
    if (!IsLiveWindow(window) || !window->gl) return nullptr;
    return &window->deviceContext;
}

void ReleaseDeviceContext(WindowHandle, DeviceContextHandle) {}

namespace {

// The software rasteriser allocates its working memory afresh every frame, several megabytes
// with shadows on. By default glibc gives such blocks back to the kernel when they are freed,
// and every frame then faults them in and clears them again: a tenth to a quarter of the frame
// time under X. Fixed thresholds keep freed memory in the heap for the next frame.
void KeepFreedMemoryForReuse() {
    static const bool done = [] {
#ifdef __GLIBC__
        mallopt(M_MMAP_THRESHOLD, 32 << 20);  // the largest glibc takes on 64-bit systems
        mallopt(M_TRIM_THRESHOLD, 64 << 20);
#endif
        return true;
    }();
    (void)done;
}

}  // namespace

GLContextHandle CreateGLContext(DeviceContextHandle deviceContext) {
    if (deviceContext == nullptr || !IsLiveWindow(deviceContext->window)) return nullptr;
    KeepFreedMemoryForReuse();
    // SDL makes a new context current; keep whatever was current, as a pure creation should.
    SDL_Window* previousWindow = SDL_GL_GetCurrentWindow();
    SDL_GLContext previous = SDL_GL_GetCurrentContext();
    SDL_GLContext context = SDL_GL_CreateContext(deviceContext->window->sdlWindow);
    if (context == nullptr) {
        std::fprintf(stderr, "platform: OpenGL context cannot be made: %s\n", SDL_GetError());
        return nullptr;
    }
    SDL_GL_MakeCurrent(previousWindow, previous);
    return static_cast<GLContextHandle>(context);
}

bool MakeCurrent(DeviceContextHandle deviceContext, GLContextHandle context) {
    if (context == nullptr) return SDL_GL_MakeCurrent(nullptr, nullptr) == 0;
    if (deviceContext == nullptr || !IsLiveWindow(deviceContext->window)) return false;
    if (SDL_GL_MakeCurrent(deviceContext->window->sdlWindow, static_cast<SDL_GLContext>(context)) !=
        0) {
        std::fprintf(stderr, "platform: OpenGL context cannot be made current: %s\n",
                     SDL_GetError());
        return false;
    }
    return true;
}

GLContextHandle CurrentGLContext() {
    return static_cast<GLContextHandle>(SDL_GL_GetCurrentContext());
}

void DeleteGLContext(GLContextHandle context) {
    if (context != nullptr) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context));
}

void SwapBuffers(DeviceContextHandle deviceContext) {
    if (deviceContext != nullptr) SDL_GL_SwapWindow(deviceContext->window->sdlWindow);
}

bool SetSwapInterval(int interval) { return SDL_GL_SetSwapInterval(interval) == 0; }

bool IsSwapControlSupported() {
    if (SDL_GL_GetCurrentContext() == nullptr) return false;
    return SDL_GL_SetSwapInterval(SDL_GL_GetSwapInterval()) == 0;
}

int GetSwapInterval() { return SDL_GL_GetSwapInterval(); }

bool ChangeDisplayMode(int width, int height, int colorBits) {
    if (!EnsureVideo()) return false;
    const int count = SDL_GetNumDisplayModes(0);
    // Drivers that list no real modes (offscreen: one empty entry) have just the desktop's.
    for (int i = count > 0 ? 0 : -1; i < count; ++i) {
        SDL_DisplayMode mode{};
        if (i >= 0 && SDL_GetDisplayMode(0, i, &mode) != 0) continue;
        if ((mode.w <= 0 || mode.h <= 0) && SDL_GetDesktopDisplayMode(0, &mode) != 0) continue;
        if (mode.w == width && mode.h == height &&
            BitsMatch(static_cast<int>(SDL_BITSPERPIXEL(mode.format)), colorBits)) {
            fullscreenMode = mode;
            displayModeInForce = true;
            for (WindowRecord* window : windows) {
                if (window->style == WindowStyle::Popup) EnterFullscreen(window);
            }
            return true;
        }
    }
    return false;
}

void RestoreDisplayMode() {
    if (!displayModeInForce) return;
    displayModeInForce = false;
    for (WindowRecord* window : windows) {
        if (window->style == WindowStyle::Popup) SDL_SetWindowFullscreen(window->sdlWindow, 0);
    }
}

bool GetDesktopSize(int& width, int& height) {
    SDL_DisplayMode mode;
    if (!EnsureVideo() || SDL_GetDesktopDisplayMode(0, &mode) != 0) return false;
    width = mode.w;
    height = mode.h;
    return true;
}

}  // namespace platform
