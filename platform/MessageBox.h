// Blocking message boxes. On a display they are real dialog windows; headless (SDL's offscreen
// driver, or when no box can be shown) the caption and text go to stderr and the answer is the
// one set by SetHeadlessAnswer, so tests decide how the user replies.
#pragma once

#include "platform/Handles.h"

namespace platform {

enum class MessageBoxButtons { Ok, YesNo };
enum class MessageBoxIcon { None, Warning, Error };
enum class MessageBoxAnswer { Ok, Yes, No };

// owner may be null. defaultDesktopOnly has no meaning here beyond being accepted.
MessageBoxAnswer ShowMessageBox(WindowHandle owner, const char* text, const char* caption,
                                MessageBoxButtons buttons, MessageBoxIcon icon,
                                bool defaultDesktopOnly = false);

// The answer a headless box gives for Yes/No (OK boxes always answer Ok). Default: Yes.
void SetHeadlessAnswer(MessageBoxAnswer answer);

}  // namespace platform
