// Dialog windows: a window of the layer with its own OpenGL context and Dear ImGui context, in
// which a dialog draws its controls with ImGui calls between BeginDialogFrame and
// EndDialogFrame. Keyboard input arrives as ordinary key messages; the mouse reaches ImGui
// directly, from the window system's events, so that pushed test events click controls too.
#pragma once

#include <string>

#include "platform/Handles.h"
#include "platform/Window.h"

namespace platform {

// The face a font family resolves to: the family itself, or what fontconfig substitutes when
// it is missing. False, with a line on stderr, when fontconfig has no font file at all.
bool FindFontFile(const char* family, std::string& path, int& faceIndex,
                  std::string& matchedFamily);

// Whole-pixel metrics of a dialog font, as dialog units are reckoned from them: the average
// width of the 52 Latin letters, rounded, and the height of a line.
struct DialogFontMetrics {
    int averageCharWidth;
    int height;
};

struct DialogWindowDescription {
    InstanceHandle instance;
    const char* title;
    WindowHandle owner;         // may be null
    WindowProcedure procedure;  // receives the dialog's messages; Paint means draw a frame
    const char* fontPath;       // a TrueType/OpenType file; null: ImGui's built-in face
    int fontFaceIndex;          // face within fontPath
    int fontPoints;             // 1..72, at 96 dots per inch as dialogs are laid out
};

// Creates the dialog window hidden, at a provisional size: set the real one with
// SetDialogClientSize once the font metrics are known. A font file that cannot be read falls
// back to the built-in face with a line on stderr. Null when the window system refuses (the
// reason on stderr). The current GL context is kept.
WindowHandle CreateDialogWindow(const DialogWindowDescription& description);
// Releases the ImGui and GL contexts and the window. Ignores handles that are not dialogs.
void DestroyDialogWindow(WindowHandle dialog);
bool IsDialogWindow(WindowHandle window);

// False for a window that is not a dialog.
bool GetDialogFontMetrics(WindowHandle dialog, DialogFontMetrics& metrics);

// Sets the client size in pixels (both positive) and, with centre, places the window in the
// middle of the first display.
void SetDialogClientSize(WindowHandle dialog, int width, int height, bool centre);

// Starts an ImGui frame over the dialog's client area with its context current; the caller
// then issues ImGui calls and ends with EndDialogFrame, which draws, swaps and makes the
// previous GL context current again. False (and no frame) for a window that is not a dialog.
bool BeginDialogFrame(WindowHandle dialog);
void EndDialogFrame(WindowHandle dialog);

// True while mouse or window events that ImGui has not yet seen in a frame are pending; a
// click needs a frame for the press and one for the release, so input asks for a few.
bool DialogWantsFrame(WindowHandle dialog);

// Sleeps until a window-system event is waiting, or timeoutMs (0..1000) has passed. For idle
// turns of a loop that has nothing to draw.
void WaitForEvent(int timeoutMs);

}  // namespace platform
