// Textures read from BMP files: the picture becomes a texture of power-of-two sides.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "platform/Bmp.h"
#include "scene/Texture.h"
#include "tests/support/GLTest.h"
#include "tests/support/Pictures.h"

namespace {

using testsupport::GLTest;
using testsupport::TempPath;
using Bytes = std::vector<unsigned char>;
using testsupport::RandomPicture;
using testsupport::SavePicture;
using TextureTest = GLTest;

// Reads one level of the texture that is bound at the time. GL writes as much as the level holds,
// so width and height must be its true size or the buffer is overrun.
Bytes TextureImage(int level, int width, int height) {
    Bytes out(std::size_t(width) * height * 3);
    // Rows must follow each other without padding. At the default alignment of 4, a 2 x 2 image
    // has 6-byte rows and the second would start at byte 8, past where the comparison expects it.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, level, GL_RGB, GL_UNSIGNED_BYTE, out.data());
    return out;
}

// Starts at -1 so that a query that fails to write is told apart from the 0 GL reports for a level
// that was not specified.
GLint LevelParameter(int level, GLenum which) {
    GLint value = -1;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, level, which, &value);
    return value;
}

TEST_F(TextureTest, PowerOfTwoPictureBecomesTheTextureUnchanged) {
    const Bytes picture = RandomPicture(8, 4, 1);
    const std::string path = SavePicture("pow2.bmp", 8, 4, picture);
    // Both ways of loading must keep level 0 byte for byte; they differ in the filters and in the
    // further levels.
    for (bool mipmaps : {false, true}) {
        Texture texture{};
        ASSERT_TRUE(texture.Load(path.c_str(), mipmaps, 3));
        EXPECT_NE(texture.name, 0u);
        EXPECT_EQ(texture.width, 8);
        EXPECT_EQ(texture.height, 4);
        GLint bound = 0;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
        EXPECT_EQ(GLuint(bound), texture.name);  // left bound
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
            // Without mipmaps no level 1 exists, and GL gives its width as 0.
            EXPECT_EQ(LevelParameter(1, GL_TEXTURE_WIDTH), 0);
        }
    }
}

// Each side goes down on its own to the largest power of two that does not exceed it: 12 becomes
// 8, 5 becomes 4, 7 becomes 4, and 1 stays 1.
TEST_F(TextureTest, OtherSidesAreScaledDownToAPowerOfTwo) {
    struct Case {
        int width, height, textureWidth, textureHeight;
    };
    // 3 x 3 gives rows of 6 bytes, which OpenGL's default alignment would misread.
    const Case cases[] = {{12, 5, 8, 4}, {3, 3, 2, 2}, {1, 7, 1, 4}};
    for (const Case& c : cases) {
        Bytes picture(std::size_t(c.width) * c.height * 3);
        // With one colour throughout, averaging neighbouring pixels gives that colour again, so
        // the expected result does not depend on the scaling filter. The three channel values
        // differ, so swapped channels or shifted rows would show.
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
        // The record could hold the right size while GL received another, so GL is asked too.
        EXPECT_EQ(LevelParameter(0, GL_TEXTURE_WIDTH), c.textureWidth);
        Bytes expected(std::size_t(c.textureWidth) * c.textureHeight * 3);
        for (std::size_t i = 0; i < expected.size(); i += 3) {
            expected[i] = 40;
            expected[i + 1] = 140;
            expected[i + 2] = 240;
        }
        EXPECT_EQ(TextureImage(0, c.textureWidth, c.textureHeight), expected)
            << c.width << " x " << c.height;
        GLint alignment = 0;
        glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
        EXPECT_EQ(alignment, 4);  // the caller's pixel-store state is left alone
    }
}

// A failed load must leave the zeros of the fresh record in place, so a caller can still see that
// there is no texture. The message has to carry the path, since that is what tells one missing
// picture from another.
TEST_F(TextureTest, MissingPictureLeavesTheRecordAndSaysWhich) {
    Texture texture{};
    testing::internal::CaptureStderr();
    EXPECT_FALSE(texture.Load("data/no-such-picture.bmp", true, 3));
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(texture.name, 0u);
    EXPECT_EQ(texture.width, 0);
    EXPECT_NE(said.find("data/no-such-picture.bmp"), std::string::npos) << said;
}

// Load does not release the name that the record held before. A caller that loads into the same
// record again must keep the old name and delete it, or the texture stays allocated for the life
// of the context.
TEST_F(TextureTest, LoadingAgainMakesANewName) {
    const std::string path = SavePicture("again.bmp", 4, 4, RandomPicture(4, 4, 2));
    Texture texture{};
    ASSERT_TRUE(texture.Load(path.c_str(), false, 3));
    const std::uint32_t first = texture.name;
    ASSERT_TRUE(texture.Load(path.c_str(), false, 3));
    EXPECT_NE(texture.name, first);
    EXPECT_EQ(glIsTexture(first), GL_TRUE);  // the old one is not deleted
}

}  // namespace
