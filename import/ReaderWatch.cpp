// What every platform's reader process shares: the read watched against its time limit, the
// reader's memory against its limit, and the caller told once a read takes a while.
#include <algorithm>
#include <cstdio>
#include <new>
#include <vector>

#include "import/ReaderProcess.h"
#include "import/Reply.h"

namespace import {
namespace {

// How often the reader's memory is looked at.
constexpr auto kMemoryCheck = std::chrono::milliseconds(20);

}  // namespace

std::string SlowReadNotice(const char* path, double seconds) {
    char limit[32];
    std::snprintf(limit, sizeof limit, "%g", seconds);
    return std::string(path) + ": reading the model (this may take up to " + limit + " s)";
}

std::string TookTooLong(double seconds) {
    char text[96];
    std::snprintf(text, sizeof text, "the importer took more than %g s on this file", seconds);
    return text;
}

ReaderClock::time_point ReadDeadline(const ReadOptions& options, ReaderClock::time_point start) {
    return start + std::chrono::duration_cast<ReaderClock::duration>(
                       std::chrono::duration<double>(options.seconds));
}

std::string CollectReply(const char* path, const ReadOptions& options,
                         ReaderClock::time_point deadline, ReplySource& source,
                         std::string& bytes) {
    const auto start = ReaderClock::now();
    auto notice = start + std::chrono::duration_cast<ReaderClock::duration>(
                              std::chrono::duration<double>(kSlowReadNoticeSeconds));
    if (notice >= deadline) notice = ReaderClock::time_point::max();  // the limit comes first
    auto nextCheck = start;
    try {
        std::vector<char> chunk(1 << 20);
        std::uint64_t announced = 0;
        bytes.clear();
        for (;;) {
            const auto now = ReaderClock::now();
            if (now >= deadline) return TookTooLong(options.seconds);
            if (now >= notice) {
                std::fprintf(stderr, "%s\n", SlowReadNotice(path, options.seconds).c_str());
                notice = ReaderClock::time_point::max();
            }
            if (now >= nextCheck) {
                if (source.ReaderMemory() > options.memoryBytes ||
                    bytes.size() > options.memoryBytes) {
                    return MemoryLimitReason(options.memoryBytes);
                }
                nextCheck = now + kMemoryCheck;
            }
            const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(
                std::min(std::min(deadline, nextCheck), notice) - now);
            const long got = source.Read(chunk.data(), chunk.size(), wait);
            if (got < 0) return {};  // the reply is complete, or cut: its check tells
            if (got == 0) continue;
            bytes.append(chunk.data(), static_cast<std::size_t>(got));
            if (!announced && (announced = AnnouncedLength(bytes)) > 0) {
                bytes.reserve(std::min<std::uint64_t>(announced, options.memoryBytes));
            }
        }
    } catch (const std::bad_alloc&) {
        // This process has no room for the reply: as good as the reader needing too much.
        std::string().swap(bytes);
        return MemoryLimitReason(options.memoryBytes);
    }
}

}  // namespace import
