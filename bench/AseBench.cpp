// ASE import against Assimp reading the same files in the same run: every real exporter file of
// ../shared/ase and the importer's fixtures, and generated grids of 20,000 and 200,000 faces with
// texture faces and normals, as exports have them. Ours reads each file as the whole-scene import
// (every object, as Assimp reads it) and as the single-object import of the first object (with its
// topology); Assimp runs without post-processing steps, with a new importer per read as a program
// reading one model would have.
// Compare medians, the two readers interleaved:
//   bin/ase_bench --benchmark_repetitions=9 --benchmark_enable_random_interleaving=true
//                 --benchmark_report_aggregates_only=true
#include <assimp/scene.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <assimp/Importer.hpp>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <system_error>
#include <vector>

#include "builders/Ase.h"
#include "mesh/Mesh.h"
#include "scene/Scene.h"
#include "tests/builders/AseGenerator.h"

namespace {

namespace fs = std::filesystem;

struct GeneratedFile {
    std::string path;
    std::size_t bytes = 0;
};

// The generated files, removed when the run ends.
struct GeneratedFiles {
    std::map<int, GeneratedFile> bySize;
    ~GeneratedFiles() {
        for (const auto& [faces, file] : bySize) {
            std::error_code ignored;
            fs::remove(file.path, ignored);
        }
    }
};

// A grid of about `faces` faces, written once per size and kept for the run.
const GeneratedFile& FileWithFaces(int faces) {
    static GeneratedFiles files;
    GeneratedFile& file = files.bySize[faces];
    if (file.path.empty()) {
        asegen::GridShape grid;
        grid.rows = 100;
        grid.columns = faces / (2 * grid.rows);
        const std::string text = asegen::Generate(grid);
        file.path = (fs::temp_directory_path() / ("sv-ase-bench-" + std::to_string(faces) + ".ase"))
                        .string();
        std::ofstream(file.path, std::ios::binary) << text;
        file.bytes = text.size();
    }
    return file;
}

void BM_MeshImportASE(benchmark::State& state) {
    const GeneratedFile& file = FileWithFaces(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        Mesh mesh;
        const bool imported = ImportASE(mesh, "Grid00", file.path.c_str());
        benchmark::DoNotOptimize(imported);
        if (!imported || mesh.faces.size() != static_cast<std::size_t>(state.range(0))) {
            state.SkipWithError("import failed");
            break;
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * file.bytes));
}
BENCHMARK(BM_MeshImportASE)->Arg(20000)->Arg(200000)->Unit(benchmark::kMillisecond);

void BM_SceneImportASE(benchmark::State& state) {
    const GeneratedFile& file = FileWithFaces(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        Scene scene;
        benchmark::DoNotOptimize(ImportASE(scene, file.path.c_str()));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * file.bytes));
}
BENCHMARK(BM_SceneImportASE)->Arg(20000)->Arg(200000)->Unit(benchmark::kMillisecond);

// The independent reader, with no post-processing steps.
void BM_AssimpImportASE(benchmark::State& state) {
    const GeneratedFile& file = FileWithFaces(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        Assimp::Importer importer;
        const aiScene* scene = importer.ReadFile(file.path, 0);
        if (scene == nullptr || scene->mNumMeshes != 1) {
            state.SkipWithError("Assimp import failed");
            break;
        }
        benchmark::DoNotOptimize(scene);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * file.bytes));
}
BENCHMARK(BM_AssimpImportASE)->Arg(20000)->Arg(200000)->Unit(benchmark::kMillisecond);

// Reading the text alone: the file into one buffer with its line ends joined.
void BM_ReadTextFile(benchmark::State& state) {
    const GeneratedFile& file = FileWithFaces(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        const std::optional<ase::Text> text = ase::ReadTextFile(file.path.c_str());
        if (!text) {
            state.SkipWithError("cannot read");
            break;
        }
        benchmark::DoNotOptimize(text->data.get());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * file.bytes));
}
BENCHMARK(BM_ReadTextFile)->Arg(20000)->Arg(200000)->Unit(benchmark::kMillisecond);

// Real exporter files, and two generated files shaped like the slowest real ones: a tree of many
// small objects (150 grids of 32 faces, 1.9 MB) and one object of 2,640 faces in 1 MB.
void ImportScene(benchmark::State& state, const std::string& path) {
    for (auto _ : state) {
        Scene scene;
        if (ImportASE(scene, path.c_str()) < 1) {
            state.SkipWithError("import failed");
            break;
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * fs::file_size(path)));
}

void ImportFirstObject(benchmark::State& state, const std::string& path) {
    for (auto _ : state) {
        Mesh mesh;
        if (!ImportASE(mesh, "", path.c_str())) {
            state.SkipWithError("import failed");
            break;
        }
        benchmark::DoNotOptimize(mesh.edges.size());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * fs::file_size(path)));
}

void ImportWithAssimp(benchmark::State& state, const std::string& path) {
    for (auto _ : state) {
        Assimp::Importer importer;
        const aiScene* scene = importer.ReadFile(path, 0);
        if (scene == nullptr) {
            state.SkipWithError(importer.GetErrorString());
            break;
        }
        benchmark::DoNotOptimize(scene->mNumMeshes);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * fs::file_size(path)));
}

// The ASE files of a folder, by name; none when the folder is missing.
std::vector<fs::path> AseFiles(const fs::path& folder) {
    std::vector<fs::path> files;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error)) {
        std::string extension = entry.path().extension().string();
        std::transform(extension.begin(), extension.end(), extension.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        if (entry.is_regular_file() && extension == ".ase") {
            files.push_back(entry.path());
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

struct FileToRead {
    std::string name;
    std::string path;
};

void Register(const FileToRead& file) {
    benchmark::RegisterBenchmark(("BM_File/scene/" + file.name).c_str(), ImportScene, file.path)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(("BM_File/first/" + file.name).c_str(), ImportFirstObject,
                                 file.path)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(("BM_File/assimp/" + file.name).c_str(), ImportWithAssimp,
                                 file.path)
        ->Unit(benchmark::kMicrosecond);
}

// The generated stand-ins, removed when the run ends.
struct StandIns {
    std::vector<std::string> paths;
    ~StandIns() {
        for (const std::string& path : paths) {
            std::error_code ignored;
            fs::remove(path, ignored);
        }
    }
};

void RegisterFiles() {
    const fs::path source = SV_SOURCE_DIR;
    const std::pair<const char*, fs::path> folders[] = {
        {"shared", source / ".." / "shared" / "ase"},
        {"fixtures", source / "tests" / "fixtures" / "ase"},
    };
    for (const auto& [label, folder] : folders) {
        for (const fs::path& file : AseFiles(folder)) {
            Register({std::string(label) + "/" + file.filename().string(), file.string()});
        }
    }
    static StandIns standIns;
    asegen::GridShape tree;
    tree.columns = 4;
    tree.rows = 4;
    tree.objects = 150;
    tree.materials = 8;
    asegen::GridShape single;
    single.columns = 44;
    single.rows = 30;
    for (const auto& [name, shape] :
         {std::pair{"objects150", tree}, std::pair{"mesh1mb", single}}) {
        const std::string path =
            (fs::temp_directory_path() / ("sv-ase-bench-" + std::string(name) + ".ase")).string();
        std::ofstream(path, std::ios::binary) << asegen::Generate(shape);
        standIns.paths.push_back(path);
        Register({std::string("generated/") + name, path});
    }
}

}  // namespace

int main(int argc, char** argv) {
    RegisterFiles();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
