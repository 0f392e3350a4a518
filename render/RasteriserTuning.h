// Choices made for the software rasteriser (Mesa's llvmpipe) that the faster frames draw with:
// they change how long a frame takes, never what it shows. On a GPU other figures may serve.
#pragma once

#include <GL/gl.h>

namespace render::tuning {

// llvmpipe bins triangles into tiles of this many pixels a side, and a triangle's cost grows
// with the tiles it touches rather than with its pixels.
inline constexpr int kTilePixels = 64;

// A depth-pass wall is cut open over a stretch where nothing can be darkened only when that
// saves this many tiles of its height in the window: the fans that close the cut cost a
// triangle per wall.
inline constexpr float kGapTilesSaved = 3.0f;

// Each pass is handed to the rasteriser threads as soon as it is issued, and the ground, which
// covers most of the window, before the other meshes, so that its pixels are filled while they
// are still being transformed.
inline void HandOff() { glFlush(); }

}  // namespace render::tuning
