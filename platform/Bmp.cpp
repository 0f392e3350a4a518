// BMP pictures over SDL's reader. The header is looked at first, so a hostile file cannot make
// SDL allocate a surface far larger than the file could fill; SDL then decodes whatever variant
// it knows, and the result is converted to packed RGB rows, bottom row first.
#include "platform/Bmp.h"

#include <SDL.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/MessageBox.h"

namespace platform {
namespace {

constexpr long kMaxFileBytes = 512L << 20;

std::uint32_t U16(const unsigned char* p) { return p[0] | p[1] << 8; }
std::uint32_t U32(const unsigned char* p) {
    return p[0] | p[1] << 8 | p[2] << 16 | std::uint32_t(p[3]) << 24;
}

bool Fail(std::string* error, const char* name, const char* reason) {
    if (error != nullptr) *error = std::string(name) + ": " + reason;
    return false;
}

bool FailWith(std::string* error, const char* name, const char* format, std::uint32_t a,
              std::uint32_t b = 0) {
    char reason[128];
    std::snprintf(reason, sizeof reason, format, a, b);
    return Fail(error, name, reason);
}

// Compressions SDL decodes; anything else (JPEG or PNG inside a BMP, unknown codes) it would
// read as raw pixels and hand back garbage.
bool CheckCompression(std::uint32_t compression, std::uint32_t bits, const char* name,
                      std::string* error) {
    switch (compression) {
        case 0:  // plain rows
        case 3:  // bit-field masks
        case 6:  // bit-field masks with alpha
            return true;
        case 1:
            if (bits == 8) return true;
            return FailWith(error, name, "RLE8 compression with %u-bit pixels", bits);
        case 2:
            if (bits == 4) return true;
            return FailWith(error, name, "RLE4 compression with %u-bit pixels", bits);
        case 4:
            return Fail(error, name, "JPEG-compressed BMP pictures are not supported");
        case 5:
            return Fail(error, name, "PNG-compressed BMP pictures are not supported");
        default:
            return FailWith(error, name, "unknown BMP compression %u", compression);
    }
}

// Rejects what SDL would otherwise allocate for before finding the file short, and what it
// would read past the end of the file without noticing (headers, palette).
bool CheckHeader(const unsigned char* data, std::size_t size, const char* name,
                 std::string* error) {
    if (size < 2 || data[0] != 'B' || data[1] != 'M') {
        return Fail(error, name, "not a BMP picture");
    }
    if (size < 18) return Fail(error, name, "BMP header is cut short");
    const std::uint32_t infoSize = U32(data + 14);
    const bool core = infoSize == 12;
    if (!core && infoSize < 40) {
        return FailWith(error, name, "BMP info header of %u bytes is of no known kind", infoSize);
    }
    if (14 + std::uint64_t(infoSize) > size) return Fail(error, name, "BMP header is cut short");
    std::int64_t width;
    std::int64_t height;
    std::uint32_t bits;
    std::uint32_t compression = 0;
    std::uint32_t colours = 0;  // 0: as many as the pixel size can index
    if (core) {
        width = U16(data + 18);
        height = U16(data + 20);
        bits = U16(data + 24);
    } else {
        width = std::int32_t(U32(data + 18));
        height = std::int32_t(U32(data + 22));
        bits = U16(data + 28);
        compression = U32(data + 30);
        colours = U32(data + 46);
    }
    if (height < 0) height = -height;  // top row first
    if (width <= 0 || height <= 0) return Fail(error, name, "picture has no pixels");
    if (width > kMaxBmpSide || height > kMaxBmpSide || width * height > kMaxBmpPixels) {
        char reason[96];
        std::snprintf(reason, sizeof reason, "picture of %lld x %lld pixels is too large",
                      static_cast<long long>(width), static_cast<long long>(height));
        return Fail(error, name, reason);
    }
    if (!CheckCompression(compression, bits, name, error)) return false;
    if (bits != 1 && bits != 2 && bits != 4 && bits != 8 && bits != 16 && bits != 24 &&
        bits != 32) {
        return FailWith(error, name, "BMP pictures of %u bits per pixel are not supported", bits);
    }
    if (bits <= 8) {
        // SDL reads the palette right after the info header, taking a count it cannot index
        // as the full palette, and does not notice when the file ends inside it.
        const std::uint32_t most = 1u << bits;
        if (colours == 0 || colours > most) colours = most;
        const std::uint64_t end = 14 + std::uint64_t(infoSize) + colours * (core ? 3u : 4u);
        if (end > size) {
            return FailWith(error, name, "palette of %u colours runs past the end of the file",
                            colours);
        }
    }
    const std::int64_t offset = U32(data + 10);
    const std::int64_t start = offset != 0 ? offset : 14 + std::int64_t(infoSize);
    if (start > std::int64_t(size)) {
        return FailWith(error, name, "pixel data would begin at byte %u, past the end of the file",
                        std::uint32_t(start));
    }
    // Uncompressed rows (plain or bit-field masks) must all be in the file.
    if (compression == 0 || compression == 3 || compression == 6) {
        // The last row's padding may be missing; SDL copes with that.
        const std::int64_t pitch = (width * bits + 31) / 32 * 4;
        const std::int64_t lastRow = (width * bits + 7) / 8;
        if (start + pitch * (height - 1) + lastRow > std::int64_t(size)) {
            return Fail(error, name, "file ends before the picture's rows");
        }
    }
    return true;
}

// SDL checks the colour indices of plain rows but not those that RLE runs write; an index past
// the palette would pick a colour the file never gave.
bool CheckPaletteIndices(SDL_Surface* surface, const char* name, std::string* error) {
    const SDL_Palette* palette = surface->format->palette;
    if (palette == nullptr || surface->format->BitsPerPixel != 8) return true;
    const auto* rows = static_cast<const unsigned char*>(surface->pixels);
    for (int y = 0; y < surface->h; ++y) {
        const unsigned char* row = rows + std::size_t(surface->pitch) * y;
        for (int x = 0; x < surface->w; ++x) {
            if (row[x] >= palette->ncolors) {
                return FailWith(error, name, "pixel of colour %u, outside the palette of %u",
                                row[x], std::uint32_t(palette->ncolors));
            }
        }
    }
    return true;
}

}  // namespace

BmpImage* DecodeBmp(const unsigned char* data, std::size_t size, const char* name,
                    std::string* error) {
    if (!CheckHeader(data, size, name, error)) return nullptr;
    SDL_RWops* rw = SDL_RWFromConstMem(data, static_cast<int>(size));
    SDL_Surface* loaded = rw != nullptr ? SDL_LoadBMP_RW(rw, 1) : nullptr;
    if (loaded == nullptr) {
        Fail(error, name, SDL_GetError());
        return nullptr;
    }
    if (!CheckPaletteIndices(loaded, name, error)) {
        SDL_FreeSurface(loaded);
        return nullptr;
    }
    SDL_Surface* rgb = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGB24, 0);
    SDL_FreeSurface(loaded);
    if (rgb == nullptr) {
        Fail(error, name, SDL_GetError());
        return nullptr;
    }

    const std::size_t rowBytes = std::size_t(rgb->w) * 3;
    auto* image = static_cast<BmpImage*>(std::malloc(sizeof(BmpImage)));
    auto* pixels = static_cast<unsigned char*>(std::malloc(rowBytes * rgb->h));
    if (image == nullptr || pixels == nullptr) {
        std::free(image);
        std::free(pixels);
        SDL_FreeSurface(rgb);
        Fail(error, name, "out of memory");
        return nullptr;
    }
    image->width = rgb->w;
    image->height = rgb->h;
    image->pixels = pixels;
    // SDL keeps the top row first and pads rows to its pitch.
    const bool mustLock = SDL_MUSTLOCK(rgb);
    if (mustLock) SDL_LockSurface(rgb);
    const auto* source = static_cast<const unsigned char*>(rgb->pixels);
    for (int row = 0; row < rgb->h; ++row) {
        std::memcpy(pixels + rowBytes * row, source + std::size_t(rgb->pitch) * (rgb->h - 1 - row),
                    rowBytes);
    }
    if (mustLock) SDL_UnlockSurface(rgb);
    SDL_FreeSurface(rgb);
    return image;
}

BmpImage* LoadBmp(const char* path) {
    std::string error;
    BmpImage* image = nullptr;
    std::FILE* file = std::fopen(path, "rb");
    if (file == nullptr) {
        error = std::string(path) + ": cannot open: " + std::strerror(errno);
    } else {
        std::vector<unsigned char> data;
        long size = -1;
        if (std::fseek(file, 0, SEEK_END) == 0) size = std::ftell(file);
        if (size < 0 || std::fseek(file, 0, SEEK_SET) != 0) {
            error = std::string(path) + ": cannot read: " + std::strerror(errno);
        } else if (size > kMaxFileBytes) {
            error = std::string(path) + ": file is too large for a picture";
        } else {
            data.resize(std::size_t(size));
            if (std::fread(data.data(), 1, data.size(), file) != data.size()) {
                error = std::string(path) + ": cannot read: " + std::strerror(errno);
            } else {
                image = DecodeBmp(data.data(), data.size(), path, &error);
            }
        }
        std::fclose(file);
    }
    if (image == nullptr) {
        ShowMessageBox(nullptr, error.c_str(), "Picture not loaded", MessageBoxButtons::Ok,
                       MessageBoxIcon::Error);
    }
    return image;
}

void FreeBmp(BmpImage* image) {
    if (image == nullptr) return;
    std::free(image->pixels);
    std::free(image);
}

bool SaveBmp(const char* path, std::int32_t width, std::int32_t height,
             const unsigned char* pixels) {
    if (width < 1 || height < 1 || width > kMaxBmpSide || height > kMaxBmpSide ||
        pixels == nullptr) {
        std::fprintf(stderr, "%s: not written: bad picture size %d x %d\n", path, width, height);
        return false;
    }
    const std::uint32_t pitch = (std::uint32_t(width) * 3 + 3) & ~3u;
    const std::uint32_t imageBytes = pitch * std::uint32_t(height);
    unsigned char header[54] = {'B', 'M'};
    auto put16 = [&](int at, std::uint32_t v) {
        header[at] = v & 0xFF;
        header[at + 1] = (v >> 8) & 0xFF;
    };
    auto put32 = [&](int at, std::uint32_t v) {
        put16(at, v & 0xFFFF);
        put16(at + 2, v >> 16);
    };
    put32(2, 54 + imageBytes);  // file size
    put32(10, 54);              // offset of the rows
    put32(14, 40);              // info header size
    put32(18, std::uint32_t(width));
    put32(22, std::uint32_t(height));  // positive: bottom row first, as our rows are
    put16(26, 1);                      // planes
    put16(28, 24);                     // bits per pixel
    put32(34, imageBytes);
    put32(38, 2835);  // 72 dpi
    put32(42, 2835);

    std::FILE* file = std::fopen(path, "wb");
    if (file == nullptr) {
        std::fprintf(stderr, "%s: cannot create: %s\n", path, std::strerror(errno));
        return false;
    }
    bool ok = std::fwrite(header, sizeof header, 1, file) == 1;
    std::vector<unsigned char> row(pitch, 0);
    for (std::int32_t y = 0; ok && y < height; ++y) {
        const unsigned char* source = pixels + std::size_t(y) * width * 3;
        for (std::int32_t x = 0; x < width; ++x) {  // BMP stores blue, green, red
            row[3 * x] = source[3 * x + 2];
            row[3 * x + 1] = source[3 * x + 1];
            row[3 * x + 2] = source[3 * x];
        }
        ok = std::fwrite(row.data(), 1, pitch, file) == pitch;
    }
    const int writeErrno = errno;
    ok = std::fclose(file) == 0 && ok;
    if (!ok) std::fprintf(stderr, "%s: write error: %s\n", path, std::strerror(writeErrno));
    return ok;
}

}  // namespace platform
