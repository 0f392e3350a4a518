// The reader on Windows: a program of its own started with CreateProcess, its stdout a pipe back
// to us and its stdin and stderr NUL. It starts suspended inside a job object that caps its
// memory and ends it when our handle to the job closes, so it can neither outgrow the limit by
// much nor outlive us, even by a crash of ours before it runs; then it is resumed.
#include <windows.h>
// After windows.h, which it needs.
#include <psapi.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "import/ReaderProcess.h"
#include "import/Reply.h"

namespace import {
namespace {

using Clock = std::chrono::steady_clock;

// How often the reader's memory is looked at, and the longest wait for its next bytes.
constexpr auto kMemoryCheck = std::chrono::milliseconds(20);
constexpr DWORD kLongestWaitMs = 2;

class Handle {
public:
    explicit Handle(HANDLE handle = nullptr) : handle_(handle) {}
    ~Handle() { Close(); }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    HANDLE Get() const { return handle_; }
    HANDLE* Out() { return &handle_; }
    void Reset(HANDLE handle) {
        Close();
        handle_ = handle;
    }
    void Close() {
        if (handle_ != nullptr && handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
        handle_ = nullptr;
    }

private:
    HANDLE handle_;
};

// Ends the job's process and waits for it on every way out of RunReader, an exception among
// them; closing the job would end it too, but not wait.
class Reader {
public:
    Handle job;
    Handle process;
    ~Reader() { Stop(); }
    void Stop() {
        if (process.Get() == nullptr) return;
        TerminateJobObject(job.Get(), 1);
        TerminateProcess(process.Get(), 1);
        WaitForSingleObject(process.Get(), INFINITE);
        process.Close();
    }
};

std::wstring Widen(const std::string& text) {
    const int n = MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, nullptr, 0);
    if (n <= 0) return {};
    std::wstring wide(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, wide.data(), n);
    wide.resize(static_cast<std::size_t>(n - 1));
    return wide;
}

std::string Narrow(const std::wstring& wide) {
    const int n = WideCharToMultiByte(CP_UTF8, 0, wide.c_str(), -1, nullptr, 0, nullptr, nullptr);
    if (n <= 0) return {};
    std::string text(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.c_str(), -1, text.data(), n, nullptr, nullptr);
    text.resize(static_cast<std::size_t>(n - 1));
    return text;
}

// The system's words for an error; a missing file in the same words as elsewhere.
std::string ErrorText(DWORD error) {
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) {
        return std::strerror(ENOENT);
    }
    char text[256];
    DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                             error, 0, text, sizeof text, nullptr);
    while (n > 0 && (text[n - 1] == '\n' || text[n - 1] == '\r' || text[n - 1] == '.')) --n;
    if (n == 0) return "error " + std::to_string(error);
    return std::string(text, n);
}

// One argument as the C runtime splits a command line: quoted, with backslashes doubled before
// a quote and the closing quote.
void AppendQuoted(std::wstring& line, const std::wstring& argument) {
    if (!line.empty()) line += L' ';
    line += L'"';
    std::size_t backslashes = 0;
    for (wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        line.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
        backslashes = 0;
        line += c;
    }
    line.append(2 * backslashes, L'\\');
    line += L'"';
}

std::string Describe(DWORD code) {
    char text[128];
    if (code >= 0xC0000000u) {
        const char* name = code == 0xC0000005u   ? ": access violation"
                           : code == 0xC00000FDu ? ": stack overflow"
                           : code == 0xC0000409u ? ": stack buffer overrun"
                           : code == 0xC0000017u ? ": out of memory"
                                                 : "";
        std::snprintf(text, sizeof text, "the importer failed on this file (exception 0x%08lX%s)",
                      static_cast<unsigned long>(code), name);
    } else {
        std::snprintf(text, sizeof text, "the importer failed on this file (exit code %lu)",
                      static_cast<unsigned long>(code));
    }
    return text;
}

std::string TookTooLong(double seconds) {
    char text[96];
    std::snprintf(text, sizeof text, "the importer took more than %g s on this file", seconds);
    return text;
}

std::uint64_t CommittedBytes(HANDLE process) {
    PROCESS_MEMORY_COUNTERS_EX counters{};
    counters.cb = sizeof counters;
    if (!GetProcessMemoryInfo(process, reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters),
                              sizeof counters)) {
        return 0;
    }
    return std::max<std::uint64_t>(counters.PrivateUsage, counters.WorkingSetSize);
}

bool Start(const std::string& program, const char* path, const ReadOptions& options,
           HANDLE replyHandle, Reader& reader, std::string& reason) {
    char memory[32], seconds[32], parent[32];
    std::snprintf(memory, sizeof memory, "%" PRIu64, options.memoryBytes);
    std::snprintf(seconds, sizeof seconds, "%.3f", options.seconds);
    std::snprintf(parent, sizeof parent, "%lu", static_cast<unsigned long>(GetCurrentProcessId()));
    const std::wstring programW = Widen(program);
    std::wstring line;
    for (const std::string& argument : {program, std::string(path), std::string(memory),
                                        std::string(seconds), std::string(parent)}) {
        AppendQuoted(line, Widen(argument));
    }

    SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
    Handle nul(CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                           &inherited, OPEN_EXISTING, 0, nullptr));
    reader.job.Reset(CreateJobObjectW(nullptr, nullptr));
    if (reader.job.Get() == nullptr) {
        reason = "cannot make a job object for the model reader: " + ErrorText(GetLastError());
        return false;
    }
    // The job's cap lies above the limit we watch: an allocation it refuses leaves the reader
    // holding more than the limit, which the watch then reports, rather than a reader that
    // merely stalls.
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE |
                                              JOB_OBJECT_LIMIT_DIE_ON_UNHANDLED_EXCEPTION |
                                              JOB_OBJECT_LIMIT_PROCESS_MEMORY;
    const std::uint64_t cap = options.memoryBytes + options.memoryBytes / 2;
    limits.ProcessMemoryLimit = static_cast<SIZE_T>(std::min<std::uint64_t>(cap, SIZE_MAX));
    SetInformationJobObject(reader.job.Get(), JobObjectExtendedLimitInformation, &limits,
                            sizeof limits);  // a cap the system refuses leaves the watch

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = nul.Get();
    startup.hStdOutput = replyHandle;
    startup.hStdError = nul.Get();
    PROCESS_INFORMATION started{};
    if (!CreateProcessW(programW.c_str(), line.data(), nullptr, nullptr, TRUE,
                        CREATE_SUSPENDED | CREATE_NO_WINDOW, nullptr, nullptr, &startup,
                        &started)) {
        reason = "cannot start the model reader " + program + ": " + ErrorText(GetLastError());
        return false;
    }
    reader.process.Reset(started.hProcess);
    Handle thread(started.hThread);
    if (!AssignProcessToJobObject(reader.job.Get(), started.hProcess)) {
        reason = "cannot bound the model reader: " + ErrorText(GetLastError());
        return false;
    }
    ResumeThread(thread.Get());
    return true;
}

}  // namespace

std::string SlowReadNotice(const char* path, double seconds) {
    char limit[32];
    std::snprintf(limit, sizeof limit, "%g", seconds);
    return std::string(path) + ": reading the model (this may take up to " + limit + " s)";
}

std::string ReaderProgram(const ReadOptions& options) {
    if (!options.readerPath.empty()) return options.readerPath;
    std::vector<wchar_t> exe(MAX_PATH);
    DWORD n = 0;
    while ((n = GetModuleFileNameW(nullptr, exe.data(), static_cast<DWORD>(exe.size()))) ==
           exe.size()) {
        exe.resize(exe.size() * 2);
    }
    std::wstring folder(exe.data(), n);
    folder.resize(
        folder.find_last_of(L"\\/") == std::wstring::npos ? 0 : folder.find_last_of(L"\\/") + 1);
    return Narrow(folder) + "sv-model-reader.exe";
}

bool RunReader(const char* path, const ReadOptions& options, std::string& bytes,
               std::string& reason) {
    SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
    Handle readEnd, writeEnd;
    if (!CreatePipe(readEnd.Out(), writeEnd.Out(), &inherited, 1 << 20)) {
        reason = "cannot make a pipe for the model reader: " + ErrorText(GetLastError());
        return false;
    }
    SetHandleInformation(readEnd.Get(), HANDLE_FLAG_INHERIT, 0);

    Reader reader;
    if (!Start(ReaderProgram(options), path, options, writeEnd.Get(), reader, reason)) {
        return false;
    }
    writeEnd.Close();  // the reader holds the only write end: its exit is our end of file

    const auto start = Clock::now();
    const auto deadline = start + std::chrono::duration_cast<Clock::duration>(
                                      std::chrono::duration<double>(options.seconds));
    auto notice = start + std::chrono::duration_cast<Clock::duration>(
                              std::chrono::duration<double>(kSlowReadNoticeSeconds));
    if (notice >= deadline) notice = Clock::time_point::max();  // the limit comes first
    auto nextCheck = start;
    std::string limit;
    try {
        std::vector<char> chunk(1 << 20);
        std::uint64_t announced = 0;
        bytes.clear();
        for (;;) {
            const auto now = Clock::now();
            if (now >= deadline) {
                limit = TookTooLong(options.seconds);
                break;
            }
            if (now >= notice) {
                std::fprintf(stderr, "%s\n", SlowReadNotice(path, options.seconds).c_str());
                notice = Clock::time_point::max();
            }
            if (now >= nextCheck) {
                if (CommittedBytes(reader.process.Get()) > options.memoryBytes ||
                    bytes.size() > options.memoryBytes) {
                    limit = MemoryLimitReason(options.memoryBytes);
                    break;
                }
                nextCheck = now + kMemoryCheck;
            }
            DWORD available = 0;
            if (!PeekNamedPipe(readEnd.Get(), nullptr, 0, nullptr, &available, nullptr)) {
                break;  // the reader has closed its end and everything it sent is read
            }
            if (available == 0) {
                WaitForSingleObject(reader.process.Get(), kLongestWaitMs);
                continue;
            }
            DWORD got = 0;
            const DWORD want = std::min<DWORD>(available, static_cast<DWORD>(chunk.size()));
            if (!ReadFile(readEnd.Get(), chunk.data(), want, &got, nullptr) || got == 0) break;
            bytes.append(chunk.data(), got);
            if (!announced && (announced = AnnouncedLength(bytes)) > 0) {
                bytes.reserve(std::min<std::uint64_t>(announced, options.memoryBytes));
            }
        }
    } catch (const std::bad_alloc&) {
        // This process has no room for the reply: as good as the reader needing too much.
        std::string().swap(bytes);
        limit = MemoryLimitReason(options.memoryBytes);
    }
    if (!limit.empty()) {
        reason = limit;
        return false;  // the reader is ended on the way out
    }

    // The reader has closed its end; it is about to exit.
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (WaitForSingleObject(reader.process.Get(),
                            static_cast<DWORD>(std::max<long long>(left.count(), 0) + 1)) !=
        WAIT_OBJECT_0) {
        reason = TookTooLong(options.seconds);
        return false;
    }
    DWORD code = 1;
    GetExitCodeProcess(reader.process.Get(), &code);
    reader.process.Close();
    if (code == 0) return true;
    reason = Describe(code);
    return false;
}

}  // namespace import
