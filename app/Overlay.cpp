/*
 * Holds the shared quadric; the drawing and list functions are empty.
 */
#include "app/Overlay.h"

GLUquadric* quadric = gluNewQuadric();

void BuildDisplayLists() {}
void FreeDisplayLists() {}
void DrawOverlay() {}
void DrawSplash() {}
