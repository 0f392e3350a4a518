// Any bytes as a BMP picture: decoding either fails with a line naming the picture or yields
// packed RGB rows of the size it states, which the texture size rule then scales.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/Bmp.h"
#include "scene/Texture.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string error;
    platform::BmpImage* image = platform::DecodeBmp(data, size, "input", &error);
    if (image == nullptr) {
        if (error.rfind("input: ", 0) != 0) std::abort();
        return 0;
    }
    if (image->width < 1 || image->height < 1 || image->width > platform::kMaxBmpSide ||
        image->height > platform::kMaxBmpSide) {
        std::abort();
    }
    // Every byte must be readable (ASan checks the last one).
    volatile unsigned char last = image->pixels[std::size_t(image->width) * image->height * 3 - 1];
    (void)last;
    const std::int32_t w = Texture::PowerOfTwoBelow(image->width);
    const std::int32_t h = Texture::PowerOfTwoBelow(image->height);
    if ((w & (w - 1)) != 0 || (h & (h - 1)) != 0) std::abort();
    if (w > image->width || 2 * w <= image->width || h > image->height || 2 * h <= image->height) {
        std::abort();
    }
    if (std::int64_t(image->width) * image->height <= 1 << 20) {
        const auto scaled = Texture::ScalePicture(image->pixels, image->width, image->height, w, h);
        if (scaled.size() != std::size_t(w) * h * 3) std::abort();
        // Averages never leave the range of the channel they average.
        unsigned char low[3] = {255, 255, 255};
        unsigned char high[3] = {0, 0, 0};
        const std::size_t bytes = std::size_t(image->width) * image->height * 3;
        for (std::size_t i = 0; i < bytes; ++i) {
            low[i % 3] = std::min(low[i % 3], image->pixels[i]);
            high[i % 3] = std::max(high[i % 3], image->pixels[i]);
        }
        for (std::size_t i = 0; i < scaled.size(); ++i) {
            if (scaled[i] < low[i % 3] || scaled[i] > high[i % 3]) std::abort();
        }
    }
    platform::FreeBmp(image);
    return 0;
}
