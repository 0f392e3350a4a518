// What is drawn besides the scene: the splash picture, the overlay bar with the frame rate and
// the status line, and the display lists of the font and the origin markers.
#pragma once

#include <GL/gl.h>
#include <GL/glu.h>

#include <cstddef>
#include <cstdint>

// The program's only quadric, made when the program loads (no GL call is needed for it); null
// once FreeDisplayLists has deleted it, until BuildDisplayLists makes a new one.
extern GLUquadric* quadric;

// List fontListBase + (c - 32) draws character c (32 .. 127) of the system font as a bitmap
// and moves the raster position on by its advance. 0 while no lists exist.
extern GLuint fontListBase;
// markerListBase: the unit x, y and z axes in red, green and blue (leaves the colour blue);
// markerListBase + 1: a sphere of radius 0.3 that sets no colour. 0 while no lists exist.
extern GLuint markerListBase;

// The client width at the first DrawOverlay, kept for the life of the program; 0 before.
extern std::int32_t overlayWidth;

// Builds the 96 font lists and the 2 marker lists in the current context (mainWindow's). When
// the system font cannot be read (the reason goes to stderr) the font lists stay empty and the
// overlay shows its bar without text.
void BuildDisplayLists();
// Deletes both list ranges and the quadric. Harmless when nothing was built, and when called
// again: each is deleted once.
void FreeDisplayLists();

// The translucent bar along the bottom, 35 pixels high, with fpsText and then statusLine on one
// baseline from x = 10. Draws nothing and changes no state while overlayVisible is off. Leaves
// the colour at (0.9, 0.9, 0.9), the list base at fontListBase - 32, the modelview at identity.
void DrawOverlay();
// Stretches introTexture over mainWindow's client area, bottom row at the bottom. Expects the
// state of a new context (no lighting, depth test, blending or culling); leaves GL_TEXTURE_2D on.
void DrawSplash();

// For the passes drawn over the overlay (help panel, statistics line). A projection of window
// pixels w x h, origin bottom left, with an identity modelview; End gives the projection back
// and leaves the modelview current (the modelview is not saved).
void BeginOverlayProjection(GLint w, GLint h);
void EndOverlayProjection();
// Draws text, at most maxLength characters up to its terminator, in the overlay's font from
// (x, y) on the current projection; characters the font lacks show as '?'. Sets the raster
// position and the list base. Nothing without font lists.
void DrawOverlayText(GLfloat x, GLfloat y, const char* text, std::size_t maxLength);
// The pixels the pen advances over text (at most maxLength characters); 0 without a font.
int OverlayTextWidth(const char* text, std::size_t maxLength);
