// A mesh's faces in runs of consecutive faces, each with the bounds of its corners, so that a
// draw can leave out the runs that no pixel of a view can show. The runs keep the faces' own
// order: drawing the runs that remain gives exactly the pixels of drawing every face. Meshes
// whose face order follows their surface (grids, and most exported models) cull well.
#pragma once

#include <cstddef>
#include <vector>

#include "mesh/Mesh.h"

class FaceChunks {
public:
    static constexpr std::size_t kFacesPerChunk = 32;

    // Builds the runs of `mesh` again when they were built for another mesh or before its
    // latest change (Mesh::Changes).
    void Update(const Mesh& mesh);
    void Invalidate() { mesh_ = nullptr; }

    std::size_t Count() const { return lowest_.size(); }
    // Bounds of chunk i in the mesh's own frame.
    const Vec3& Lowest(std::size_t i) const { return lowest_[i]; }
    const Vec3& Highest(std::size_t i) const { return highest_[i]; }

    // The faces of the chosen chunks, in the mesh's order, into `out` (cleared first).
    // chosen[i] says whether chunk i is drawn; it has Count() entries. With `keep`, only the
    // faces f of those chunks with keep[f] set (a face beyond keep's end is kept).
    void Gather(const Mesh& mesh, const std::vector<unsigned char>& chosen, std::vector<Face>& out,
                const std::vector<unsigned char>* keep = nullptr) const;

private:
    const Mesh* mesh_ = nullptr;
    std::uint64_t changes_ = 0;
    std::size_t faceTotal_ = 0;
    std::vector<Vec3> lowest_;
    std::vector<Vec3> highest_;
};
