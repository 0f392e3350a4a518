// Welded topology: models split a vertex wherever its normal or texture coordinate changes, and
// matching by vertex index would then see a border along every seam, where the silhouette stops
// and the shadow volume leaks. Edges are matched on welded faces instead (each corner replaced
// by the first vertex at its position), with the edge matcher of BuildTopology; drawing keeps
// the split vertices. The per-face shadow volumes of open casters match their walls on the same
// welded vertices.
#include <cassert>
#include <cstring>
#include <limits>
#include <utility>
#include <vector>

#include "mesh/Mesh.h"
#include "mesh/Welding.h"

namespace {

constexpr std::uint32_t kEmpty = std::numeric_limits<std::uint32_t>::max();

// The bits of a coordinate, with -0 taken as 0 so that the two weld.
inline std::uint32_t Bits(float value) {
    const float positive = value == 0.0f ? 0.0f : value;
    std::uint32_t bits;
    std::memcpy(&bits, &positive, sizeof bits);
    return bits;
}

inline bool SamePosition(const Vec3& a, const Vec3& b) {
    return Bits(a.x) == Bits(b.x) && Bits(a.y) == Bits(b.y) && Bits(a.z) == Bits(b.z);
}

inline std::uint64_t HashPosition(const Vec3& p) {
    std::uint64_t h = Bits(p.x) * 0x9E3779B97F4A7C15ull;
    h ^= (h >> 29) ^ Bits(p.y) * 0xC2B2AE3D27D4EB4Full;
    h ^= (h >> 31) ^ Bits(p.z) * 0x165667B19E3779F9ull;
    return h ^ (h >> 32);
}

inline Face Welded(const Face& f, const std::vector<std::uint32_t>& weld) {
    assert(f.vertex0 < weld.size() && f.vertex1 < weld.size() && f.vertex2 < weld.size());
    return Face{weld[f.vertex0], weld[f.vertex1], weld[f.vertex2]};
}

inline bool RunsInFace(const Face& f, std::uint32_t a, std::uint32_t b) {
    return (f.vertex0 == a && f.vertex1 == b) || (f.vertex1 == a && f.vertex2 == b) ||
           (f.vertex2 == a && f.vertex0 == b);
}

inline bool SameStart(const Edge& a, const Edge& b) {
    return a.face0 == b.face0 && a.vertex0 == b.vertex0 && a.vertex1 == b.vertex1;
}

}  // namespace

std::vector<std::uint32_t> WeldMap(const std::vector<Vertex>& vertices, std::uint32_t& distinct) {
    const std::size_t total = vertices.size();
    std::size_t capacity = 16;
    while (capacity < 2 * total) capacity <<= 1;
    const std::size_t mask = capacity - 1;
    std::vector<std::uint32_t> table(capacity, kEmpty);
    std::vector<std::uint32_t> weld(total);
    distinct = 0;
    for (std::uint32_t v = 0; v < total; ++v) {
        const Vec3& p = vertices[v].position;
        for (std::size_t slot = HashPosition(p) & mask;; slot = (slot + 1) & mask) {
            const std::uint32_t held = table[slot];
            if (held == kEmpty) {
                table[slot] = v;
                weld[v] = v;
                ++distinct;
                break;
            }
            if (SamePosition(vertices[held].position, p)) {
                weld[v] = held;
                break;
            }
        }
    }
    return weld;
}

WeldedTopology BuildWeldedTopology(Mesh& mesh) {
    const std::vector<Face>& faces = mesh.faces;
    assert(mesh.vertices.size() < kEmpty);
    WeldedTopology census;
    const std::vector<std::uint32_t> weld = WeldMap(mesh.vertices, census.weldedVertices);

    // Faces that keep three distinct welded corners, and where each came from.
    std::vector<Face> welded;
    std::vector<std::uint32_t> origin;
    welded.reserve(faces.size());
    origin.reserve(faces.size());
    for (std::uint32_t j = 0; j < faces.size(); ++j) {
        const Face w = Welded(faces[j], weld);
        if (w.vertex0 == w.vertex1 || w.vertex1 == w.vertex2 || w.vertex2 == w.vertex0) continue;
        welded.push_back(w);
        origin.push_back(j);
    }
    census.faces = static_cast<std::uint32_t>(welded.size());

    std::vector<Edge> edges = MatchEdges(welded);
    if (origin.size() != faces.size()) {
        for (Edge& e : edges) {
            e.face0 = origin[e.face0];
            e.face1 = origin[e.face1];
        }
    }

    // The matcher gives a welded edge held by k faces as k - 1 consecutive records with the same
    // first face and direction; the 3F' directed edges then count the edges.
    const std::uint64_t pairs = 3 * std::uint64_t(census.faces) - edges.size();
    std::uint64_t shared = 0;
    std::uint64_t run = 0;  // records so far of the current edge
    for (std::size_t k = 0; k < edges.size(); ++k) {
        const Edge& e = edges[k];
        run = k > 0 && SameStart(edges[k - 1], e) ? run + 1 : 1;
        if (run == 1) ++shared;
        if (run == 2) ++census.crowdedEdges;
        if (RunsInFace(Welded(faces[e.face1], weld), e.vertex0, e.vertex1)) ++census.sameWayEdges;
    }
    census.borderEdges = pairs - shared;
    mesh.SetEdges(std::move(edges));
    return census;
}
