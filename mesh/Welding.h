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

// What BuildWeldedTopology found. A welded edge is an unordered pair of welded vertices held by
// at least one face.
struct WeldedTopology {
    std::uint32_t weldedVertices = 0;  // distinct positions among the vertices
    std::uint32_t faces = 0;           // faces with three distinct welded corners
    std::uint64_t borderEdges = 0;     // welded edges held by one face
    std::uint64_t crowdedEdges = 0;    // held by three or more faces
    std::uint64_t sameWayEdges = 0;    // Edge records whose two faces run the edge the same way
    // Every welded edge between exactly two faces that run it in opposite directions, so that
    // the silhouette closes whatever the light. False for a mesh without such faces.
    bool ClosedAndConsistent() const {
        return faces > 0 && borderEdges == 0 && crowdedEdges == 0 && sameWayEdges == 0;
    }
};

// BuildTopology with every vertex replaced by the first vertex at its position, so faces that
// meet through split vertices (seams of normals or texture coordinates) share their edges;
// vertices and faces stay as drawn, and the edges name those first vertices. A face that
// welding flattens to a line or a point holds no edge. Preconditions as for BuildTopology.
// Returns the census of the welded edges (mesh/WeldedTopology.cpp).
WeldedTopology BuildWeldedTopology(Mesh& mesh);
