// Running the reader program in a child process and collecting its reply. Internal to import/.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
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

// The rest is shared by the platforms' forms of RunReader.
using ReaderClock = std::chrono::steady_clock;

// "the importer took more than N s on this file".
std::string TookTooLong(double seconds);

// When a read that starts at `start` must be over.
ReaderClock::time_point ReadDeadline(const ReadOptions& options, ReaderClock::time_point start);

// A running reader as the watch sees it.
class ReplySource {
public:
    virtual ~ReplySource() = default;
    // Waits at most about `wait` for the reader's next bytes and reads up to `size` of them:
    // how many it read, 0 when none came (time to look at the limits), -1 at the end of the
    // reply (the reader closed its end) or on an error that leaves it cut.
    virtual long Read(char* into, std::size_t size, std::chrono::milliseconds wait) = 0;
    // The memory the reader holds now, 0 when it cannot be told.
    virtual std::uint64_t ReaderMemory() = 0;
};

// Collects the reply into `bytes` until its end, watching the limits: an empty string then, or
// the reason the read was stopped (the deadline passed, the reader or the reply outgrew the
// memory limit, or this process had no room for the reply, which leaves `bytes` empty). Says
// on stderr that `path` is being read once that takes kSlowReadNoticeSeconds.
std::string CollectReply(const char* path, const ReadOptions& options,
                         ReaderClock::time_point deadline, ReplySource& source, std::string& bytes);

}  // namespace import
