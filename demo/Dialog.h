// A modeless dialog made from a template: its window, the state of its buttons, the keyboard
// focus and the keyboard handling a message loop gives it through IsDialogMessage. Controls are
// drawn with Dear ImGui in the dialog window of the platform layer.
#pragma once

#include <cstddef>
#include <vector>

#include "demo/DialogResource.h"
#include "platform/Handles.h"
#include "platform/Messages.h"
#include "platform/Window.h"

enum class DialogMessageKind {
    Init,     // once, after the controls exist; the window is still hidden
    Command,  // id: a button was clicked, or Enter (the default button) or Escape (kIdCancel)
    Close,    // the caption's close box
};

struct DialogMessage {
    DialogMessageKind kind;
    int id;  // Command only
};

class Dialog;

// Returns true for the messages it handles. Returning true for Init puts the keyboard focus on
// the first tab stop.
using DialogProcedure = bool (*)(Dialog& dialog, const DialogMessage& message);

class Dialog {
public:
    Dialog() = default;
    Dialog(const Dialog&) = delete;
    Dialog& operator=(const Dialog&) = delete;
    ~Dialog() { Destroy(); }

    // Makes the window hidden, sized and placed from dialog units in the template's font (or
    // the face fontconfig substitutes), then sends Init. The template must outlive the dialog.
    // False, with the reason on stderr, when the window cannot be made; nothing is sent then.
    bool Create(const DialogTemplate& dialogTemplate, DialogProcedure procedure,
                platform::WindowHandle owner = nullptr);
    // Releases the window. Safe to call again or on a dialog never created.
    void Destroy();

    // The dialog's part in a message loop. For messages of the dialog window: Tab and
    // Shift+Tab move the focus in tab order, arrow keys move it within a radio group (checking
    // the button reached), Space clicks the focused button when released, Enter sends the
    // default button's command and Escape sends kIdCancel; other messages go to the dialog
    // window (Close reaches the procedure, Paint draws). Returns true for those messages and
    // false, doing nothing, for messages of other windows.
    bool IsDialogMessage(const platform::Message& message);

    // For idle turns of the loop: draws a frame while input is waiting to be seen, otherwise
    // sleeps until the next event (at most 10 ms) so that an idle dialog costs no processor.
    void Idle();
    // Draws one frame now. Nothing while the window is hidden.
    void Draw();

    void Show(bool show);
    // Ends a modeless dialog: the window is hidden and stays so; the procedure gets no more
    // commands from the keyboard.
    void End();

    // Checks checkId (within firstId..lastId) and unchecks the other buttons of that range.
    void CheckRadioButton(int firstId, int lastId, int checkId);
    // Checks or unchecks one button.
    void CheckButton(int id, bool checked);
    bool IsButtonChecked(int id) const;

    platform::WindowHandle Window() const { return window; }
    bool IsVisible() const { return visible; }
    // Id of the control with the keyboard focus; -1 when none has it.
    int FocusedId() const;
    // The control's rectangle in client pixels. False for an unknown id.
    bool ControlRect(int id, platform::Rect& rect) const;

private:
    struct Control {
        const ControlTemplate* source;
        platform::Rect pixels;
        bool checked;
    };

    static std::intptr_t WindowProcedure(platform::WindowHandle window,
                                         const platform::Message& message);

    bool Send(DialogMessageKind kind, int id = 0);
    bool Focusable(std::size_t index) const;
    bool TabStop(std::size_t index) const;
    // First and one-past-last control of the radio group of a radio button.
    void RadioGroup(std::size_t index, std::size_t& first, std::size_t& end) const;
    void MoveTab(bool backwards);
    void MoveInGroup(bool backwards);
    // What a mouse click or a released Space does to the control.
    void Click(std::size_t index);
    int DefaultButtonIndex() const;
    int IndexOf(int id) const;

    platform::WindowHandle window = nullptr;
    const DialogTemplate* source = nullptr;
    DialogProcedure procedure = nullptr;
    std::vector<Control> controls;
    int focus = -1;
    int spacePressedOn = -1;  // Space went down on this control; it clicks when Space comes up
    bool shiftDown = false;
    bool visible = false;
    bool ended = false;
};
