// Silhouette search on large closed meshes, and the cost of drawing the volume walls per
// silhouette edge on the offscreen GL. Run with --benchmark_repetitions and read the medians.
#include <GL/gl.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

#include "mesh/Mesh.h"
#include "platform/OffscreenContext.h"
#include "scene/Light.h"
#include "tests/mesh/Torus.h"

namespace {

using shadowtests::MakeTorus;

Light DiagonalLight() {
    Light light;
    light.SetPosition(0.5541f, 0.6926f, 0.4618f, false);
    return light;
}

// 299,568 edges at 316 (a torus of 200,000 faces, as the large-model frames show), about 1M at
// 577 (577 x 577 quads).
void BM_FindSilhouette(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    static Mesh mesh;
    if (mesh.faces.size() != static_cast<std::size_t>(2 * n * n)) MakeTorus(mesh, n, n);
    Light light = DiagonalLight();
    for (auto _ : state) {
        mesh.FindSilhouette(light);
        benchmark::DoNotOptimize(mesh.silhouette.size());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * mesh.edges.size()));
    state.counters["edges"] = static_cast<double>(mesh.edges.size());
    state.counters["silhouette"] = static_cast<double>(mesh.silhouette.size());
}
BENCHMARK(BM_FindSilhouette)->Arg(64)->Arg(316)->Arg(577)->Unit(benchmark::kMillisecond);

// The same search done the plain way, two dot products at every edge, for the ratio.
void BM_FindSilhouettePerEdge(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    static Mesh mesh;
    if (mesh.faces.size() != static_cast<std::size_t>(2 * n * n)) MakeTorus(mesh, n, n);
    const Vec3 l(-0.5541f, -0.6926f, -0.4618f);
    std::vector<Edge> silhouette(mesh.edges.size());
    for (auto _ : state) {
        std::uint32_t count = 0;
        for (const Edge& e : mesh.edges) {
            const Vec3& n0 = mesh.faceNormals[e.face0];
            const Vec3& n1 = mesh.faceNormals[e.face1];
            const float d0 = l.x * n0.x + l.y * n0.y + l.z * n0.z;
            const float d1 = l.x * n1.x + l.y * n1.y + l.z * n1.z;
            if (d0 * d1 < 0.0f) {
                Edge& s = silhouette[count++];
                s.vertex0 = d0 > 0.0f ? e.vertex0 : e.vertex1;
                s.vertex1 = d0 > 0.0f ? e.vertex1 : e.vertex0;
            }
        }
        benchmark::DoNotOptimize(count);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * mesh.edges.size()));
}
BENCHMARK(BM_FindSilhouettePerEdge)->Arg(64)->Arg(577)->Unit(benchmark::kMillisecond);

// Both stencil passes of a frame, as the renderer issues them, finished with glFinish so the
// rasteriser's share is counted; reported per silhouette edge (each drawn twice).
void BM_DrawShadowVolume(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    Mesh mesh;
    MakeTorus(mesh, n, n);
    Light light = DiagonalLight();
    mesh.FindSilhouette(light);

    glViewport(0, 0, 256, 256);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glFrustum(-1, 1, -1, 1, 1, 100);
    glMatrixMode(GL_MODELVIEW);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    glEnable(GL_STENCIL_TEST);
    glStencilFunc(GL_ALWAYS, 0, 0xff);
    glDepthMask(GL_FALSE);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    for (auto _ : state) {
        glClear(GL_STENCIL_BUFFER_BIT);
        glCullFace(GL_BACK);
        glStencilOp(GL_KEEP, GL_KEEP, GL_INCR);
        glLoadIdentity();
        glTranslatef(0, 0, -12);
        mesh.DrawShadowVolume(15);
        glCullFace(GL_FRONT);
        glStencilOp(GL_KEEP, GL_KEEP, GL_DECR);
        glLoadIdentity();
        glTranslatef(0, 0, -12);
        mesh.DrawShadowVolume(15);
        glFinish();
    }
    glDepthMask(GL_TRUE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * mesh.silhouette.size()));
    state.counters["silhouette"] = static_cast<double>(mesh.silhouette.size());
}
// llvmpipe rasterises on its own threads, so wall time is the honest measure here.
BENCHMARK(BM_DrawShadowVolume)
    ->Arg(32)
    ->Arg(128)
    ->Arg(512)
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    platform::UseOffscreenDriver();
    platform::OffscreenContext context;
    if (!context.Open(256, 256)) {
        std::fprintf(stderr, "shadows_bench: no offscreen GL context\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
