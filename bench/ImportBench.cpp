// Reading models through import/: a 200,000-triangle OBJ (a torus with texture coordinates and
// normals, as exporters write it) and a four-triangle one, each read through the reader process
// and with Assimp inside this process, so that the difference is what the process costs: read
// again and again (the caller's heap warm), and as the first read of a fresh process (how a
// program reads its model); Assimp's own reading of the same file; and the welded topology
// against the plain one.
// Compare medians: bin/import_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only
#include <assimp/scene.h>
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <assimp/Importer.hpp>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <system_error>

#include "import/Model.h"
#include "mesh/Mesh.h"
#include "mesh/Welding.h"
#include "tests/mesh/Torus.h"

namespace {

struct ModelFile {
    std::string path;
    std::size_t bytes = 0;
    ~ModelFile() {
        std::error_code ignored;
        std::filesystem::remove(path, ignored);
    }
};

// The torus of `rings` x `sides` quads as OBJ text, written once per size and kept for the run.
const ModelFile& TorusFile(int rings, int sides) {
    static std::map<std::pair<int, int>, ModelFile> files;
    ModelFile& file = files[{rings, sides}];
    if (!file.path.empty()) return file;
    Mesh torus;
    shadowtests::MakeTorus(torus, rings, sides);
    std::string text;
    char line[128];
    for (const Vertex& v : torus.vertices) {
        const Vec3& p = v.position;
        std::snprintf(line, sizeof line, "v %.6f %.6f %.6f\nvt %.5f %.5f\nvn 0 1 0\n", p.x, p.y,
                      p.z, p.x * 0.1f, p.z * 0.1f);
        text += line;
    }
    for (const Face& f : torus.faces) {
        std::snprintf(line, sizeof line, "f %u/%u/%u %u/%u/%u %u/%u/%u\n", f.vertex0 + 1,
                      f.vertex0 + 1, f.vertex0 + 1, f.vertex1 + 1, f.vertex1 + 1, f.vertex1 + 1,
                      f.vertex2 + 1, f.vertex2 + 1, f.vertex2 + 1);
        text += line;
    }
    file.path = (std::filesystem::temp_directory_path() /
                 ("sv-import-bench-" + std::to_string(torus.faces.size()) + ".obj"))
                    .string();
    std::ofstream(file.path, std::ios::binary) << text;
    file.bytes = text.size();
    return file;
}

// Reads again and again in this process. Arguments: ReadArguments.
void BM_ReadModel(benchmark::State& state) {
    const ModelFile& file = state.range(0) == 4 ? TorusFile(2, 1) : TorusFile(400, 250);
    import::ReadOptions options;
    options.isolated = state.range(1) == 1;
    for (auto _ : state) {
        Mesh mesh;
        std::string error;
        if (!import::ReadModel(file.path.c_str(), mesh, &error, nullptr, options)) {
            state.SkipWithError(error.c_str());
            break;
        }
        benchmark::DoNotOptimize(mesh.edges.size());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * file.bytes));
    state.counters["triangles"] = static_cast<double>(state.range(0));
}
// The file's triangles (4 or 200,000), and 1 through the reader process, 0 inside this one.
void ReadArguments(benchmark::internal::Benchmark* b) {
    b->ArgNames({"triangles", "isolated"})->ArgsProduct({{4, 200'000}, {1, 0}});
    b->Unit(benchmark::kMillisecond);
}
BENCHMARK(BM_ReadModel)->Apply(ReadArguments)->UseRealTime();

constexpr const char* kReadOnce = "--read-once";

// The first read of a process: this program run again with kReadOnce, timing one read itself.
// Arguments: ReadArguments.
void BM_FirstReadOfAProcess(benchmark::State& state) {
    const ModelFile& file = state.range(0) == 4 ? TorusFile(2, 1) : TorusFile(400, 250);
    const std::string command = "/proc/" + std::to_string(getpid()) + "/exe " + kReadOnce + " " +
                                file.path + " " + std::to_string(state.range(1));
    for (auto _ : state) {
        std::FILE* child = popen(command.c_str(), "r");
        double seconds = -1;
        if (child == nullptr || std::fscanf(child, "%lf", &seconds) != 1 || pclose(child) != 0 ||
            seconds < 0) {
            state.SkipWithError("the timed read failed");
            break;
        }
        state.SetIterationTime(seconds);
    }
}
BENCHMARK(BM_FirstReadOfAProcess)->Apply(ReadArguments)->UseManualTime();

// The child's side: one read of path, its seconds on stdout.
int ReadOnce(const char* path, bool isolated) {
    import::ReadOptions options;
    options.isolated = isolated;
    Mesh mesh;
    const auto start = std::chrono::steady_clock::now();
    const bool read = import::ReadModel(path, mesh, nullptr, nullptr, options);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    std::printf("%.9f\n", took.count());
    return read ? 0 : 1;
}

// Assimp alone on the 200,000-triangle file, without post-processing, as the reader calls it.
void BM_AssimpReadFile(benchmark::State& state) {
    const ModelFile& file = TorusFile(400, 250);
    for (auto _ : state) {
        Assimp::Importer importer;
        const aiScene* scene = importer.ReadFile(file.path, 0);
        if (scene == nullptr) {
            state.SkipWithError(importer.GetErrorString());
            break;
        }
        benchmark::DoNotOptimize(scene->mNumMeshes);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * file.bytes));
}
BENCHMARK(BM_AssimpReadFile)->Unit(benchmark::kMillisecond);

// The topology of the 200,000 triangles as the OBJ reading gives them, a vertex per corner:
// range(0) 1 welded, 0 by vertex index.
void BM_Topology(benchmark::State& state) {
    Mesh mesh;
    std::string error;
    if (!import::ReadModel(TorusFile(400, 250).path.c_str(), mesh, &error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    for (auto _ : state) {
        if (state.range(0) == 1) {
            benchmark::DoNotOptimize(BuildWeldedTopology(mesh).faces);
        } else {
            benchmark::DoNotOptimize(mesh.BuildTopology());
        }
    }
    state.counters["edges"] = static_cast<double>(mesh.edges.size());
}
BENCHMARK(BM_Topology)->ArgName("welded")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], kReadOnce) == 0) {
        return ReadOnce(argv[2], std::strcmp(argv[3], "1") == 0);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
