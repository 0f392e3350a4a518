// demo-fps: frames per second of the demonstration through its real start-up (no settings
// dialog) under the SDL video driver that is set, for side-by-side runs with another engine.
// Prints one line: frames=N seconds=S fps=F mode=shadows-on|shadows-off passes=1|2 method=M
#include <GL/gl.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "demo/Composition.h"
#include "demo/FrameRendering.h"
#include "demo/GLWindow.h"
#include "demo/MainLoop.h"
#include "demo/RenderOptions.h"
#include "demo/ShadowCounting.h"
#include "demo/Startup.h"
#include "platform/Messages.h"

namespace {

int Usage() {
    std::fprintf(stderr,
                 "usage: demo-fps --shadows on|off [--frames N] [--warmup N] [--passes 1|2]\n"
                 "                [--method auto|pass|fail] [--camera X,Y,Z,YAW,PITCH]\n"
                 "(--camera as shadow-capture takes it: 0,2,10,0,0 is the start view)\n");
    return 2;
}

bool ParseCamera(const char* text, float camera[5]) {
    return std::sscanf(text, "%f,%f,%f,%f,%f", &camera[0], &camera[1], &camera[2], &camera[3],
                       &camera[4]) == 5 &&
           camera[4] >= -90.0f && camera[4] <= 90.0f;
}

bool ParseCount(const char* text, int& value) {
    char* end = nullptr;
    const long v = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || v < 0 || v > 1000000) return false;
    value = static_cast<int>(v);
    return true;
}

// Frames run as the main loop runs them: any waiting message first, else a frame step.
bool Step() {
    platform::Message message;
    while (platform::PeekMessage(message)) {
        if (message.kind == platform::MessageKind::Quit) return false;
        platform::DispatchMessage(message);
    }
    FrameStep();
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    bool shadows = true;
    int frames = 600;
    int warmup = 60;
    int passes = 2;
    ShadowMethod method = ShadowMethod::Automatic;
    bool placeCamera = false;
    float camera[5] = {0, 2, 10, 0, 0};
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        if (i + 1 >= argc) return Usage();
        const char* value = argv[++i];
        if (option == "--shadows" && (!std::strcmp(value, "on") || !std::strcmp(value, "off"))) {
            shadows = !std::strcmp(value, "on");
        } else if (option == "--frames" && ParseCount(value, frames) && frames > 0) {
        } else if (option == "--warmup" && ParseCount(value, warmup)) {
        } else if (option == "--passes" && (!std::strcmp(value, "1") || !std::strcmp(value, "2"))) {
            passes = value[0] - '0';
        } else if (option == "--method" && !std::strcmp(value, "auto")) {
            method = ShadowMethod::Automatic;
        } else if (option == "--method" && !std::strcmp(value, "pass")) {
            method = ShadowMethod::DepthPass;
        } else if (option == "--method" && !std::strcmp(value, "fail")) {
            method = ShadowMethod::DepthFail;
        } else if (option == "--camera" && ParseCamera(value, camera)) {
            placeCamera = true;
        } else {
            return Usage();
        }
    }

    const auto start = std::chrono::steady_clock::now();
    if (!OpenWindow(700, 500, 32, false, 1) || !InitGL()) {
        std::fprintf(stderr, "demo-fps: the demonstration did not start (is data/ here?)\n");
        mainWindow.Destroy();
        return 1;
    }
    // Shadows on as the V key leaves them.
    if (shadows) {
        keyStates[int{'V'}] = 1;
    }
    if (passes == 1 && !SingleStencilPassAvailable()) {
        std::fprintf(stderr, "demo-fps: the driver has no separate stencil operations\n");
        mainWindow.Destroy();
        return 1;
    }
    if (passes == 1) stencilPasses = StencilPasses::One;
    shadowMethod = method;
    if (placeCamera) PlaceFreeCamera(camera[0], camera[1], camera[2], camera[3], camera[4]);
    if (!Step()) return 1;
    glFinish();
    const double firstFrame =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    for (int i = 1; i < warmup; ++i) {
        if (!Step()) return 1;
    }
    glFinish();
    const auto timed = std::chrono::steady_clock::now();
    for (int i = 0; i < frames; ++i) {
        if (!Step()) return 1;
    }
    glFinish();
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - timed).count();
    std::fprintf(stderr, "demo-fps: first frame after %.3f s; %s\n", firstFrame,
                 reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
    std::printf("frames=%d seconds=%.4f fps=%.2f mode=shadows-%s passes=%d method=%s\n", frames,
                seconds, frames / seconds, renderOptions.shadows ? "on" : "off",
                stencilPasses == StencilPasses::One ? 1 : 2, ShadowMethodName(shadowMethod));
    mainWindow.Destroy();
    return renderOptions.shadows == shadows ? 0 : 1;
}
