// What the tests need of the operating system, in one form for POSIX systems and one for Windows
// (PortablePosix.cpp, PortableWindows.cpp), so that the tests themselves hold no system calls.
#pragma once

#include <cstdio>
#include <string>

namespace testsupport {

void SetEnv(const char* name, const char* value);
void UnsetEnv(const char* name);

// This process' id.
unsigned long ProcessId();

// A pipe as two file descriptors, read end first; binary on Windows. False when none can be made.
bool MakePipe(int fds[2]);
// A path that opens the pipe end `fd` of this process as a file, or "" where the system names
// none (Windows).
std::string PipePath(int fd);

// A command line run by the system's shell with its stdout read through the returned stream;
// CloseCommand gives its exit code, or -1 when it did not end normally.
std::FILE* OpenCommand(const std::string& command);
int CloseCommand(std::FILE* stream);

// Whether this process has a child process that is still running or not yet reaped.
bool HasChildProcesses();

// Ends this process the hard ways a program can end: a crash, and an abort.
[[noreturn]] void CrashNow();
[[noreturn]] void AbortNow();
// How import names a reader that ended so, after "the importer failed on this file (".
extern const char* const kCrashEnding;
extern const char* const kAbortEnding;

// Stdout as a binary stream (no line-end translation).
void BinaryStdout();

}  // namespace testsupport
