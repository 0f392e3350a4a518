/*
 * Implements the test helpers with POSIX calls; a crash or abort here is a real signal raised in
 * the process itself, and the two ending strings spell out those same signals by number and name.
 */
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "tests/support/Portable.h"

namespace testsupport {

void SetEnv(const char* name, const char* value) { setenv(name, value, 1); }
void UnsetEnv(const char* name) { unsetenv(name); }
unsigned long ProcessId() { return static_cast<unsigned long>(getpid()); }
bool MakePipe(int fds[2]) { return pipe(fds) == 0; }
std::string PipePath(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

std::FILE* OpenCommand(const std::string& command) { return popen(command.c_str(), "r"); }

int CloseCommand(std::FILE* stream) {
    const int status = pclose(stream);
    // WEXITSTATUS has a meaning only where WIFEXITED holds, so a shell killed by a signal gives
    // -1, as a failed pclose does.
    return status != -1 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool HasChildProcesses() {
    // -1 with ECHILD: none at all. Anything else is a live child (0) or a zombie (its pid).
    return !(waitpid(-1, nullptr, WNOHANG) == -1 && errno == ECHILD);
}

void CrashNow() {
    signal(SIGSEGV, SIG_DFL);  // past any sanitizer's handler
    raise(SIGSEGV);
    // Reached only if raise returns; keeps the noreturn promise.
    _exit(1);
}

void AbortNow() {
    signal(SIGABRT, SIG_DFL);
    raise(SIGABRT);
    _exit(1);
}

const char* const kCrashEnding = "signal 11: Segmentation fault)";
const char* const kAbortEnding = "signal 6: Aborted)";

void BinaryStdout() {}

}  // namespace testsupport
