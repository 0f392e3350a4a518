// Text side of the ASE importers: reading the file, the keyword search and the scanning
// patterns. Numbers are read with std::from_chars, which ignores the process locale, so a file
// written with a decimal point reads the same under any LC_NUMERIC.
#include <algorithm>
#include <bit>
#include <cassert>
#include <cerrno>
#include <cfloat>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <new>
#include <system_error>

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
    return 1 + countedLines_;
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
// there and files written here are seen alike (a lone CR stays). Every search treats the text as
// a C string, so it ends at its first NUL. first is the first CR or NUL of the data (null for
// none); only files with CR LF line ends pay for moving their text. Returns the size of the text.
std::size_t JoinLineEnds(char* data, std::size_t size, char* first) {
    char* const end = data + size;
    if (first == nullptr) {
        return size;
    }
    char* write = first;
    const char* read = first;
    while (read < end) {
        if (*read == '\0') {
            break;
        }
        if (*read == '\r' && read + 1 < end && read[1] == '\n') {
            ++read;
            continue;
        }
        // Move the run up to the next CR or NUL in one piece.
        const char* next = FindEither(read + 1, end, '\r', '\0');
        const char* runEnd = next != nullptr ? next : end;
        std::memmove(write, read, static_cast<std::size_t>(runEnd - read));
        write += runEnd - read;
        read = runEnd;
    }
    return static_cast<std::size_t>(write - data);
}
}  // namespace

std::optional<Text> ReadTextFile(const char* fileName, Diagnostics* diagnostics) {
    assert(fileName != nullptr);
    if (fileName == nullptr) {
        return std::nullopt;
    }
    // Binary mode, with the line ends joined below, so that a file reads alike on every platform.
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(fileName, "rb"));
    if (!file) {
        FailWith(diagnostics, std::string("cannot open: ") + std::strerror(errno));
        return std::nullopt;
    }
    // A folder opens for reading on some systems, and its length is no length of a text: the
    // size is that of a regular file only.
    std::error_code status;
    const std::uintmax_t length = std::filesystem::file_size(fileName, status);
    if (status) {
        FailWith(diagnostics, "not a regular file (" + status.message() + ")");
        return std::nullopt;
    }
    if (length >= std::numeric_limits<std::size_t>::max()) {
        FailWith(diagnostics, "too large to read (" + std::to_string(length) + " bytes)");
        return std::nullopt;
    }
    const std::size_t size = static_cast<std::size_t>(length);
    Text text;
    try {
        text.data = std::make_unique_for_overwrite<char[]>(size + 1);
    } catch (const std::bad_alloc&) {
        FailWith(diagnostics, "too large to read (" + std::to_string(length) + " bytes)");
        return std::nullopt;
    }
    // Read in pieces that stay in cache while they are looked through for the first CR or NUL,
    // which saves a pass over the whole text.
    constexpr std::size_t kPiece = std::size_t{1} << 20;
    char* const data = text.data.get();
    std::size_t got = 0;
    char* first = nullptr;
    while (got < size) {
        const std::size_t want = std::min(kPiece, size - got);
        const std::size_t piece = std::fread(data + got, 1, want, file.get());
        if (first == nullptr) {
            first = const_cast<char*>(FindEither(data + got, data + got + piece, '\r', '\0'));
        }
        got += piece;
        if (piece < want) {
            break;
        }
    }
    if (std::ferror(file.get())) {
        FailWith(diagnostics, std::string("read error: ") + std::strerror(errno));
        return std::nullopt;
    }
    text.size = JoinLineEnds(data, got, first);
    text.data[text.size] = '\0';
    return text;
}

// Searching --------------------------------------------------------------------------------------

namespace {

std::uint64_t Load64(const char* p) {
    std::uint64_t value = 0;
    std::memcpy(&value, p, sizeof value);
    return value;
}

// Short literal runs of keywords and patterns are compared without a call to memcmp.
bool SameBytes(const char* a, const char* b, std::size_t n) {
    if (n >= 8 && n <= 16) {
        return Load64(a) == Load64(b) && Load64(a + n - 8) == Load64(b + n - 8);
    }
    if (n < 8) {
        for (std::size_t i = 0; i < n; ++i) {
            if (a[i] != b[i]) {
                return false;
            }
        }
        return true;
    }
    return std::memcmp(a, b, n) == 0;
}

// Whether the n - 2 characters between a candidate's first and last match the keyword's. Most
// keywords have 8 to 16 of them, which two overlapping 8-byte loads compare at once.
bool MiddleMatches(const char* candidate, const char* keyword, std::size_t n) {
    return SameBytes(candidate + 1, keyword + 1, n - 2);
}

}  // namespace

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
    // The entries of a list follow one another a line apart, so the next hit is most often just
    // after the white space at from; no keyword begins with white space, so none starts in it.
    if (!scanning::IsSpace(first)) {
        while (p < lastStart && scanning::IsSpace(*p)) {
            ++p;
        }
        if (*p == first && SameBytes(p + 1, keyword.data() + 1, n - 1)) {
            return p;
        }
    }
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
            if (MiddleMatches(p + bit, keyword.data(), n)) {
                return p + bit;
            }
            mask &= mask - 1;
        }
        p += 16;
    }
#endif
    for (; p <= lastStart; ++p) {
        if (*p == first && p[n - 1] == last && MiddleMatches(p, keyword.data(), n)) {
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
    const auto either = [&](const char* at) {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
        return _mm_or_si128(_mm_cmpeq_epi8(chunk, as), _mm_cmpeq_epi8(chunk, bs));
    };
    // Braces are rare in a mesh block: 64 characters are looked through per test.
    while (end - p >= 64) {
        const __m128i m0 = either(p), m1 = either(p + 16), m2 = either(p + 32), m3 = either(p + 48);
        if (_mm_movemask_epi8(_mm_or_si128(_mm_or_si128(m0, m1), _mm_or_si128(m2, m3))) != 0) {
            const std::uint64_t mask =
                static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(m0))) |
                static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(m1))) << 16 |
                static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(m2))) << 32 |
                static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(m3))) << 48;
            return p + __builtin_ctzll(mask);
        }
        p += 64;
    }
    while (end - p >= 16) {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const int mask =
            _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(chunk, as), _mm_cmpeq_epi8(chunk, bs)));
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

namespace scanning {
namespace {

// from_chars takes no '+' sign, which scanf accepts once before the digits.
const char* SkipPlus(const char* p, const char* end) {
    if (p < end && *p == '+' && !(p + 1 < end && (p[1] == '+' || p[1] == '-'))) {
        return p + 1;
    }
    return p;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Appends the run of decimal digits at p to value (value * 10^n + run), moves p past it and
// returns n. value wraps on long runs; callers refuse those by n. (Exporters write runs of one to
// four digits, too short for converting eight bytes at once to pay.)
std::size_t ReadDigits(const char*& p, const char* end, std::uint64_t& value) {
    const char* start = p;
    for (; p < end && IsDigit(*p); ++p) {
        value = value * 10 + static_cast<std::uint64_t>(*p - '0');
    }
    return static_cast<std::size_t>(p - start);
}

}  // namespace

bool ReadInt(const char*& p, const char* end, int& value) {
    const char* q = SkipPlus(SkipSpace(p, end), end);
    const bool negative = q < end && *q == '-';
    q += negative ? 1 : 0;
    const char* digitsStart = q;
    while (q < end && *q == '0') {
        ++q;  // leading zeros do not count towards the ten digits an int can have
    }
    std::uint64_t magnitude = 0;
    const std::size_t digits = ReadDigits(q, end, magnitude);
    if (q == digitsStart) {
        return false;
    }
    const std::uint64_t limit = negative ? std::uint64_t{1} << 31 : (std::uint64_t{1} << 31) - 1;
    if (digits > 10 || magnitude > limit) {
        return false;
    }
    value = negative ? static_cast<int>(-static_cast<std::int64_t>(magnitude))
                     : static_cast<int>(magnitude);
    p = q;
    return true;
}

namespace {

// The decimal number in [start, stop) is beyond float's range, too large or too small: whether it
// is too large, from where its first significant digit stands and its exponent.
bool AboveFloatRange(const char* start, const char* stop) {
    const char* p = start;
    while (p < stop && !IsDigit(*p) && *p != '.') {
        ++p;  // the sign
    }
    long long order = 0;  // the value lies in [10^(order - 1), 10^order)
    bool significant = false;
    for (; p < stop && IsDigit(*p); ++p) {
        significant = significant || *p != '0';
        order += significant ? 1 : 0;
    }
    if (p < stop && *p == '.') {
        for (++p; p < stop && IsDigit(*p) && !significant; ++p) {
            significant = *p != '0';
            order -= significant ? 0 : 1;
        }
        while (p < stop && IsDigit(*p)) {
            ++p;
        }
    }
    if (p < stop && (*p == 'e' || *p == 'E')) {
        ++p;
        const bool negative = p < stop && *p == '-';
        p += (p < stop && (*p == '-' || *p == '+')) ? 1 : 0;
        long long exponent = 0;
        for (; p < stop && IsDigit(*p); ++p) {
            exponent = std::min(exponent * 10 + (*p - '0'), 1'000'000'000LL);  // saturated
        }
        order += negative ? -exponent : exponent;
    }
    return order > 0;
}

bool ReadFloatSlow(const char* start, const char* end, const char*& stop, float& value) {
    const auto [last, status] = std::from_chars(start, end, value);
    if (status == std::errc::result_out_of_range) {
        // from_chars leaves the value to the caller; strtof rounds to infinity or zero (a denormal
        // result is in range).
        const float magnitude =
            AboveFloatRange(start, last) ? std::numeric_limits<float>::infinity() : 0.0f;
        value = *start == '-' ? -magnitude : magnitude;
    } else if (status != std::errc()) {
        return false;
    }
    stop = last;
    return true;
}

// mantissa * 10^exponent, with the sign, as the float nearest to it, or false (see below). Signs
// and zeros, which come in no order a predictor could learn, take no branch of their own.
bool ToFloat(std::uint64_t mantissa, int exponent, bool negative, float& value) {
    static constexpr double kScales[] = {
        1e-22, 1e-21, 1e-20, 1e-19, 1e-18, 1e-17, 1e-16, 1e-15, 1e-14, 1e-13, 1e-12, 1e-11,
        1e-10, 1e-9,  1e-8,  1e-7,  1e-6,  1e-5,  1e-4,  1e-3,  1e-2,  1e-1,  1e0,   1e1,
        1e2,   1e3,   1e4,   1e5,   1e6,   1e7,   1e8,   1e9,   1e10,  1e11,  1e12,  1e13,
        1e14,  1e15,  1e16,  1e17,  1e18,  1e19,  1e20,  1e21,  1e22};
    constexpr int kUnitScale = 22;
    if (mantissa > (std::uint64_t{1} << 53) || exponent < -kUnitScale || exponent > kUnitScale) {
        return false;
    }
    // A multiplication, not a division: its latency is a fraction of a division's.
    const double wide = static_cast<double>(mantissa) * kScales[kUnitScale + exponent];
    std::uint64_t bits = 0;
    std::memcpy(&bits, &wide, sizeof bits);
    // Zero, or within float's normal range (as bits, doubles of one sign order as integers do).
    constexpr std::uint64_t kFloatMin = std::bit_cast<std::uint64_t>(double{FLT_MIN});
    constexpr std::uint64_t kFloatMax = std::bit_cast<std::uint64_t>(double{FLT_MAX});
    const unsigned representable = static_cast<unsigned>(bits == 0) |
                                   static_cast<unsigned>(bits - kFloatMin <= kFloatMax - kFloatMin);
    constexpr std::uint64_t kBelowFloat = (std::uint64_t{1} << 29) - 1;  // bits float drops
    constexpr std::uint64_t kMidpoint = std::uint64_t{1} << 28;
    const std::uint64_t dropped = bits & kBelowFloat;
    const unsigned nearMidpoint = static_cast<unsigned>(dropped + 3 >= kMidpoint) &
                                  static_cast<unsigned>(dropped <= kMidpoint + 3);
    if (!representable || nearMidpoint) {
        return false;  // beyond float's normal range, or too near a midpoint to round safely
    }
    std::uint32_t narrow = 0;
    const float rounded = static_cast<float>(wide);
    std::memcpy(&narrow, &rounded, sizeof narrow);
    narrow |= static_cast<std::uint32_t>(negative) << 31;
    std::memcpy(&value, &narrow, sizeof value);
    return true;
}

// The plain decimals that exporters write ("-152.4931", "1.5e-3"), rounded exactly as strtof
// does. With at most 19 digits the mantissa m is an exact double, and so is 10^k for k <= 22;
// m * 10^k, or m * (10^-k rounded), lies within 2 double ulps of the exact value. Rounding it to
// float gives the exactly rounded float unless a float midpoint lies that close, which shows in
// the 29 bits that float drops; such values, and every other form, go to from_chars. Returns
// false when the fast path does not apply.
bool ReadFloatFast(const char* start, const char* end, const char*& stop, float& value) {
    const char* p = start;
    const bool negative = p < end && *p == '-';
    p += negative ? 1 : 0;
    // Leading zeros count as digits: exporters write far fewer than the 19 an exact mantissa
    // holds, and a number with more goes to from_chars.
    std::uint64_t mantissa = 0;
    std::size_t digits = ReadDigits(p, end, mantissa);
    int exponent = 0;
    if (p < end && *p == '.') {
        ++p;
        const std::size_t fractionDigits = ReadDigits(p, end, mantissa);
        digits += fractionDigits;
        exponent = -static_cast<int>(std::min<std::size_t>(fractionDigits, 1000));
    }
    if (digits == 0 || digits > 19) {
        return false;  // "inf", "nan", "." and the like, or a mantissa that would not be exact
    }
    if (p < end && (*p == 'e' || *p == 'E')) {
        // An exponent counts only with at least one digit, else the number ends before the 'e'.
        const char* q = p + 1;
        const bool negativeExponent = q < end && *q == '-';
        q += (q < end && (*q == '-' || *q == '+')) ? 1 : 0;
        if (q < end && IsDigit(*q)) {
            int written = 0;
            for (; q < end && IsDigit(*q); ++q) {
                if (written > 1000) {
                    return false;
                }
                written = written * 10 + (*q - '0');
            }
            exponent += negativeExponent ? -written : written;
            p = q;
        }
    }
    if (!ToFloat(mantissa, exponent, negative, value)) {
        return false;
    }
    stop = p;
    return true;
}

}  // namespace

bool ReadFloat(const char*& p, const char* end, float& value) {
    const char* start = SkipPlus(SkipSpace(p, end), end);
    const char* stop = nullptr;
    if (!ReadFloatFast(start, end, stop, value) && !ReadFloatSlow(start, end, stop, value)) {
        return false;
    }
    p = stop;
    return true;
}

}  // namespace scanning

const char* ScanOutputs(const char* at, const char* end, const Pattern& pattern,
                        const ScanOutput* outputs, std::size_t outputCount) {
    assert(at <= end);
    assert(pattern.Conversions() == outputCount);
    (void)outputCount;
    const char* p = at;
    const ScanOutput* output = outputs;
    for (const Pattern::Step& step : pattern) {
        switch (step.op) {
            case Pattern::Op::Space:
                p = scanning::SkipSpace(p, end);
                break;
            case Pattern::Op::Literal:
                if (static_cast<std::size_t>(end - p) < step.length ||
                    !SameBytes(p, pattern.Text() + step.offset, step.length)) {
                    return nullptr;
                }
                p += step.length;
                break;
            case Pattern::Op::Int:
                assert(output->kind == ScanOutput::Kind::Int);
                if (!scanning::ReadInt(p, end, *static_cast<int*>((output++)->target))) {
                    return nullptr;
                }
                break;
            case Pattern::Op::Float:
                assert(output->kind == ScanOutput::Kind::Float);
                if (!scanning::ReadFloat(p, end, *static_cast<float*>((output++)->target))) {
                    return nullptr;
                }
                break;
        }
    }
    return p;
}

// Blocks -----------------------------------------------------------------------------------------

namespace {
const char* SkipBlanks(const char* p, const char* end) {
    while (p < end && (*p == ' ' || *p == '\t')) {
        ++p;
    }
    return p;
}
}  // namespace

const char* OpenBlockAt(const char* hit, const char* end, std::string_view keyword, int* index) {
    assert(hit <= end);
    if (static_cast<std::size_t>(end - hit) < keyword.size() ||
        !SameBytes(hit, keyword.data(), keyword.size())) {
        return nullptr;
    }
    const char* p = SkipBlanks(hit + keyword.size(), end);
    if (index != nullptr) {
        // ReadInt would skip line ends too: the index stands on the keyword's line.
        if (p == end || !(scanning::IsDigit(*p) || *p == '-' || *p == '+') ||
            !scanning::ReadInt(p, end, *index)) {
            return nullptr;
        }
        p = SkipBlanks(p, end);
    }
    return p < end && *p == '{' ? p + 1 : nullptr;
}

std::optional<BlockOpening> FindBlockOpening(const char* from, const char* end,
                                             std::string_view keyword) {
    for (const char* hit = Find(from, end, keyword); hit != nullptr;
         hit = Find(hit + 1, end, keyword)) {
        if (const char* body = OpenBlockAt(hit, end, keyword)) {
            return BlockOpening{hit, body};
        }
    }
    return std::nullopt;
}

const char* FindAtLevel(const char* from, const char* end, std::string_view keyword, bool wordEnd) {
    assert(from <= end);
    int depth = 0;
    const char* p = from;
    while (true) {
        const char* brace = FindEither(p, end, '{', '}');
        const char* stretchEnd = brace != nullptr ? brace : end;
        // Keywords hold no brace, so a hit in this stretch lies wholly at the current depth.
        for (const char* hit = depth == 0 ? Find(p, stretchEnd, keyword) : nullptr; hit != nullptr;
             hit = Find(hit + 1, stretchEnd, keyword)) {
            const char* after = hit + keyword.size();
            if (!wordEnd || (after < end && (*after == ' ' || *after == '\t'))) {
                return hit;
            }
        }
        if (brace == nullptr) {
            return nullptr;
        }
        if (*brace == '{') {
            ++depth;
        } else if (depth-- == 0) {
            return nullptr;  // the level of from closes
        }
        p = brace + 1;
    }
}

std::optional<Block> MatchBlock(const char* blockStart, const char* end) {
    assert(blockStart <= end);
    int depth = 1;
    const char* p = blockStart;
    while (const char* brace = FindEither(p, end, '{', '}')) {
        depth += *brace == '{' ? 1 : -1;
        if (depth == 0) {
            Block block;
            block.body = std::string_view(blockStart, static_cast<std::size_t>(brace - blockStart));
            block.after = brace + 1;
            return block;
        }
        p = brace + 1;
    }
    return std::nullopt;
}

}  // namespace ase
