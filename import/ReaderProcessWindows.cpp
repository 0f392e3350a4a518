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
#include <vector>

#include "import/ReaderProcess.h"

namespace import {
namespace {

// The longest wait for the reader's next bytes: a pipe cannot be waited on, so the wait is on
// the reader's end, a few milliseconds at a time.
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

std::uint64_t CommittedBytes(HANDLE process) {
    PROCESS_MEMORY_COUNTERS_EX counters{};
    counters.cb = sizeof counters;
    if (!GetProcessMemoryInfo(process, reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters),
                              sizeof counters)) {
        return 0;
    }
    return std::max<std::uint64_t>(counters.PrivateUsage, counters.WorkingSetSize);
}

// The reply through the pipe; the reader's memory as its committed or resident bytes.
class PipeReply : public ReplySource {
public:
    PipeReply(HANDLE pipe, HANDLE process) : pipe_(pipe), process_(process) {}
    long Read(char* into, std::size_t size, std::chrono::milliseconds) override {
        DWORD available = 0;
        if (!PeekNamedPipe(pipe_, nullptr, 0, nullptr, &available, nullptr)) {
            return -1;  // the reader has closed its end and everything it sent is read
        }
        if (available == 0) {
            WaitForSingleObject(process_, kLongestWaitMs);
            return 0;
        }
        DWORD got = 0;
        const DWORD want = static_cast<DWORD>(std::min<std::size_t>(available, size));
        if (!ReadFile(pipe_, into, want, &got, nullptr) || got == 0) return -1;
        return static_cast<long>(got);
    }
    std::uint64_t ReaderMemory() override { return CommittedBytes(process_); }

private:
    HANDLE pipe_;
    HANDLE process_;
};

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

    PipeReply source(readEnd.Get(), reader.process.Get());
    const auto deadline = ReadDeadline(options, ReaderClock::now());
    const std::string limit = CollectReply(path, options, deadline, source, bytes);
    if (!limit.empty()) {
        reason = limit;
        return false;  // the reader is ended on the way out
    }

    // The reader has closed its end; it is about to exit.
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - ReaderClock::now());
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
