/*
 * Splits a mesh's face list into runs of kFacesPerChunk, keeps a box for each, and copies out the
 * faces of the runs a caller chooses. Update fills the boxes and remembers which mesh and change
 * count they belong to; Gather relies on that and must be given the same mesh.
 */
#include "render/FaceChunks.h"

#include <algorithm>

void FaceChunks::Update(const Mesh& mesh) {
    if (&mesh == mesh_ && mesh.Changes() == changes_) return;
    mesh_ = &mesh;
    changes_ = mesh.Changes();
    faceTotal_ = mesh.faces.size();
    const Vertex* const vertexData = mesh.vertices.data();
    const std::size_t vertexTotal = mesh.vertices.size();
    const Face* const faceData = mesh.faces.data();
    // Rounds up, so a short last run still gets its box: 70 faces give (70 + 31) / 32 = 3 runs,
    // the last of 6 faces.
    const std::size_t chunks = (faceTotal_ + kFacesPerChunk - 1) / kFacesPerChunk;
    lowest_.assign(chunks, Vec3());
    highest_.assign(chunks, Vec3());
    for (std::size_t c = 0; c < chunks; ++c) {
        const std::size_t end = std::min(faceTotal_, (c + 1) * kFacesPerChunk);
        // The first usable corner starts the box, so the origin is not drawn into it. A run
        // without usable corners keeps the default Vec3 for both bounds.
        bool first = true;
        Vec3 low, high;
        for (std::size_t f = c * kFacesPerChunk; f < end; ++f) {
            for (std::uint32_t v :
                 {faceData[f].vertex0, faceData[f].vertex1, faceData[f].vertex2}) {
                if (v >= vertexTotal) continue;  // never drawn either
                const Vec3& p = vertexData[v].position;
                if (first) {
                    low = high = p;
                    first = false;
                }
                low.Set(std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z));
                high.Set(std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z));
            }
        }
        lowest_[c] = low;
        highest_[c] = high;
    }
}

void FaceChunks::Gather(const Mesh& mesh, const std::vector<unsigned char>& chosen,
                        std::vector<Face>& out, const std::vector<unsigned char>* keep) const {
    out.clear();
    const std::size_t chunks = std::min(chosen.size(), Count());
    // The smaller total keeps the copy within both the mesh's present faces and those the runs
    // were built from.
    const std::size_t faceTotal = std::min(mesh.faces.size(), faceTotal_);
    for (std::size_t c = 0; c < chunks; ++c) {
        if (!chosen[c]) continue;
        const std::size_t begin = c * kFacesPerChunk;
        const std::size_t end = std::min(faceTotal, begin + kFacesPerChunk);
        if (begin >= end) continue;
        if (keep == nullptr) {
            out.insert(out.end(), mesh.faces.begin() + begin, mesh.faces.begin() + end);
            continue;
        }
        for (std::size_t f = begin; f < end; ++f) {
            if (f >= keep->size() || (*keep)[f]) out.push_back(mesh.faces[f]);
        }
    }
}
