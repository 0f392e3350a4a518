// The pairwise scan that defines a mesh's edge list, kept literally as the reference for the
// linear-time matcher: every directed edge that is still unmatched is compared with every later
// unmatched one, and each partner found gives one edge. Quadratic; for tests and benchmarks.
#pragma once

#include <cstdint>
#include <vector>

#include "mesh/Mesh.h"

namespace testsupport {

struct DirectedEdge {
    std::uint32_t vertex0;
    std::uint32_t vertex1;
    std::uint32_t face;
    bool matched;
};

// 1: same edge, same direction; -1: same edge, opposite direction; 0: different edges.
inline int CompareEdges(const DirectedEdge& p, const DirectedEdge& q) {
    if (p.vertex0 == q.vertex0 && p.vertex1 == q.vertex1) return 1;
    if (p.vertex0 == q.vertex1 && p.vertex1 == q.vertex0) return -1;
    return 0;
}

inline std::vector<Edge> OracleEdges(const std::vector<Face>& faces) {
    std::vector<DirectedEdge> w;
    w.reserve(faces.size() * 3);
    for (std::uint32_t j = 0; j < faces.size(); ++j) {
        const Face& f = faces[j];
        w.push_back({f.vertex0, f.vertex1, j, false});
        w.push_back({f.vertex1, f.vertex2, j, false});
        w.push_back({f.vertex2, f.vertex0, j, false});
    }
    std::vector<Edge> edges;
    const std::size_t n = w.size();
    for (std::size_t k = 0; k + 1 < n; ++k) {
        if (w[k].matched) continue;
        for (std::size_t m = k + 1; m < n; ++m) {
            if (!w[m].matched && CompareEdges(w[k], w[m]) != 0) {
                edges.push_back(Edge{w[k].vertex0, w[k].vertex1, w[k].face, w[m].face});
                w[m].matched = true;
            }
        }
    }
    return edges;
}

}  // namespace testsupport
