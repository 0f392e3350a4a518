// Edge matching and mesh file reading. Meshes are closed grids on a torus (every edge between
// two faces, faces in grid order), the shape of a real model's topology; one variant shuffles
// the faces to show the cost of a mesh without locality.
//
//   mesh_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <random>
#include <string>

#include "mesh/Mesh.h"
#include "tests/support/EdgeOracle.h"

// Heap accounting for the extra-memory figure: every allocation of the process is counted.
namespace {
std::atomic<std::size_t> heapNow{0};
std::atomic<std::size_t> heapPeak{0};

void* Allocate(std::size_t size) {
    void* p = std::malloc(size == 0 ? 1 : size);
    if (p == nullptr) throw std::bad_alloc();
    const std::size_t now = heapNow += malloc_usable_size(p);
    std::size_t peak = heapPeak.load();
    while (now > peak && !heapPeak.compare_exchange_weak(peak, now)) {
    }
    return p;
}

void Release(void* p) {
    if (p == nullptr) return;
    heapNow -= malloc_usable_size(p);
    std::free(p);
}
}  // namespace

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void operator delete(void* p) noexcept { Release(p); }
void operator delete[](void* p) noexcept { Release(p); }
void operator delete(void* p, std::size_t) noexcept { Release(p); }
void operator delete[](void* p, std::size_t) noexcept { Release(p); }

namespace {

// A rows x columns grid wrapped into a torus: 2 * rows * columns faces, closed, shared vertices.
Mesh TorusGrid(std::int64_t faceTarget, bool shuffled) {
    const std::uint32_t rows =
        std::max<std::uint32_t>(3, std::uint32_t(std::sqrt(faceTarget / 2.0)));
    const std::uint32_t columns =
        std::max<std::uint32_t>(3, std::uint32_t((faceTarget / 2 + rows - 1) / rows));
    Mesh mesh;
    mesh.vertices.resize(std::size_t(rows) * columns);
    for (std::uint32_t r = 0; r < rows; ++r) {
        for (std::uint32_t c = 0; c < columns; ++c) {
            const float u = 6.2831853f * c / columns;
            const float v = 6.2831853f * r / rows;
            Vertex& vertex = mesh.vertices[r * columns + c];
            vertex.position.Set((2 + std::cos(v)) * std::cos(u), std::sin(v),
                                (2 + std::cos(v)) * std::sin(u));
            vertex.texCoord[0] = float(c) / columns;
            vertex.texCoord[1] = float(r) / rows;
        }
    }
    for (std::uint32_t r = 0; r < rows; ++r) {
        for (std::uint32_t c = 0; c < columns; ++c) {
            const std::uint32_t a = r * columns + c;
            const std::uint32_t b = r * columns + (c + 1) % columns;
            const std::uint32_t d = ((r + 1) % rows) * columns + c;
            const std::uint32_t e = ((r + 1) % rows) * columns + (c + 1) % columns;
            mesh.faces.push_back({a, d, e});
            mesh.faces.push_back({a, e, b});
        }
    }
    if (shuffled) std::shuffle(mesh.faces.begin(), mesh.faces.end(), std::mt19937(1));
    mesh.faceNormals.assign(mesh.faces.size(), Vec3(0, 1, 0));
    return mesh;
}

void BM_BuildTopology(benchmark::State& state, bool shuffled) {
    const Mesh source = TorusGrid(state.range(0), shuffled);
    std::size_t extraPeak = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Mesh mesh = source;  // fresh: no edge, silhouette or unlit storage to reuse
        const std::size_t before = heapNow.load();
        heapPeak = before;
        state.ResumeTiming();
        benchmark::DoNotOptimize(mesh.BuildTopology());
        state.PauseTiming();
        extraPeak = std::max(extraPeak, heapPeak.load() - before);
        state.ResumeTiming();
    }
    const double faces = double(source.faces.size());
    state.counters["faces"] = faces;
    state.counters["ns_per_face"] = benchmark::Counter(
        faces, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    // Includes the edges (24 bytes a face on a closed mesh); searches size their own results.
    state.counters["peak_bytes_per_face"] = double(extraPeak) / faces;
}

void BM_PairwiseScan(benchmark::State& state) {
    const Mesh source = TorusGrid(state.range(0), false);
    for (auto _ : state) benchmark::DoNotOptimize(testsupport::OracleEdges(source.faces));
    state.counters["faces"] = double(source.faces.size());
}

void BM_Load(benchmark::State& state) {
    const std::string path =
        (std::filesystem::temp_directory_path() / "sv-mesh-bench-load.sos").string();
    Mesh source = TorusGrid(state.range(0), false);
    source.BuildTopology();
    if (!source.Save(path.c_str())) {
        state.SkipWithError("cannot write the benchmark's mesh file");
        return;
    }
    const auto bytes = std::filesystem::file_size(path);
    Mesh mesh;
    for (auto _ : state) {
        if (!mesh.Load(path.c_str())) state.SkipWithError("load failed");
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(bytes));
    state.counters["faces"] = double(source.faces.size());
    std::filesystem::remove(path);
}

BENCHMARK_CAPTURE(BM_BuildTopology, grid, false)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_BuildTopology, shuffled, true)->Arg(1000000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PairwiseScan)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
// A single pass takes tens of seconds: measured once.
BENCHMARK(BM_PairwiseScan)
    ->Arg(100000)
    ->Iterations(1)
    ->Repetitions(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Load)->Arg(1000000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
