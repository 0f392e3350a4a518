/*
 * Turns an object's lifetime into a drawing pass: the constructor saves and sets the GL state,
 * Panel and Text draw under it, and the destructor restores it.
 */
#include "demo/OverlayPass.h"

#include "demo/Overlay.h"

OverlayPass::OverlayPass(GLint width, GLint height) {
    glMatrixMode(GL_MODELVIEW);
    // Saved first because BeginOverlayProjection overwrites the modelview with identity.
    glPushMatrix();
    BeginOverlayProjection(width, height);
    glPushAttrib(GL_COLOR_BUFFER_BIT | GL_CURRENT_BIT | GL_ENABLE_BIT | GL_LIST_BIT |
                 GL_POLYGON_BIT);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_FOG);
    glDisable(GL_STENCIL_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
}

OverlayPass::~OverlayPass() {
    glPopAttrib();
    // This leaves the modelview current, so the pop below takes from that stack.
    EndOverlayProjection();
    glPopMatrix();
}

void OverlayPass::Panel(GLint x0, GLint y0, GLint x1, GLint y1, GLfloat alpha) const {
    glColor4f(0.0f, 0.0f, 0.0f, alpha);
    glRecti(x0, y0, x1, y1);
}

void OverlayPass::Text(GLfloat x, GLfloat y, const char* text, std::size_t maxLength) const {
    glColor3f(0.9f, 0.9f, 0.9f);  // the overlay's own text colour
    DrawOverlayText(x, y, text, maxLength);
}
