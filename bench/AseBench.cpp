// ASE import throughput against Assimp reading the same generated files in the same run, and the
// growth from 20,000 to 200,000 faces. Files carry texture faces and normals, as exports do.
// Compare medians: bin/ase_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only
#include <assimp/scene.h>
#include <benchmark/benchmark.h>

#include <assimp/Importer.hpp>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <system_error>

#include "mesh/Mesh.h"
#include "scene/Scene.h"
#include "tests/builders/AseGenerator.h"

namespace {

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
            std::filesystem::remove(file.path, ignored);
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
        file.path = (std::filesystem::temp_directory_path() /
                     ("sv-ase-bench-" + std::to_string(faces) + ".ase"))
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
        const bool imported = mesh.ImportASE("Grid00", file.path.c_str());
        benchmark::DoNotOptimize(imported);
        if (!imported || mesh.faceCount != state.range(0)) {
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
        benchmark::DoNotOptimize(scene.ImportASE(file.path.c_str()));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * file.bytes));
}
BENCHMARK(BM_SceneImportASE)->Arg(200000)->Unit(benchmark::kMillisecond);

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

}  // namespace

BENCHMARK_MAIN();
