// An OpenGL texture object made from a BMP picture. A plain record: instances have static
// lifetime and start zeroed; texture objects end with the rendering context that holds them.
#pragma once

#include <GL/gl.h>

#include <cstdint>
#include <vector>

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

    // The texture side for a picture side n >= 1: the largest power of two not greater.
    static std::int32_t PowerOfTwoBelow(std::int32_t n);
    // Scales packed RGB rows (width x height) down to toWidth x toHeight, each no larger than
    // its source side and at least 1, by averaging the source pixels each target pixel covers.
    static std::vector<unsigned char> ScalePicture(const unsigned char* rgb, std::int32_t width,
                                                   std::int32_t height, std::int32_t toWidth,
                                                   std::int32_t toHeight);
};
