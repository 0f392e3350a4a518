// The box generator: an axis-aligned box made in memory, the only generated shape.
#pragma once

#include "mesh/Mesh.h"

// Replaces the mesh's geometry by a box spanning centre +- size / 2 on each axis: eight shared
// corners (each with one diagonal normal and one texture coordinate for the three sides that
// meet there) and twelve faces wound counter-clockwise from outside, with exact axis face
// normals; then BuildTopology. Reset comes first, so the texture is dropped while colour and
// matrix stay. Any sizes are accepted: a zero size gives a flat box.
void CreateBox(Mesh& mesh, const Vec3& centre, float sizeX, float sizeY, float sizeZ);
