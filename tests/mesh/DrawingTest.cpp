// Mesh drawing judged by reading the pixels back: a square filling the viewport, unlit, so each
// pixel shows exactly the texture or the colour the mesh chose.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>

#include "mesh/Mesh.h"
#include "scene/Texture.h"
#include "tests/support/GLTest.h"

namespace {

using testsupport::GLTest;

// Channels run from 0 to 255.
struct RGB {
    int r, g, b;
};

// 4 x 4 picture, bottom row first: red bottom left, green bottom right, blue top left, yellow
// top right.
const RGB kQuadrants[4] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 0}};

// Googletest makes a new fixture for each test, so changes to the square or its placement do not
// reach the next one.
class DrawingTest : public GLTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        // With both matrices at identity, mesh coordinates are clip coordinates, and -1 to 1 spans
        // the viewport. Modelview is left current, which the glLoadIdentity calls in the tests
        // rely on.
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glDisable(GL_LIGHTING);
        glDisable(GL_DEPTH_TEST);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);

        unsigned char picture[4 * 4 * 3];
        for (int y = 0; y < 4; ++y) {
            for (int x = 0; x < 4; ++x) {
                // Halving x and y picks the quadrant: x = 3, y = 1 gives 0 * 2 + 1 = 1, green at
                // the bottom right.
                const RGB& c = kQuadrants[(y / 2) * 2 + x / 2];
                unsigned char* p = &picture[(y * 4 + x) * 3];
                p[0] = c.r;
                p[1] = c.g;
                p[2] = c.b;
            }
        }
        texture.Create(picture, 4, 4, false, 3);
        // Leaves nothing bound, the state the tests expect to find again after Draw.
        glBindTexture(GL_TEXTURE_2D, 0);

        // -1..1 square, texture coordinates 0..1, counter-clockwise.
        const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
        square.vertices.resize(4);
        for (int i = 0; i < 4; ++i) {
            square.vertices[i].position.Set(corners[i][0], corners[i][1], 0);
            // Maps -1 to 0 and 1 to 1, so the picture covers the square once, the right way up.
            square.vertices[i].texCoord[0] = (corners[i][0] + 1) / 2;
            square.vertices[i].texCoord[1] = (corners[i][1] + 1) / 2;
        }
        square.faces = {{0, 1, 2}, {0, 2, 3}};
        square.faceNormals.assign(2, Vec3(0, 0, 1));
        // Comes after the faces are set, since the edges are worked out from them.
        square.BuildTopology();
    }

    RGB Pixel(const std::vector<std::uint8_t>& rgb, int x, int y) const {
        // Rows lie bottom first without padding, three bytes a pixel; the cast makes the index
        // arithmetic std::size_t.
        const std::uint8_t* p = &rgb[(std::size_t(y) * width_ + x) * 3];
        return {p[0], p[1], p[2]};
    }

    // Allows a difference of 2 in each channel for rounding: 0.5 * 255 = 127.5 may be read back as
    // 127 or 128.
    void ExpectPixel(const std::vector<std::uint8_t>& rgb, int x, int y, RGB want,
                     const char* label) const {
        const RGB got = Pixel(rgb, x, y);
        EXPECT_TRUE(std::abs(got.r - want.r) <= 2 && std::abs(got.g - want.g) <= 2 &&
                    std::abs(got.b - want.b) <= 2)
            << label << " at (" << x << ", " << y << "): got " << got.r << "," << got.g << ","
            << got.b << " want " << want.r << "," << want.g << "," << want.b;
    }

    Texture texture{};
    Mesh square;
};

TEST_F(DrawingTest, MeshShowsItsTextureOrItsColour) {
    // Not the same as a null texture: the mesh still counts as textured, so it comes out white and
    // not in its own colour.
    Texture neverLoaded{};
    struct Case {
        const char* name;
        Texture* texture;
        bool texturing;
        bool quadrants;  // else the whole square has `plain`
        RGB plain;
    };
    const RGB white{255, 255, 255};
    const RGB colour{51, 128, 204};  // the mesh colour (0.2, 0.5, 0.8)
    const Case cases[] = {
        {"textured, texturing on", &texture, true, true, {}},
        {"textured, texturing off: white", &texture, false, false, white},
        {"never-loaded texture: no image", &neverLoaded, true, false, white},
        {"colour, texturing on", nullptr, true, false, colour},
        {"colour, texturing off", nullptr, false, false, colour},
    };
    for (const Case& c : cases) {
        // Without the clear, pixels of the case before could satisfy this one.
        glClear(GL_COLOR_BUFFER_BIT);
        glLoadIdentity();
        if (c.texturing) {
            glEnable(GL_TEXTURE_2D);
        } else {
            glDisable(GL_TEXTURE_2D);
        }
        // A dark grey that no case expects, so a Draw that failed to set its own colour would
        // show.
        glColor3f(0.1f, 0.1f, 0.1f);
        square.texture = c.texture;
        square.colour = {0.2f, 0.5f, 0.8f, 1};
        square.Draw();

        const auto rgb = ReadRGB();
        for (int q = 0; q < 4; ++q) {
            // Quarter centres of a 64 x 64 viewport: q = 1 is read at (48, 16), bottom right. Each
            // quadrant is two texels wide, so filtering between neighbours there does not mix
            // colours.
            const int x = q % 2 == 0 ? 16 : 48;
            const int y = q < 2 ? 16 : 48;
            ExpectPixel(rgb, x, y, c.quadrants ? kQuadrants[q] : c.plain, c.name);
        }
        // Draw has to leave texturing as the caller set it, nothing bound, and the current colour
        // white: four components of 1 add up to 4.
        EXPECT_EQ(glIsEnabled(GL_TEXTURE_2D), c.texturing ? GL_TRUE : GL_FALSE) << c.name;
        GLint bound = -1;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
        EXPECT_EQ(bound, 0) << c.name;
        float current[4];
        glGetFloatv(GL_CURRENT_COLOR, current);
        EXPECT_EQ(current[0] + current[1] + current[2] + current[3], 4.0f) << c.name;
    }
}

TEST_F(DrawingTest, EmptyMeshDrawsNothing) {
    Mesh empty;
    // Red on the black clear colour, so any pixel drawn would be seen.
    empty.colour = {1, 0, 0, 1};
    empty.Draw();
    const auto rgb = ReadRGB();
    for (std::size_t i = 0; i < rgb.size(); ++i) ASSERT_EQ(rgb[i], 0) << "byte " << i;
}

TEST_F(DrawingTest, DrawAppliesTheMeshPlacementOntoTheView) {
    // Moved right by one: only the right half of the viewport is covered.
    square.TranslateGlobal(1, 0, 0);
    glLoadIdentity();
    square.colour = {1, 1, 1, 1};
    square.Draw();
    float modelview[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, modelview);
    // Element 12 is the x translation of a column-major matrix. A caller drawing several meshes
    // has to restore the view itself between them.
    EXPECT_EQ(modelview[12], 1.0f);  // left multiplied in, no push or pop
    const auto rgb = ReadRGB();
    ExpectPixel(rgb, 16, 32, {0, 0, 0}, "left half");
    ExpectPixel(rgb, 48, 32, {255, 255, 255}, "right half");
}

TEST_F(DrawingTest, EdgesAreLinesFadingWhiteToBlack) {
    // One long horizontal edge across the viewport, running from x = -1 to x = 1.
    Mesh strip;
    strip.vertices.resize(4);
    // Slightly above y = 0, which in a viewport of even height is the boundary between two pixel
    // rows.
    strip.vertices[0].position.Set(-1, 0.01f, 0);
    strip.vertices[1].position.Set(1, 0.01f, 0);
    strip.vertices[2].position.Set(0, 1, 0);
    strip.vertices[3].position.Set(0, -1, 0);
    // The faces run the edge 0-1 in opposite directions and share no other, so the topology holds
    // one edge.
    strip.faces = {{0, 1, 2}, {1, 0, 3}};
    strip.faceNormals.resize(2);
    ASSERT_EQ(strip.BuildTopology(), 1u);
    // Flat shading would give the whole line one colour and hide the fade.
    glShadeModel(GL_SMOOTH);
    strip.DrawEdges();
    const auto rgb = ReadRGB();
    int row = -1;
    // Searches for the line near its white end instead of assuming a row, as rasterisation may
    // place it one row off.
    for (int y = 0; y < height_ && row < 0; ++y) {
        if (Pixel(rgb, 2, y).r > 0) row = y;
    }
    ASSERT_GE(row, 0) << "no line drawn";
    // In 64 columns, column 2 lies about 4% along the line, near 245, and column 61 about 96%,
    // near 10; the limits leave room for rounding.
    EXPECT_GT(Pixel(rgb, 2, row).r, 200);
    EXPECT_LT(Pixel(rgb, 61, row).r, 40);
}

}  // namespace
