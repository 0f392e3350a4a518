// Test helper: runs the message queue dry the way the main loop does, without frames.
#pragma once

#include <optional>

#include "platform/Messages.h"

namespace testsupport {

// Dispatches every waiting message; returns the code of a quit message met on the way.
inline std::optional<int> PumpMessages() {
    std::optional<int> quit;
    platform::Message message;
    while (platform::PeekMessage(message)) {
        if (message.kind == platform::MessageKind::Quit) {
            quit = message.exitCode;
        } else {
            platform::DispatchMessage(message);
        }
    }
    return quit;
}

}  // namespace testsupport
