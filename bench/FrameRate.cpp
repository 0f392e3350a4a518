// demo-fps: frames per second of the demonstration through its real start-up (no settings
// dialog) under the SDL video driver that is set, for side-by-side runs with another engine.
// Prints one line: frames=N seconds=S fps=F mode=shadows-on|shadows-off passes=auto|1|2 method=M
#include <GL/gl.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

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
    std::fprintf(
        stderr,
        "usage: demo-fps --shadows on|off [--frames N] [--warmup N] [--passes auto|1|2]\n"
        "                [--method auto|pass|fail] [--camera X,Y,Z,YAW,PITCH]\n"
        "                [--size WxH] [--turn] [--reference] [--casters N] [--model FILE]\n"
        "--camera as shadow-capture takes it (0,2,10,0,0 is the start view); --turn sets\n"
        "the light turning (the S key); --reference draws by the literal steps; --casters\n"
        "adds N - 1 more fighters in a row, 5 units apart along x; --model shows FILE in\n"
        "the fighter's place, as shadow-volumes --model does\n");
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
    int passes = 0;  // auto
    ShadowMethod method = ShadowMethod::Automatic;
    bool placeCamera = false;
    float camera[5] = {0, 2, 10, 0, 0};
    int width = 700;
    int height = 500;
    bool turn = false;
    bool reference = false;
    int casters = 1;
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        if (option == "--turn") {
            turn = true;
            continue;
        }
        if (option == "--reference") {
            reference = true;
            continue;
        }
        if (i + 1 >= argc) return Usage();
        const char* value = argv[++i];
        if (option == "--shadows" && (!std::strcmp(value, "on") || !std::strcmp(value, "off"))) {
            shadows = !std::strcmp(value, "on");
        } else if (option == "--frames" && ParseCount(value, frames) && frames > 0) {
        } else if (option == "--warmup" && ParseCount(value, warmup)) {
        } else if (option == "--passes" && !std::strcmp(value, "auto")) {
            passes = 0;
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
        } else if (option == "--size" && std::sscanf(value, "%dx%d", &width, &height) == 2 &&
                   width > 0 && height > 0 && width <= 8192 && height <= 8192) {
        } else if (option == "--casters" && ParseCount(value, casters) && casters >= 1 &&
                   casters <= 1024) {
        } else if (option == "--model" && value[0] != '\0') {
            modelPath = value;
        } else {
            return Usage();
        }
    }

    const auto start = std::chrono::steady_clock::now();
    if (!OpenWindow(width, height, 32, false, 1) || !InitGL() || !modelError.empty()) {
        std::fprintf(stderr, "demo-fps: the demonstration did not start (is data/ here?)\n");
        mainWindow.Destroy();
        return 1;
    }
    // Shadows on as the V key leaves them, the light turning as S leaves it.
    if (shadows) {
        keyStates[int{'V'}] = 1;
    }
    renderOptions.animateLight = turn;
    referenceFrames = reference;
    AddFighterRow(casters - 1);
    if (passes == 1 && !SingleStencilPassAvailable()) {
        std::fprintf(stderr, "demo-fps: the driver has no separate stencil operations\n");
        mainWindow.Destroy();
        return 1;
    }
    if (passes == 1) stencilPasses = StencilPasses::One;
    if (passes == 2) stencilPasses = StencilPasses::Two;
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
    std::printf(
        "frames=%d seconds=%.4f fps=%.2f mode=shadows-%s%s passes=%s method=%s size=%dx%d "
        "casters=%zu%s%s%s\n",
        frames, seconds, frames / seconds, renderOptions.shadows ? "on" : "off",
        turn ? "-turn" : "",
        stencilPasses == StencilPasses::One   ? "1"
        : stencilPasses == StencilPasses::Two ? "2"
                                              : "auto",
        ShadowMethodName(shadowMethod), mainWindow.width, mainWindow.height, shadowCasters.size(),
        reference ? " reference" : "", modelPath.empty() ? "" : " model=", modelPath.c_str());
    mainWindow.Destroy();
    return renderOptions.shadows == shadows ? 0 : 1;
}
