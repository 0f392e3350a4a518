#include "demo/Extensions.h"

#include <GL/gl.h>

#include <cstring>

#include "demo/Controls.h"
#include "demo/GLWindow.h"
#include "demo/RenderOptions.h"
#include "platform/Window.h"

platform::WindowHandle extensionsWindow = nullptr;
bool extensionsShown = false;

namespace {

constexpr const char* kClassName = "OpenGLExt";
// The scroll-bar grey of the classic system colours, the window's whole content.
constexpr platform::Colour8 kScrollbarGrey{200, 200, 200};

bool IsSearchableName(const char* name) {
    return name != nullptr && name[0] != '\0' && std::strchr(name, ' ') == nullptr;
}

}  // namespace

bool IsExtensionSupported(const char* name) {
    if (!IsSearchableName(name)) return false;
    const GLubyte* extensions = glGetString(GL_EXTENSIONS);
    return IsExtensionSupported(name, reinterpret_cast<const char*>(extensions));
}

bool IsExtensionSupported(const char* name, const char* extensions) {
    if (!IsSearchableName(name) || extensions == nullptr) return false;
    const std::size_t length = std::strlen(name);
    const char* start = extensions;
    for (;;) {
        const char* where = std::strstr(start, name);
        if (where == nullptr) return false;
        const char* terminator = where + length;
        if ((where == start || where[-1] == ' ') && (*terminator == ' ' || *terminator == '\0')) {
            return true;
        }
        start = terminator;
    }
}

void ApplyVerticalSync(int vsync) {
    // The swap-control extension belongs to the window system (GLX, EGL), not to the GL list.
    if (!platform::IsSwapControlSupported()) return;
    if (vsync == 0) {
        platform::SetSwapInterval(1);
    } else if (vsync == 1) {
        platform::SetSwapInterval(0);
    }
}

bool CreateExtensionsWindow(platform::WindowHandle owner) {
    platform::WindowClass windowClass{};
    windowClass.name = kClassName;
    windowClass.instance = platform::ProgramInstance();
    windowClass.procedure = ExtensionsWindowProcedure;
    windowClass.hasBackground = true;
    windowClass.background = kScrollbarGrey;
    if (!platform::RegisterWindowClass(windowClass)) return false;

    platform::WindowDescription description{};
    description.className = kClassName;
    description.instance = platform::ProgramInstance();
    description.title = "OpenGL Extensions";
    description.style = platform::WindowStyle::CaptionClose;
    description.x = 100;
    description.y = 100;
    description.width = 200;
    description.height = 200;
    description.owner = owner;
    description.pixelFormat = nullptr;
    extensionsWindow = platform::CreateWindow(description);
    return extensionsWindow != nullptr;
}

void ShowExtensionsWindow(bool show) {
    if (!platform::IsWindow(extensionsWindow)) return;
    platform::ShowWindow(extensionsWindow, show);
    if (show) platform::SetFocus(extensionsWindow);
}

bool ExtensionsWindowExists() { return extensionsWindow != nullptr; }

void DestroyExtensionsWindow() {
    if (extensionsWindow == nullptr) return;
    platform::DestroyWindow(extensionsWindow);
    platform::UnregisterWindowClass(kClassName, platform::ProgramInstance());
    extensionsWindow = nullptr;
}

void ToggleExtensionsWindow(platform::WindowHandle glWindow) {
    if (!extensionsShown) {
        // Mouse look holds the pointer in the window with the focus, which is about to be this
        // one: let it go first, so that the next right click can reach either window.
        StartMouseMotion(false);
        if (!ExtensionsWindowExists()) CreateExtensionsWindow(glWindow);
        ShowExtensionsWindow(true);
        extensionsShown = true;
    } else {
        ShowExtensionsWindow(false);
        extensionsShown = false;
        platform::SetFocus(mainWindow.window);
        // Mouse look takes the pointer back; the motion of the pause is dropped.
        StartMouseMotion(renderOptions.mouseLook);
    }
}

std::intptr_t ExtensionsWindowProcedure(platform::WindowHandle window,
                                        const platform::Message& message) {
    switch (message.kind) {
        case platform::MessageKind::Paint:
            // Only the class background: the window lists nothing.
            platform::PaintWindow(window);
            return 0;
        case platform::MessageKind::RightButtonDown:
            // The pause ends from either window.
            ToggleExtensionsWindow(mainWindow.window);
            return 0;
        case platform::MessageKind::Close:
            platform::DestroyWindow(window);
            platform::UnregisterWindowClass(kClassName, platform::ProgramInstance());
            extensionsWindow = nullptr;
            return 0;
        default:
            return platform::DefaultProcedure(window, message);
    }
}
