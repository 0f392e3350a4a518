// Any text as an ASE file for the single-object import: it either succeeds with a consistent
// mesh whose indices all hold and whose faces meet nothing that is not finite, or fails with a
// reason that names the file and leaves the mesh's geometry as it was. The same text as a bare
// mesh block must leave no face out of range.
#include <cstring>
#include <string>

#include "builders/Ase.h"
#include "builders/Box.h"
#include "tests/fuzz/FuzzAseSupport.h"

namespace {

constexpr const char* kTarget = "fuzz_ase_mesh";

template <typename T>
bool Same(const std::vector<T>& a, const std::vector<T>& b) {
    return a.size() == b.size() &&
           (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0);
}

void ImportInto(const char* objectName, const std::string& path) {
    static const Mesh before = [] {
        Mesh box;
        CreateBox(box, Vec3(0, 0, 0), 1, 1, 1);
        return box;
    }();
    Mesh mesh = before;
    ase::Diagnostics diagnostics;
    if (!ase::ImportMeshFile(mesh, objectName, path.c_str(), &diagnostics)) {
        if (diagnostics.error.rfind(path + ": ", 0) != 0) {
            fuzzase::Broken(kTarget, "failure without a reason naming the file");
        }
        if (!Same(mesh.vertices, before.vertices) || !Same(mesh.faces, before.faces) ||
            !Same(mesh.faceNormals, before.faceNormals) || !Same(mesh.edges, before.edges)) {
            fuzzase::Broken(kTarget, "failed import changed the geometry");
        }
        return;
    }
    if (mesh.faceNormals.size() != mesh.faces.size()) {
        fuzzase::Broken(kTarget, "one face normal per face");
    }
    fuzzase::CheckIndices(kTarget, mesh);
    fuzzase::CheckFinite(kTarget, mesh);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string& path = fuzzase::AsFile(data, size);
    ImportInto("", path);  // the first object
    ImportInto("Box01", path);

    const std::string block(reinterpret_cast<const char*>(data), size);
    Mesh mesh;
    const bool parsed = ase::ParseMeshBlock(mesh, block.c_str());
    fuzzase::CheckIndices(kTarget, mesh);
    fuzzase::CheckFinite(kTarget, mesh);
    if (parsed && mesh.faceNormals.size() != mesh.faces.size()) {
        fuzzase::Broken(kTarget, "one face normal per face");
    }
    return 0;
}
