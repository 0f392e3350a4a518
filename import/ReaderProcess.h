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
// signal or exit code named). Never waits much longer than options.seconds.
bool RunReader(const char* path, const ReadOptions& options, std::string& bytes,
               std::string& reason);

// Arguments of the reader program: PATH MEMORY_BYTES SECONDS.
constexpr int kReaderArguments = 4;

}  // namespace import
