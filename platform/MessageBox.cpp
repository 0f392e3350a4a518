// On a display the box is an SDL message box; headless (the offscreen driver, or when SDL cannot
// show one) the caption and text go to stderr and the answer is the one set for tests.
#include "platform/MessageBox.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/VideoDriver.h"
#include "platform/WindowInternal.h"

namespace platform {
namespace {
MessageBoxAnswer headlessAnswer = MessageBoxAnswer::Yes;

bool IsHeadlessDriver(const char* driver) {
    return driver != nullptr &&
           (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
}

enum ButtonId { kOk = 1, kYes = 2, kNo = 3 };
}  // namespace

bool IsHeadless() {
    // On Windows an offscreen request runs on the Windows driver's hidden windows.
    if (OffscreenRequested()) return true;
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0) return IsHeadlessDriver(SDL_GetCurrentVideoDriver());
    return IsHeadlessDriver(std::getenv("SDL_VIDEODRIVER"));
}

void SetHeadlessAnswer(MessageBoxAnswer answer) { headlessAnswer = answer; }

MessageBoxAnswer ShowMessageBox(WindowHandle owner, const char* text, const char* caption,
                                MessageBoxButtons buttons, MessageBoxIcon icon, bool) {
    if (!IsHeadless()) {
        const SDL_MessageBoxButtonData okButton[] = {
            {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, kOk,
             "OK"}};
        const SDL_MessageBoxButtonData yesNoButtons[] = {
            {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, kYes, "Yes"}, {0, kNo, "No"}};
        Uint32 flags = SDL_MESSAGEBOX_BUTTONS_LEFT_TO_RIGHT;
        switch (icon) {
            case MessageBoxIcon::None:
                flags |= SDL_MESSAGEBOX_INFORMATION;
                break;
            case MessageBoxIcon::Warning:
                flags |= SDL_MESSAGEBOX_WARNING;
                break;
            case MessageBoxIcon::Error:
                flags |= SDL_MESSAGEBOX_ERROR;
                break;
        }
        const bool ok = buttons == MessageBoxButtons::Ok;
        SDL_MessageBoxData data{};
        data.flags = flags;
        data.window = IsLiveWindow(owner) ? owner->sdlWindow : nullptr;
        data.title = caption;
        data.message = text;
        data.numbuttons = ok ? 1 : 2;
        data.buttons = ok ? okButton : yesNoButtons;
        int pressed = -1;
        if (SDL_ShowMessageBox(&data, &pressed) == 0) {
            if (ok) return MessageBoxAnswer::Ok;
            // A Yes/No box closed without a button counts as No, the answer that changes nothing.
            return pressed == kYes ? MessageBoxAnswer::Yes : MessageBoxAnswer::No;
        }
        std::fprintf(stderr, "message box not shown: %s\n", SDL_GetError());
    }
    std::fprintf(stderr, "[%s] %s\n", caption, text);
    return buttons == MessageBoxButtons::Ok ? MessageBoxAnswer::Ok : headlessAnswer;
}

}  // namespace platform
