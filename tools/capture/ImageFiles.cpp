/*
 * Writes pixel arrays stored bottom row first as files that start with the top row. PNG leaves the
 * turning to libpng through a negative stride, while PGM walks the rows backwards itself. Both
 * assert that the array matches the size exactly and report failure through the error text.
 */
#include "tools/capture/ImageFiles.h"

#include <png.h>

#include <cassert>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace capture {

bool WritePng(const std::string& path, const std::vector<std::uint8_t>& rgb, int width, int height,
              std::string& error) {
    assert(width > 0 && height > 0 && rgb.size() == std::size_t(width) * height * 3);
    png_image image{};
    // libpng checks this field, and the rest of the structure must start out zeroed.
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGB;
    // A negative stride tells libpng that the rows run bottom to top.
    const png_int_32 stride = -static_cast<png_int_32>(width * 3);
    // The pointer stays at the start of the array even with a negative stride; at width 700 the
    // stride is -2100.
    if (!png_image_write_to_file(&image, path.c_str(), 0, rgb.data(), stride, nullptr)) {
        error = path + ": cannot write PNG: " + image.message;
        png_image_free(&image);
        return false;
    }
    return true;
}

bool WritePgm(const std::string& path, const std::vector<std::uint8_t>& values, int width,
              int height, std::string& error) {
    assert(width > 0 && height > 0 && values.size() == std::size_t(width) * height);
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        error = path + ": cannot open for writing: " + std::strerror(errno);
        return false;
    }
    bool ok = std::fprintf(file, "P5\n%d %d\n255\n", width, height) > 0;
    // With three rows the order is 2, 1, 0, and a failed write ends the loop.
    for (int y = height - 1; ok && y >= 0; --y) {
        ok = std::fwrite(values.data() + std::size_t(y) * width, 1, std::size_t(width), file) ==
             std::size_t(width);
    }
    const int savedErrno = errno;
    // Buffered bytes may reach the disk only at the close, so a full disk can first show up here.
    if (std::fclose(file) != 0) ok = false;
    if (!ok) {
        error = path + ": cannot write: " + std::strerror(savedErrno != 0 ? savedErrno : errno);
        std::remove(path.c_str());  // no half-written picture left behind
        return false;
    }
    return true;
}

}  // namespace capture
