// The BMP reader and writer of the platform layer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "platform/Bmp.h"
#include "tests/support/GLTest.h"
#include "tests/support/Pictures.h"

namespace {

using testsupport::TempPath;
using Bytes = std::vector<unsigned char>;
using testsupport::RandomPicture;
using testsupport::SavePicture;

// The buffer handed to the writer must come back from the reader byte for byte, so both have to
// agree on row order and channel order.
TEST(BmpTest, WrittenPictureReadsBackBottomRowFirst) {
    // Width 5: 15-byte rows padded to 16 in the file.
    const Bytes picture = RandomPicture(5, 3, 3);
    const std::string path = SavePicture("odd.bmp", 5, 3, picture);
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    // The stream was opened at its end, so the position is the file size: 54 header bytes and
    // three rows of 16 give 102.
    EXPECT_EQ(in.tellg(), 54 + 16 * 3);
    platform::BmpImage* image = platform::LoadBmp(path.c_str());
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->width, 5);
    EXPECT_EQ(image->height, 3);
    // One compare over the whole buffer also shows that the loaded rows carry no padding: with it,
    // the second row would start at byte 16 instead of 15.
    EXPECT_EQ(0, std::memcmp(image->pixels, picture.data(), picture.size()));
    platform::FreeBmp(image);
}

// A 2 x 2 24-bit file stored top row first (negative height): red, green over blue, white.
// Copied into a vector of the final size: growing one by insert after resize made g++ 12 at -O3
// warn falsely (-Warray-bounds).
Bytes TopDownFile() {
    // Numbers are little-endian: the width 2 stands at offset 18, the height at 22 as FE FF FF FF,
    // which is -2. The file size 70 is 54 header bytes plus two rows of 8.
    const unsigned char header[] = {
        'B', 'M', 70, 0,    0,    0,    0,    0, 0, 0,  54, 0, 0, 0, 40, 0,  0, 0, 2,
        0,   0,   0,  0xFE, 0xFF, 0xFF, 0xFF, 1, 0, 24, 0,  0, 0, 0, 0,  16, 0, 0, 0};
    const unsigned char rows[] = {0,   0, 255, 0,   255, 0,   0, 0,  // blue-green-red, padded
                                  255, 0, 0,   255, 255, 255, 0, 0};
    // The zero fill supplies header bytes 38 to 53, which the array above leaves out.
    Bytes f(54 + sizeof rows, 0);
    std::copy(std::begin(header), std::end(header), f.begin());
    std::copy(std::begin(rows), std::end(rows), f.begin() + 54);
    return f;
}

TEST(BmpTest, TopDownFilesComeOutBottomRowFirst) {
    const Bytes file = TopDownFile();
    std::string error;
    platform::BmpImage* image = platform::DecodeBmp(file.data(), file.size(), "top.bmp", &error);
    ASSERT_NE(image, nullptr) << error;
    // Blue and white come first, then red and green, with the two padding bytes of each row gone
    // and the channels turned from blue-green-red to red-green-blue.
    const Bytes expected = {0, 0, 255, 255, 255, 255, 255, 0, 0, 0, 255, 0};
    EXPECT_EQ(Bytes(image->pixels, image->pixels + 12), expected);
    platform::FreeBmp(image);
}

TEST(BmpTest, BadFilesAreRefusedWithTheirReason) {
    // Takes the file by value, so each case patches its own copy and the good file stays whole for
    // the next.
    auto with = [](Bytes f, std::size_t at, std::initializer_list<unsigned char> bytes) {
        std::copy(bytes.begin(), bytes.end(), f.begin() + long(at));
        return f;
    };
    const Bytes good = TopDownFile();
    struct Bad {
        const char* name;
        Bytes bytes;
        const char* reason;
    };
    // Each case spoils one property of a file that otherwise decodes. The patched width A0 86 01
    // 00 reads as 100000, and 00 40 as 16384 for both sides of the huge area. The claimed width
    // 4096 needs 12288 bytes a row where the file has 16 in all.
    const Bad cases[] = {
        {"empty", {}, "not a BMP picture"},
        {"other format", with(good, 0, {'P', 'N'}), "not a BMP picture"},
        {"huge width", with(good, 18, {0xA0, 0x86, 0x01, 0}), "too large"},
        {"huge area", with(with(good, 18, {0, 0x40, 0, 0}), 22, {0, 0x40, 0, 0}), "too large"},
        {"no width", with(good, 18, {0, 0, 0, 0}), "no pixels"},
        {"rows missing", Bytes(good.begin(), good.end() - 10), "ends before"},
        {"rows claimed", with(good, 18, {0, 0x10, 0, 0}), "ends before"},
    };
    for (const Bad& bad : cases) {
        std::string error;
        EXPECT_EQ(platform::DecodeBmp(bad.bytes.data(), bad.bytes.size(), "bad.bmp", &error),
                  nullptr)
            << bad.name;
        // The message must carry the name passed to the decoder as well as the reason, so that a
        // user can tell which file failed.
        EXPECT_NE(error.find("bad.bmp: "), std::string::npos) << bad.name << ": " << error;
        EXPECT_NE(error.find(bad.reason), std::string::npos) << bad.name << ": " << error;
    }
}

TEST(BmpTest, WriterRefusesSidesItCannotStore) {
    const unsigned char pixel[3] = {1, 2, 3};
    testing::internal::CaptureStderr();
    EXPECT_FALSE(platform::SaveBmp(TempPath("zero.bmp").c_str(), 0, 1, pixel));
    EXPECT_FALSE(platform::SaveBmp(TempPath("none.bmp").c_str(), 1, 1, nullptr));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("zero.bmp"), std::string::npos);
}

}  // namespace
