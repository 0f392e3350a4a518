// An OpenGL texture object, the one that meshes bind. A plain record: instances have static
// lifetime and start zeroed; texture objects end with the rendering context that holds them.
#pragma once

#include <GL/gl.h>

#include <cstdint>
#include <vector>

struct Texture {
    std::uint32_t name;  // 0 until Load or Create has run
    std::int32_t width;  // power of two
    std::int32_t height;

    // Reads the picture through the platform's BMP loader, then Create. False (and nothing
    // touched) when the picture cannot be read; the loader has then said why, naming the file.
    // Defined by the demonstration (demo/TextureFile.cpp), which owns the file reading; the
    // mesh library itself reads no pictures.
    bool Load(const char* fileName, bool mipmaps, int components);
    // A new texture name made from packed RGB rows, bottom row first (width x height, each at
    // least 1). Sides that are not powers of two are scaled down to the largest power of two
    // not greater. Filters: GL_NEAREST_MIPMAP_NEAREST with mipmaps (built with gluBuild2DMipmaps
    // in `components`), else GL_NEAREST both ways. Leaves the texture bound.
    void Create(const unsigned char* rgb, std::int32_t pictureWidth, std::int32_t pictureHeight,
                bool mipmaps, int components);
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
