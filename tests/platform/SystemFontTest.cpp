// The system font: glyph bitmaps in the exact layout glBitmap reads, and anti-aliased text.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "platform/SystemFont.h"
#include "tests/support/GLTest.h"
#include "tests/support/Portable.h"

namespace {

using platform::BitmapFont;
using platform::BitmapGlyph;

// These four are the row alignments that OpenGL accepts for unpacking.
TEST(SystemFont, GlyphRowsArePaddedToTheAlignment) {
    for (int alignment : {1, 2, 4, 8}) {
        SCOPED_TRACE(alignment);
        BitmapFont font;
        ASSERT_TRUE(platform::LoadBitmapFont(platform::kOverlayFontPixelSize, font, alignment));
        // Covers the printable ASCII characters except the space, which has no bitmap and would
        // fail the width check.
        for (int c = '!'; c <= '~'; ++c) {
            const BitmapGlyph& g = font.Glyph(c);
            SCOPED_TRACE(std::string(1, static_cast<char>(c)));
            ASSERT_GT(g.width, 0);
            EXPECT_EQ(g.rowBytes % alignment, 0);
            EXPECT_GE(g.rowBytes * 8, g.width);
            // Together with the two checks above this allows just the smallest padded row: a glyph
            // 9 bits wide at alignment 4 needs 2 bytes, so 4 passes and 8 does not.
            EXPECT_LT(g.rowBytes, (g.width + 7) / 8 + alignment);
            ASSERT_EQ(g.bits.size(), std::size_t(g.rowBytes) * g.height);
            EXPECT_GT(g.advance, 0.0f);
            // Bits right of the glyph stay clear, or glBitmap would draw them.
            for (int y = 0; y < g.height; ++y)
                for (int bit = g.width; bit < g.rowBytes * 8; ++bit)
                    EXPECT_EQ((g.bits[std::size_t(y) * g.rowBytes + bit / 8] >> (7 - bit % 8)) & 1,
                              0);
        }
    }
}

TEST(SystemFont, OverlayGlyphsFitTheBar) {
    BitmapFont font;
    ASSERT_TRUE(platform::LoadBitmapFont(platform::kOverlayFontPixelSize, font));
    // The bar is 35 pixels high with the baseline 10 pixels up.
    EXPECT_LE(font.ascender, 25);
    // The descender is counted as a positive distance below the baseline.
    EXPECT_LE(font.descender, 10);
    const BitmapGlyph& space = font.Glyph(' ');
    // A space draws nothing but still has to move the pen.
    EXPECT_EQ(space.width, 0);
    EXPECT_GT(space.advance, 0.0f);
    // glBitmap subtracts the origin from the raster position, so a positive value puts the bottom
    // row below the baseline.
    EXPECT_GT(font.Glyph('g').yOrigin, 0.0f) << "descender below the baseline";
    EXPECT_EQ(font.Glyph('1').advance, font.Glyph('8').advance) << "digits line up in FPS text";
}

// GoogleTest does not allow TEST and TEST_F in one suite, so the tests that need a GL context have
// a suite of their own.
class SystemFontGL : public testsupport::GLTest {};

// "T" drawn by GL from the glyph: the bar must come out at the top, as wide as the glyph, and
// the stem alone at the bottom; a wrong row order or padding shows at once.
TEST_F(SystemFontGL, GlBitmapDrawsTheGlyphUpright) {
    BitmapFont font;
    ASSERT_TRUE(platform::LoadBitmapFont(platform::kOverlayFontPixelSize, font));
    const BitmapGlyph& t = font.Glyph('T');
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // One unit becomes one pixel, so raster positions can be compared with pixel rows directly.
    glOrtho(0, width_, 0, height_, -1, 1);
    // The colour must be set before the raster position, because glRasterPos stores the current
    // colour and glBitmap draws with the stored one.
    glColor3f(1, 1, 1);
    glRasterPos2i(10, 10);
    glBitmap(t.width, t.height, t.xOrigin, t.yOrigin, t.advance, 0, t.bits.data());
    const std::vector<std::uint8_t> rgb = ReadRGB();
    // Counts the pixels of a row whose red value is above 128; red is enough because the text is
    // white on black.
    auto inkInRow = [&](int y) {
        int ink = 0;
        for (int x = 0; x < width_; ++x) ink += rgb[(std::size_t(y) * width_ + x) * 3] > 128;
        return ink;
    };
    // With an origin of 0 the lowest row is 10, and a glyph 11 rows high would end at row 20.
    const int bottom = 10 - static_cast<int>(t.yOrigin);
    const int top = bottom + t.height - 1;
    EXPECT_EQ(inkInRow(top), t.width);
    EXPECT_LE(inkInRow(bottom), 2);
    // The rows just outside must be empty, which catches a glyph drawn one row too high or too
    // low.
    EXPECT_EQ(inkInRow(top + 1), 0);
    EXPECT_EQ(inkInRow(bottom - 1), 0);
}

TEST(SystemFont, TextIsDrawnUprightInEitherRowOrder) {
    platform::TextRenderer font;
    ASSERT_TRUE(font.Open(24));
    // The baseline is counted from the top of the picture for both row orders.
    const int w = 64, h = 40, baseline = 30;
    std::vector<std::uint8_t> topFirst(std::size_t(w) * h * 3, 0);
    std::vector<std::uint8_t> bottomFirst = topFirst;
    // Drawn partly outside the picture on purpose: the overhang is clipped.
    font.DrawText({topFirst.data(), w, h, false}, -5, baseline, "TTTTT", {255, 255, 255});
    font.DrawText({bottomFirst.data(), w, h, true}, -5, baseline, "TTTTT", {255, 255, 255});
    int inked = 0;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const std::uint8_t a = topFirst[(std::size_t(y) * w + x) * 3];
            // Row y of one buffer is row h - 1 - y of the other, so the baseline row 30 is
            // compared with row 9.
            ASSERT_EQ(a, bottomFirst[(std::size_t(h - 1 - y) * w + x) * 3]);
            inked += a > 0;
            if (y > baseline || y < baseline - font.Ascender()) {
                EXPECT_EQ(a, 0) << x << "," << y;
            }
        }
    }
    // Two blank pictures would pass the comparison above, so a fair amount of ink is required.
    EXPECT_GT(inked, 100);
    EXPECT_GT(font.MeasureText("TTTTT"), font.MeasureText("TTT"));
}

TEST(SystemFont, NoFontFailsWithAMessage) {
    // A fontconfig setup that knows no font directory at all.
    const std::string config = testsupport::TempPath("empty-fonts.conf");
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // font lookup reads it.
    std::ofstream(config) << "<?xml version=\"1.0\"?>\n<fontconfig></fontconfig>\n";
    const char* previous = std::getenv("FONTCONFIG_FILE");
    // Copied, because changing the environment may invalidate the pointer that getenv returned.
    const std::string saved = previous ? previous : "";
    testsupport::SetEnv("FONTCONFIG_FILE", config.c_str());
    testing::internal::CaptureStderr();
    BitmapFont font;
    // A marker value that shows whether a failed load wrote to the font.
    font.pixelSize = -1;
    const bool loaded = platform::LoadBitmapFont(14, font);
    platform::TextRenderer text;
    const bool opened = text.Open(14);
    const std::string messages = testing::internal::GetCapturedStderr();
    // The variable is restored before the checks. If it was not set before, it is removed, since
    // an empty value is not the same as none.
    if (previous)
        testsupport::SetEnv("FONTCONFIG_FILE", saved.c_str());
    else
        testsupport::UnsetEnv("FONTCONFIG_FILE");
    EXPECT_FALSE(loaded);
    EXPECT_FALSE(opened);
    EXPECT_FALSE(text.IsOpen());
    EXPECT_EQ(font.pixelSize, -1) << "the font is left untouched";
    EXPECT_NE(messages.find("sans-serif"), std::string::npos) << messages;
}

}  // namespace
