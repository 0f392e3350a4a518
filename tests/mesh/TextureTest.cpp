// Textures and the BMP loader under them.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "app/Texture.h"
#include "platform/Bmp.h"
#include "tests/support/GLTest.h"

namespace {

using testsupport::GLTest;
using testsupport::TempPath;
using Bytes = std::vector<unsigned char>;
using TextureTest = GLTest;

// Rows are tightly packed RGB with no padding, the layout the picture helpers and loaders are
// compared in. The sequence of std::mt19937 is fixed by the standard, so a seed gives the same
// picture on every platform and a failure can be repeated.
Bytes RandomPicture(int width, int height, unsigned seed) {
    std::mt19937 random(seed);
    Bytes rgb(std::size_t(width) * height * 3);
    for (auto& b : rgb) b = static_cast<unsigned char>(random());
    return rgb;
}

// EXPECT rather than ASSERT, because a fatal assertion can't be used in a function that returns a
// value. After a failed write the path is still returned and the caller goes on to its own check.
std::string SavePicture(const char* name, int width, int height, const Bytes& rgb) {
    const std::string path = TempPath(name);
    EXPECT_TRUE(platform::SaveBmp(path.c_str(), width, height, rgb.data()));
    return path;
}

// Reads whatever texture is bound to GL_TEXTURE_2D, so it relies on Load leaving its texture
// bound.
Bytes TextureImage(int level, int width, int height) {
    Bytes out(std::size_t(width) * height * 3);
    // With the default alignment of 4, the 6-byte rows of a 2 x 2 image would start 8 bytes apart,
    // and OpenGL would write 14 bytes into a buffer of 12.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, level, GL_RGB, GL_UNSIGNED_BYTE, out.data());
    return out;
}

GLint LevelParameter(int level, GLenum which) {
    GLint value = -1;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, level, which, &value);
    return value;
}

TEST(TextureSizeTest, LargestPowerOfTwoNotGreater) {
    const std::pair<int, int> cases[] = {{1, 1},     {2, 2},      {3, 2},       {255, 128},
                                         {256, 256}, {1000, 512}, {1024, 1024}, {1025, 1024}};
    for (auto [side, expected] : cases) EXPECT_EQ(Texture::PowerOfTwoBelow(side), expected) << side;
}

TEST(TextureSizeTest, ScalingAveragesTheCoveredPixels) {
    // 3 x 1 to 2 x 1: the first target pixel covers source pixel 0, the second pixels 1 and 2.
    const Bytes row = {10, 20, 30, 100, 0, 50, 200, 0, 51};
    // Channels are averaged separately: red (100 + 200) / 2 = 150, blue (50 + 51) / 2 = 50.5,
    // which must round up to 51.
    EXPECT_EQ(Texture::ScalePicture(row.data(), 3, 1, 2, 1), (Bytes{10, 20, 30, 150, 0, 51}));
    const Bytes same = RandomPicture(4, 2, 7);
    // At equal size each target pixel covers exactly one source pixel, so the average must give
    // back the same bytes.
    EXPECT_EQ(Texture::ScalePicture(same.data(), 4, 2, 4, 2), same);
}

TEST_F(TextureTest, PowerOfTwoPictureBecomesTheTextureUnchanged) {
    const Bytes picture = RandomPicture(8, 4, 1);
    const std::string path = SavePicture("pow2.bmp", 8, 4, picture);
    for (bool mipmaps : {false, true}) {
        Texture texture{};
        ASSERT_TRUE(texture.Load(path.c_str(), mipmaps, 3));
        EXPECT_NE(texture.name, 0u);
        EXPECT_EQ(texture.width, 8);
        EXPECT_EQ(texture.height, 4);
        GLint bound = 0;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
        EXPECT_EQ(GLuint(bound), texture.name);  // left bound
        // Random bytes make swapped channels or flipped rows show up, which a plain colour or a
        // symmetric picture could hide.
        EXPECT_EQ(TextureImage(0, 8, 4), picture);

        GLint minFilter = 0;
        GLint magFilter = 0;
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &minFilter);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &magFilter);
        if (mipmaps) {
            EXPECT_EQ(minFilter, GL_NEAREST_MIPMAP_NEAREST);
            EXPECT_EQ(magFilter, GL_LINEAR);
            EXPECT_EQ(LevelParameter(3, GL_TEXTURE_WIDTH), 1);  // 8x4, 4x2, 2x1, 1x1
            EXPECT_EQ(LevelParameter(3, GL_TEXTURE_HEIGHT), 1);
        } else {
            EXPECT_EQ(minFilter, GL_NEAREST);
            EXPECT_EQ(magFilter, GL_NEAREST);
            // Without mipmaps only level 0 has an image, and a level that was never specified
            // reports width 0.
            EXPECT_EQ(LevelParameter(1, GL_TEXTURE_WIDTH), 0);
        }
    }
}

TEST_F(TextureTest, OtherSidesAreScaledDownToAPowerOfTwo) {
    struct Case {
        int width, height, textureWidth, textureHeight;
    };
    // 3 x 3 gives rows of 6 bytes, which OpenGL's default alignment would misread.
    const Case cases[] = {{12, 5, 8, 4}, {3, 3, 2, 2}, {1, 7, 1, 4}};
    for (const Case& c : cases) {
        Bytes picture(std::size_t(c.width) * c.height * 3);
        // Averaging a single colour gives that colour whatever pixels are covered, so the expected
        // image needs no scaling code of its own. The three channel values differ, so a row read
        // at the wrong offset would still show.
        for (std::size_t i = 0; i < picture.size(); i += 3) {
            picture[i] = 40;
            picture[i + 1] = 140;
            picture[i + 2] = 240;
        }
        Texture texture{};
        ASSERT_TRUE(
            texture.Load(SavePicture("npot.bmp", c.width, c.height, picture).c_str(), true, 3));
        EXPECT_EQ(texture.width, c.textureWidth);
        EXPECT_EQ(texture.height, c.textureHeight);
        EXPECT_EQ(LevelParameter(0, GL_TEXTURE_WIDTH), c.textureWidth);
        Bytes expected(std::size_t(c.textureWidth) * c.textureHeight * 3);
        for (std::size_t i = 0; i < expected.size(); i += 3) {
            expected[i] = 40;
            expected[i + 1] = 140;
            expected[i + 2] = 240;
        }
        EXPECT_EQ(TextureImage(0, c.textureWidth, c.textureHeight), expected)
            << c.width << " x " << c.height;
        // TextureImage changes only the pack alignment, so it can't disturb this value.
        GLint alignment = 0;
        glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
        EXPECT_EQ(alignment, 4);  // the caller's pixel-store state is left alone
    }
}

TEST_F(TextureTest, MissingPictureLeavesTheRecordAndSaysWhich) {
    Texture texture{};
    // Capturing has to start before Load, as the message is written during the call.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(texture.Load("data/no-such-picture.bmp", true, 3));
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(texture.name, 0u);
    EXPECT_EQ(texture.width, 0);
    EXPECT_NE(said.find("data/no-such-picture.bmp"), std::string::npos) << said;
}

TEST_F(TextureTest, LoadingAgainMakesANewName) {
    const std::string path = SavePicture("again.bmp", 4, 4, RandomPicture(4, 4, 2));
    Texture texture{};
    ASSERT_TRUE(texture.Load(path.c_str(), false, 3));
    // Kept aside because the second Load overwrites the field. Whoever reloads a record must hold
    // on to the old name to be able to delete it.
    const std::uint32_t first = texture.name;
    ASSERT_TRUE(texture.Load(path.c_str(), false, 3));
    EXPECT_NE(texture.name, first);
    EXPECT_EQ(glIsTexture(first), GL_TRUE);  // the old one is not deleted
}

TEST(BmpTest, WrittenPictureReadsBackBottomRowFirst) {
    // Width 5: 15-byte rows padded to 16 in the file.
    const Bytes picture = RandomPicture(5, 3, 3);
    const std::string path = SavePicture("odd.bmp", 5, 3, picture);
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    // Opening with ate puts the position at the end, so tellg gives the file size: 14 + 40 header
    // bytes and three padded rows, 102 in all.
    EXPECT_EQ(in.tellg(), 54 + 16 * 3);
    platform::BmpImage* image = platform::LoadBmp(path.c_str());
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->width, 5);
    EXPECT_EQ(image->height, 3);
    // The 45 bytes compared are without row padding, so the loader must have dropped the file's
    // extra byte per row.
    EXPECT_EQ(0, std::memcmp(image->pixels, picture.data(), picture.size()));
    platform::FreeBmp(image);
}

// A 2 x 2 24-bit file stored top row first (negative height): red, green over blue, white.
Bytes TopDownFile() {
    // Written by hand, so the decoder is checked independently of SaveBmp. Numbers are
    // little-endian: file size 70 = 54 + 16 at byte 2, pixel offset 54 at 10, width 2 at 18,
    // height 0xFFFFFFFE = -2 at 22, 24 bits at 28.
    Bytes f = {'B', 'M', 70, 0,    0,    0,    0,    0, 0, 0,  54, 0, 0, 0, 40, 0,  0, 0, 2,
               0,   0,   0,  0xFE, 0xFF, 0xFF, 0xFF, 1, 0, 24, 0,  0, 0, 0, 0,  16, 0, 0, 0};
    f.resize(54, 0);
    const Bytes rows = {0,   0, 255, 0,   255, 0,   0, 0,  // blue-green-red order, padded
                        255, 0, 0,   255, 255, 255, 0, 0};
    f.insert(f.end(), rows.begin(), rows.end());
    return f;
}

TEST(BmpTest, TopDownFilesComeOutBottomRowFirst) {
    const Bytes file = TopDownFile();
    std::string error;
    platform::BmpImage* image = platform::DecodeBmp(file.data(), file.size(), "top.bmp", &error);
    ASSERT_NE(image, nullptr) << error;
    // Blue, white, then red, green: the rows change places, each pixel turns from blue-green-red
    // to red-green-blue, and the two padding bytes per row are gone.
    const Bytes expected = {0, 0, 255, 255, 255, 255, 255, 0, 0, 0, 255, 0};
    EXPECT_EQ(Bytes(image->pixels, image->pixels + 12), expected);
    platform::FreeBmp(image);
}

TEST(BmpTest, BadFilesAreRefusedWithTheirReason) {
    // Takes the file by value, so good stays intact for the next case. It overwrites without
    // growing, so the bytes must fit inside the file.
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
    // Bytes 18 and 22 hold width and height. The huge width is 0x186A0 = 100000, the huge area
    // 16384 x 16384. Both files also lack the rows they claim, so "too large" must be decided
    // before the data length is checked. A width of 0x1000 = 4096 passes the size limits but needs
    // 2 x 12288 bytes where 16 follow.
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
        // The empty case may pass a null data pointer with size 0, so the length has to be tested
        // before any byte is read.
        EXPECT_EQ(platform::DecodeBmp(bad.bytes.data(), bad.bytes.size(), "bad.bmp", &error),
                  nullptr)
            << bad.name;
        EXPECT_NE(error.find("bad.bmp: "), std::string::npos) << bad.name << ": " << error;
        EXPECT_NE(error.find(bad.reason), std::string::npos) << bad.name << ": " << error;
    }
}

TEST(BmpTest, WriterRefusesSidesItCannotStore) {
    const unsigned char pixel[3] = {1, 2, 3};
    testing::internal::CaptureStderr();
    EXPECT_FALSE(platform::SaveBmp(TempPath("zero.bmp").c_str(), 0, 1, pixel));
    EXPECT_FALSE(platform::SaveBmp(TempPath("none.bmp").c_str(), 1, 1, nullptr));
    // Fetching the text also ends the capture, so it comes after both calls.
    EXPECT_NE(testing::internal::GetCapturedStderr().find("zero.bmp"), std::string::npos);
}

}  // namespace
