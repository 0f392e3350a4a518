// Welding: vertices at one position (equal as numbers, -0 being 0) are one vertex for edges and
// silhouettes, while drawing keeps them split (models split a vertex wherever its normal or
// texture coordinate changes, and matching by index would see a border along every seam).
#pragma once

#include <cstdint>
#include <vector>

#include "mesh/Mesh.h"

// For every vertex, the first vertex at its position; `distinct` counts the positions. Expected
// linear time.
std::vector<std::uint32_t> WeldMap(const std::vector<Vertex>& vertices, std::uint32_t& distinct);
