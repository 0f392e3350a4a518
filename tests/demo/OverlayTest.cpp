// The overlay bar and its texts, the splash picture, and the display lists' lifetime.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "demo/Composition.h"
#include "demo/FrameRendering.h"
#include "demo/GLWindow.h"
#include "demo/MainLoop.h"
#include "demo/Overlay.h"
#include "demo/RenderOptions.h"
#include "platform/Bmp.h"
#include "platform/SystemFont.h"
#include "tests/demo/DemoFixture.h"
#include "tests/support/GLTest.h"

namespace {

using demotest::DemoTest;

// Columns holding the overlay's text colour (0.9 grey) within the bar.
struct TextSpan {
    int left = -1;
    int right = -1;
};

TextSpan FindText(const std::vector<std::uint8_t>& rgb, int width) {
    TextSpan span;
    for (int y = 0; y < 35; ++y) {
        for (int x = 0; x < width; ++x) {
            const std::uint8_t* p = &rgb[(std::size_t(y) * width + x) * 3];
            if (p[0] >= 225 && p[1] >= 225 && p[2] >= 225) {
                if (span.left < 0 || x < span.left) span.left = x;
                if (x > span.right) span.right = x;
            }
        }
    }
    return span;
}

// Leftmost inked column of a glyph's bitmap.
int FirstInkColumn(const platform::BitmapGlyph& g) {
    for (int x = 0; x < g.width; ++x) {
        for (int y = 0; y < g.height; ++y) {
            if (g.Pixel(x, y)) return x;
        }
    }
    return 0;
}

// The demonstration's own size, so the whole status line fits.
class OverlayTest : public DemoTest {
protected:
    OverlayTest() : DemoTest(700, 500) {}
};

TEST_F(OverlayTest, HiddenOverlayDrawsNothingAndChangesNoState) {
    RenderFrame();
    glColor4f(0.25f, 0.5f, 0.75f, 1.0f);
    glListBase(7);
    const std::vector<std::uint8_t> before = ReadRGB();
    GLfloat projection[16];
    GLfloat modelview[16];
    glGetFloatv(GL_PROJECTION_MATRIX, projection);
    glGetFloatv(GL_MODELVIEW_MATRIX, modelview);

    overlayVisible = false;
    DrawOverlay();
    EXPECT_EQ(ReadRGB(), before);
    GLfloat after[16];
    glGetFloatv(GL_PROJECTION_MATRIX, after);
    EXPECT_EQ(std::memcmp(after, projection, sizeof after), 0);
    glGetFloatv(GL_MODELVIEW_MATRIX, after);
    EXPECT_EQ(std::memcmp(after, modelview, sizeof after), 0);
    GLfloat colour[4];
    glGetFloatv(GL_CURRENT_COLOR, colour);
    EXPECT_EQ(colour[1], 0.5f);
    GLint listBase = 0;
    glGetIntegerv(GL_LIST_BASE, &listBase);
    EXPECT_EQ(listBase, 7);
    EXPECT_EQ(overlayWidth, 0) << "a hidden overlay does not even take the width";
}

TEST_F(OverlayTest, BarDarkensTheBottomAndTheTextStartsAtTenPixels) {
    platform::BitmapFont font;
    ASSERT_TRUE(platform::LoadBitmapFont(platform::kOverlayFontPixelSize, font));
    RenderFrame();
    const std::vector<std::uint8_t> scenePixels = ReadRGB();

    // Before the first frame-rate update only the status line, " RENDER:...", from x = 10.
    ASSERT_EQ(fpsText[0], '\0');
    DrawOverlay();
    const std::vector<std::uint8_t> plain = ReadRGB();
    const TextSpan statusOnly = FindText(plain, width_);
    const platform::BitmapGlyph& r = font.Glyph('R');
    EXPECT_EQ(statusOnly.left,
              static_cast<int>(10 + font.Glyph(' ').advance - r.xOrigin) + FirstInkColumn(r));

    // The bar is half-transparent black over the full width, 35 rows high; above it the scene.
    for (int x : {0, width_ / 2, width_ - 1}) {
        for (int y : {1, 34, 35, 60}) {
            const std::size_t i = (std::size_t(y) * width_ + x) * 3;
            if (x >= statusOnly.left && x <= statusOnly.right && y < 35) continue;
            for (int c = 0; c < 3; ++c) {
                const int expected = y < 35 ? scenePixels[i + c] / 2 : scenePixels[i + c];
                EXPECT_NEAR(plain[i + c], expected, 1) << x << "," << y;
            }
        }
    }

    // The frame-rate text stands in front and pushes the status line right by its advance.
    std::snprintf(fpsText, sizeof fpsText, "FPS:%6.1f", 60.0);
    RenderFrame();
    DrawOverlay();
    const TextSpan both = FindText(ReadRGB(), width_);
    const platform::BitmapGlyph& f = font.Glyph('F');
    EXPECT_EQ(both.left, static_cast<int>(10 - f.xOrigin) + FirstInkColumn(f));
    float advance = 0.0f;
    for (const char* c = fpsText; *c != '\0'; ++c) advance += font.Glyph(*c).advance;
    EXPECT_EQ(both.right - statusOnly.right, static_cast<int>(advance))
        << statusOnly.left << ".." << statusOnly.right << " " << both.left << ".." << both.right;

    GLfloat colour[4];
    glGetFloatv(GL_CURRENT_COLOR, colour);
    EXPECT_NEAR(colour[0], 0.9f, 1e-6f);
    EXPECT_EQ(overlayWidth, width_);
}

// The texts drawn as one batch from the glyph atlas give the glyph lists' pixels, the raster
// position and the state they leave, also after a resize (the text positions then scale).
TEST_F(OverlayTest, BatchedTextGivesTheGlyphListsPixels) {
    std::snprintf(fpsText, sizeof fpsText, "FPS:%6.1f", 1234.5);
    for (int width : {700, 531}) {
        if (width != width_) ResizeView(width, height_);
        std::vector<std::uint8_t> pictures[2];
        GLfloat raster[2][4];
        for (bool reference : {true, false}) {
            referenceFrames = reference;
            RenderFrame();  // the markers of the next frame see the light the scene positions
            RenderFrame();
            DrawOverlay();
            glGetFloatv(GL_CURRENT_RASTER_POSITION, raster[reference]);
            pictures[reference] = ReadRGB();
        }
        referenceFrames = false;
        int differing = 0;
        for (std::size_t i = 0; i < pictures[0].size(); i += 3) {
            if (std::memcmp(&pictures[0][i], &pictures[1][i], 3) == 0) continue;
            if (++differing <= 5) {
                ADD_FAILURE() << "width " << width << ": pixel (" << (i / 3) % width_ << ", "
                              << (i / 3) / width_ << ") " << int(pictures[1][i]) << " "
                              << int(pictures[1][i + 1]) << " " << int(pictures[1][i + 2])
                              << " by the lists, " << int(pictures[0][i]) << " "
                              << int(pictures[0][i + 1]) << " " << int(pictures[0][i + 2])
                              << " batched";
            }
        }
        EXPECT_EQ(differing, 0) << "width " << width;
        for (int k = 0; k < 4; ++k) EXPECT_EQ(raster[0][k], raster[1][k]) << k;
        EXPECT_FALSE(glIsEnabled(GL_ALPHA_TEST));
        EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D) && !renderOptions.texturing);
        EXPECT_GE(FindText(pictures[0], width_).left, 0);
    }
}

// A context that gave no names for the font lists: the bar, but no glyph from other lists.
TEST_F(OverlayTest, WithoutFontListsTheBarCarriesNoText) {
    std::snprintf(fpsText, sizeof fpsText, "FPS:%6.1f", 60.0);
    RenderFrame();
    DrawOverlay();
    ASSERT_GE(FindText(ReadRGB(), width_).left, 0);  // the glyphs of lists 1..96 show
    const GLuint built = fontListBase;
    fontListBase = 0;
    RenderFrame();
    DrawOverlay();
    EXPECT_LT(FindText(ReadRGB(), width_).left, 0);
    fontListBase = built;
}

TEST_F(OverlayTest, BarIsFilledInWireframeAndDrawnOverTheScene) {
    renderOptions.wireframe = true;
    glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    RenderFrame();
    const std::vector<std::uint8_t> scenePixels = ReadRGB();
    DrawOverlay();
    const std::vector<std::uint8_t> withBar = ReadRGB();
    const std::size_t i = (std::size_t(20) * width_ + width_ - 3) * 3;
    EXPECT_NEAR(withBar[i + 2], scenePixels[i + 2] / 2, 1);
    GLint mode[2];
    glGetIntegerv(GL_POLYGON_MODE, mode);
    EXPECT_EQ(mode[0], GL_LINE) << "the polygon mode comes back";
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
}

// Display lists and the splash without the demonstration's window.
class ListsTest : public testsupport::GLTest {
protected:
    ListsTest() : GLTest(64, 48) {}
};

TEST_F(ListsTest, FreeingIsHarmlessBeforeBuildingAndTwice) {
    fontListBase = 0;
    markerListBase = 0;
    const GLuint others = glGenLists(4);
    for (GLuint i = 0; i < 4; ++i) {
        glNewList(others + i, GL_COMPILE);
        glEndList();
    }
    FreeDisplayLists();  // nothing built yet
    for (GLuint i = 0; i < 4; ++i) EXPECT_TRUE(glIsList(others + i));

    BuildDisplayLists();
    ASSERT_NE(quadric, nullptr);
    const GLuint font = fontListBase;
    const GLuint markers = markerListBase;
    for (GLuint i = 0; i < 96; ++i) EXPECT_TRUE(glIsList(font + i));
    EXPECT_TRUE(glIsList(markers));
    EXPECT_TRUE(glIsList(markers + 1));

    FreeDisplayLists();
    EXPECT_EQ(quadric, nullptr);
    EXPECT_FALSE(glIsList(font));
    EXPECT_FALSE(glIsList(markers + 1));
    FreeDisplayLists();  // the quadric is not deleted again, the other lists stay
    for (GLuint i = 0; i < 4; ++i) EXPECT_TRUE(glIsList(others + i));

    BuildDisplayLists();  // a later context gets a new quadric for its sphere
    EXPECT_NE(quadric, nullptr);
    FreeDisplayLists();
    BuildDisplayLists();
}

TEST_F(ListsTest, SplashStretchesThePictureOverTheClientArea) {
    const std::int32_t savedWidth = mainWindow.width;
    const std::int32_t savedHeight = mainWindow.height;
    mainWindow.width = width_;
    mainWindow.height = height_;
    const Texture savedIntro = introTexture;
    ASSERT_TRUE(introTexture.Load("data/intro.bmp", false, 1));
    platform::BmpImage* picture = platform::LoadBmp("data/intro.bmp");
    ASSERT_NE(picture, nullptr);

    glClear(GL_COLOR_BUFFER_BIT);
    DrawSplash();
    const std::vector<std::uint8_t> shown = ReadRGB();
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
    // Nearest texels under pixel centres; the picture has power-of-two sides, so it is the
    // texture itself.
    for (int y : {0, height_ / 2, height_ - 1}) {
        for (int x : {0, width_ / 3, width_ - 1}) {
            const int tx = static_cast<int>((x + 0.5) / width_ * picture->width);
            const int ty = static_cast<int>((y + 0.5) / height_ * picture->height);
            const unsigned char* texel =
                picture->pixels + (std::size_t(ty) * picture->width + tx) * 3;
            const std::uint8_t* pixel = &shown[(std::size_t(y) * width_ + x) * 3];
            for (int c = 0; c < 3; ++c) EXPECT_NEAR(pixel[c], texel[c], 1) << x << "," << y;
        }
    }
    platform::FreeBmp(picture);
    introTexture = savedIntro;
    mainWindow.width = savedWidth;
    mainWindow.height = savedHeight;
}

}  // namespace
