// Shared by the fuzz targets of the readers: the input becomes a file (in memory, through a
// memfd) so that the public entry points, which take a file name, are what gets fuzzed.
#pragma once

#include <sys/mman.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "mesh/Mesh.h"

namespace fuzzase {

[[noreturn]] inline void Broken(const char* target, const char* what) {
    std::fprintf(stderr, "%s: %s\n", target, what);
    std::abort();
}

// The path of a file holding exactly data; the same file is rewritten for every input.
inline const std::string& AsFile(const std::uint8_t* data, std::size_t size) {
    static const int fd = memfd_create("ase-input", 0);
    static const std::string path = "/proc/self/fd/" + std::to_string(fd);
    if (fd < 0 || ftruncate(fd, 0) != 0 ||
        (size > 0 && pwrite(fd, data, size, 0) != static_cast<ssize_t>(size))) {
        Broken("fuzz", "cannot write the input file");
    }
    return path;
}

// Nothing out of range may reach drawing or the silhouette search.
inline void CheckIndices(const char* target, const Mesh& mesh) {
    for (const Face& face : mesh.faces) {
        if (face.vertex0 >= mesh.vertices.size() || face.vertex1 >= mesh.vertices.size() ||
            face.vertex2 >= mesh.vertices.size()) {
            Broken(target, "face names a vertex outside the vertex array");
        }
    }
    for (const Edge& edge : mesh.edges) {
        if (edge.vertex0 >= mesh.vertices.size() || edge.vertex1 >= mesh.vertices.size() ||
            edge.face0 >= mesh.faces.size() || edge.face1 >= mesh.faces.size()) {
            Broken(target, "edge out of range");
        }
    }
}

// Nothing that is not finite may reach a face: its corners' positions and normals, and its own
// normal, which the silhouette search takes the sign of.
inline void CheckFinite(const char* target, const Mesh& mesh) {
    const auto finite = [](const Vec3& v) {
        return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
    };
    for (const Face& face : mesh.faces) {
        for (const std::uint32_t corner : {face.vertex0, face.vertex1, face.vertex2}) {
            if (corner < mesh.vertices.size() && (!finite(mesh.vertices[corner].position) ||
                                                  !finite(mesh.vertices[corner].normal))) {
                Broken(target, "a face at a vertex that is not finite");
            }
        }
    }
    for (const Vec3& normal : mesh.faceNormals) {
        if (!finite(normal)) {
            Broken(target, "a face normal that is not finite");
        }
    }
}

}  // namespace fuzzase
