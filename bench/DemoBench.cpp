// The demonstration's costs at 700 x 500 through the real start-up (all but the settings
// dialog): a frame with shadows off and on (both ways of counting the volume walls), the time
// from start to the first frame on screen, and one silhouette search of the fighter. Every
// frame iteration ends with glFinish, so the figures are frames rendered, not commands queued.
// Runs under whatever SDL video driver is set; the offscreen one when none is.
#include <GL/gl.h>
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "bench/LargeModel.h"
#include "demo/Composition.h"
#include "demo/FrameRendering.h"
#include "demo/GLWindow.h"
#include "demo/MainLoop.h"
#include "demo/RenderOptions.h"
#include "demo/Startup.h"
#include "platform/Cursor.h"
#include "platform/Messages.h"
#include "platform/OffscreenContext.h"
#include "tests/demo/ProgramState.h"

namespace {

constexpr int kWidth = 700;
constexpr int kHeight = 500;

void Drain() {
    platform::Message message;
    while (platform::PeekMessage(message)) platform::DispatchMessage(message);
}

bool StartUp(benchmark::State& state, const std::string& model = "") {
    demotest::ResetProgramState();
    modelPath = model;
    if (!OpenWindow(kWidth, kHeight, 32, false, 1) || !InitGL()) {
        state.SkipWithError("the demonstration did not start");
        mainWindow.Destroy();
        return false;
    }
    Drain();
    return true;
}

void ShutDown() {
    mainWindow.Destroy();
    Drain();
    platform::ShowCursor(true);
}

// range(0): shadows 0 off / 1 on; range(1): volume walls in 2 passes, 1, or 0 for automatic.
void BM_Frame(benchmark::State& state) {
    if (!StartUp(state)) return;
    renderOptions.shadows = state.range(0) != 0;
    if (renderOptions.shadows) clearMask |= GL_STENCIL_BUFFER_BIT;
    if (state.range(1) == 1 && !shadowRenderer.ContextCapabilities().separateStencil) {
        state.SkipWithError("no separate stencil operations");
        ShutDown();
        return;
    }
    shadowRenderer.options.passes = state.range(1) == 1   ? render::StencilPasses::One
                                    : state.range(1) == 2 ? render::StencilPasses::Two
                                                          : render::StencilPasses::Automatic;
    for (int i = 0; i < 10; ++i) FrameStep();  // warm-up: silhouettes found, caches filled
    glFinish();
    for (auto _ : state) {
        FrameStep();
        glFinish();
    }
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    ShutDown();
    shadowRenderer.options.passes = render::StencilPasses::Automatic;
}
BENCHMARK(BM_Frame)
    ->ArgNames({"shadows", "passes"})
    ->Args({0, 2})
    ->Args({1, 2})
    ->Args({1, 1})
    ->Args({1, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// A shadowed frame from the start view (eye outside every volume) and from inside the fighter's
// volume, looking down at its shadow; range(1): counted automatically (0), depth-pass only (1)
// or depth-fail only (2).
void BM_ShadowedView(benchmark::State& state) {
    if (!StartUp(state)) return;
    renderOptions.shadows = true;
    clearMask |= GL_STENCIL_BUFFER_BIT;
    if (state.range(0) == 1) PlaceFreeCamera(-3.32f, -2.46f, -2.77f, 0.0f, 60.0f);
    const render::CountingMethod methods[] = {render::CountingMethod::Automatic,
                                              render::CountingMethod::DepthPass,
                                              render::CountingMethod::DepthFail};
    shadowRenderer.options.method = methods[state.range(1)];
    for (int i = 0; i < 10; ++i) FrameStep();
    glFinish();
    for (auto _ : state) {
        FrameStep();
        glFinish();
    }
    state.counters["fail_casters"] = frameStatistics.depthFailCasters;
    ShutDown();
}
BENCHMARK(BM_ShadowedView)
    ->ArgNames({"inside", "method"})
    ->Args({0, 0})
    ->Args({0, 1})
    ->Args({1, 0})
    ->Args({1, 1})
    ->Args({1, 2})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// A shadowed frame with N casters: the fighter, the box and N - 2 more fighters in a row along
// +x (most of them out of view, whose volumes are then left out), light still or turning.
void BM_ManyCasters(benchmark::State& state) {
    if (!StartUp(state)) return;
    renderOptions.shadows = true;
    clearMask |= GL_STENCIL_BUFFER_BIT;
    AddFighterRow(static_cast<int>(state.range(0)) - 1);
    renderOptions.animateLight = state.range(1) != 0;
    for (int i = 0; i < 10; ++i) FrameStep();
    glFinish();
    for (auto _ : state) {
        FrameStep();
        glFinish();
    }
    state.counters["casters"] = static_cast<double>(shadowRenderer.Casters().size());
    ShutDown();
}
BENCHMARK(BM_ManyCasters)
    ->ArgNames({"fighters", "turning"})
    ->Args({1, 0})
    ->Args({4, 0})
    ->Args({16, 0})
    ->Args({64, 0})
    ->Args({64, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The large model of demo-fps --model, written once: a 200,000-triangle torus, closed (counted
// from its silhouette) or cut open (counted by its face volumes).
std::string torusPaths[2];  // removed at the end; empty until written

const std::string& TorusFile(bool open) {
    std::string& path = torusPaths[open];
    if (path.empty()) {
        path = (std::filesystem::temp_directory_path() /
                ("sv-bench-torus-" + std::to_string(getpid()) + (open ? "-open.obj" : ".obj")))
                   .string();
        std::string error;
        if (!bench::WriteTorusObj(path, 500, 200, open, error))
            std::fprintf(stderr, "%s\n", error.c_str());
    }
    return path;
}

// A shadowed frame from the start view with the light turning (the S key): range(0) the fighter
// (0), the closed torus (1) or the open one (2) in the fighter's place.
void BM_ModelFrame(benchmark::State& state) {
    const std::string model = state.range(0) == 0 ? "" : TorusFile(state.range(0) == 2);
    if (!StartUp(state, model)) return;
    if (!modelError.empty()) {
        state.SkipWithError(modelError.c_str());
        ShutDown();
        return;
    }
    renderOptions.shadows = true;
    renderOptions.animateLight = true;
    clearMask |= GL_STENCIL_BUFFER_BIT;
    for (int i = 0; i < 10; ++i) FrameStep();
    glFinish();
    for (auto _ : state) {
        FrameStep();
        glFinish();
    }
    state.counters["faces"] = static_cast<double>(fighterMesh.faces.size());
    state.counters["walls"] = frameStatistics.walls;
    ShutDown();
}
BENCHMARK(BM_ModelFrame)
    ->ArgNames({"model"})
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// From opening the window to the first frame swapped: textures, splash, render state, scene
// composition with both mesh files, display lists, light, then one frame.
void BM_StartToFirstFrame(benchmark::State& state) {
    for (auto _ : state) {
        demotest::ResetProgramState();
        if (!OpenWindow(kWidth, kHeight, 32, false, 1) || !InitGL()) {
            state.SkipWithError("the demonstration did not start");
            mainWindow.Destroy();
            return;
        }
        Drain();
        FrameStep();
        glFinish();
        state.PauseTiming();
        ShutDown();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_StartToFirstFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

// One recomputation of the fighter's silhouette, as every animation step costs it.
void BM_FighterSilhouette(benchmark::State& state) {
    if (!StartUp(state)) return;
    for (auto _ : state) {
        fighterMesh.FindSilhouette(sceneLight);
        benchmark::DoNotOptimize(fighterMesh.silhouette.size());
    }
    state.counters["edges"] = static_cast<double>(fighterMesh.edges.size());
    state.counters["silhouette"] = static_cast<double>(fighterMesh.silhouette.size());
    ShutDown();
}
BENCHMARK(BM_FighterSilhouette)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    platform::UseOffscreenDriver();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    for (const std::string& path : torusPaths) {
        if (!path.empty()) std::filesystem::remove(path);
    }
    return 0;
}
