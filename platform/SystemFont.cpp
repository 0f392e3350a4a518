#include "platform/SystemFont.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cassert>
#include <cstdio>

namespace platform {

namespace {

// Owns a FreeType library and one face; both released together.
struct FaceHandle {
    FT_Library library = nullptr;
    FT_Face face = nullptr;

    FaceHandle() = default;
    FaceHandle(const FaceHandle&) = delete;
    FaceHandle& operator=(const FaceHandle&) = delete;
    ~FaceHandle() {
        if (face) FT_Done_Face(face);
        if (library) FT_Done_FreeType(library);
    }

    // Finds the system font and sets its size; reports on stderr and returns false on failure.
    bool Open(int pixelHeight, int pixelWidth, std::string& path) {
        int index = 0;
        if (!FindSystemFont(path, index)) return false;
        FT_Error error = FT_Init_FreeType(&library);
        if (error) {
            std::fprintf(stderr, "system font: FreeType cannot start (error %d)\n", error);
            return false;
        }
        error = FT_New_Face(library, path.c_str(), index, &face);
        if (error) {
            std::fprintf(stderr, "%s: FreeType cannot read the font (error %d)\n", path.c_str(),
                         error);
            face = nullptr;
            return false;
        }
        error = FT_Set_Pixel_Sizes(face, static_cast<FT_UInt>(pixelWidth),
                                   static_cast<FT_UInt>(pixelHeight));
        if (error) {
            std::fprintf(stderr, "%s: no size of %d pixels (error %d)\n", path.c_str(), pixelHeight,
                         error);
            return false;
        }
        return true;
    }
};

int RoundedPixels(FT_Pos value26_6) { return static_cast<int>((value26_6 + 32) >> 6); }

}  // namespace

bool BitmapGlyph::Pixel(int x, int y) const {
    assert(x >= 0 && x < width && y >= 0 && y < height);
    const std::uint8_t byte = bits[static_cast<std::size_t>(y) * rowBytes + x / 8];
    return (byte >> (7 - x % 8)) & 1;
}

const BitmapGlyph& BitmapFont::Glyph(int c) const {
    assert(c >= kFirstGlyph && c < kFirstGlyph + kGlyphCount);
    return glyphs[static_cast<std::size_t>(c - kFirstGlyph)];
}

bool LoadBitmapFont(int pixelSize, BitmapFont& font, int alignment) {
    assert(pixelSize >= 1 && pixelSize <= 256);
    assert(alignment == 1 || alignment == 2 || alignment == 4 || alignment == 8);
    FaceHandle handle;
    std::string path;
    if (!handle.Open(pixelSize, 0, path)) return false;
    FT_Face face = handle.face;

    BitmapFont result;
    result.pixelSize = pixelSize;
    result.ascender = RoundedPixels(face->size->metrics.ascender);
    result.descender = -RoundedPixels(face->size->metrics.descender);
    for (int c = kFirstGlyph; c < kFirstGlyph + kGlyphCount; ++c) {
        // Hinted monochrome outlines: crisp 1-bit glyphs at overlay sizes.
        const FT_Error error =
            FT_Load_Char(face, static_cast<FT_ULong>(c), FT_LOAD_RENDER | FT_LOAD_TARGET_MONO);
        if (error) {
            std::fprintf(stderr, "%s: cannot render character %d (error %d)\n", path.c_str(), c,
                         error);
            return false;
        }
        const FT_GlyphSlot slot = face->glyph;
        const FT_Bitmap& bitmap = slot->bitmap;
        BitmapGlyph& glyph = result.glyphs[static_cast<std::size_t>(c - kFirstGlyph)];
        glyph.advance = static_cast<float>(RoundedPixels(slot->advance.x));
        if (bitmap.width == 0 || bitmap.rows == 0) continue;
        if (bitmap.pixel_mode != FT_PIXEL_MODE_MONO) {
            std::fprintf(stderr, "%s: character %d did not render as a 1-bit bitmap\n",
                         path.c_str(), c);
            return false;
        }
        glyph.width = static_cast<int>(bitmap.width);
        glyph.height = static_cast<int>(bitmap.rows);
        glyph.xOrigin = static_cast<float>(-slot->bitmap_left);
        glyph.yOrigin = static_cast<float>(glyph.height - slot->bitmap_top);
        const int usedBytes = (glyph.width + 7) / 8;
        glyph.rowBytes = (usedBytes + alignment - 1) / alignment * alignment;
        glyph.bits.assign(static_cast<std::size_t>(glyph.rowBytes) * glyph.height, 0);
        // FreeType gives the top row first (for a positive pitch); glBitmap wants the bottom
        // row first.
        for (int row = 0; row < glyph.height; ++row) {
            const int sourceRow = bitmap.pitch >= 0 ? row : glyph.height - 1 - row;
            const std::uint8_t* source =
                bitmap.buffer + static_cast<std::ptrdiff_t>(sourceRow) *
                                    (bitmap.pitch >= 0 ? bitmap.pitch : -bitmap.pitch);
            std::uint8_t* target =
                glyph.bits.data() +
                static_cast<std::size_t>(glyph.height - 1 - row) * glyph.rowBytes;
            for (int b = 0; b < usedBytes; ++b) target[b] = source[b];
        }
        // FreeType renders a space as one blank pixel; an empty glyph only advances.
        bool ink = false;
        for (std::uint8_t byte : glyph.bits) ink = ink || byte != 0;
        if (!ink) glyph = BitmapGlyph{0, 0, 0, 0, glyph.advance, 0, {}};
    }
    font = std::move(result);
    return true;
}

struct TextRenderer::Impl {
    FaceHandle handle;
};

TextRenderer::TextRenderer() = default;
TextRenderer::~TextRenderer() = default;

bool TextRenderer::Open(int pixelSize, int pixelWidth) {
    assert(pixelSize >= 1 && pixelSize <= 1024);
    assert(pixelWidth >= 0 && pixelWidth <= 1024);
    auto next = std::make_unique<Impl>();
    std::string path;
    if (!next->handle.Open(pixelSize, pixelWidth, path)) return false;
    impl = std::move(next);
    fontPath = path;
    return true;
}

bool TextRenderer::IsOpen() const { return impl != nullptr; }

int TextRenderer::Ascender() const {
    assert(IsOpen());
    return RoundedPixels(impl->handle.face->size->metrics.ascender);
}

int TextRenderer::Descender() const {
    assert(IsOpen());
    return -RoundedPixels(impl->handle.face->size->metrics.descender);
}

namespace {

// Walks the glyphs of `text`, loading each with `flags` and calling visit(slot, penX) with the
// pen position in 26.6 units; returns the final pen position.
template <typename Visit>
FT_Pos WalkText(FT_Face face, const char* text, FT_Int32 flags, Visit visit) {
    FT_Pos pen = 0;
    FT_UInt previous = 0;
    const bool kerning = FT_HAS_KERNING(face);
    for (const char* p = text; *p; ++p) {
        const FT_UInt index = FT_Get_Char_Index(face, static_cast<unsigned char>(*p));
        if (kerning && previous && index) {
            FT_Vector delta{};
            if (FT_Get_Kerning(face, previous, index, FT_KERNING_DEFAULT, &delta) == 0)
                pen += delta.x;
        }
        if (FT_Load_Glyph(face, index, flags) != 0) continue;  // skip what cannot be drawn
        visit(face->glyph, pen);
        pen += face->glyph->advance.x;
        previous = index;
    }
    return pen;
}

}  // namespace

int TextRenderer::MeasureText(const char* text) const {
    assert(IsOpen() && text);
    const FT_Pos width =
        WalkText(impl->handle.face, text, FT_LOAD_DEFAULT, [](FT_GlyphSlot, FT_Pos) {});
    return RoundedPixels(width);
}

void TextRenderer::DrawText(RgbView picture, int x, int baselineY, const char* text,
                            const std::array<std::uint8_t, 3>& rgb) const {
    assert(IsOpen() && text);
    assert(picture.pixels && picture.width > 0 && picture.height > 0);
    WalkText(impl->handle.face, text, FT_LOAD_RENDER, [&](FT_GlyphSlot slot, FT_Pos pen) {
        const FT_Bitmap& bitmap = slot->bitmap;
        if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY) return;
        const int left = x + RoundedPixels(pen) + slot->bitmap_left;
        const int top = baselineY - slot->bitmap_top;
        const int pitch = bitmap.pitch >= 0 ? bitmap.pitch : -bitmap.pitch;
        for (int row = 0; row < static_cast<int>(bitmap.rows); ++row) {
            const int y = top + row;
            if (y < 0 || y >= picture.height) continue;
            const int storedRow = picture.bottomRowFirst ? picture.height - 1 - y : y;
            const int sourceRow = bitmap.pitch >= 0 ? row : static_cast<int>(bitmap.rows) - 1 - row;
            const std::uint8_t* coverage = bitmap.buffer + sourceRow * pitch;
            for (int column = 0; column < static_cast<int>(bitmap.width); ++column) {
                const int px = left + column;
                if (px < 0 || px >= picture.width) continue;
                const unsigned alpha = coverage[column];
                if (alpha == 0) continue;
                std::uint8_t* target =
                    picture.pixels + (static_cast<std::size_t>(storedRow) * picture.width + px) * 3;
                for (int k = 0; k < 3; ++k)
                    target[k] =
                        static_cast<std::uint8_t>((rgb[static_cast<std::size_t>(k)] * alpha +
                                                   target[k] * (255 - alpha) + 127) /
                                                  255);
            }
        }
    });
}

}  // namespace platform
