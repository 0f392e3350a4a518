// Edge matching. The result is defined by a pairwise scan of the 3F directed edges (face j gives
// a->b, b->c, c->a at positions 3j, 3j+1, 3j+2): the first directed edge of every unordered
// vertex pair is paired with each later one in turn, and edges come out ordered by that first
// directed edge, then by the partner's position. Hashing the unordered pair gives exactly that
// list in expected linear time.
//
// Working memory: one link per directed edge (12 bytes a face) and a table of directed-edge
// indices at most 2.5 slots per directed edge (at most 30 bytes a face).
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

DirectedEdge At(const std::vector<Face>& faces, std::uint32_t i) {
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
std::uint64_t PairKey(DirectedEdge e) {
    const std::uint64_t lo = e.vertex0 < e.vertex1 ? e.vertex0 : e.vertex1;
    const std::uint64_t hi = e.vertex0 < e.vertex1 ? e.vertex1 : e.vertex0;
    return lo << 32 | hi;
}

std::uint64_t Mix(std::uint64_t k) {
    // splitmix64 finaliser: neighbouring index pairs spread over the whole table.
    k ^= k >> 30;
    k *= 0xBF58476D1CE4E5B9ull;
    k ^= k >> 27;
    k *= 0x94D049BB133111EBull;
    k ^= k >> 31;
    return k;
}

}  // namespace

void Mesh::BuildEdges() {
    edges.clear();
    const std::size_t faceTotal = faces.size();
    assert(faceTotal <= (kNone - 1) / 3 && "directed-edge indices must fit below the flag bit");
    const std::uint32_t n = static_cast<std::uint32_t>(faceTotal * 3);
    if (n == 0) return;

    // Table capacity: a power of two of at least 1.25 slots per directed edge, so that even a
    // mesh whose edges are all borders probes briefly.
    std::size_t capacity = 1;
    while (capacity < std::size_t(n) + n / 4) capacity <<= 1;
    const std::size_t mask = capacity - 1;
    int shift = 64;
    for (std::size_t c = capacity; c > 1; c >>= 1) --shift;

    // Walking backwards, each slot ends up holding the earliest directed edge of its pair, and
    // next[] chains every pair's directed edges in increasing position.
    std::vector<std::uint32_t> next(n);
    std::size_t edgeTotal = 0;
    {
        std::vector<std::uint32_t> table(capacity, kNone);
        for (std::uint32_t i = n; i-- > 0;) {
            const std::uint64_t key = PairKey(At(faces, i));
            std::size_t slot = shift == 64 ? 0 : std::size_t(Mix(key) >> shift);
            for (;; slot = (slot + 1) & mask) {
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
    }

    edges.reserve(edgeTotal);
    for (std::uint32_t k = 0; k < n; ++k) {
        if (next[k] & kSuccessor) continue;
        const DirectedEdge first = At(faces, k);
        for (std::uint32_t m = next[k]; m != kNone; m = next[m] & ~kSuccessor) {
            edges.push_back(Edge{first.vertex0, first.vertex1, k / 3, m / 3});
        }
    }
    assert(edges.size() == edgeTotal);
}
