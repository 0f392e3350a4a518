/*
 * Runs a shell command and gathers its output, reading to the end of the stream before closing it
 * for the exit code.
 */
#include "tests/support/RunCommand.h"

#include <array>
#include <cstdio>

#include "tests/support/Portable.h"

namespace testsupport {

CommandRun RunCommand(const std::string& command) {
    CommandRun run;
    std::FILE* pipe = OpenCommand(command + " 2>&1");
    // The exit code keeps its default of -1.
    if (pipe == nullptr) return run;
    std::array<char, 512> buffer;
    while (std::fgets(buffer.data(), buffer.size(), pipe) != nullptr) run.output += buffer.data();
    run.exitCode = CloseCommand(pipe);
    return run;
}

}  // namespace testsupport
