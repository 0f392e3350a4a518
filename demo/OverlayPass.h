// A pass of translucent panels and text over the finished frame, in window pixels with the
// origin at the bottom left: the help panel and the statistics line. It saves every GL state it
// changes when made and gives it back when destroyed, so it can be drawn whatever the frame
// left (wireframe, fog, lighting) and leaves the next frame as if it had not been drawn.
#pragma once

#include <GL/gl.h>

#include <cstddef>

class OverlayPass {
public:
    // Needs a current context. width and height: the window's client size.
    OverlayPass(GLint width, GLint height);
    ~OverlayPass();
    OverlayPass(const OverlayPass&) = delete;
    OverlayPass& operator=(const OverlayPass&) = delete;

    // Black, blended by alpha, over the pixels [x0, x1) x [y0, y1).
    void Panel(GLint x0, GLint y0, GLint x1, GLint y1, GLfloat alpha) const;
    // In the overlay's font and text colour from the pen position (x, y), at most maxLength
    // characters up to the terminator.
    void Text(GLfloat x, GLfloat y, const char* text, std::size_t maxLength) const;
};
