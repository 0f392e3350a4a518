// sv-model-reader PATH MEMORY_BYTES SECONDS PARENT_ID: reads one model with Assimp and writes
// the reply (import/Reply.h) to stdout, then ends. Started by import::ReadModel; whatever Assimp
// does in here ends at most this process. On Windows the caller's job object holds the memory
// limit and ends this process with the caller; elsewhere the process does both itself.
#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#else
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>

#include "import/AssimpRead.h"
#include "import/ReaderProcess.h"
#include "import/Reply.h"

#if defined(__SANITIZE_ADDRESS__)
#define SV_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SV_ADDRESS_SANITIZER 1
#endif
#endif

namespace {

#ifndef _WIN32
void Limit(int resource, rlim_t value) {
    const rlimit bound{value, value};
    setrlimit(resource, &bound);
}
#endif

bool WriteAll(int fd, const void* data, std::size_t bytes) {
    const char* from = static_cast<const char*>(data);
    std::size_t done = 0;
    while (done < bytes) {
        const ssize_t n = write(fd, from + done, bytes - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// The reply to the read: a refusal, or the model's header and then its arrays as they lie.
bool Reply(const char* path, std::uint64_t memory) {
    try {
        import::FlatModel model;
        std::string reason;
        if (!import::ReadWithAssimp(path, model, reason)) {
            const std::string refusal = import::EncodeRefusal(reason);
            return WriteAll(1, refusal.data(), refusal.size());
        }
        const std::string header = import::EncodeModelHeader(model);
        return WriteAll(1, header.data(), header.size()) &&
               WriteAll(1, model.vertices.data(), model.vertices.size() * sizeof(Vertex)) &&
               WriteAll(1, model.faces.data(), model.faces.size() * sizeof(Face));
    } catch (const std::bad_alloc&) {
        const std::string refusal = import::EncodeRefusal(import::MemoryLimitReason(memory));
        return WriteAll(1, refusal.data(), refusal.size());
    }
}

#if !defined(SV_ADDRESS_SANITIZER) && !defined(_WIN32)
std::uint64_t AddressSpaceNow() {
    std::FILE* file = std::fopen("/proc/self/statm", "r");
    unsigned long long pages = 0;
    if (file != nullptr) {
        if (std::fscanf(file, "%llu", &pages) != 1) pages = 0;
        std::fclose(file);
    }
    return pages * static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE));
}
#endif

#ifdef _WIN32
// The job object ends us with the caller: we were put in it before we ran. A caller found gone
// all the same gets no read.
bool ParentAlive(unsigned long parent) {
    HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(parent));
    if (process == nullptr) return false;
    const bool alive = WaitForSingleObject(process, 0) == WAIT_TIMEOUT;
    CloseHandle(process);
    return alive;
}
#else
// Ends us with the thread that started us. The caller may have died before this took hold, and
// then no signal comes: our parent is no longer the one named.
bool ParentAlive(unsigned long parent) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    return static_cast<unsigned long>(getppid()) == parent;
}
#endif

}  // namespace

int main(int argc, char** argv) {
    if (argc != import::kReaderArguments) {
        std::fprintf(stderr,
                     "usage: sv-model-reader PATH MEMORY_BYTES SECONDS PARENT_ID (started by the "
                     "model import, not by hand)\n");
        return 2;
    }
    const char* path = argv[1];
    const std::uint64_t memory = std::strtoull(argv[2], nullptr, 10);
    const double seconds = std::strtod(argv[3], nullptr);
    if (!ParentAlive(std::strtoul(argv[4], nullptr, 10))) _exit(import::kParentGone);

#ifdef _WIN32
    _setmode(1, _O_BINARY);                                        // the reply is bytes, not text
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);  // a crash shows no dialog
    (void)seconds;
#else
    Limit(RLIMIT_CORE, 0);  // a crash leaves no core file behind
    // A backstop for when the caller is gone: it stops us at its own wall-clock limit.
    Limit(RLIMIT_CPU, static_cast<rlim_t>(std::ceil(seconds > 0 ? seconds : 0)) + 2);
#ifndef SV_ADDRESS_SANITIZER
    // AddressSanitizer reserves terabytes of address space up front; there the caller's watch
    // on resident memory is the only bound.
    Limit(RLIMIT_AS, static_cast<rlim_t>(AddressSpaceNow() + memory));
#endif
#endif

    _exit(Reply(path, memory) ? 0 : 3);
}
