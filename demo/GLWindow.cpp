/*
 * Opens and tears down the program's window with its OpenGL context, and turns window messages
 * into state that the rest of the program reads. Create stores the handles it obtains as it goes,
 * so Destroy can undo a half-finished creation by testing which of them are set. The Switch
 * methods run Destroy, Create and InitGL in that order, because a new context has none of the old
 * one's lists or state. The window procedure and ResizeView write to mainWindow itself, whichever
 * object Create was called on.
 */
#include "demo/GLWindow.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <cassert>
#include <cstdio>

#include "demo/Extensions.h"
#include "demo/MainLoop.h"
#include "demo/Overlay.h"
#include "demo/Startup.h"
#include "platform/Cursor.h"
#include "platform/Keys.h"
#include "platform/MessageBox.h"

GLWindow mainWindow;
std::int32_t keyStates[256];
bool keyPresses[256];

namespace {
constexpr const char* kClassName = "OpenGL";
}

bool GLWindow::Create(const char* title, int width, int height, int colorBits, bool fullscreen) {
    assert(title != nullptr);
    // The title may be this object's own field (re-creation), so copy it before anything moves.
    char newTitle[sizeof this->title];
    std::snprintf(newTitle, sizeof newTitle, "%s", title);

    rect = platform::Rect{0, 0, width, height};
    this->width = width;
    this->height = height;
    instance = platform::ProgramInstance();

    platform::WindowClass windowClass{};
    windowClass.name = kClassName;
    windowClass.instance = instance;
    windowClass.procedure = GLWindowProcedure;
    windowClass.hasBackground = false;
    if (!platform::RegisterWindowClass(windowClass)) return false;

    if (fullscreen && !platform::ChangeDisplayMode(width, height, colorBits)) {
        const platform::MessageBoxAnswer answer = platform::ShowMessageBox(
            nullptr,
            "The Requested Fullscreen Mode Is Not Supported By\nYour Video Card. Use Windowed "
            "Mode Instead?",
            "GLWindow", platform::MessageBoxButtons::YesNo, platform::MessageBoxIcon::Warning);
        if (answer != platform::MessageBoxAnswer::Yes) return false;
        // Only the parameter is cleared. The display mode was not changed, so the field stored
        // below must not make Destroy restore it.
        fullscreen = false;
    }

    // Stored before the window is made, so that a failure further down lets Destroy put the
    // display mode and the cursor back.
    this->fullscreen = fullscreen;
    platform::WindowStyle style = platform::WindowStyle::Overlapped;
    if (fullscreen) {
        platform::ShowCursor(false);
        style = platform::WindowStyle::Popup;
    }
    // Turns rect from the client area into the outer rectangle for this style; the client size
    // stays in width and height.
    platform::AdjustWindowRect(rect, style);

    const platform::PixelFormat pixelFormat{colorBits, 24, 8, true};
    platform::WindowDescription description{};
    description.className = kClassName;
    description.instance = instance;
    description.title = newTitle;
    description.style = style;
    description.x = 0;
    description.y = 0;
    description.width = rect.right - rect.left;
    description.height = rect.bottom - rect.top;
    description.owner = nullptr;
    description.pixelFormat = &pixelFormat;
    window = platform::CreateWindow(description);
    if (window == nullptr) {
        Destroy();
        return false;
    }

    platform::DeviceContextHandle dc = platform::GetDeviceContext(window);
    if (dc == nullptr) {
        Destroy();
        return false;
    }
    renderContext = platform::CreateGLContext(dc);
    if (renderContext == nullptr || !platform::MakeCurrent(dc, renderContext)) {
        // The device context is not stored yet, so it is released here.
        platform::ReleaseDeviceContext(window, dc);
        Destroy();
        return false;
    }

    deviceContext = dc;
    // Showing activates the window: its procedure sets active and restarts the frame timer.
    platform::ShowWindow(window, true);
    platform::SetForegroundWindow(window);
    platform::SetFocus(window);

    ResizeView(width, height);
    // Title and colour depth are stored only on success, so a failed Create keeps the earlier
    // values.
    std::snprintf(this->title, sizeof this->title, "%s", newTitle);
    this->colorBits = colorBits;
    return true;
}

void GLWindow::Destroy() {
    // Display lists and quadric go while the context may still be current.
    FreeDisplayLists();
    if (fullscreen) {
        platform::RestoreDisplayMode();
        platform::ShowCursor(true);
        fullscreen = false;
    }
    // The context stops being current before it is deleted, and the device context is released
    // while its window still exists, because the release takes the window handle.
    if (renderContext != nullptr) {
        platform::MakeCurrent(nullptr, nullptr);
        platform::DeleteGLContext(renderContext);
        renderContext = nullptr;
    }
    if (deviceContext != nullptr) {
        platform::ReleaseDeviceContext(window, deviceContext);
        deviceContext = nullptr;
    }
    if (window != nullptr) {
        platform::DestroyWindow(window);
        window = nullptr;
    }
    platform::UnregisterWindowClass(kClassName, instance);
    instance = nullptr;
}

bool GLWindow::SwitchToWindowed(int width, int height) {
    if (fullscreen) {
        // Destroy leaves title and colorBits alone, so Create can still read them from this
        // object.
        Destroy();
        // A window that could not be made is reported, not passed off as switched.
        if (!Create(title, width, height, colorBits, false)) return false;
        InitGL();
    }
    return true;
}

bool GLWindow::SwitchToFullscreen(int width, int height) {
    if (!fullscreen) {
        Destroy();
        if (!Create(title, width, height, colorBits, true)) return false;
        InitGL();
    }
    return true;
}

bool GLWindow::SwitchToDesktopFullscreen() {
    if (!fullscreen) {
        Destroy();
        int desktopWidth = 0;
        int desktopHeight = 0;
        if (!platform::GetDesktopSize(desktopWidth, desktopHeight)) return false;
        if (!Create(title, desktopWidth, desktopHeight, colorBits, true)) return false;
        InitGL();
    }
    return true;
}

void ResizeView(int width, int height) {
    glViewport(0, 0, width, height);
    mainWindow.width = width;
    mainWindow.height = height;
    // Avoids a division by 0 in the aspect ratio, while mainWindow.height keeps the real 0.
    const int h = height == 0 ? 1 : height;
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // The cast keeps the fraction: 800 x 600 gives 1.333, where an integer division would give 1.
    gluPerspective(60.0, static_cast<double>(width) / h, 0.2, 50.0);
    // Leaves the modelview matrix selected, so that later transforms do not land in the
    // projection.
    glMatrixMode(GL_MODELVIEW);
}

std::intptr_t GLWindowProcedure(platform::WindowHandle window, const platform::Message& message) {
    using platform::MessageKind;
    switch (message.kind) {
        case MessageKind::Size:
            ResizeView(message.width, message.height);
            return 0;
        case MessageKind::Activate:
            // Losing the focus to another window keeps the frames going; only minimising stops.
            mainWindow.active = !message.minimised;
            if (mainWindow.active) RestartFrameTimer();
            return 0;
        case MessageKind::KeyDown:
            // Escape only asks for the end of the program and is not recorded in the key arrays.
            if (message.key == platform::keys::Escape) {
                platform::PostQuit(0);
            } else if (message.key >= 0 && message.key < 256) {
                keyStates[message.key] = 1;
                keyPresses[message.key] = true;
            }
            return 0;
        case MessageKind::KeyUp:
            if (message.key >= 0 && message.key < 256) keyStates[message.key] = 0;
            return 0;
        case MessageKind::Close:
            // The message is not passed on to DefaultProcedure: closing only posts the quit, and
            // the window's resources are still released by Destroy.
            platform::PostQuit(0);
            return 0;
        case MessageKind::RightButtonDown:
            ToggleExtensionsWindow(window);
            return 0;
        default:
            return platform::DefaultProcedure(window, message);
    }
}
