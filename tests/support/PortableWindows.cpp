/*
 * Implements the test helpers with the Windows C runtime and Win32 calls. Child processes are
 * found by scanning a snapshot of the whole system for entries that name this process as their
 * parent, and the crash and abort helpers switch off error dialogs first, so that the process ends
 * without waiting for a click.
 */
#include <fcntl.h>
#include <io.h>
#include <stdlib.h>
#include <windows.h>
// After windows.h, which it needs.
#include <tlhelp32.h>

#include "tests/support/Portable.h"

namespace testsupport {

void SetEnv(const char* name, const char* value) { _putenv_s(name, value); }
// An empty value makes _putenv_s remove the variable.
void UnsetEnv(const char* name) { _putenv_s(name, ""); }
unsigned long ProcessId() { return GetCurrentProcessId(); }
bool MakePipe(int fds[2]) { return _pipe(fds, 1 << 16, _O_BINARY) == 0; }
std::string PipePath(int) { return {}; }

// cmd /c drops the first and last quote of a line that starts with one: a pair of its own.
std::FILE* OpenCommand(const std::string& command) {
    return _popen(("\"" + command + "\"").c_str(), "rb");
}
int CloseCommand(std::FILE* stream) { return _pclose(stream); }

bool HasChildProcesses() {
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return false;
    PROCESSENTRY32 entry{};
    // Process32First fails unless dwSize is set beforehand.
    entry.dwSize = sizeof entry;
    bool found = false;
    const DWORD self = GetCurrentProcessId();
    for (BOOL more = Process32First(snapshot, &entry); more && !found;
         more = Process32Next(snapshot, &entry)) {
        // Setting found also ends the loop, at the first child.
        found = entry.th32ParentProcessID == self && entry.th32ProcessID != self;
    }
    CloseHandle(snapshot);
    return found;
}

void CrashNow() {
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
    RaiseException(EXCEPTION_ACCESS_VIOLATION, EXCEPTION_NONCONTINUABLE, 0, nullptr);
    _exit(1);
}

void AbortNow() {
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
    // The runtime's abort ends with exit code 3, which kAbortEnding names.
    abort();
}

const char* const kCrashEnding = "exception 0xC0000005: access violation)";
const char* const kAbortEnding = "exit code 3)";

void BinaryStdout() { _setmode(1, _O_BINARY); }

}  // namespace testsupport
