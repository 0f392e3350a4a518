// The text layer: the scanning patterns against what C's formatted scanning does with them, the
// keyword search at every alignment, and reading files.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <tuple>

#include "builders/Ase.h"
#include "tests/builders/AseTestSupport.h"

namespace {

struct ScanCase {
    const char* pattern;
    const char* input;
    bool matches;
    int i;
    float f;
};

// Patterns of one %d and one %f; white space in a pattern matches any run, including none.
TEST(AseScan, FollowsFormattedScanning) {
    const float inf = std::numeric_limits<float>::infinity();
    const ScanCase cases[] = {
        {"*K %d\t%f", "*K 7\t2.5", true, 7, 2.5f},
        {"*K %d\t%f", "*K7 2.5", true, 7, 2.5f},                 // pattern space matches none
        {"*K %d\t%f", "*K  \t\n 7 \t \r\n 2.5", true, 7, 2.5f},  // and any run
        {"*K %d\t%f", "*K -7\t-2.5e2", true, -7, -250.0f},
        {"*K %d\t%f", "*K +7\t+.5", true, 7, 0.5f},
        {"*K %d\t%f", "*K 7\t3.", true, 7, 3.0f},
        {"*K %d\t%f", "*K 7\t1e999", true, 7, inf},  // as strtof: infinity
        {"*K %d\t%f", "*K 7\t1e39", true, 7, inf},   // just beyond float's range
        {"*K %d\t%f", "*K 7\t-1e39", true, 7, -inf},
        {"*K %d\t%f", "*K 7\t-0.00001e-9999", true, 7, -0.0f},
        {"*K %d\t%f", "*K 7\t1e-50", true, 7, 0.0f},
        {"*K %d\t%f", "*k 7\t2.5", false, 0, 0},  // literals are case-sensitive
        {"*K %d\t%f", "*K x7\t2.5", false, 0, 0},
        {"*K %d\t%f", "*K +-7\t2.5", false, 0, 0},
        {"*K %d\t%f", "*K 99999999999\t2.5", false, 0, 0},  // beyond int: no value
        {"*K %d\t%f", "*K 7", false, 0, 0},                 // partial match
        {"*K %d\t%f", "*K 7\tnan", true, 7, std::numeric_limits<float>::quiet_NaN()},
        {"*K %d: A: %f", "*K 7: A: 1", true, 7, 1.0f},
        {"*K %d: A: %f", "*K 7 : A: 1", false, 0, 0},  // a literal does not skip white space
        {"*K %d%% %f", "*K 7% 1", true, 7, 1.0f},
    };
    for (const ScanCase& c : cases) {
        SCOPED_TRACE(std::string(c.pattern) + " on \"" + c.input + "\"");
        int i = 0;
        float f = 0.0f;
        const std::string input = c.input;
        const bool matched = ase::Scan(input.data(), input.data() + input.size(), c.pattern, i, f);
        EXPECT_EQ(matched, c.matches);
        if (matched && c.matches) {
            EXPECT_EQ(i, c.i);
            if (std::isnan(c.f)) {
                EXPECT_TRUE(std::isnan(f));
            } else {
                EXPECT_FLOAT_EQ(f, c.f);
                EXPECT_EQ(std::signbit(f), std::signbit(c.f));
            }
        }
    }
}

// The float reader takes a fast path for plain decimals; whatever the path, the value must be
// the one strtof gives, bit for bit, including values near a midpoint between two floats.
TEST(AseScan, FloatsRoundExactlyAsStrtof) {
    std::mt19937_64 random(12345);
    const char* forms[] = {"%.4f", "%.9g", "%.17g", "%.3e", "%.12e", "%.25f"};
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (int i = 0; i < 200000; ++i) {
        char text[96];
        const double magnitude = std::pow(10.0, unit(random) * 16.0 - 8.0);
        const double value = (random() & 1 ? -1.0 : 1.0) * unit(random) * magnitude;
        std::snprintf(text, sizeof text, forms[i % 6], value);
        if (i % 7 == 0) {
            // Halfway between two floats, written out exactly: the hard case for rounding.
            const float low = static_cast<float>(value);
            const double midpoint = (double(low) + double(std::nextafter(low, HUGE_VALF))) / 2.0;
            std::snprintf(text, sizeof text, "%.40g", midpoint);
        }
        float ours = 0.0f;
        ASSERT_TRUE(ase::Scan(text, text + std::strlen(text), "%f", ours)) << text;
        const float expected = std::strtof(text, nullptr);
        ASSERT_EQ(std::memcmp(&ours, &expected, sizeof ours), 0)
            << text << ": " << ours << " vs " << expected;
    }
}

// Patterns compiled into the code that applies them must match exactly as the interpreted ones:
// the same end of match and the same values, also where a line matches only partly.
constexpr ase::Pattern kIntThenFloats = "*K %d\t%f\t%f";
constexpr ase::Pattern kLiteralsBetween = "*K %d:  A: %d%% %f";
constexpr ase::Pattern kStartingWithSpace = " %f x%d";

template <const ase::Pattern& P, typename... Values>
void ExpectCompiledAsInterpreted(const std::string& input, Values... initial) {
    SCOPED_TRACE(std::string(P.Text()) + " on \"" + input + "\"");
    const char* end = input.data() + input.size();
    std::tuple<Values...> compiled(initial...);
    std::tuple<Values...> interpreted(initial...);
    const char* compiledStop =
        std::apply([&](auto&... v) { return ase::Scan<P>(input.data(), end, v...); }, compiled);
    const char* interpretedStop =
        std::apply([&](auto&... v) { return ase::Scan(input.data(), end, P, v...); }, interpreted);
    EXPECT_EQ(compiledStop, interpretedStop);
    EXPECT_EQ(compiled, interpreted);
}

TEST(AseScan, CompiledPatternsMatchAsInterpreted) {
    for (const char* input : {"*K 7\t2.5\t-3", "*K7 2.5 -3e2 tail", "*K 7\t2.5", "*K 7\tx",
                              "*K 99999999999\t1\t2", "*K", "*k 7\t1\t2", "*K 7\t.5\t+.25"}) {
        ExpectCompiledAsInterpreted<kIntThenFloats>(input, -1, -1.0f, -1.0f);
    }
    for (const char* input :
         {"*K 3:  A: 4% 0.5", "*K 3:A:4%.5", "*K 3 : A: 4% 1", "*K 3:  A: 4 %1", "*K 3:  A: 4%"}) {
        ExpectCompiledAsInterpreted<kLiteralsBetween>(input, -1, -1, -1.0f);
    }
    for (const char* input : {"1.5 x2", "\t 1.5x 2", "1.5 y2", ""}) {
        ExpectCompiledAsInterpreted<kStartingWithSpace>(input, -1.0f, -1);
    }
}

TEST(AseScan, StopsAtTheEndGiven) {
    // A number running on past the given end must not be read as longer.
    const std::string input = "*K 12345";
    int i = 0;
    ASSERT_TRUE(ase::Scan(input.data(), input.data() + 5, "*K %d", i));
    EXPECT_EQ(i, 12);
}

TEST(AseFind, FindsTheFirstHitAtEveryAlignment) {
    const std::string keyword = "*MESH_VERTEX";
    for (std::size_t offset = 0; offset < 40; ++offset) {
        // Near misses first: the right first and last characters around a wrong middle.
        std::string text(offset, '*');
        text += "*MESH_XERTEX *MESH_VERTEXNORMAL";
        const std::size_t expected = text.size() - 6 - keyword.size();
        text += " tail";
        const char* hit = ase::Find(text.data(), text.data() + text.size(), keyword);
        ASSERT_NE(hit, nullptr) << offset;
        EXPECT_EQ(static_cast<std::size_t>(hit - text.data()), expected) << offset;
        // The same text cut one character before the keyword ends holds no hit.
        EXPECT_EQ(ase::Find(text.data(), text.data() + expected + keyword.size() - 1, keyword),
                  nullptr)
            << offset;
    }
    // From white space before a line, as the next entry of a list is searched.
    struct AfterSpace {
        std::string text;
        long hit;  // -1: none
    };
    const AfterSpace afterSpace[] = {
        {"\n\t\t*MESH_VERTEX 1", 3},
        {"  *MESH_VERTEXNORMAL", 2},  // a keyword also matches
                                      // as the start of a
                                      // longer one
        {"  *MESH_VERTEZ *MESH_VERTEX", 15},
        {"\t*MESH_VERTE", -1},
        {"  \t ", -1},
    };
    for (const AfterSpace& c : afterSpace) {
        const char* hit = ase::Find(c.text.data(), c.text.data() + c.text.size(), keyword);
        EXPECT_EQ(hit == nullptr ? -1 : hit - c.text.data(), c.hit) << c.text;
    }
    const std::string text = "abc";
    EXPECT_EQ(ase::Find(text.data(), text.data() + 3, ""), text.data());
    EXPECT_EQ(ase::Find(text.data() + 3, text.data() + 3, "a"), nullptr);
}

TEST(AseReadTextFile, JoinsLineEndsAndEndsAtTheFirstNul) {
    using std::string_literals::operator""s;
    struct Case {
        std::string bytes;
        std::string text;
    };
    const Case cases[] = {
        {"a\r\nb\r\n", "a\nb\n"}, {"a\rb\r", "a\rb\r"},  // a lone CR stays
        {"a\r\r\nb", "a\r\nb"},   {"ab\0cd"s, "ab"},    {"", ""},
    };
    int n = 0;
    for (const Case& c : cases) {
        const std::string path = asetest::WriteFile("text" + std::to_string(n++) + ".ase", c.bytes);
        const std::optional<ase::Text> text = ase::ReadTextFile(path.c_str());
        ASSERT_TRUE(text);
        EXPECT_EQ(std::string(text->View()), c.text);
        EXPECT_EQ(text->data[text->size], '\0');
    }
}

TEST(AseReadTextFile, GivesTheReasonWhenThereIsNoText) {
    ase::Diagnostics missing;
    EXPECT_FALSE(ase::ReadTextFile("no/such/file.ase", &missing));
    EXPECT_NE(missing.error.find("No such file"), std::string::npos) << missing.error;

    ase::Diagnostics folder;
    EXPECT_FALSE(ase::ReadTextFile(testsupport::TempPath("").c_str(), &folder));
    EXPECT_NE(folder.error.find("not a regular file"), std::string::npos) << folder.error;
}

}  // namespace
