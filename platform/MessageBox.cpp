// Headless-only first version: the caption and text go to stderr and the answer is the one set
// for tests. Real dialog boxes on a display come with the window layer.
#include "platform/MessageBox.h"

#include <cstdio>

namespace platform {
namespace {
MessageBoxAnswer headlessAnswer = MessageBoxAnswer::Yes;
}

void SetHeadlessAnswer(MessageBoxAnswer answer) { headlessAnswer = answer; }

MessageBoxAnswer ShowMessageBox(WindowHandle, const char* text, const char* caption,
                                MessageBoxButtons buttons, MessageBoxIcon, bool) {
    std::fprintf(stderr, "[%s] %s\n", caption, text);
    return buttons == MessageBoxButtons::Ok ? MessageBoxAnswer::Ok : headlessAnswer;
}

}  // namespace platform
