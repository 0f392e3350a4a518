// Any text as an ASE file for the scene import: it adds as many meshes as it reports, none of
// which names a vertex it does not have or has a face at a value that is not finite, any error
// names the file, and the scene releases them.
#include "builders/Ase.h"
#include "scene/Scene.h"
#include "tests/fuzz/FuzzAseSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    constexpr const char* kTarget = "fuzz_ase_scene";
    const std::string& path = fuzzase::AsFile(data, size);
    Scene scene;
    ase::Diagnostics diagnostics;
    const int added = ImportASE(scene, path.c_str(), &diagnostics);
    if (added < 0 || static_cast<std::size_t>(added) != scene.meshes.size()) {
        fuzzase::Broken(kTarget, "count disagrees with the meshes added");
    }
    // A text that ends inside an object is reported, naming the file.
    if (!diagnostics.error.empty() && diagnostics.error.rfind(path + ": ", 0) != 0) {
        fuzzase::Broken(kTarget, "error without the file's name");
    }
    for (const Mesh* mesh : scene.meshes) {
        fuzzase::CheckIndices(kTarget, *mesh);
        fuzzase::CheckFinite(kTarget, *mesh);
        if (!mesh->faces.empty() && mesh->faceNormals.size() != mesh->faces.size()) {
            fuzzase::Broken(kTarget, "one face normal per face");
        }
    }
    return 0;
}
