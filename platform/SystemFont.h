// The system font: the default sans-serif face that fontconfig picks, rasterised with FreeType.
// Two uses: monochrome glyphs for glBitmap display lists (the overlay's font lists) and
// anti-aliased text drawn into an RGB picture (the splash). No GL call and no SDL here.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {

// Pixel size of the overlay's glyphs: the overlay bar is 35 pixels high and its baseline lies
// 10 pixels above the bottom, so ascenders of about 11 pixels fit with room to spare.
constexpr int kOverlayFontPixelSize = 14;

// First character and count of the glyph range the font lists hold (32 .. 127).
constexpr int kFirstGlyph = 32;
constexpr int kGlyphCount = 96;

// One character as glBitmap draws it with the default pixel-store state: 1 bit per pixel, most
// significant bit leftmost, rows bottom row first, each row padded to `rowBytes`, a multiple of
// the unpack alignment the glyphs were made for. Hand it over as
//   glBitmap(width, height, xOrigin, yOrigin, advance, 0, bits.data())
// so that the raster position stays on the baseline and moves right by `advance`.
struct BitmapGlyph {
    int width = 0;      // pixels; 0 for blank glyphs (space), which then only advance
    int height = 0;     // rows
    float xOrigin = 0;  // pixels from the pen position leftwards to the bitmap's left edge
    float yOrigin = 0;  // rows from the baseline down to the bitmap's bottom row
    float advance = 0;  // whole pixels the pen moves after the glyph
    int rowBytes = 0;
    std::vector<std::uint8_t> bits;  // rowBytes * height bytes

    // The bit of column x (0 = left) in row y (0 = bottom); x and y within width and height.
    bool Pixel(int x, int y) const;
};

struct BitmapFont {
    int pixelSize = 0;
    int ascender = 0;                             // pixels above the baseline
    int descender = 0;                            // pixels below the baseline, positive
    std::array<BitmapGlyph, kGlyphCount> glyphs;  // glyphs[c - kFirstGlyph] is character c

    // Precondition: kFirstGlyph <= c < kFirstGlyph + kGlyphCount.
    const BitmapGlyph& Glyph(int c) const;
};

// Full path of the file fontconfig matches for "sans-serif" and the face index within it.
// False, with a line on stderr, when fontconfig cannot be set up or knows no font file.
bool FindSystemFont(std::string& path, int& faceIndex);

// Rasterises characters 32..127 of the system font at `pixelSize` (1..256) in monochrome, with
// rows padded to `alignment` bytes (1, 2, 4 or 8; GL's default unpack alignment is 4).
// Characters the face lacks get its missing-glyph box. False, with a line on stderr naming the
// font and the reason, when no font is found or FreeType cannot read it; `font` is then untouched.
bool LoadBitmapFont(int pixelSize, BitmapFont& font, int alignment = 4);

// An RGB picture that text is drawn into: width * height * 3 bytes, rows without padding.
struct RgbView {
    std::uint8_t* pixels = nullptr;
    int width = 0;
    int height = 0;
    bool bottomRowFirst = false;  // true for the BMP layout
};

// Anti-aliased text in the system font. Coordinates are picture pixels with y growing downwards
// from the top row, whichever way the rows are stored.
class TextRenderer {
public:
    TextRenderer();
    ~TextRenderer();
    TextRenderer(const TextRenderer&) = delete;
    TextRenderer& operator=(const TextRenderer&) = delete;

    // Opens the system font at `pixelSize` (1..1024) pixels per em; `pixelWidth` (0..1024) sets
    // a different horizontal size for text that will be stretched, 0 keeping it equal. May be
    // called again to change the size. False, with a line on stderr, when no font is found or
    // FreeType cannot read it; the renderer then keeps the font it had.
    bool Open(int pixelSize, int pixelWidth = 0);
    bool IsOpen() const;
    const std::string& FontPath() const { return fontPath; }

    int Ascender() const;   // pixels above the baseline; precondition IsOpen()
    int Descender() const;  // pixels below the baseline, positive; precondition IsOpen()

    // Pen advance of `text` in pixels, kerning included. Precondition IsOpen().
    int MeasureText(const char* text) const;

    // Draws `text` (bytes taken as Latin-1) with its pen starting at (x, baselineY), blending
    // `rgb` over the picture by glyph coverage. Pixels outside the picture are clipped.
    // Precondition IsOpen() and a picture of at least 1 x 1.
    void DrawText(RgbView picture, int x, int baselineY, const char* text,
                  const std::array<std::uint8_t, 3>& rgb) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
    std::string fontPath;
};

}  // namespace platform
