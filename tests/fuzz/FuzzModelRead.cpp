// Any bytes as a model file for the import (the first byte picks the file's extension, and so the
// reader Assimp takes): ReadModel either gives a consistent mesh with its welded topology, or
// refuses with a line that names the file and leaves the mesh as it was. Whatever Assimp does
// with the file happens in the reader process; this one must simply go on.
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "builders/Box.h"
#include "import/Model.h"
#include "mesh/Welding.h"
#include "tests/fuzz/FuzzAseSupport.h"

namespace {

constexpr const char* kTarget = "fuzz_model_read";
constexpr const char* kExtensions[] = {"obj", "ply", "stl", "off", "gltf",
                                       "glb", "dae", "3ds", "ase"};

// A folder of our own for the input files, removed when the run ends.
struct Folder {
    std::filesystem::path path;
    Folder() {
        std::string name =
            (std::filesystem::temp_directory_path() / "sv-fuzz-model-XXXXXX").string();
        if (mkdtemp(name.data()) == nullptr) fuzzase::Broken(kTarget, "cannot make a folder");
        path = name;
    }
    ~Folder() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
};

template <typename T>
bool Same(const std::vector<T>& a, const std::vector<T>& b) {
    return a.size() == b.size() &&
           (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0);
}

void CheckModel(const Mesh& mesh, const import::ModelReport& report) {
    if (mesh.faces.empty()) fuzzase::Broken(kTarget, "a model without triangles");
    if (mesh.faceNormals.size() != mesh.faces.size() ||
        mesh.unlitFaces.size() > mesh.faces.size() || mesh.silhouette.size() > mesh.edges.size()) {
        fuzzase::Broken(kTarget, "the arrays disagree in size");
    }
    fuzzase::CheckIndices(kTarget, mesh);
    for (const Vertex& v : mesh.vertices) {
        if (!std::isfinite(v.position.x) || !std::isfinite(v.position.y) ||
            !std::isfinite(v.position.z)) {
            fuzzase::Broken(kTarget, "a position that is not finite");
        }
    }
    const WeldedTopology& t = report.topology;
    if (t.faces > mesh.faces.size() || t.weldedVertices > mesh.vertices.size() ||
        t.borderEdges > 3ull * t.faces) {
        fuzzase::Broken(kTarget, "census beyond the mesh");
    }
    for (float c : {mesh.colour.red, mesh.colour.green, mesh.colour.blue, mesh.colour.alpha}) {
        if (!(c >= 0.0f && c <= 1.0f)) fuzzase::Broken(kTarget, "colour outside 0 to 1");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const Folder folder;
    static const Mesh before = [] {
        Mesh box;
        CreateBox(box, Vec3(0, 0, 0), 1, 1, 1);
        return box;
    }();
    if (size == 0) return 0;
    const char* extension = kExtensions[data[0] % std::size(kExtensions)];
    const std::string path = (folder.path / (std::string("input.") + extension)).string();
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data + 1), static_cast<std::streamsize>(size - 1));

    // Well inside libFuzzer's own time and memory limits, so that a reader that hangs or
    // swells is our refusal, not a finding.
    import::ReadOptions options;
    options.seconds = 3.0;
    options.memoryBytes = 768u << 20;
    Mesh mesh = before;
    std::string error;
    import::ModelReport report;
    if (import::ReadModel(path.c_str(), mesh, &error, &report, options)) {
        CheckModel(mesh, report);
        return 0;
    }
    if (error.rfind(path + ": ", 0) != 0 || error.find('\n') != std::string::npos) {
        fuzzase::Broken(kTarget, "failure without one line naming the file");
    }
    if (!Same(mesh.vertices, before.vertices) || !Same(mesh.faces, before.faces) ||
        !Same(mesh.faceNormals, before.faceNormals) || !Same(mesh.edges, before.edges)) {
        fuzzase::Broken(kTarget, "failed read changed the mesh");
    }
    return 0;
}
