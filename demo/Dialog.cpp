/*
 * Builds a dialog window from a template of controls and runs it through ImGui, reporting to a
 * callback. Create converts the template's units to pixels, registers the object in a shared list
 * and sends Init. Keyboard messages then enter through IsDialogMessage, which moves the focus or
 * sends commands, while window messages reach WindowProcedure, which looks the dialog up in that
 * list. Mouse input is read while Draw submits the controls. Mouse clicks, Space and arrow moves
 * meet in Click, which changes the checked state before the callback hears of it. End hides the
 * dialog; Destroy releases its window.
 */
#include "demo/Dialog.h"

#include <imgui.h>

#include <algorithm>
#include <cassert>
#include <cstdio>
#include <string>

#include "platform/DialogWindow.h"
#include "platform/Keys.h"

namespace {

// The dialogs alive, so that the window procedure finds the one a message is for.
std::vector<Dialog*> liveDialogs;

// Dialog units to pixels with the rounding of a dialog manager: a horizontal unit is a quarter
// of the font's average character width, a vertical unit an eighth of its height.
int UnitsToPixels(int units, int base, int divisor) {
    // Adding half the divisor rounds to the nearest pixel, halves upwards: 7 horizontal units at
    // an average width of 6 give (42 + 2) / 4 = 11, where the exact value is 10.5.
    return (units * base + divisor / 2) / divisor;
}

bool IsPushButton(ControlKind kind) {
    return kind == ControlKind::DefaultPushButton || kind == ControlKind::PushButton;
}

// A dotted rectangle, the usual mark of the keyboard focus.
void DrawFocusMark(ImDrawList* list, ImVec2 min, ImVec2 max, ImU32 colour) {
    // One-pixel dots on every second pixel. The max edges are exclusive, so the bottom and right
    // dots start one pixel before them: a mark from x = 0 to 5 has dots at 0, 2 and 4.
    for (float x = min.x; x < max.x; x += 2.0f) {
        list->AddRectFilled(ImVec2(x, min.y), ImVec2(x + 1.0f, min.y + 1.0f), colour);
        list->AddRectFilled(ImVec2(x, max.y - 1.0f), ImVec2(x + 1.0f, max.y), colour);
    }
    for (float y = min.y; y < max.y; y += 2.0f) {
        list->AddRectFilled(ImVec2(min.x, y), ImVec2(min.x + 1.0f, y + 1.0f), colour);
        list->AddRectFilled(ImVec2(max.x - 1.0f, y), ImVec2(max.x, y + 1.0f), colour);
    }
}

}  // namespace

// Makes the window hidden; Show brings it up. The template is kept by pointer, as are its
// controls, so it must outlive the dialog's use of them. A failure returns false with any earlier
// window already gone.
bool Dialog::Create(const DialogTemplate& dialogTemplate, DialogProcedure dialogProcedure,
                    platform::WindowHandle owner) {
    assert(dialogProcedure != nullptr);
    assert(dialogTemplate.width > 0 && dialogTemplate.height > 0);
    // Calling Create on a live dialog replaces it; without this the old window would leak and the
    // object would be listed twice.
    Destroy();

    std::string fontPath;
    int faceIndex = 0;
    std::string family;
    const bool haveFont =
        platform::FindFontFile(dialogTemplate.fontFamily, fontPath, faceIndex, family);

    platform::DialogWindowDescription description{};
    description.instance = platform::ProgramInstance();
    description.title = dialogTemplate.caption;
    description.owner = owner;
    description.procedure = WindowProcedure;
    // Points into the local fontPath, which stays alive across the CreateDialogWindow call. A font
    // that is not found is no failure: the path is then null and creation goes on.
    description.fontPath = haveFont ? fontPath.c_str() : nullptr;
    description.fontFaceIndex = faceIndex;
    description.fontPoints = dialogTemplate.fontPoints;
    window = platform::CreateDialogWindow(description);
    if (window == nullptr) {
        std::fprintf(stderr, "dialog %d \"%s\": its window cannot be made\n",
                     dialogTemplate.resourceId, dialogTemplate.caption);
        return false;
    }

    // The metrics come from the created window, so the client size can be set only now, after
    // creation.
    platform::DialogFontMetrics metrics{};
    platform::GetDialogFontMetrics(window, metrics);
    auto toX = [&](int units) { return UnitsToPixels(units, metrics.averageCharWidth, 4); };
    auto toY = [&](int units) { return UnitsToPixels(units, metrics.height, 8); };
    platform::SetDialogClientSize(window, toX(dialogTemplate.width), toY(dialogTemplate.height),
                                  dialogTemplate.centred);

    source = &dialogTemplate;
    procedure = dialogProcedure;
    controls.clear();
    for (std::size_t i = 0; i < dialogTemplate.controlCount; ++i) {
        const ControlTemplate& c = dialogTemplate.controls[i];
        // The right and bottom edges are converted from the sum, not from the width alone, so that
        // neighbours sharing an edge in units share it in pixels. With an average width of 6, x =
        // 1 and width = 1 give edges 2 and 3; a separately rounded width would end at 4.
        controls.push_back(
            Control{&c, platform::Rect{toX(c.x), toY(c.y), toX(c.x + c.width), toY(c.y + c.height)},
                    false});
    }
    focus = -1;
    spacePressedOn = -1;
    shiftDown = false;
    visible = false;
    ended = false;
    // The list holds this object's address, so the object must not move before Destroy. It is
    // entered before Init is sent, so that messages the callback sets off already find their
    // dialog.
    liveDialogs.push_back(this);

    // A true answer asks for the default focus, the first tab stop. The search comes after Init
    // because the stop of a radio group depends on which button the callback checked.
    if (Send(DialogMessageKind::Init)) {
        for (std::size_t i = 0; i < controls.size(); ++i) {
            if (TabStop(i)) {
                focus = static_cast<int>(i);
                break;
            }
        }
    }
    return true;
}

// Does nothing without a window, so it may be called repeatedly. The dialog leaves the list before
// its window is destroyed; a message arriving during the destruction then goes to the default
// procedure instead of a half-closed dialog.
void Dialog::Destroy() {
    if (window == nullptr) return;
    liveDialogs.erase(std::remove(liveDialogs.begin(), liveDialogs.end(), this), liveDialogs.end());
    platform::DestroyDialogWindow(window);
    window = nullptr;
    controls.clear();
    visible = false;
}

// Each handled case returns at once, which matters because the callback may destroy the dialog and
// so change the list being walked. Other kinds are swallowed with 0; a window not in the list gets
// the default handling.
std::intptr_t Dialog::WindowProcedure(platform::WindowHandle handle,
                                      const platform::Message& message) {
    for (Dialog* dialog : liveDialogs) {
        if (dialog->window != handle) continue;
        switch (message.kind) {
            case platform::MessageKind::Close:
                // Closing is a request: the window stays until the callback calls End or Destroy.
                dialog->Send(DialogMessageKind::Close);
                return 0;
            case platform::MessageKind::Paint:
                dialog->Draw();
                return 0;
            default:
                return 0;
        }
    }
    return platform::DefaultProcedure(handle, message);
}

// The callback's answer counts for Init alone; the callers that send Close and Command drop it.
bool Dialog::Send(DialogMessageKind kind, int id) {
    assert(procedure != nullptr);
    return procedure(*this, DialogMessage{kind, id});
}

// Returns true when the message was for this window and has been dealt with, so the caller must
// not dispatch it again. Key messages are consumed here even when the key means nothing to the
// dialog; the rest go on to WindowProcedure.
bool Dialog::IsDialogMessage(const platform::Message& message) {
    if (window == nullptr || message.window != window) return false;
    using platform::MessageKind;
    namespace keys = platform::keys;
    const bool key = message.kind == MessageKind::KeyDown || message.kind == MessageKind::KeyUp;
    // Keys still queued after End are swallowed, so a second Return cannot send another command.
    if (key && ended) return true;
    if (message.kind == MessageKind::KeyDown) {
        if (message.key == keys::Shift) {
            shiftDown = true;
        } else if (message.key == keys::Tab) {
            MoveTab(shiftDown);
        } else if (message.key == keys::Up || message.key == keys::Left) {
            MoveInGroup(true);
        } else if (message.key == keys::Down || message.key == keys::Right) {
            MoveInGroup(false);
        } else if (message.key == keys::Space) {
            // Space acts on release, and only if the focus has not moved: pressed on control 2,
            // then Tab to 3, the release finds 2 against 3 and clicks nothing.
            spacePressedOn = focus;
        } else if (message.key == keys::Escape) {
            // Sent whether or not the template has a control with this id.
            Send(DialogMessageKind::Command, kIdCancel);
        } else if (message.key == keys::Return) {
            const int index = DefaultButtonIndex();
            // With no default button the command is kIdOk, even if no control carries it.
            Send(DialogMessageKind::Command,
                 index >= 0 ? controls[static_cast<std::size_t>(index)].source->id : kIdOk);
        }
        return true;
    }
    if (message.kind == MessageKind::KeyUp) {
        if (message.key == keys::Shift) {
            shiftDown = false;
        } else if (message.key == keys::Space) {
            const int pressed = spacePressedOn;
            spacePressedOn = -1;
            if (pressed >= 0 && pressed == focus) Click(static_cast<std::size_t>(pressed));
        }
        return true;
    }
    platform::DispatchMessage(message);
    return true;
}

bool Dialog::Focusable(std::size_t index) const {
    return controls[index].source->kind != ControlKind::GroupBox;
}

// Finds the half-open range [first, end) of adjoining radio buttons around index. A group ends at
// another kind of control or before a button that starts a group: with radio buttons at 2 to 5 and
// startsGroup on 2 and 4, index 3 gives [2, 4).
void Dialog::RadioGroup(std::size_t index, std::size_t& first, std::size_t& end) const {
    assert(controls[index].source->kind == ControlKind::AutoRadioButton);
    first = index;
    while (first > 0 && !controls[first].source->startsGroup &&
           controls[first - 1].source->kind == ControlKind::AutoRadioButton) {
        --first;
    }
    end = index + 1;
    while (end < controls.size() && !controls[end].source->startsGroup &&
           controls[end].source->kind == ControlKind::AutoRadioButton) {
        ++end;
    }
}

bool Dialog::TabStop(std::size_t index) const {
    const ControlTemplate& c = *controls[index].source;
    // The control's own flag comes first: a radio button carrying it is a stop even when another
    // of its group is checked.
    if (c.tabStop) return true;
    if (c.kind != ControlKind::AutoRadioButton) return false;
    // A radio group is one stop, at its checked button (or its first, when none is checked),
    // so that the keyboard reaches every group.
    std::size_t first = 0;
    std::size_t end = 0;
    RadioGroup(index, first, end);
    for (std::size_t i = first; i < end; ++i) {
        if (controls[i].checked) return i == index;
    }
    return index == first;
}

// Tries each control once, the focused one last, so a lone tab stop keeps the focus and a dialog
// without stops leaves it unchanged. No message is sent.
void Dialog::MoveTab(bool backwards) {
    const int count = static_cast<int>(controls.size());
    for (int step = 1; step <= count; ++step) {
        // Without a focus the start is chosen so that the first step lands on the first control
        // going forwards and on the last going backwards.
        const int start = focus < 0 ? (backwards ? 0 : count - 1) : focus;
        // The remainder of a negative number is negative in C++, hence the second one: from 0
        // backwards among 5 controls, -1 % 5 is -1, plus 5 gives 4.
        const int candidate = ((start + (backwards ? -step : step)) % count + count) % count;
        if (TabStop(static_cast<std::size_t>(candidate))) {
            focus = candidate;
            return;
        }
    }
}

void Dialog::MoveInGroup(bool backwards) {
    if (focus < 0) return;
    const std::size_t index = static_cast<std::size_t>(focus);
    if (controls[index].source->kind != ControlKind::AutoRadioButton) return;
    std::size_t first = 0;
    std::size_t end = 0;
    RadioGroup(index, first, end);
    const std::size_t size = end - first;
    // Going back adds size - 1 instead of subtracting 1, which would wrap the unsigned value. In a
    // group of 3 starting at 2, going back from 2 gives 2 + (0 + 2) % 3 = 4.
    const std::size_t next = first + (index - first + (backwards ? size - 1 : 1)) % size;
    focus = static_cast<int>(next);
    // Moving onto an automatic radio button checks it, as a click would.
    Click(next);
}

// The new state is set before the command goes out, so the callback reads it through
// IsButtonChecked. Send stays last because the callback may call Destroy, which empties controls
// and leaves the reference dangling.
void Dialog::Click(std::size_t index) {
    Control& control = controls[index];
    switch (control.source->kind) {
        case ControlKind::GroupBox:
            return;
        case ControlKind::AutoCheckBox:
            control.checked = !control.checked;
            break;
        case ControlKind::AutoRadioButton: {
            std::size_t first = 0;
            std::size_t end = 0;
            RadioGroup(index, first, end);
            for (std::size_t i = first; i < end; ++i) controls[i].checked = i == index;
            break;
        }
        case ControlKind::DefaultPushButton:
        case ControlKind::PushButton:
            break;
    }
    Send(DialogMessageKind::Command, control.source->id);
}

// Decides both what Return presses and which button Draw outlines, so the two agree. Gives -1 when
// neither a focused push button nor a default one exists.
int Dialog::DefaultButtonIndex() const {
    // A push button with the focus stands in for the default one.
    if (focus >= 0 && IsPushButton(controls[static_cast<std::size_t>(focus)].source->kind)) {
        return focus;
    }
    for (std::size_t i = 0; i < controls.size(); ++i) {
        if (controls[i].source->kind == ControlKind::DefaultPushButton) return static_cast<int>(i);
    }
    return -1;
}

int Dialog::IndexOf(int id) const {
    // Controls with negative ids cannot be looked up. Among equal ids the first in template order
    // is found.
    if (id < 0) return -1;
    for (std::size_t i = 0; i < controls.size(); ++i) {
        if (controls[i].source->id == id) return static_cast<int>(i);
    }
    return -1;
}

void Dialog::Show(bool show) {
    if (window == nullptr) return;
    // Set before the window is shown, since Draw refuses while it is false and a paint message may
    // come during the call.
    visible = show;
    platform::ShowWindow(window, show);
    if (show) Draw();
}

// Hides without destroying, so the callback can call it in the middle of a command and the checked
// states remain readable until Destroy. The ended flag holds until the next Create.
void Dialog::End() {
    ended = true;
    Show(false);
}

// Works by id range, not by group: any control with an id in the range is set or cleared, whatever
// its kind. No command is sent.
void Dialog::CheckRadioButton(int firstId, int lastId, int checkId) {
    assert(firstId <= checkId && checkId <= lastId);
    for (Control& control : controls) {
        const int id = control.source->id;
        if (id >= firstId && id <= lastId) control.checked = id == checkId;
    }
}

// Changes this one control and sends no command; checking a radio button here does not clear the
// others of its group. An unknown id is ignored.
void Dialog::CheckButton(int id, bool checked) {
    const int index = IndexOf(id);
    if (index >= 0) controls[static_cast<std::size_t>(index)].checked = checked;
}

bool Dialog::IsButtonChecked(int id) const {
    const int index = IndexOf(id);
    return index >= 0 && controls[static_cast<std::size_t>(index)].checked;
}

int Dialog::FocusedId() const {
    return focus >= 0 ? controls[static_cast<std::size_t>(focus)].source->id : -1;
}

// The rectangle is in client pixels as computed by Create. For an unknown id rect keeps its old
// value.
bool Dialog::ControlRect(int id, platform::Rect& rect) const {
    const int index = IndexOf(id);
    if (index < 0) return false;
    rect = controls[static_cast<std::size_t>(index)].pixels;
    return true;
}

// One turn of a waiting loop: draws when the window asks for a frame, otherwise waits for an event
// so that the loop does not spin.
void Dialog::Idle() {
    if (visible && window != nullptr && platform::DialogWantsFrame(window)) {
        Draw();
    } else {
        platform::WaitForEvent(10);
    }
}

void Dialog::Draw() {
    // Once BeginDialogFrame has succeeded, the function must run through to EndDialogFrame; there
    // is no early return below.
    if (!visible || window == nullptr || !platform::BeginDialogFrame(window)) return;

    const ImGuiIO& io = ImGui::GetIO();
    ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0.0f, 0.0f));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_FrameRounding, 0.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, 1.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(3.0f, 1.0f));
    ImGui::PushStyleVar(ImGuiStyleVar_ItemInnerSpacing, ImVec2(4.0f, 4.0f));
    const ImVec4 face(0.94f, 0.94f, 0.94f, 1.0f);
    const ImVec4 text(0.0f, 0.0f, 0.0f, 1.0f);
    const ImVec4 border(0.68f, 0.68f, 0.68f, 1.0f);
    const ImVec4 button(0.88f, 0.88f, 0.88f, 1.0f);
    const ImVec4 hover(0.90f, 0.95f, 1.0f, 1.0f);
    const ImVec4 pressed(0.80f, 0.88f, 0.97f, 1.0f);
    const ImVec4 box(1.0f, 1.0f, 1.0f, 1.0f);
    const std::pair<ImGuiCol, ImVec4> colours[] = {
        {ImGuiCol_WindowBg, face},         {ImGuiCol_Text, text},
        {ImGuiCol_Border, border},         {ImGuiCol_Button, button},
        {ImGuiCol_ButtonHovered, hover},   {ImGuiCol_ButtonActive, pressed},
        {ImGuiCol_FrameBg, box},           {ImGuiCol_FrameBgHovered, hover},
        {ImGuiCol_FrameBgActive, pressed}, {ImGuiCol_CheckMark, text},
    };
    for (const auto& [index, colour] : colours) ImGui::PushStyleColor(index, colour);

    // The ImGui window covers the client area from (0, 0), so the control rectangles serve both as
    // cursor positions, which are relative to the window, and as draw list coordinates, which are
    // not.
    ImGui::SetNextWindowPos(ImVec2(0.0f, 0.0f));
    ImGui::SetNextWindowSize(io.DisplaySize);
    // ImGui's own keyboard navigation is off because IsDialogMessage handles the keys; with both,
    // one key could act twice.
    ImGui::Begin("##dialog", nullptr,
                 ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                     ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoNav |
                     ImGuiWindowFlags_NoBringToFrontOnFocus);
    ImDrawList* list = ImGui::GetWindowDrawList();
    const ImU32 textColour = ImGui::GetColorU32(text);
    const ImU32 borderColour = ImGui::GetColorU32(border);
    const float frameHeight = ImGui::GetFrameHeight();
    // Taken before the loop, so a button that gains the focus in this frame is outlined from the
    // next one.
    const int defaultButton = DefaultButtonIndex();

    // Clicks are acted on after the frame: a command may end the dialog.
    int clicked = -1;
    for (std::size_t i = 0; i < controls.size(); ++i) {
        const Control& control = controls[i];
        const ControlTemplate& c = *control.source;
        const ImVec2 min(static_cast<float>(control.pixels.left),
                         static_cast<float>(control.pixels.top));
        const ImVec2 max(static_cast<float>(control.pixels.right),
                         static_cast<float>(control.pixels.bottom));
        // ImGui derives an item's identity from its label; the index keeps controls with equal
        // texts apart.
        ImGui::PushID(static_cast<int>(i));
        bool pressedNow = false;
        switch (c.kind) {
            case ControlKind::GroupBox: {
                // The frame's top edge runs through the middle of the label, broken around it.
                const float middle = min.y + ImGui::GetFontSize() * 0.5f;
                const float labelX = min.x + ImGui::GetFontSize() * 0.5f;
                const float labelEnd = labelX + ImGui::CalcTextSize(c.text).x;
                list->AddLine(ImVec2(min.x, middle), ImVec2(labelX - 2.0f, middle), borderColour);
                list->AddLine(ImVec2(labelEnd + 2.0f, middle), ImVec2(max.x, middle), borderColour);
                list->AddLine(ImVec2(min.x, middle), ImVec2(min.x, max.y), borderColour);
                list->AddLine(ImVec2(max.x, middle), ImVec2(max.x, max.y), borderColour);
                list->AddLine(ImVec2(min.x, max.y), ImVec2(max.x + 1.0f, max.y), borderColour);
                list->AddText(ImVec2(labelX, min.y), textColour, c.text);
                break;
            }
            case ControlKind::DefaultPushButton:
            case ControlKind::PushButton:
                ImGui::SetCursorPos(min);
                pressedNow = ImGui::Button(c.text, ImVec2(max.x - min.x, max.y - min.y));
                if (static_cast<int>(i) == defaultButton) {
                    list->AddRect(min, max, textColour);
                }
                break;
            case ControlKind::AutoCheckBox:
            case ControlKind::AutoRadioButton: {
                // Centres the box in the control's height: a control 30 high with a frame of 20
                // starts it 5 pixels down.
                ImGui::SetCursorPos(ImVec2(min.x, min.y + (max.y - min.y - frameHeight) * 0.5f));
                if (c.kind == ControlKind::AutoCheckBox) {
                    bool value = control.checked;  // the click is applied by Click, not here
                    pressedNow = ImGui::Checkbox(c.text, &value);
                } else {
                    pressedNow = ImGui::RadioButton(c.text, control.checked);
                }
                break;
            }
        }
        // A group box submits no ImGui item, so the query would answer for the control before it;
        // Focusable rules that out. The focus moves when the mouse goes down, before the release
        // that counts as a click.
        if (Focusable(i) && ImGui::IsItemActivated()) focus = static_cast<int>(i);
        if (pressedNow) clicked = static_cast<int>(i);
        if (static_cast<int>(i) == focus) {
            ImVec2 markMin = ImGui::GetItemRectMin();
            ImVec2 markMax = ImGui::GetItemRectMax();
            if (IsPushButton(c.kind)) {
                markMin = ImVec2(markMin.x + 3.0f, markMin.y + 3.0f);
                markMax = ImVec2(markMax.x - 3.0f, markMax.y - 3.0f);
            } else {
                // Around the label only, not the box.
                markMin.x += frameHeight + ImGui::GetStyle().ItemInnerSpacing.x - 2.0f;
                markMax.x += 1.0f;
            }
            DrawFocusMark(list, markMin, markMax, textColour);
        }
        ImGui::PopID();
    }
    ImGui::End();
    ImGui::PopStyleColor(static_cast<int>(sizeof colours / sizeof colours[0]));
    // Must equal the number of PushStyleVar calls above; the colours are counted from their array.
    ImGui::PopStyleVar(7);
    platform::EndDialogFrame(window);

    // Runs after EndDialogFrame because the callback may call Show, which draws again and would
    // otherwise start a frame inside this one. A dialog shown again after End is drawn but takes
    // no clicks.
    if (clicked >= 0 && !ended) Click(static_cast<std::size_t>(clicked));
}
