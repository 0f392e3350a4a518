// What is drawn besides the scene: the splash picture, the overlay bar with the frame rate and
// the status line, and the display lists of the font and the origin markers.
#pragma once

#include <GL/glu.h>

// The program's only quadric, made when the program loads (no GL call is needed for it).
extern GLUquadric* quadric;

// Both need the rendering context of mainWindow to be current.
void BuildDisplayLists();
// Harmless when nothing was built; deletes the quadric once.
void FreeDisplayLists();

// Called by FrameStep after the frame and before the swap.
void DrawOverlay();
// Stretches the intro picture over the client area; called by InitGL before any render state.
void DrawSplash();
