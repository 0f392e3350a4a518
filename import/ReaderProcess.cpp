// The reader runs as a program of its own, started with posix_spawn, rather than in a plain fork
// of the caller: a fork would carry the caller's threads' locks, its sanitizer and fuzzer hooks
// (which would report a fault inside Assimp as the caller's, and write crash files) and its
// page tables; a fresh program carries nothing but the file name. Its stdout is a pipe back to
// us; stdin and stderr are /dev/null, so that nothing it prints reaches the caller's output.
#include "import/ReaderProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <vector>

extern char** environ;

namespace import {
namespace {

class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() { Close(); }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int Get() const { return fd_; }
    void Close() {
        if (fd_ >= 0) close(fd_);
        fd_ = -1;
    }

private:
    int fd_;
};

// Resident bytes of process pid; 0 when they cannot be read.
std::uint64_t ResidentBytes(pid_t pid) {
    char path[48];
    std::snprintf(path, sizeof path, "/proc/%d/statm", static_cast<int>(pid));
    std::FILE* file = std::fopen(path, "r");
    if (file == nullptr) return 0;
    unsigned long long size = 0, resident = 0;
    const int read = std::fscanf(file, "%llu %llu", &size, &resident);
    std::fclose(file);
    return read == 2 ? resident * static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE)) : 0;
}

// The reply through the pipe; the reader's memory as its resident pages.
class PipeReply : public ReplySource {
public:
    PipeReply(int fd, pid_t pid) : fd_(fd), pid_(pid) {}
    long Read(char* into, std::size_t size, std::chrono::milliseconds wait) override {
        pollfd readable{fd_, POLLIN, 0};
        if (poll(&readable, 1, 1 + static_cast<int>(wait.count())) <= 0) {
            return 0;  // time to look at the limits, or interrupted
        }
        const ssize_t got = read(fd_, into, size);
        if (got < 0 && (errno == EINTR || errno == EAGAIN)) return 0;
        return got > 0 ? static_cast<long>(got) : -1;
    }
    std::uint64_t ReaderMemory() override { return ResidentBytes(pid_); }

private:
    int fd_;
    pid_t pid_;
};

std::string Describe(int status) {
    char text[128];
    if (WIFSIGNALED(status)) {
        const int signal = WTERMSIG(status);
        const char* name = sigdescr_np(signal);
        std::snprintf(text, sizeof text, "the importer failed on this file (signal %d: %s)", signal,
                      name != nullptr ? name : "unknown");
    } else {
        std::snprintf(text, sizeof text, "the importer failed on this file (exit code %d)",
                      WIFEXITED(status) ? WEXITSTATUS(status) : -1);
    }
    return text;
}

void Stop(pid_t pid) {
    kill(pid, SIGKILL);
    while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
}

// Stops and reaps the reader unless it has been reaped: whatever leaves RunReader early, an
// exception among them, leaves no zombie behind.
class Child {
public:
    explicit Child(pid_t pid) : pid_(pid) {}
    ~Child() {
        if (pid_ > 0) Stop(pid_);
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;
    pid_t Get() const { return pid_; }
    void Reaped() { pid_ = -1; }

private:
    pid_t pid_;
};

// The caller's environment, with glibc's allocator asked to back large blocks by transparent
// huge pages: the reader builds a model in a fresh heap, and faulting that heap in 4 KiB pages
// was a third of its time for a 200,000-triangle OBJ.
std::vector<std::string> ReaderEnvironment() {
    constexpr const char* kName = "GLIBC_TUNABLES=";
    std::vector<std::string> environment;
    std::string tunables = std::string(kName) + "glibc.malloc.hugetlb=1";
    for (char** entry = environ; *entry != nullptr; ++entry) {
        if (std::strncmp(*entry, kName, std::strlen(kName)) == 0) {
            tunables = std::string(*entry) + ":glibc.malloc.hugetlb=1";
        } else {
            environment.emplace_back(*entry);
        }
    }
    environment.push_back(tunables);
    return environment;
}

pid_t Spawn(const std::string& program, const char* path, const ReadOptions& options, int replyFd,
            std::string& reason) {
    char memory[32], seconds[32], parent[32];
    std::snprintf(memory, sizeof memory, "%" PRIu64, options.memoryBytes);
    std::snprintf(seconds, sizeof seconds, "%.3f", options.seconds);
    std::snprintf(parent, sizeof parent, "%d", static_cast<int>(getpid()));
    char* argv[kReaderArguments + 1] = {const_cast<char*>(program.c_str()),
                                        const_cast<char*>(path),
                                        memory,
                                        seconds,
                                        parent,
                                        nullptr};

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, replyFd, 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t all, none;
    sigfillset(&all);
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&attributes, &all);  // nothing ignored, e.g. SIGPIPE
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

    std::vector<std::string> environment = ReaderEnvironment();
    std::vector<char*> envp;
    for (std::string& entry : environment) envp.push_back(entry.data());
    envp.push_back(nullptr);

    pid_t pid = -1;
    const int failed = posix_spawn(&pid, program.c_str(), &actions, &attributes, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (failed != 0) {
        reason = "cannot start the model reader " + program + ": " + std::strerror(failed);
        return -1;
    }
    return pid;
}

}  // namespace

std::string ReaderProgram(const ReadOptions& options) {
    if (!options.readerPath.empty()) return options.readerPath;
    char exe[4096];
    const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    std::string folder = n > 0 ? std::string(exe, static_cast<std::size_t>(n)) : std::string();
    folder.resize(folder.rfind('/') == std::string::npos ? 0 : folder.rfind('/') + 1);
    return folder + "sv-model-reader";
}

bool RunReader(const char* path, const ReadOptions& options, std::string& bytes,
               std::string& reason) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
        reason = std::string("cannot make a pipe for the model reader: ") + std::strerror(errno);
        return false;
    }
    Descriptor readEnd(fds[0]), writeEnd(fds[1]);
    fcntl(readEnd.Get(), F_SETPIPE_SZ, 1 << 20);  // fewer wake-ups for large models; may fail

    Child child(Spawn(ReaderProgram(options), path, options, writeEnd.Get(), reason));
    if (child.Get() < 0) return false;
    writeEnd.Close();  // the reader holds the only write end: its exit is our end of file

    PipeReply source(readEnd.Get(), child.Get());
    const auto deadline = ReadDeadline(options, ReaderClock::now());
    const std::string limit = CollectReply(path, options, deadline, source, bytes);
    if (!limit.empty()) {
        reason = limit;
        return false;  // the reader is stopped and reaped on the way out
    }

    // The reader has closed its end; it is about to exit.
    int status = 0;
    for (;;) {
        const pid_t ended = waitpid(child.Get(), &status, WNOHANG);
        if (ended == child.Get()) break;
        if (ended < 0 && errno == EINTR) continue;
        if (ended < 0) {  // reaped elsewhere (SIGCHLD ignored): judge by the reply
            child.Reaped();
            return true;
        }
        if (ReaderClock::now() >= deadline) {
            reason = TookTooLong(options.seconds);
            return false;
        }
        const timespec pause{0, 100'000};
        nanosleep(&pause, nullptr);
    }
    child.Reaped();
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return true;
    reason = Describe(status);
    return false;
}

}  // namespace import
