// The BMP loader the textures stand on, and a writer for the project's own pictures.
#pragma once

#include <cstdint>

namespace platform {

// Width, height and width * height * 3 bytes of 8-bit red, green, blue, bottom row first, rows
// without padding. The record and the pixel buffer are both allocated with malloc; the caller
// frees both with free.
struct BmpImage {
    std::int32_t width;
    std::int32_t height;
    unsigned char* pixels;
};

// Null when the file cannot be opened, read or converted; the loader then writes one line naming
// the file and the reason to stderr, shown to the user in a message box where a display exists.
BmpImage* LoadBmp(const char* path);

// Writes a 24-bit uncompressed BMP from rows in the layout above. False on any write error.
bool SaveBmp(const char* path, std::int32_t width, std::int32_t height,
             const unsigned char* pixels);

}  // namespace platform
