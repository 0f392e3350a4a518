// Runs a program as a user would, through the shell, for tests of the command-line tools.
#pragma once

#include <string>

namespace testsupport {

struct CommandRun {
    int exitCode = -1;   // -1 when the shell could not run it or it did not exit normally
    std::string output;  // stdout and stderr together
};

// `command` is a shell command line; its stderr is folded into the captured output.
CommandRun RunCommand(const std::string& command);

}  // namespace testsupport
