// Texture objects from RGB pictures. OpenGL 1.1 wants power-of-two sides, so a picture of any
// other size is scaled down to the largest power of two that fits.
#include "scene/Texture.h"

#include <GL/glu.h>

#include <cassert>

// Doubles p while twice p still fits. Comparing with n / 2 instead of doubling first keeps p from
// overflowing when n is near the 32-bit maximum. For n = 100 the limit is 50, so p goes from 32 to
// 64 and stops there.
std::int32_t Texture::PowerOfTwoBelow(std::int32_t n) {
    assert(n >= 1);
    std::int32_t p = 1;
    while (p <= n / 2) p *= 2;
    return p;
}

std::vector<unsigned char> Texture::ScalePicture(const unsigned char* rgb, std::int32_t width,
                                                 std::int32_t height, std::int32_t toWidth,
                                                 std::int32_t toHeight) {
    assert(toWidth >= 1 && toWidth <= width && toHeight >= 1 && toHeight <= height);
    std::vector<unsigned char> out(std::size_t(toWidth) * toHeight * 3);
    for (std::int32_t y = 0; y < toHeight; ++y) {
        // Each target row covers the source rows y0 up to, not including, y1. Neighbouring spans
        // meet without gap or overlap: 5 rows scaled to 4 give 0-1, 1-2, 2-3 and 3-5. As toHeight
        // is not above height, no span is empty, so count below cannot be zero.
        const std::int64_t y0 = std::int64_t(y) * height / toHeight;
        const std::int64_t y1 = std::int64_t(y + 1) * height / toHeight;
        for (std::int32_t x = 0; x < toWidth; ++x) {
            const std::int64_t x0 = std::int64_t(x) * width / toWidth;
            const std::int64_t x1 = std::int64_t(x + 1) * width / toWidth;
            std::uint64_t sum[3] = {0, 0, 0};
            for (std::int64_t sy = y0; sy < y1; ++sy) {
                const unsigned char* row = rgb + (sy * width + x0) * 3;
                for (std::int64_t sx = x0; sx < x1; ++sx, row += 3) {
                    sum[0] += row[0];
                    sum[1] += row[1];
                    sum[2] += row[2];
                }
            }
            const std::uint64_t count = std::uint64_t((x1 - x0) * (y1 - y0));
            unsigned char* target = &out[(std::size_t(y) * toWidth + x) * 3];
            // Adding half of count rounds to nearest: a sum of 7 over 4 pixels gives 2, not 1.
            for (int c = 0; c < 3; ++c)
                target[c] = static_cast<unsigned char>((sum[c] + count / 2) / count);
        }
    }
    return out;
}

void Texture::Create(const unsigned char* rgb, std::int32_t pictureWidth,
                     std::int32_t pictureHeight, bool mipmaps, int components) {
    width = PowerOfTwoBelow(pictureWidth);
    height = PowerOfTwoBelow(pictureHeight);
    // Declared outside the branch because pixels may point into it until the last upload below.
    std::vector<unsigned char> scaled;
    const unsigned char* pixels = rgb;
    if (width != pictureWidth || height != pictureHeight) {
        scaled = ScalePicture(rgb, pictureWidth, pictureHeight, width, height);
        pixels = scaled.data();
    }

    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    if (mipmaps) {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST_MIPMAP_NEAREST);
    } else {
        // OpenGL's default minification filter expects mipmaps; without this line a texture with
        // level 0 alone would be incomplete.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    }
    // Rows are packed; with the default alignment of 4 OpenGL would read past the end of a
    // picture 1 or 2 pixels wide. The caller's pixel-store state is restored afterwards.
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, 3, width, height, 0, GL_RGB, GL_UNSIGNED_BYTE, pixels);
    if (mipmaps) {
        // Defines level 0 again along with the smaller levels, so here components decides the
        // internal format, not the 3 above.
        gluBuild2DMipmaps(GL_TEXTURE_2D, components, width, height, GL_RGB, GL_UNSIGNED_BYTE,
                          pixels);
    }
    glPopClientAttrib();
}

bool Texture::Generate() {
    glGenTextures(1, &name);
    return true;
}

// Generate or Create must have set name, since binding 0 would send the pixels to OpenGL's default
// texture. The parameters hide the members width and height, which keep their values.
void Texture::Upload(const void* pixels, int internalFormat, int width, int height,
                     std::uint32_t format, std::uint32_t type) {
    Bind();
    glTexImage2D(GL_TEXTURE_2D, 0, internalFormat, width, height, 0, format, type, pixels);
}
