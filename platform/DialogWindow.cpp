// Each dialog owns an SDL window (a window record of the layer), a GL context and an ImGui
// context. ImGui's SDL back end supplies display size, timing and wheel input; the mouse
// position and left button are tracked here from events, because the back end reads SDL's
// global mouse state, which neither pushed events nor windows without the focus update.
#include "platform/DialogWindow.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <GL/gl.h>
#include <backends/imgui_impl_opengl2.h>
#include <backends/imgui_impl_sdl.h>
#include <imgui.h>

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>
#include <vector>

#include "platform/DialogInternal.h"
#include "platform/WindowInternal.h"

namespace platform {
namespace {

constexpr const char* kDialogClassName = "Dialog";
// A click needs a frame with the button down and one with it up; one more lets ImGui settle
// hover and active state after the release.
constexpr int kFramesPerInput = 3;

// A record can outlast its window when the window is destroyed by another route, so the lookups
// check that the window is live before they hand a record out.
struct DialogRecord {
    WindowRecord* window = nullptr;
    SDL_GLContext glContext = nullptr;
    ImGuiContext* imgui = nullptr;
    DialogFontMetrics metrics{};
    // A negative mouseX means the pointer is outside the dialog; mouseY is not tested for this.
    float mouseX = -1.0f;
    float mouseY = -1.0f;
    bool buttonHeld = false;
    bool buttonPressed = false;  // latched until a frame has seen it, for clicks within a frame
    // Starts at the full count, so a new dialog asks for frames before it has had any input.
    int framesWanted = kFramesPerInput;
    SDL_Window* previousWindow = nullptr;  // GL state to restore after a frame
    SDL_GLContext previousContext = nullptr;
};

// Held by pointer so that a record stays at its address while the vector grows or loses others.
std::vector<std::unique_ptr<DialogRecord>> dialogs;

// Compares addresses first and asks about liveness only on a match; a listed dialog whose window
// has gone gives null.
DialogRecord* FindDialog(const WindowRecord* window) {
    for (auto& dialog : dialogs) {
        if (dialog->window == window && IsLiveWindow(window)) return dialog.get();
    }
    return nullptr;
}

DialogRecord* FindDialogById(Uint32 sdlId) {
    WindowRecord* window = FindWindowById(sdlId);
    return window != nullptr ? FindDialog(window) : nullptr;
}

// Pixel height that ImGui's rasteriser (scaled to ascent minus descent) needs so that the em
// is points at 96 dpi, as a dialog's font is sized. 0 when FreeType cannot read the face.
float LinePixelsForPoints(const char* path, int faceIndex, int points) {
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0) return 0.0f;
    float pixels = 0.0f;
    FT_Face face = nullptr;
    if (FT_New_Face(library, path, faceIndex, &face) == 0) {
        // Guards the division below; a face without usable outline metrics keeps the result at 0.
        if (face->units_per_EM > 0 && face->ascender > face->descender) {
            // Adding half the divisor rounds to the nearest pixel: 8 points give (768 + 36) / 72 =
            // 11, and 10 points give 996 / 72 = 13.
            const int em = (points * 96 + 36) / 72;
            // The descender is negative below the baseline, so subtracting it adds its depth. With
            // an em of 11, ascender 1900, descender -500 and 2048 units, the height is 11 * 2400 /
            // 2048, about 12.9.
            pixels = static_cast<float>(em) * static_cast<float>(face->ascender - face->descender) /
                     static_cast<float>(face->units_per_EM);
        }
        FT_Done_Face(face);
    }
    FT_Done_FreeType(library);
    return pixels;
}

// Adds the face at its dialog size to the current context's atlas. False when the file cannot
// be read or rasterised; the atlas is then left empty.
bool AddDialogFont(const char* path, int faceIndex, int points) {
    ImGuiIO& io = ImGui::GetIO();
    // Comes first because the size depends on the face's own metrics, and a face FreeType rejects
    // then never reaches ImGui.
    const float pixels = LinePixelsForPoints(path, faceIndex, points);
    if (pixels <= 0.0f) {
        std::fprintf(stderr, "%s: FreeType cannot read the font\n", path);
        return false;
    }
    std::ifstream file(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(file)),
                            std::istreambuf_iterator<char>());
    // A file that did not open leaves the stream failed, and an empty file gives no bytes; both
    // end in the message below.
    if (!file.good() && !file.eof()) bytes.clear();
    if (bytes.empty()) {
        std::fprintf(stderr, "%s: the font file cannot be read\n", path);
        return false;
    }
    // The atlas frees the data with ImGui's allocator.
    void* data = ImGui::MemAlloc(bytes.size());
    std::copy(bytes.begin(), bytes.end(), static_cast<char*>(data));
    ImFontConfig config;
    config.FontNo = faceIndex;
    config.OversampleH = 1;  // dialog text is drawn at whole pixels
    config.PixelSnapH = true;
    // The atlas is built here, not at the first frame, so that a failure shows while the caller
    // can still fall back. It must also be built before MeasureFont can read glyph widths.
    if (io.Fonts->AddFontFromMemoryTTF(data, static_cast<int>(bytes.size()), std::round(pixels),
                                       &config) == nullptr ||
        !io.Fonts->Build()) {
        std::fprintf(stderr, "%s: ImGui cannot rasterise the font\n", path);
        // Clearing makes the fallback face the first in the atlas, where CreateDialogWindow looks
        // for the font to measure.
        io.Fonts->Clear();
        return false;
    }
    return true;
}

DialogFontMetrics MeasureFont(const ImFont* font) {
    static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    // The huge width limit and the wrap width of 0 keep the letters on one unbroken line.
    const ImVec2 size = font->CalcTextSizeA(font->FontSize, 1e9f, 0.0f, kLetters);
    // The rounding a dialog manager applies to the letters' mean width.
    const int width = static_cast<int>(std::lround(size.x));
    // Halving the count per 26 letters rounds the mean over all 52: a width of 338 gives (13 + 1)
    // / 2 = 7 for a mean of 6.5, and 330 gives (12 + 1) / 2 = 6 for about 6.3.
    return DialogFontMetrics{(width / 26 + 1) / 2, static_cast<int>(std::lround(font->FontSize))};
}

// Tears down in reverse order of creation: ImGui's back ends, its context, the GL context, then
// the window. The window must still be live, since its SDL window is needed to make the GL context
// current.
void ReleaseDialog(DialogRecord& dialog) {
    SDL_Window* previousWindow = SDL_GL_GetCurrentWindow();
    SDL_GLContext previousContext = SDL_GL_GetCurrentContext();
    const SDL_GLContext ownContext = dialog.glContext;
    if (dialog.imgui != nullptr) {
        ImGui::SetCurrentContext(dialog.imgui);
        if (dialog.glContext != nullptr) {
            // The OpenGL back end deletes its font texture on shutdown, which has to happen in the
            // context that holds it.
            SDL_GL_MakeCurrent(dialog.window->sdlWindow, dialog.glContext);
            ImGui_ImplOpenGL2_Shutdown();
        }
        ImGui_ImplSDL2_Shutdown();
        // No ImGui context is current after this; BeginDialogFrame selects the one it needs.
        ImGui::DestroyContext(dialog.imgui);
        dialog.imgui = nullptr;
    }
    if (dialog.glContext != nullptr) {
        SDL_GL_MakeCurrent(nullptr, nullptr);
        SDL_GL_DeleteContext(dialog.glContext);
        dialog.glContext = nullptr;
    }
    // If the dialog's own context was current on entry it has just been deleted, so it must not be
    // made current again.
    if (previousContext != nullptr && previousContext != ownContext) {
        SDL_GL_MakeCurrent(previousWindow, previousContext);
    }
    DestroyWindow(dialog.window);
    dialog.window = nullptr;
}

}  // namespace

WindowHandle CreateDialogWindow(const DialogWindowDescription& description) {
    assert(description.procedure != nullptr);
    assert(description.fontPoints >= 1 && description.fontPoints <= 72);
    // The class is registered once per instance, and later dialogs of that instance share it.
    if (!IsWindowClassRegistered(kDialogClassName, description.instance)) {
        WindowClass windowClass{};
        windowClass.name = kDialogClassName;
        windowClass.instance = description.instance;
        windowClass.procedure = DefaultProcedure;
        windowClass.hasBackground = false;
        if (!RegisterWindowClass(windowClass)) return nullptr;
    }

    const PixelFormat pixelFormat{32, 0, 0, true};
    WindowDescription windowDescription{};
    windowDescription.className = kDialogClassName;
    windowDescription.instance = description.instance;
    windowDescription.title = description.title;
    windowDescription.style = WindowStyle::CaptionClose;
    windowDescription.x = static_cast<int>(SDL_WINDOWPOS_CENTERED);
    windowDescription.y = static_cast<int>(SDL_WINDOWPOS_CENTERED);
    windowDescription.width = 100;
    windowDescription.height = 100;
    windowDescription.owner = description.owner;
    windowDescription.pixelFormat = &pixelFormat;
    WindowRecord* window = CreateWindow(windowDescription);
    if (window == nullptr) return nullptr;

    auto dialog = std::make_unique<DialogRecord>();
    dialog->window = window;
    // Read before the context is created, because SDL makes a new context current at once.
    SDL_Window* previousWindow = SDL_GL_GetCurrentWindow();
    SDL_GLContext previousContext = SDL_GL_GetCurrentContext();
    dialog->glContext = SDL_GL_CreateContext(window->sdlWindow);
    if (dialog->glContext == nullptr) {
        std::fprintf(stderr, "dialog \"%s\": OpenGL context cannot be made: %s\n",
                     description.title != nullptr ? description.title : "", SDL_GetError());
        SDL_GL_MakeCurrent(previousWindow, previousContext);
        DestroyWindow(window);
        return nullptr;
    }

    // Saved before CreateContext, which makes the new context current if there was none.
    ImGuiContext* previousImGui = ImGui::GetCurrentContext();
    dialog->imgui = ImGui::CreateContext();
    ImGui::SetCurrentContext(dialog->imgui);
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;  // the program writes nothing at run time
    io.LogFilename = nullptr;
    // The layer's cursor counter owns the cursor's visibility.
    io.ConfigFlags |= ImGuiConfigFlags_NoMouseCursorChange;
    // A null path and a font that fails to load both end with the built-in face, so the atlas has
    // a font to measure.
    if (description.fontPath == nullptr ||
        !AddDialogFont(description.fontPath, description.fontFaceIndex, description.fontPoints)) {
        io.Fonts->AddFontDefault();
        io.Fonts->Build();
    }
    dialog->metrics = MeasureFont(io.Fonts->Fonts[0]);
    // Both back ends attach to the current ImGui context, so they are set up before the previous
    // one is restored.
    ImGui_ImplSDL2_InitForOpenGL(window->sdlWindow, dialog->glContext);
    ImGui_ImplOpenGL2_Init();
    // Without an earlier ImGui context, this dialog's stays current.
    ImGui::SetCurrentContext(previousImGui != nullptr ? previousImGui : dialog->imgui);
    SDL_GL_MakeCurrent(previousWindow, previousContext);

    // The class carries DefaultProcedure; the dialog's own procedure is installed once its
    // contexts are ready to draw with.
    window->procedure = description.procedure;
    // From here on FindDialog knows the window, and events and frames can reach it.
    dialogs.push_back(std::move(dialog));
    return window;
}

void DestroyDialogWindow(WindowHandle window) {
    // Searches by address alone, unlike FindDialog, so that the record of a window already gone is
    // found and dropped too.
    auto it = std::find_if(dialogs.begin(), dialogs.end(),
                           [window](const auto& d) { return d->window == window; });
    if (it == dialogs.end()) return;
    if (IsLiveWindow(window)) ReleaseDialog(**it);
    dialogs.erase(it);
}

bool IsDialogWindow(WindowHandle window) { return FindDialog(window) != nullptr; }

bool GetDialogFontMetrics(WindowHandle window, DialogFontMetrics& metrics) {
    const DialogRecord* dialog = FindDialog(window);
    if (dialog == nullptr) return false;
    metrics = dialog->metrics;
    return true;
}

void SetDialogClientSize(WindowHandle window, int width, int height, bool centre) {
    assert(width > 0 && height > 0);
    DialogRecord* dialog = FindDialog(window);
    if (dialog == nullptr) return;
    // The size is set before the position so that centring reckons with the new size.
    SDL_SetWindowSize(window->sdlWindow, width, height);
    if (centre) {
        SDL_SetWindowPosition(window->sdlWindow, static_cast<int>(SDL_WINDOWPOS_CENTERED),
                              static_cast<int>(SDL_WINDOWPOS_CENTERED));
    }
    dialog->framesWanted = kFramesPerInput;
}

bool BeginDialogFrame(WindowHandle window) {
    DialogRecord* dialog = FindDialog(window);
    if (dialog == nullptr) return false;
    // Kept in the record because the frame ends in a separate call, EndDialogFrame, which restores
    // them.
    dialog->previousWindow = SDL_GL_GetCurrentWindow();
    dialog->previousContext = SDL_GL_GetCurrentContext();
    SDL_GL_MakeCurrent(window->sdlWindow, dialog->glContext);
    ImGui::SetCurrentContext(dialog->imgui);
    ImGui_ImplOpenGL2_NewFrame();
    // This fills in mouse state of its own, so the tracked position and buttons must be written
    // after it and before ImGui::NewFrame.
    ImGui_ImplSDL2_NewFrame();
    ImGuiIO& io = ImGui::GetIO();
    // ImGui takes -FLT_MAX as having no mouse, so nothing stays hovered once the pointer has left.
    io.MousePos = dialog->mouseX >= 0.0f ? ImVec2(dialog->mouseX, dialog->mouseY)
                                         : ImVec2(-FLT_MAX, -FLT_MAX);
    // If press and release both arrive between two frames, buttonHeld is already false, but the
    // latch shows the button down in this frame and up in the next.
    io.MouseDown[0] = dialog->buttonHeld || dialog->buttonPressed;
    io.MouseDown[1] = false;
    io.MouseDown[2] = false;
    dialog->buttonPressed = false;
    ImGui::NewFrame();
    return true;
}

void EndDialogFrame(WindowHandle window) {
    DialogRecord* dialog = FindDialog(window);
    if (dialog == nullptr) return;
    // Fails if another dialog's frame was begun in between, since ImGui would then render the
    // wrong context.
    assert(ImGui::GetCurrentContext() == dialog->imgui);
    ImGui::Render();
    int width = 0;
    int height = 0;
    // The viewport needs pixels, which can differ from the window's size on a high-density
    // display.
    SDL_GL_GetDrawableSize(window->sdlWindow, &width, &height);
    glViewport(0, 0, width, height);
    ImGui_ImplOpenGL2_RenderDrawData(ImGui::GetDrawData());
    SDL_GL_SwapWindow(window->sdlWindow);
    if (dialog->framesWanted > 0) --dialog->framesWanted;
    // Restores the GL context only; the dialog's ImGui context stays current.
    SDL_GL_MakeCurrent(dialog->previousWindow, dialog->previousContext);
}

bool DialogWantsFrame(WindowHandle window) {
    const DialogRecord* dialog = FindDialog(window);
    return dialog != nullptr && dialog->framesWanted > 0;
}

void WaitForEvent(int timeoutMs) {
    assert(timeoutMs >= 0 && timeoutMs <= 1000);
    // Returns at once, without sleeping, while SDL video is not initialised.
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return;
    // With a null event SDL leaves the waiting event in the queue for the loop to fetch.
    SDL_WaitEventTimeout(nullptr, timeoutMs);
}

// Updates the input state that BeginDialogFrame passes on. Events of other types or for other
// windows return early and ask for no frames.
void NoteDialogEvent(const SDL_Event& event) {
    DialogRecord* dialog = nullptr;
    switch (event.type) {
        case SDL_MOUSEMOTION:
            dialog = FindDialogById(event.motion.windowID);
            if (dialog == nullptr) return;
            dialog->mouseX = static_cast<float>(event.motion.x);
            dialog->mouseY = static_cast<float>(event.motion.y);
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            dialog = FindDialogById(event.button.windowID);
            if (dialog == nullptr) return;
            // The click carries its own position, so it lands correctly even with no motion event
            // before it.
            dialog->mouseX = static_cast<float>(event.button.x);
            dialog->mouseY = static_cast<float>(event.button.y);
            if (event.button.button == SDL_BUTTON_LEFT) {
                const bool down = event.type == SDL_MOUSEBUTTONDOWN;
                dialog->buttonHeld = down;
                // A release leaves the latch set; BeginDialogFrame clears it once a frame has used
                // it.
                if (down) dialog->buttonPressed = true;
            }
            break;
        case SDL_MOUSEWHEEL:
            dialog = FindDialogById(event.wheel.windowID);
            if (dialog == nullptr) return;
            {
                ImGuiContext* previous = ImGui::GetCurrentContext();
                // The back end writes to whichever ImGui context is current, so the dialog's is
                // swapped in for the call.
                ImGui::SetCurrentContext(dialog->imgui);
                ImGui_ImplSDL2_ProcessEvent(&event);
                ImGui::SetCurrentContext(previous);
            }
            break;
        case SDL_WINDOWEVENT:
            dialog = FindDialogById(event.window.windowID);
            if (dialog == nullptr) return;
            if (event.window.event == SDL_WINDOWEVENT_LEAVE) dialog->mouseX = -1.0f;
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            // Keys become messages for the dialog manager; the focus marks change on screen.
            dialog = FindDialogById(event.key.windowID);
            if (dialog == nullptr) return;
            break;
        default:
            return;
    }
    // Sets the count instead of adding to it, so a burst of ten events still asks for three frames
    // after the last.
    dialog->framesWanted = kFramesPerInput;
}

}  // namespace platform
