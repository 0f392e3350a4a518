// The BMP loader the textures stand on, and a writer for the project's own pictures.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace platform {

// Width, height and width * height * 3 bytes of 8-bit red, green, blue, bottom row first, rows
// without padding. The record and the pixel buffer are both allocated with malloc; the caller
// frees both with free.
struct BmpImage {
    std::int32_t width;
    std::int32_t height;
    unsigned char* pixels;
};

// Largest picture accepted, checked from the header before any pixel storage is allocated.
constexpr std::int32_t kMaxBmpSide = 16384;
constexpr std::int64_t kMaxBmpPixels = std::int64_t(1) << 26;

// Null when the file cannot be opened, read or converted; the loader then writes one line naming
// the file and the reason to stderr, shown to the user in a message box where a display exists.
// Accepts the variants SDL's BMP reader accepts (palettes, 16, 24 and 32 bits), made RGB.
BmpImage* LoadBmp(const char* path);

// The same from a file already in memory, without a message box: on failure null, and when
// error is not null it gets one line naming the picture (name) and the reason.
BmpImage* DecodeBmp(const unsigned char* data, std::size_t size, const char* name,
                    std::string* error);

// Releases what LoadBmp or DecodeBmp returned (free on both parts); null is ignored.
void FreeBmp(BmpImage* image);

// Writes a 24-bit uncompressed BMP from rows in the layout above (bottom row first). Sides must
// be 1 ... kMaxBmpSide. False, with the reason on stderr, on bad sizes or any write error.
bool SaveBmp(const char* path, std::int32_t width, std::int32_t height,
             const unsigned char* pixels);

}  // namespace platform
