// Any bytes as a mesh file: Load either succeeds with a mesh whose indices all hold and whose
// positions and normals are all finite, or fails leaving the previous mesh bit for bit as it was.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "builders/Box.h"
#include "mesh/Mesh.h"
#include "tests/fuzz/FuzzAseSupport.h"

namespace {

// Loads each input as a mesh file over a copy of a fixed box and aborts on the first broken rule,
// which the fuzzer records as a crash. A refused input must give an error and leave the box's
// arrays unchanged; an accepted one has its array sizes, indices and values checked.
[[noreturn]] void Broken(const char* what) {
    std::fprintf(stderr, "fuzz_mesh_load: %s\n", what);
    std::abort();
}

template <typename T>
bool Same(const std::vector<T>& a, const std::vector<T>& b) {
    // Comparing bytes lets a NaN equal itself and tells 0 from -0; the empty test keeps a null
    // data() from memcmp.
    return a.size() == b.size() &&
           (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const Mesh before = [] {
        Mesh box;
        CreateBox(box, Vec3(0, 0, 0), 1, 1, 1);
        return box;
    }();
    Mesh mesh = before;
    const std::string& path = fuzzase::AsFile(data, size);
    std::string error;
    const bool ok = mesh.Load(path.c_str(), &error);

    if (!ok) {
        // rfind from position 0 can match only at the start, so this is a prefix test.
        if (error.rfind(path + ": ", 0) != 0) Broken("error line does not name the file");
        if (!Same(mesh.vertices, before.vertices) || !Same(mesh.faces, before.faces) ||
            !Same(mesh.faceNormals, before.faceNormals) || !Same(mesh.edges, before.edges)) {
            Broken("failed load changed the mesh");
        }
        return 0;
    }
    if (mesh.faceNormals.size() != mesh.faces.size() ||
        mesh.silhouette.size() > mesh.edges.size() || mesh.unlitFaces.size() > mesh.faces.size()) {
        Broken("the arrays disagree in size");
    }
    for (const Face& f : mesh.faces) {
        if (f.vertex0 >= mesh.vertices.size() || f.vertex1 >= mesh.vertices.size() ||
            f.vertex2 >= mesh.vertices.size()) {
            Broken("face index not below the vertex count");
        }
    }
    const auto finite = [](const Vec3& v) {
        return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
    };
    // Covers vertices that no face uses too, which fuzzase::CheckFinite would pass over.
    for (const Vertex& v : mesh.vertices) {
        if (!finite(v.position) || !finite(v.normal)) Broken("a vertex that is not finite");
    }
    for (const Vec3& n : mesh.faceNormals) {
        if (!finite(n)) Broken("a face normal that is not finite");
    }
    for (const Edge& e : mesh.edges) {
        // With face0 <= face1, bounding face1 bounds both: of 12 faces, the pair 11, 11 passes and
        // 3, 12 fails.
        if (e.face0 > e.face1 || e.face1 >= mesh.faces.size() ||
            e.vertex0 >= mesh.vertices.size() || e.vertex1 >= mesh.vertices.size()) {
            Broken("edge out of range");
        }
    }
    return 0;
}
