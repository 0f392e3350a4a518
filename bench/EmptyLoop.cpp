// The frame loop with nothing to draw: how fast clear and swap run headless, and what one turn
// of the loop (a poll that finds nothing, then FrameStep) adds to the bare clear and swap.
// Offscreen, the swap of a pbuffer does not wait for the frame, so every iteration ends with
// glFinish: the figures are frames actually rendered, not commands queued.
// Run with SDL_VIDEODRIVER=offscreen (set here unless the environment names a driver).
#include <GL/gl.h>
#include <benchmark/benchmark.h>

#include <cstdio>

#include "demo/GLWindow.h"
#include "demo/MainLoop.h"
#include "platform/Messages.h"
#include "platform/OffscreenContext.h"
#include "platform/Window.h"

namespace {

bool OpenMainWindow(benchmark::State& state, int width, int height) {
    if (!mainWindow.Create("OpenGL Window", width, height, 32, false)) {
        state.SkipWithError("no GL window");
        return false;
    }
    glClearColor(0.1f, 0.3f, 0.5f, 1.0f);
    return true;
}

void Drain() {
    platform::Message message;
    while (platform::PeekMessage(message)) platform::DispatchMessage(message);
}

// The floor: glClear and the buffer swap alone.
void BM_ClearAndSwap(benchmark::State& state) {
    if (!OpenMainWindow(state, static_cast<int>(state.range(0)), static_cast<int>(state.range(1))))
        return;
    Drain();
    for (auto _ : state) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        platform::SwapBuffers(mainWindow.deviceContext);
        glFinish();
    }
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    mainWindow.Destroy();
}

// One turn of the main loop with an empty queue: the poll, then FrameStep with its timing.
void BM_EmptyLoopTurn(benchmark::State& state) {
    if (!OpenMainWindow(state, static_cast<int>(state.range(0)), static_cast<int>(state.range(1))))
        return;
    Drain();
    platform::Message message;
    for (auto _ : state) {
        if (platform::PeekMessage(message)) {
            platform::DispatchMessage(message);
        } else {
            FrameStep();
        }
        glFinish();
    }
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    mainWindow.Destroy();
}

BENCHMARK(BM_ClearAndSwap)->Args({700, 500})->Args({64, 64})->UseRealTime();
BENCHMARK(BM_EmptyLoopTurn)->Args({700, 500})->Args({64, 64})->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    platform::UseOffscreenDriver();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
