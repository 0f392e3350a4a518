// Test pictures: packed RGB rows of random bytes, and BMP files of them in a test's folder.
#pragma once

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "platform/Bmp.h"
#include "tests/support/GLTest.h"

namespace testsupport {

inline std::vector<unsigned char> RandomPicture(int width, int height, unsigned seed) {
    std::mt19937 random(seed);
    std::vector<unsigned char> rgb(std::size_t(width) * height * 3);
    for (auto& b : rgb) b = static_cast<unsigned char>(random());
    return rgb;
}

// Writes the picture as a BMP file named `name` in a fresh test folder; returns its path.
inline std::string SavePicture(const char* name, int width, int height,
                               const std::vector<unsigned char>& rgb) {
    const std::string path = TempPath(name);
    EXPECT_TRUE(platform::SaveBmp(path.c_str(), width, height, rgb.data()));
    return path;
}

}  // namespace testsupport
