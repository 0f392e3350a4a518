// shadow-capture: runs the demonstration's real start-up (all but the settings dialog) and a
// few frames with a fixed frame time and scripted key presses, then writes the last frame.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "demo/Composition.h"
#include "demo/FrameRendering.h"
#include "demo/GLWindow.h"
#include "demo/Lights.h"
#include "demo/MainLoop.h"
#include "demo/RenderOptions.h"
#include "demo/Startup.h"
#include "platform/Clock.h"
#include "platform/MessageBox.h"
#include "platform/Messages.h"
#include "platform/OffscreenContext.h"
#include "tools/capture/FrameTarget.h"
#include "tools/capture/ImageFiles.h"
#include "tools/capture/Options.h"

namespace {

std::uint32_t clockNow = 0;
std::uint32_t ReadClock() { return clockNow; }

// Hands waiting messages to their procedures, as the main loop does. False once the quit
// message has come (the window was closed).
bool PumpMessages() {
    platform::Message message;
    while (platform::PeekMessage(message)) {
        if (message.kind == platform::MessageKind::Quit) return false;
        platform::DispatchMessage(message);
    }
    return true;
}

// A key press as the window system delivers it, straight to the GL window's procedure.
void SendKey(platform::MessageKind kind, int key) {
    platform::Message message{};
    message.kind = kind;
    message.window = mainWindow.window;
    message.key = key;
    platform::DispatchMessage(message);
}

int Fail(const std::string& reason) {
    std::fprintf(stderr, "shadow-capture: %s\n", reason.c_str());
    return 1;
}

int Capture(const capture::Options& options) {
    platform::SetClockOverride(ReadClock);
    modelPath = options.model;
    if (!OpenWindow(options.width, options.height, 32, false, 1)) {
        mainWindow.Destroy();
        return Fail("the window could not be opened");
    }
    if (!InitGL()) {
        platform::ShowMessageBox(mainWindow.window, "Failed to initialize!", "ERROR",
                                 platform::MessageBoxButtons::Ok, platform::MessageBoxIcon::None);
        mainWindow.Destroy();
        return Fail("start-up failed (run it where data/ holds the demonstration's files)");
    }
    // The demonstration shows the fighter in place of a model it cannot read and runs on; the
    // tool still writes that frame but fails, since it was not asked for the fighter.
    const bool modelRefused = !modelError.empty();
    if (!PumpMessages() || !mainWindow.active) {
        mainWindow.Destroy();
        return Fail("the window was closed or is not active");
    }

    referenceFrames = options.reference;
    if (!options.lights.empty()) UseLights(options.lights);
    if (options.placeCamera) {
        const float* c = options.camera;
        PlaceFreeCamera(c[0], c[1], c[2], c[3], c[4]);
    }
    render::Options& counting = shadowRenderer.options;
    counting.method = options.method == 'p'   ? render::CountingMethod::DepthPass
                      : options.method == 'f' ? render::CountingMethod::DepthFail
                                              : render::CountingMethod::Automatic;
    if (options.passes == 1) {
        if (!shadowRenderer.ContextCapabilities().separateStencil) {
            mainWindow.Destroy();
            return Fail(
                "--passes 1: this OpenGL has no separate front and back stencil operations");
        }
        counting.passes = render::StencilPasses::One;
    }
    if (options.passes == 2) counting.passes = render::StencilPasses::Two;

    std::string error;
    capture::FrameTarget target;
    if (!target.Create(mainWindow.width, mainWindow.height, error)) {
        mainWindow.Destroy();
        return Fail(error);
    }

    // Every frame, the first one included, is stepped by the same time.
    RestartFrameTimer();
    frameTime = static_cast<std::uint32_t>(options.frameMs);
    for (int frame = 0; frame < options.frames; ++frame) {
        if (!PumpMessages()) {
            target.Release();
            mainWindow.Destroy();
            return Fail("the window was closed before the last frame");
        }
        const bool press = static_cast<std::size_t>(frame) < options.keys.size();
        const int key = press ? options.keys[static_cast<std::size_t>(frame)] : 0;
        if (press) SendKey(platform::MessageKind::KeyDown, key);
        clockNow += static_cast<std::uint32_t>(options.frameMs);
        FrameStep();
        if (press) SendKey(platform::MessageKind::KeyUp, key);
    }

    const std::vector<std::uint8_t> rgb = target.ReadRGB();
    // Known only now: the keys may have added lights (+) to those of --light.
    const std::size_t lightTotal = std::max<std::size_t>(shadowRenderer.Lights().size(), 1);
    const bool lightNamed = static_cast<std::size_t>(options.stencilLight) < lightTotal;
    // With several lights a frame leaves only the last one's counts.
    if (lightNamed && lightTotal > 1 && renderOptions.shadows) {
        shadowRenderer.CountLightAgain(static_cast<std::size_t>(options.stencilLight));
    }
    const std::vector<std::uint8_t> stencil = target.ReadStencil();
    const int width = mainWindow.width;
    const int height = mainWindow.height;
    target.Release();
    mainWindow.Destroy();
    platform::SetClockOverride(nullptr);

    if (!lightNamed) {
        std::fprintf(stderr, "shadow-capture: --stencil-light: %d names no light of %zu\n",
                     options.stencilLight, lightTotal);
        return 2;
    }
    if (!capture::WritePng(options.out, rgb, width, height, error)) return Fail(error);
    if (!options.stencil.empty() &&
        !capture::WritePgm(options.stencil, stencil, width, height, error)) {
        return Fail(error);
    }
    if (modelRefused)
        return Fail("--model: the model could not be read; the frame shows the fighter");
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    capture::Options options;
    std::string error;
    if (!capture::ParseOptions(argc, argv, options, error)) {
        std::fprintf(stderr, "shadow-capture: %s\n%s", error.c_str(), capture::Usage());
        return 2;
    }
    if (options.help) {
        std::fputs(capture::Usage(), stdout);
        return 0;
    }
    // Headless unless there is a display to show the window on.
    if (std::getenv("DISPLAY") == nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr) {
        platform::UseOffscreenDriver();
    }
    return Capture(options);
}
