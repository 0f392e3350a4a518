#include "demo/Overlay.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <initializer_list>
#include <utility>
#include <vector>

#include "demo/Composition.h"
#include "demo/FrameRendering.h"
#include "demo/GLWindow.h"
#include "demo/MainLoop.h"
#include "demo/RenderOptions.h"
#include "platform/SystemFont.h"

GLUquadric* quadric = gluNewQuadric();
GLuint fontListBase = 0;
GLuint markerListBase = 0;
std::int32_t overlayWidth = 0;

namespace {

constexpr int kFontLists = platform::kGlyphCount;
constexpr int kMarkerLists = 2;

// The glyphs side by side in one alpha texture, for drawing the texts as one batch of quads in
// place of a display list per glyph (which Mesa draws each as a texture of its own).
GLuint glyphAtlas = 0;
GLint atlasWidth = 0;
GLint atlasHeight = 0;
int atlasColumn[kFontLists] = {};  // where each glyph's bitmap starts

// Rasterised once: a re-created context needs the same glyphs again.
const platform::BitmapFont* SystemBitmapFont() {
    static platform::BitmapFont font;
    static const bool loaded = platform::LoadBitmapFont(platform::kOverlayFontPixelSize, font, 4);
    return loaded ? &font : nullptr;
}

GLint PowerOfTwoAtLeast(GLint n) {
    GLint p = 1;
    while (p < n) p *= 2;
    return p;
}

void BuildGlyphAtlas(const platform::BitmapFont& font) {
    GLint width = 0;
    for (int i = 0; i < kFontLists; ++i) {
        atlasColumn[i] = width;
        width += font.glyphs[static_cast<std::size_t>(i)].width + 1;
        atlasHeight = std::max(atlasHeight, font.glyphs[static_cast<std::size_t>(i)].height);
    }
    atlasWidth = PowerOfTwoAtLeast(width);
    atlasHeight = PowerOfTwoAtLeast(std::max(atlasHeight, 1));
    std::vector<GLubyte> alpha(std::size_t(atlasWidth) * atlasHeight, 0);
    for (int i = 0; i < kFontLists; ++i) {
        const platform::BitmapGlyph& g = font.glyphs[static_cast<std::size_t>(i)];
        for (int y = 0; y < g.height; ++y) {
            for (int x = 0; x < g.width; ++x) {
                if (g.Pixel(x, y)) alpha[std::size_t(y) * atlasWidth + atlasColumn[i] + x] = 255;
            }
        }
    }
    glPushAttrib(GL_TEXTURE_BIT);
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glGenTextures(1, &glyphAtlas);
    glBindTexture(GL_TEXTURE_2D, glyphAtlas);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_ALPHA, atlasWidth, atlasHeight, 0, GL_ALPHA,
                 GL_UNSIGNED_BYTE, alpha.data());
    glPopClientAttrib();
    glPopAttrib();
}

void BuildFontLists() {
    fontListBase = glGenLists(kFontLists);
    // Without names of its own the glyphs would be compiled into whatever lists 1..95 are.
    if (fontListBase == 0) {
        std::fprintf(stderr, "overlay: no display lists for the font; the bar shows no text\n");
        return;
    }
    const platform::BitmapFont* font = SystemBitmapFont();
    // The glyphs were padded for GL's default unpack alignment; make sure it is in force.
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
    glPixelStorei(GL_UNPACK_LSB_FIRST, GL_FALSE);
    for (int i = 0; i < kFontLists; ++i) {
        glNewList(fontListBase + i, GL_COMPILE);
        if (font != nullptr) {
            const platform::BitmapGlyph& g = font->glyphs[static_cast<std::size_t>(i)];
            // A blank glyph still needs a pointer: Mesa refuses to compile a null bitmap into
            // a list (out of memory) and the list would then not advance.
            static const GLubyte kNoBits[4] = {0, 0, 0, 0};
            glBitmap(g.width, g.height, g.xOrigin, g.yOrigin, g.advance, 0.0f,
                     g.bits.empty() ? kNoBits : g.bits.data());
        }
        glEndList();
    }
    glPopClientAttrib();
    if (font != nullptr) BuildGlyphAtlas(*font);
}

void BuildMarkerLists() {
    markerListBase = glGenLists(kMarkerLists);
    if (markerListBase == 0) {
        std::fprintf(stderr, "overlay: no display lists for the origin markers\n");
        return;
    }
    glNewList(markerListBase, GL_COMPILE);
    glBegin(GL_LINES);
    glColor3f(1.0f, 0.0f, 0.0f);
    glVertex3i(0, 0, 0);
    glVertex3i(1, 0, 0);
    glColor3f(0.0f, 1.0f, 0.0f);
    glVertex3i(0, 0, 0);
    glVertex3i(0, 1, 0);
    glColor3f(0.0f, 0.0f, 1.0f);
    glVertex3i(0, 0, 0);
    glVertex3i(0, 0, 1);
    glEnd();
    glEndList();

    if (quadric == nullptr) quadric = gluNewQuadric();
    glNewList(markerListBase + 1, GL_COMPILE);
    gluSphere(quadric, static_cast<double>(0.3f), 15, 15);
    glEndList();
}

// Only characters the font lists hold reach glCallLists, so no byte can call another list.
void DrawText(const char* text, std::size_t maxLength) {
    char printable[64];
    assert(maxLength <= sizeof printable);
    std::size_t n = 0;
    for (; n < maxLength && text[n] != '\0'; ++n) {
        const unsigned char c = static_cast<unsigned char>(text[n]);
        printable[n] = (c >= platform::kFirstGlyph && c < platform::kFirstGlyph + kFontLists)
                           ? static_cast<char>(c)
                           : '?';
    }
    if (n > 0) glCallLists(static_cast<GLsizei>(n), GL_UNSIGNED_BYTE, printable);
}

// The same pixels as the glyph lists would give, from the atlas in one batch: glBitmap puts a
// glyph's lower left corner at floor(raster position - origin) and moves the raster position on
// by the advance, and its fragments take the raster colour, here the current colour 0.9 grey
// (an alpha texture modulates alpha only). The raster position is left where the lists leave
// it. Draws under a projection of the window's own pixels, given back afterwards.
void DrawTextBatch(std::initializer_list<std::pair<const char*, std::size_t>> texts) {
    const platform::BitmapFont* font = SystemBitmapFont();
    GLboolean valid = GL_FALSE;
    glGetBooleanv(GL_CURRENT_RASTER_POSITION_VALID, &valid);
    if (font == nullptr || glyphAtlas == 0 || !valid) return;
    GLfloat raster[4];
    glGetFloatv(GL_CURRENT_RASTER_POSITION, raster);
    const float startX = raster[0];
    float x = raster[0];
    const float y = raster[1];

    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(0, mainWindow.width, 0, mainWindow.height, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, glyphAtlas);
    glEnable(GL_ALPHA_TEST);
    glAlphaFunc(GL_GREATER, 0.5f);
    const float du = 1.0f / float(atlasWidth);
    const float dv = 1.0f / float(atlasHeight);
    glBegin(GL_QUADS);
    for (const auto& [text, maxLength] : texts) {
        for (std::size_t n = 0; n < maxLength && text[n] != '\0'; ++n) {
            int c = static_cast<unsigned char>(text[n]);
            if (c < platform::kFirstGlyph || c >= platform::kFirstGlyph + kFontLists) c = '?';
            const int i = c - platform::kFirstGlyph;
            const platform::BitmapGlyph& g = font->glyphs[static_cast<std::size_t>(i)];
            if (g.width > 0 && g.height > 0) {
                const float x0 = std::floor(x - g.xOrigin);
                const float y0 = std::floor(y - g.yOrigin);
                const float u0 = float(atlasColumn[i]) * du;
                const float u1 = float(atlasColumn[i] + g.width) * du;
                const float v1 = float(g.height) * dv;
                glTexCoord2f(u0, 0.0f);
                glVertex2f(x0, y0);
                glTexCoord2f(u1, 0.0f);
                glVertex2f(x0 + float(g.width), y0);
                glTexCoord2f(u1, v1);
                glVertex2f(x0 + float(g.width), y0 + float(g.height));
                glTexCoord2f(u0, v1);
                glVertex2f(x0, y0 + float(g.height));
            }
            x += g.advance;
        }
    }
    glEnd();
    glAlphaFunc(GL_ALWAYS, 0.0f);
    glDisable(GL_ALPHA_TEST);
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    // Moves the raster position as the lists would have, drawing nothing.
    glBitmap(0, 0, 0.0f, 0.0f, x - startX, 0.0f, nullptr);
}

// A projection of window pixels, origin bottom left, and an identity modelview (not saved:
// every frame loads its own). EndWindowProjection gives the projection back.
void BeginWindowProjection(GLint w, GLint h) {
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(0, w, 0, h, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

void EndWindowProjection() {
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
}

}  // namespace

void BuildDisplayLists() {
    BuildFontLists();
    BuildMarkerLists();
}

void FreeDisplayLists() {
    // Name 0 means never built (or already freed): deleting from 0 would hit other lists.
    if (fontListBase != 0) {
        glDeleteLists(fontListBase, kFontLists);
        fontListBase = 0;
    }
    if (glyphAtlas != 0) {
        glDeleteTextures(1, &glyphAtlas);
        glyphAtlas = 0;
    }
    if (markerListBase != 0) {
        glDeleteLists(markerListBase, kMarkerLists);
        markerListBase = 0;
    }
    if (quadric != nullptr) {
        gluDeleteQuadric(quadric);
        quadric = nullptr;
    }
}

void DrawOverlay() {
    if (!overlayVisible) return;
    if (overlayWidth == 0) overlayWidth = mainWindow.width;
    const GLint w = overlayWidth;
    const GLint h = mainWindow.height;

    BeginWindowProjection(w, h);
    glPushAttrib(GL_TEXTURE_BIT | GL_DEPTH_BUFFER_BIT | GL_LIGHTING_BIT | GL_POLYGON_BIT);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);  // a filled bar in wireframe mode too

    glColor4f(0.0f, 0.0f, 0.0f, 0.5f);
    glRecti(0, 0, w, 35);

    glColor3f(0.9f, 0.9f, 0.9f);
    glRasterPos2f(10.0f, 10.0f);
    // Without font lists the base would wrap round to names the glyphs never had.
    if (fontListBase != 0) {
        glListBase(fontListBase - platform::kFirstGlyph);
        if (referenceFrames) {
            DrawText(fpsText, 10);  // the status line follows on the same baseline
            DrawText(statusLine, 43);
        } else {
            DrawTextBatch({{fpsText, 10}, {statusLine, 43}});
        }
    }

    glPopAttrib();
    EndWindowProjection();
}

void DrawSplash() {
    const GLint w = mainWindow.width;
    const GLint h = mainWindow.height;
    BeginWindowProjection(w, h);

    glEnable(GL_TEXTURE_2D);
    introTexture.Bind();
    glBegin(GL_QUADS);
    glTexCoord2i(0, 0);
    glVertex2i(0, 0);
    glTexCoord2i(0, 1);
    glVertex2i(0, h);
    glTexCoord2i(1, 1);
    glVertex2i(w, h);
    glTexCoord2i(1, 0);
    glVertex2i(w, 0);
    glEnd();

    EndWindowProjection();
}

void BeginOverlayProjection(GLint w, GLint h) { BeginWindowProjection(w, h); }
void EndOverlayProjection() { EndWindowProjection(); }

void DrawOverlayText(GLfloat x, GLfloat y, const char* text, std::size_t maxLength) {
    if (fontListBase == 0) return;
    glRasterPos2f(x, y);
    glListBase(fontListBase - platform::kFirstGlyph);
    // DrawText takes 64 characters at a time; the raster position runs on between pieces.
    constexpr std::size_t kPiece = 64;
    std::size_t done = 0;
    while (done < maxLength && text[done] != '\0') {
        std::size_t piece = 0;
        while (piece < kPiece && done + piece < maxLength && text[done + piece] != '\0') ++piece;
        DrawText(text + done, piece);
        done += piece;
    }
}

int OverlayTextWidth(const char* text, std::size_t maxLength) {
    const platform::BitmapFont* font = SystemBitmapFont();
    if (font == nullptr) return 0;
    float width = 0.0f;
    for (std::size_t n = 0; n < maxLength && text[n] != '\0'; ++n) {
        const unsigned char c = static_cast<unsigned char>(text[n]);
        const bool known = c >= platform::kFirstGlyph && c < platform::kFirstGlyph + kFontLists;
        width += font->Glyph(known ? c : '?').advance;
    }
    return static_cast<int>(width);
}
