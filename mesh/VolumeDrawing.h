// The thin GL layer under every shadow volume: a volume's arrays (mesh/ShadowVolume.h) drawn as
// they are, positions only, from client vertex arrays in two indexed calls.
#pragma once

#include "mesh/ShadowVolume.h"

namespace volume {

// Draws the quads, then the triangles, under the current modelview. Corners at infinity (w = 0)
// lie beyond the far plane: a volume holding them is drawn with depth clamping. The client
// array state (the normal and texture coordinate arrays the meshes draw with among it) is as
// it was afterwards.
void Draw(const VolumeArrays& volume);

}  // namespace volume
