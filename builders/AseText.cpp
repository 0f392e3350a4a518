// Text side of the ASE importers: reading the file, the keyword search and the scanning
// patterns. Numbers are read with std::from_chars, which ignores the process locale, so a file
// written with a decimal point reads the same under any LC_NUMERIC.
#include <locale.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <cassert>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <new>

#include "builders/Ase.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace ase {

// Diagnostics ------------------------------------------------------------------------------------

void Diagnostics::Fail(std::string message) { error = std::move(message); }

void Diagnostics::Warn(std::string message) {
    if (warnings.size() < kMaxWarnings) {
        warnings.push_back(std::move(message));
    } else {
        ++unlistedWarnings;
    }
}

void Diagnostics::FailAt(std::string_view text, const char* at, const std::string& message) {
    Fail("line " + std::to_string(LineOf(text, at)) + ": " + message);
}

void Diagnostics::WarnAt(std::string_view text, const char* at, const std::string& message) {
    // Counting lines costs a pass over the text, so only for warnings that are kept.
    if (warnings.size() >= kMaxWarnings) {
        ++unlistedWarnings;
        return;
    }
    Warn("line " + std::to_string(LineOf(text, at)) + ": " + message);
}

void Diagnostics::SetOrigin(const char* textStart) {
    origin_ = textStart;
    countedTo_ = nullptr;
}

int Diagnostics::LineOf(std::string_view text, const char* at) {
    // Lines are counted from the file's first character when the caller named it, so that a
    // message about a mesh block gives the line of the file, not of the block.
    const char* base = origin_ != nullptr && origin_ <= text.data() ? origin_ : text.data();
    if (countedTo_ == nullptr || countedBase_ != base || at < countedTo_) {
        countedBase_ = base;
        countedTo_ = base;
        countedLines_ = 0;
    }
    countedLines_ += static_cast<int>(std::count(countedTo_, at, '\n'));
    countedTo_ = at;
    return firstLine + countedLines_;
}

// Reading the file -------------------------------------------------------------------------------

std::string_view Text::View() const { return std::string_view(data.get(), size); }

namespace {

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

void FailWith(Diagnostics* diagnostics, std::string message) {
    if (diagnostics != nullptr) {
        diagnostics->Fail(std::move(message));
    }
}

// Text mode on the exporter's platform reads CR LF as LF; do the same, so that files written
// there and files written here are seen alike. A lone CR stays.
std::size_t JoinLineEnds(char* data, std::size_t size) {
    char* cr = static_cast<char*>(std::memchr(data, '\r', size));
    if (cr == nullptr) {
        return size;
    }
    char* write = cr;
    const char* end = data + size;
    for (const char* read = cr; read < end; ++read) {
        if (*read == '\r' && read + 1 < end && read[1] == '\n') {
            continue;
        }
        *write++ = *read;
    }
    return static_cast<std::size_t>(write - data);
}

}  // namespace

std::optional<Text> ReadTextFile(const char* fileName, Diagnostics* diagnostics) {
    assert(fileName != nullptr);
    if (fileName == nullptr) {
        return std::nullopt;
    }
    // Binary mode, with the line ends joined below: text mode would do nothing here.
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(fileName, "rb"));
    if (!file) {
        FailWith(diagnostics, std::string("cannot open: ") + std::strerror(errno));
        return std::nullopt;
    }
    struct stat status {};
    if (fstat(fileno(file.get()), &status) != 0 || !S_ISREG(status.st_mode)) {
        FailWith(diagnostics, "not a regular file");
        return std::nullopt;
    }
    if (std::fseek(file.get(), 0, SEEK_END) != 0) {
        FailWith(diagnostics, std::string("cannot read: ") + std::strerror(errno));
        return std::nullopt;
    }
    const long length = std::ftell(file.get());
    if (length < 0 || std::fseek(file.get(), 0, SEEK_SET) != 0) {
        FailWith(diagnostics, std::string("cannot read: ") + std::strerror(errno));
        return std::nullopt;
    }
    Text text;
    try {
        text.data = std::make_unique_for_overwrite<char[]>(static_cast<std::size_t>(length) + 1);
    } catch (const std::bad_alloc&) {
        FailWith(diagnostics, "too large to read (" + std::to_string(length) + " bytes)");
        return std::nullopt;
    }
    const std::size_t got =
        std::fread(text.data.get(), 1, static_cast<std::size_t>(length), file.get());
    if (std::ferror(file.get())) {
        FailWith(diagnostics, std::string("read error: ") + std::strerror(errno));
        return std::nullopt;
    }
    const std::size_t joined = JoinLineEnds(text.data.get(), got);
    text.data[joined] = '\0';
    // Every search treats the text as a C string, so it ends at its first NUL.
    const void* nul = std::memchr(text.data.get(), '\0', joined);
    text.size = nul != nullptr ? static_cast<std::size_t>(static_cast<const char*>(nul) - text.data.get())
                               : joined;
    return text;
}

// Searching --------------------------------------------------------------------------------------

const char* Find(const char* from, const char* end, std::string_view keyword) {
    assert(from <= end);
    const std::size_t n = keyword.size();
    if (n == 0) {
        return from;
    }
    if (static_cast<std::size_t>(end - from) < n) {
        return nullptr;
    }
    if (n == 1) {
        return static_cast<const char*>(std::memchr(from, keyword[0], end - from));
    }
    const char first = keyword[0];
    const char last = keyword[n - 1];
    const char* lastStart = end - n;
    const char* p = from;
#if defined(__SSE2__)
    // Sixteen candidate starts at a time are tested on the keyword's first and last characters;
    // the few that pass both are compared in full. Every ASE line starts with '*', so testing the
    // first character alone would stop on every line.
    const __m128i firsts = _mm_set1_epi8(first);
    const __m128i lasts = _mm_set1_epi8(last);
    while (lastStart - p >= 15) {
        const __m128i head = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i tail = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + n - 1));
        unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(
            _mm_and_si128(_mm_cmpeq_epi8(head, firsts), _mm_cmpeq_epi8(tail, lasts))));
        while (mask != 0) {
            const int bit = __builtin_ctz(mask);
            if (std::memcmp(p + bit + 1, keyword.data() + 1, n - 2) == 0) {
                return p + bit;
            }
            mask &= mask - 1;
        }
        p += 16;
    }
#endif
    for (; p <= lastStart; ++p) {
        if (*p == first && p[n - 1] == last && std::memcmp(p + 1, keyword.data() + 1, n - 2) == 0) {
            return p;
        }
    }
    return nullptr;
}

const char* FindEither(const char* from, const char* end, char a, char b) {
    assert(from <= end);
    const char* p = from;
#if defined(__SSE2__)
    const __m128i as = _mm_set1_epi8(a);
    const __m128i bs = _mm_set1_epi8(b);
    while (end - p >= 16) {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const int mask = _mm_movemask_epi8(
            _mm_or_si128(_mm_cmpeq_epi8(chunk, as), _mm_cmpeq_epi8(chunk, bs)));
        if (mask != 0) {
            return p + __builtin_ctz(static_cast<unsigned>(mask));
        }
        p += 16;
    }
#endif
    for (; p < end; ++p) {
        if (*p == a || *p == b) {
            return p;
        }
    }
    return nullptr;
}

// Scanning ---------------------------------------------------------------------------------------

namespace {

// White space as the C locale's isspace knows it.
bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

const char* SkipSpace(const char* p, const char* end) {
    while (p < end && IsSpace(*p)) {
        ++p;
    }
    return p;
}

// from_chars takes no '+' sign, which scanf accepts once before the digits.
const char* SkipPlus(const char* p, const char* end) {
    if (p < end && *p == '+' && !(p + 1 < end && (p[1] == '+' || p[1] == '-'))) {
        return p + 1;
    }
    return p;
}

bool ReadInt(const char*& p, const char* end, int& value) {
    const char* start = SkipPlus(SkipSpace(p, end), end);
    const auto [stop, status] = std::from_chars(start, end, value);
    if (status != std::errc()) {
        return false;
    }
    p = stop;
    return true;
}

// Over- and underflow as strtof rounds them (infinity, a denormal or zero), which from_chars
// leaves to the caller. Rare, so a copy of the number and a C-locale strtof will do.
float OutOfRangeFloat(const char* start, const char* stop) {
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t{});
    const std::string number(start, stop);
    return strtof_l(number.c_str(), nullptr, cLocale);
}

bool ReadFloat(const char*& p, const char* end, float& value) {
    const char* start = SkipPlus(SkipSpace(p, end), end);
    const auto [stop, status] = std::from_chars(start, end, value);
    if (status == std::errc::result_out_of_range) {
        value = OutOfRangeFloat(start, stop);
    } else if (status != std::errc()) {
        return false;
    }
    p = stop;
    return true;
}

}  // namespace

bool ScanOutputs(const char* at, const char* end, std::string_view pattern,
                 const ScanOutput* outputs, std::size_t outputCount) {
    assert(at <= end);
    const char* p = at;
    std::size_t next = 0;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        const char c = pattern[i];
        if (IsSpace(c)) {
            p = SkipSpace(p, end);
            continue;
        }
        if (c == '%' && i + 1 < pattern.size() && pattern[i + 1] != '%') {
            const char conversion = pattern[++i];
            assert(next < outputCount);
            if (next >= outputCount) {
                return false;
            }
            const ScanOutput& output = outputs[next++];
            if (conversion == 'd') {
                assert(output.kind == ScanOutput::Kind::Int);
                if (!ReadInt(p, end, *static_cast<int*>(output.target))) {
                    return false;
                }
            } else {
                assert(conversion == 'f' && output.kind == ScanOutput::Kind::Float);
                if (!ReadFloat(p, end, *static_cast<float*>(output.target))) {
                    return false;
                }
            }
            continue;
        }
        if (c == '%') {
            ++i;  // "%%" is a literal '%'
        }
        if (p == end || *p != c) {
            return false;
        }
        ++p;
    }
    assert(next == outputCount);
    return true;
}

}  // namespace ase
