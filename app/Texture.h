// An OpenGL texture object made from a BMP picture. A plain record: instances have static
// lifetime and start zeroed; texture objects end with the rendering context that holds them.
#pragma once

#include <GL/gl.h>

#include <cstdint>

struct Texture {
    std::uint32_t name;  // 0 until Load has run
    std::int32_t width;  // power of two
    std::int32_t height;

    // Reads the picture through the platform's BMP loader. Sides that are not powers of two are
    // scaled down to the largest power of two not greater. False (and nothing touched) when the
    // picture cannot be read; the loader has then said why, naming the file.
    bool Load(const char* fileName, bool mipmaps, int components);
    void Bind() const { glBindTexture(GL_TEXTURE_2D, name); }
    bool Generate();
    void Upload(const void* pixels, int internalFormat, int width, int height, std::uint32_t format,
                std::uint32_t type);
};
