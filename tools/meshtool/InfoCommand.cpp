// meshtool info FILE: what the mesh is made of, and whether it can cast a closed shadow volume
// (every edge between exactly two faces).
#include <cinttypes>
#include <cstdio>
#include <string>
#include <unordered_map>

#include "mesh/Mesh.h"
#include "tools/meshtool/Commands.h"

namespace meshtool {
namespace {

// How many faces hold each unordered vertex pair, and how the matched edges are wound.
struct EdgeCensus {
    std::uint64_t border = 0;   // held by one face
    std::uint64_t crowded = 0;  // held by three or more
    std::uint64_t sameWay = 0;  // matched edges that run the same way in both faces
};

// Border and crowded edges are counted from the faces themselves, because an edge record names
// just two faces and cannot show a third. The winding is then checked on the mesh's own edge list,
// so that list must be filled beforehand.
EdgeCensus TakeCensus(const Mesh& mesh) {
    std::unordered_map<std::uint64_t, std::uint32_t> holders;
    // In a closed triangle mesh each face brings three sides and shares each with one other, which
    // makes 1.5 edges per face. A tetrahedron has 4 faces and 6 edges, and 8 places are reserved.
    holders.reserve(mesh.faces.size() * 2);
    for (const Face& f : mesh.faces) {
        const std::uint32_t corner[3] = {f.vertex0, f.vertex1, f.vertex2};
        for (int i = 0; i < 3; ++i) {
            std::uint64_t a = corner[i];
            std::uint64_t b = corner[(i + 1) % 3];
            // Puts the smaller index first, so that 1 to 2 in one face and 2 to 1 in its neighbour
            // count as the same pair.
            if (a > b) std::swap(a, b);
            // Both indices fit in 32 bits, so each pair has its own key: 1 and 2 give 4294967298.
            // A new key starts at 0 before it is incremented.
            ++holders[a << 32 | b];
        }
    }
    EdgeCensus census;
    for (const auto& [pair, count] : holders) {
        if (count == 1) ++census.border;
        if (count >= 3) ++census.crowded;
    }
    for (const Edge& e : mesh.edges) {
        const Face& f = mesh.faces[e.face1];
        // Neighbours with matching winding run along their shared edge in opposite directions. For
        // an edge from 1 to 2, a second face (2, 1, 3) runs 2 to 1 and is fine, while (1, 2, 3)
        // runs 1 to 2 as well and is counted. The three tests cover the face's three sides.
        const bool same = (f.vertex0 == e.vertex0 && f.vertex1 == e.vertex1) ||
                          (f.vertex1 == e.vertex0 && f.vertex2 == e.vertex1) ||
                          (f.vertex2 == e.vertex0 && f.vertex0 == e.vertex1);
        // An edge whose two ends are the same vertex has no direction to compare.
        if (same && e.vertex0 != e.vertex1) ++census.sameWay;
    }
    return census;
}

}  // namespace

void PrintEdgeCounts(std::uint64_t border, std::uint64_t crowded, std::uint64_t sameWay) {
    std::printf("border edges: %" PRIu64 "\n", border);
    std::printf("edges on three or more faces: %" PRIu64 "\n", crowded);
    std::printf("edges wound the same way in both faces: %" PRIu64 "\n", sameWay);
}

void PrintBoundingBox(const Mesh& mesh) {
    if (mesh.vertices.empty()) {
        std::printf("bounding box: none\n");
        return;
    }
    Vec3 low = mesh.vertices[0].position;
    // Starting from the first vertex and not from zero keeps the origin out of the box: x values
    // of 3 and 5 give 3 to 5.
    Vec3 high = low;
    for (const Vertex& v : mesh.vertices) {
        low.Set(std::min(low.x, v.position.x), std::min(low.y, v.position.y),
                std::min(low.z, v.position.z));
        high.Set(std::max(high.x, v.position.x), std::max(high.y, v.position.y),
                 std::max(high.z, v.position.z));
    }
    std::printf("bounding box: (%g, %g, %g) to (%g, %g, %g)\n", low.x, low.y, low.z, high.x, high.y,
                high.z);
}

// Goes by the name alone; RunInfo falls back to this format anyway when no other claims the file.
bool ClaimsMeshFile(const char* path, const unsigned char*, std::size_t) {
    return HasExtension(path, ".sos");
}

int PrintMeshFileInfo(const char* path) {
    Mesh mesh;
    std::string error;
    if (!mesh.Load(path, &error)) {
        std::fprintf(stderr, "meshtool: %s\n", error.c_str());
        return 1;
    }
    const EdgeCensus census = TakeCensus(mesh);
    std::printf("file: %s\n", path);
    std::printf("vertices: %zu\n", mesh.vertices.size());
    std::printf("faces: %zu\n", mesh.faces.size());
    std::printf("edges: %zu\n", mesh.edges.size());
    PrintEdgeCounts(census.border, census.crowded, census.sameWay);
    PrintBoundingBox(mesh);
    // A mesh without faces has no border edges either, so it has to be ruled out separately. The
    // answer does not affect the exit code, which is 0 once the file could be loaded.
    const bool closed = !mesh.faces.empty() && census.border == 0;
    std::printf("closed: %s\n", closed ? "yes" : "no");
    return 0;
}

int RunInfo(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: meshtool info FILE\n");
        return 2;
    }
    const char* path = argv[1];
    unsigned char head[64] = {};
    std::size_t headBytes = 0;
    // A file that cannot be opened is not reported here: headBytes stays 0, the formats judge by
    // the name, and the chosen print function opens the file itself and reports the failure.
    if (std::FILE* file = std::fopen(path, "rb")) {
        headBytes = std::fread(head, 1, sizeof head, file);
        std::fclose(file);
    }
    std::size_t count = 0;
    const InfoFormat* formats = InfoFormats(count);
    // The first claim wins, so the order of the table decides between formats that would both
    // accept a file.
    for (std::size_t i = 0; i < count; ++i) {
        if (formats[i].claims(path, head, headBytes)) return formats[i].print(path);
    }
    return PrintMeshFileInfo(path);  // the tool's own format has no signature to recognise
}

}  // namespace meshtool
