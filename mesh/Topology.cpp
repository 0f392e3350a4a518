// Edge matching. The result is defined by a pairwise scan of the 3F directed edges (face j gives
// a->b, b->c, c->a at positions 3j, 3j+1, 3j+2): the first directed edge of every unordered
// vertex pair is paired with each later one in turn, and edges come out ordered by that first
// directed edge, then by the partner's position. Hashing the unordered pair gives exactly that
// list in expected linear time.
//
// Working memory: one link per directed edge (12 bytes a face) and an open-addressing table of
// directed-edge indices, 1.25 to 2.5 slots per directed edge (15 to 30 bytes a face).
#include <algorithm>
#include <cassert>
#include <cstdint>
#include <vector>

#include "mesh/Mesh.h"

namespace {

constexpr std::uint32_t kNone = 0x7FFFFFFFu;       // end of a chain / empty slot
constexpr std::uint32_t kSuccessor = 0x80000000u;  // flag: not the first of its pair

struct DirectedEdge {
    std::uint32_t vertex0;
    std::uint32_t vertex1;
};

inline DirectedEdge At(const std::vector<Face>& faces, std::uint32_t i) {
    const Face& f = faces[i / 3];
    switch (i % 3) {
        case 0:
            return {f.vertex0, f.vertex1};
        case 1:
            return {f.vertex1, f.vertex2};
        default:
            return {f.vertex2, f.vertex0};
    }
}

// The unordered vertex pair, smaller index in the high half.
inline std::uint64_t PairKey(std::uint32_t a, std::uint32_t b) {
    return a < b ? std::uint64_t(a) << 32 | b : std::uint64_t(b) << 32 | a;
}
inline std::uint64_t PairKey(DirectedEdge e) { return PairKey(e.vertex0, e.vertex1); }

inline std::uint64_t Mix(std::uint64_t k) {
    // splitmix64 finaliser: neighbouring index pairs spread over the whole table.
    k ^= k >> 30;
    k *= 0xBF58476D1CE4E5B9ull;
    k ^= k >> 27;
    k *= 0x94D049BB133111EBull;
    k ^= k >> 31;
    return k;
}

// Walking backwards, each slot ends up holding the earliest directed edge of its pair, and
// next[] chains every pair's directed edges in increasing position. SlotOf maps a pair key to
// its home slot; the slots of a few faces ahead are computed early and prefetched. False when a
// probe runs longer than maxProbe (the table is then left half-filled).
template <typename SlotOf>
bool MatchPairs(const std::vector<Face>& faces, std::vector<std::uint32_t>& table,
                std::vector<std::uint32_t>& next, SlotOf slotOf, std::size_t maxProbe,
                std::size_t& edgeTotal) {
    const std::size_t mask = table.size() - 1;
    const std::uint32_t faceTotal = static_cast<std::uint32_t>(faces.size());
    constexpr std::uint32_t kAhead = 8;  // faces
    struct Pending {
        std::uint64_t key[3];
        std::size_t slot[3];
    } pending[kAhead];
    auto prepare = [&](std::uint32_t j) {
        const Face& f = faces[j];
        Pending& p = pending[j % kAhead];
        p.key[0] = PairKey(f.vertex0, f.vertex1);
        p.key[1] = PairKey(f.vertex1, f.vertex2);
        p.key[2] = PairKey(f.vertex2, f.vertex0);
        for (int r = 0; r < 3; ++r) {
            p.slot[r] = slotOf(p.key[r]) & mask;
            __builtin_prefetch(&table[p.slot[r]], 1);
        }
    };
    edgeTotal = 0;
    for (std::uint32_t j = faceTotal; j-- > 0 && j + kAhead >= faceTotal;) prepare(j);
    for (std::uint32_t j = faceTotal; j-- > 0;) {
        const Pending& p = pending[j % kAhead];
        for (int r = 2; r >= 0; --r) {
            const std::uint32_t i = 3 * j + std::uint32_t(r);
            const std::uint64_t key = p.key[r];
            std::size_t slot = p.slot[r];
            for (std::size_t probe = 0;; ++probe, slot = (slot + 1) & mask) {
                if (probe > maxProbe) return false;
                const std::uint32_t held = table[slot];
                if (held == kNone) {
                    next[i] = kNone;
                    break;
                }
                if (PairKey(At(faces, held)) == key) {
                    next[i] = held;
                    next[held] |= kSuccessor;
                    ++edgeTotal;
                    break;
                }
            }
            table[slot] = i;
        }
        if (j >= kAhead) prepare(j - kAhead);
    }
    return true;
}

}  // namespace

std::vector<Edge> MatchEdges(const std::vector<Face>& faces) {
    std::vector<Edge> edges;
    const std::size_t faceTotal = faces.size();
    static_assert(Mesh::kMaxFaces == (kNone - 1) / 3, "directed edges are indexed below kNone");
    // Directed-edge indices must fit below the flag bit; a larger mesh gets no edges.
    if (faceTotal == 0 || faceTotal > Mesh::kMaxFaces) return edges;
    const std::uint32_t n = static_cast<std::uint32_t>(faceTotal * 3);

    // Table capacity: a power of two of at least 1.25 slots per directed edge, so that even a
    // mesh whose edges are all borders probes briefly.
    std::size_t capacity = 1;
    while (capacity < std::size_t(n) + n / 4) capacity <<= 1;
    int shift = 64;
    for (std::size_t c = capacity; c > 1; c >>= 1) --shift;

    std::uint32_t highest = 0;
    for (const Face& f : faces) highest = std::max({highest, f.vertex0, f.vertex1, f.vertex2});

    std::vector<std::uint32_t> next(n);
    std::size_t edgeTotal = 0;
    {
        std::vector<std::uint32_t> table(capacity, kNone);
        // First try home slots in the order of the smaller vertex index: faces of a real mesh
        // use nearby vertices, so the table is then swept instead of hit at random, which keeps
        // large meshes in cache. A vertex on very many edges would pile its pairs up in one
        // place; a long probe gives that up for a uniform hash, whose time is linear whatever
        // the mesh.
        using Wide = unsigned __int128;
        const Wide step = (Wide(capacity) << 32) / (Wide(highest) + 1);
        auto ordered = [step](std::uint64_t key) {
            const std::uint64_t smaller = key >> 32;  // PairKey puts it in the high half
            const std::uint64_t larger = key & 0xFFFFFFFFu;
            return std::size_t((Wide(smaller) * step) >> 32) + std::size_t(larger & 7);
        };
        constexpr std::size_t kLongProbe = 64;
        if (!MatchPairs(faces, table, next, ordered, kLongProbe, edgeTotal)) {
            std::fill(table.begin(), table.end(), kNone);
            auto uniform = [shift](std::uint64_t key) {
                return shift == 64 ? std::size_t(0) : std::size_t(Mix(key) >> shift);
            };
            MatchPairs(faces, table, next, uniform, SIZE_MAX, edgeTotal);
        }
    }

    edges.reserve(edgeTotal);
    for (std::uint32_t k = 0; k < n; ++k) {
        if (next[k] & kSuccessor || next[k] == kNone) continue;
        const DirectedEdge first = At(faces, k);
        for (std::uint32_t m = next[k]; m != kNone; m = next[m] & ~kSuccessor) {
            edges.push_back(Edge{first.vertex0, first.vertex1, k / 3, m / 3});
        }
    }
    assert(edges.size() == edgeTotal);
    return edges;
}
