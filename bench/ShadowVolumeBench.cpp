// Silhouette search on large closed meshes, and the cost of drawing the volume walls per
// silhouette edge on the offscreen GL. Run with --benchmark_repetitions and read the medians.
#include <GL/gl.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>

#include "mesh/Mesh.h"
#include "platform/OffscreenContext.h"
#include "scene/Light.h"

namespace {

// A closed, consistently wound torus of rings x sides quads (two triangles each) on shared
// vertices: 3 * rings * sides edges, every one between two faces.
void MakeTorus(Mesh& mesh, int rings, int sides) {
    const float pi = 3.14159265f;
    mesh.Reset();
    mesh.vertices.resize(static_cast<std::size_t>(rings) * sides);
    for (int i = 0; i < rings; ++i) {
        const float u = 2 * pi * i / rings;
        for (int j = 0; j < sides; ++j) {
            const float v = 2 * pi * j / sides;
            const float r = 2 + 0.7f * std::cos(v);
            mesh.vertices[i * sides + j].position.Set(r * std::cos(u), 0.7f * std::sin(v),
                                                      -r * std::sin(u));
        }
    }
    auto at = [&](int i, int j) {
        return static_cast<std::uint32_t>((i % rings) * sides + (j % sides));
    };
    for (int i = 0; i < rings; ++i) {
        for (int j = 0; j < sides; ++j) {
            const std::uint32_t a = at(i, j), b = at(i + 1, j), c = at(i + 1, j + 1),
                                d = at(i, j + 1);
            mesh.faces.push_back(Face{a, b, c});
            mesh.faces.push_back(Face{a, c, d});
        }
    }
    for (const Face& f : mesh.faces) {
        const Vec3& p = mesh.vertices[f.vertex0].position;
        const Vec3& q = mesh.vertices[f.vertex1].position;
        const Vec3& r = mesh.vertices[f.vertex2].position;
        const Vec3 e1(q.x - p.x, q.y - p.y, q.z - p.z), e2(r.x - p.x, r.y - p.y, r.z - p.z);
        mesh.faceNormals.emplace_back(e1.y * e2.z - e1.z * e2.y, e1.z * e2.x - e1.x * e2.z,
                                      e1.x * e2.y - e1.y * e2.x);
    }
    mesh.BuildTopology();
}

Light DiagonalLight() {
    Light light;
    light.SetPosition(0.5541f, 0.6926f, 0.4618f, false);
    return light;
}

// About 1M edges at the default argument (577 x 577 quads).
void BM_FindSilhouette(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    static Mesh mesh;
    if (mesh.faces.size() != static_cast<std::size_t>(2 * n * n)) MakeTorus(mesh, n, n);
    Light light = DiagonalLight();
    for (auto _ : state) {
        mesh.FindSilhouette(light);
        benchmark::DoNotOptimize(mesh.silhouetteCount);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * mesh.edgeCount);
    state.counters["edges"] = mesh.edgeCount;
    state.counters["silhouette"] = mesh.silhouetteCount;
}
BENCHMARK(BM_FindSilhouette)->Arg(64)->Arg(577)->Unit(benchmark::kMillisecond);

// The same search done the plain way, two dot products at every edge, for the ratio.
void BM_FindSilhouettePerEdge(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    static Mesh mesh;
    if (mesh.faces.size() != static_cast<std::size_t>(2 * n * n)) MakeTorus(mesh, n, n);
    const Vec3 l(-0.5541f, -0.6926f, -0.4618f);
    for (auto _ : state) {
        std::uint32_t count = 0;
        for (const Edge& e : mesh.edges) {
            const Vec3& n0 = mesh.faceNormals[e.face0];
            const Vec3& n1 = mesh.faceNormals[e.face1];
            const float d0 = l.x * n0.x + l.y * n0.y + l.z * n0.z;
            const float d1 = l.x * n1.x + l.y * n1.y + l.z * n1.z;
            if (d0 * d1 < 0.0f) {
                Edge& s = mesh.silhouette[count++];
                s.vertex0 = d0 > 0.0f ? e.vertex0 : e.vertex1;
                s.vertex1 = d0 > 0.0f ? e.vertex1 : e.vertex0;
            }
        }
        mesh.silhouetteCount = count;
        benchmark::DoNotOptimize(count);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * mesh.edgeCount);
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
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * mesh.silhouetteCount);
    state.counters["silhouette"] = mesh.silhouetteCount;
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
