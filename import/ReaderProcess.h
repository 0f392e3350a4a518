// Running the reader program in a child process and collecting its reply. Internal to import/.
#pragma once

#include <string>

#include "import/Model.h"

namespace import {

// The reader program: options.readerPath, else sv-model-reader in the folder of this process'
// executable.
std::string ReaderProgram(const ReadOptions& options);

// Runs the reader on path and collects what it writes. True when it ended normally (exit code
// 0) within the limits; bytes then holds its reply, to be checked. False with a reason when it
// could not be started, was stopped at options' time or memory limit, or ended otherwise (the
// signal or exit code named), or when the reply cannot be held in memory. Says on stderr that
// path is being read once that takes over a second. Never waits much longer than
// options.seconds, and leaves no reader behind.
bool RunReader(const char* path, const ReadOptions& options, std::string& bytes,
               std::string& reason);

// Arguments of the reader program: PATH MEMORY_BYTES SECONDS PARENT_ID, the last the process id
// of its caller; a reader whose caller is already gone when it starts ends at once with
// kParentGone.
constexpr int kReaderArguments = 5;
constexpr int kParentGone = 4;

// How long a read goes on before the caller is told on stderr that it is under way.
constexpr double kSlowReadNoticeSeconds = 1.0;

// The line that tells it: "PATH: reading the model (this may take up to N s)".
std::string SlowReadNotice(const char* path, double seconds);

}  // namespace import
