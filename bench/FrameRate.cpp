// demo-fps: frames per second of the demonstration through its real start-up (no settings
// dialog) under the SDL video driver that is set, for side-by-side runs with another engine.
// Prints one line: frames=N seconds=S fps=F mode=shadows-on|shadows-off passes=auto|1|2 method=M
// and the size, casters and lights it ran with.
#include <GL/gl.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "demo/Composition.h"
#include "demo/FrameRendering.h"
#include "demo/GLWindow.h"
#include "demo/Lights.h"
#include "demo/MainLoop.h"
#include "demo/RenderOptions.h"
#include "demo/Startup.h"
#include "platform/Clock.h"
#include "platform/Messages.h"

namespace {

// The stream is a parameter because --help prints to stdout and ends with 0, while Refuse prints
// to stderr.
void PrintUsage(std::FILE* out) {
    std::fputs(
        "usage: demo-fps --shadows on|off [--frames N] [--warmup N] [--passes auto|1|2]\n"
        "                [--method auto|pass|fail] [--camera X,Y,Z,YAW,PITCH]\n"
        "                [--size WxH] [--turn] [--reference] [--casters N] [--model FILE]\n"
        "                [--light KIND:...]...\n"
        "--camera as shadow-capture takes it (0,2,10,0,0 is the start view); --turn sets\n"
        "the light turning (the S key), 0.8 degrees a frame; --reference draws by the\n"
        "literal steps; --casters adds N - 1 more fighters in a row, 5 units apart along\n"
        "x; --model shows FILE in the fighter's place, as shadow-volumes --model does;\n"
        "--light, repeatable, in order (at most 8), replaces the composed light as\n"
        "shadow-capture --light does: directional:X,Y,Z, point:X,Y,Z[,RANGE] or\n"
        "spot:X,Y,Z,DX,DY,DZ,CUTOFF\n",
        out);
}

// One line naming the option and what was wrong with it, then the usage.
int Refuse(const std::string& reason) {
    std::fprintf(stderr, "demo-fps: %s\n", reason.c_str());
    PrintUsage(stderr);
    // main returns this as the exit status: 2 means a refused command line, 1 a run that failed.
    return 2;
}

// A whole decimal number within [low, high]; nothing else, not even blanks, is accepted.
bool ParseCount(const char* text, int low, int high, int& value) {
    // strtol would skip leading blanks and take a sign, so " 5", "+5" and "-5" are turned away
    // here. Empty text fails too, its first character being the terminator.
    if (!std::isdigit(static_cast<unsigned char>(text[0]))) return false;
    // strtol sets errno on overflow but does not clear it on success, so an older error would
    // otherwise refuse a good number.
    errno = 0;
    char* end = nullptr;
    const long v = std::strtol(text, &end, 10);
    // "12x" stops at the x and fails the terminator test. value is written after all tests, so a
    // refused text leaves it unchanged.
    if (errno != 0 || *end != '\0' || v < low || v > high) return false;
    value = static_cast<int>(v);
    return true;
}

// Splits at the first x: "700x500" gives "700" and "500", while "700x500x2" fails because "500x2"
// is not a whole number. width may already be changed when the height is refused.
bool ParseSize(const char* text, int& width, int& height) {
    const char* x = std::strchr(text, 'x');
    if (x == nullptr) return false;
    const std::string w(text, x);
    return ParseCount(w.c_str(), 1, 8192, width) && ParseCount(x + 1, 1, 8192, height);
}

// X,Y,Z,YAW,PITCH: five finite numbers and nothing after them, the pitch within -90 to 90.
bool ParseCamera(const char* text, float camera[5]) {
    const char* p = text;
    for (int i = 0; i < 5; ++i) {
        // strtof skips leading blanks by itself, so they have to be refused before the call.
        if (std::isspace(static_cast<unsigned char>(*p))) return false;
        char* end = nullptr;
        camera[i] = std::strtof(p, &end);
        // end == p means no number was found. The finite test refuses "inf" and "nan", which
        // strtof accepts, and values too large for a float.
        if (end == p || !std::isfinite(camera[i])) return false;
        p = end;
        // The first four numbers must be followed by a comma, which p steps over; after the fifth,
        // p has to stand on the terminator. Elements are stored as they are read, so a refusal can
        // leave camera partly overwritten.
        if (i < 4 && *p++ != ',') return false;
    }
    return *p == '\0' && camera[4] >= -90.0f && camera[4] <= 90.0f;
}

// With --turn the frames' clock advances 16 ms a frame, so that the light turns 0.8 degrees a
// frame (the S key's 0.05 a millisecond) whatever the frame rate: the sweep of the peer
// engine's --turn, and the same from run to run.
std::uint32_t steadyClock = 0;
std::uint32_t SteadyClock() { return steadyClock; }

// Frames run as the main loop runs them: any waiting message first, else a frame step.
bool Step() {
    // Advanced once per call and before the frame, so successive frames read times 16 ms apart
    // under --turn, however many messages are handled between them.
    steadyClock += 16;
    platform::Message message;
    while (platform::PeekMessage(message)) {
        // A quit request ends the run: main then returns 1 without printing a result line, since
        // the count of frames would be incomplete.
        if (message.kind == platform::MessageKind::Quit) return false;
        platform::DispatchMessage(message);
    }
    FrameStep();
    return true;
}

}  // namespace

// Reads all options before opening the window, then applies the settings that need a running
// renderer, draws the first frame and the warm-up, and times the remaining frames between two
// glFinish calls.
int main(int argc, char** argv) {
    bool shadows = true;
    int frames = 600;
    int warmup = 60;
    int passes = 0;  // auto
    render::CountingMethod method = render::CountingMethod::Automatic;
    bool placeCamera = false;
    float camera[5] = {0, 2, 10, 0, 0};
    int width = 700;
    int height = 500;
    bool turn = false;
    bool reference = false;
    int casters = 1;
    std::vector<LightSetting> lights;
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        if (option == "--help" || option == "-h") {
            PrintUsage(stdout);
            return 0;
        }
        if (option == "--turn") {
            turn = true;
            continue;
        }
        if (option == "--reference") {
            reference = true;
            continue;
        }
        // Checked before a value is taken, so that a mistyped last option is reported as unknown
        // and not as lacking a value. It also lets the final else below stand for --model.
        if (option != "--shadows" && option != "--frames" && option != "--warmup" &&
            option != "--passes" && option != "--method" && option != "--camera" &&
            option != "--size" && option != "--casters" && option != "--model" &&
            option != "--light") {
            return Refuse("unknown option \"" + option + "\"");
        }
        if (i + 1 >= argc) return Refuse(option + ": a value is missing");
        const char* value = argv[++i];
        const std::string refused = option + ": \"" + value + "\" is not ";
        if (option == "--shadows") {
            if (std::strcmp(value, "on") != 0 && std::strcmp(value, "off") != 0) {
                return Refuse(refused + "on or off");
            }
            shadows = !std::strcmp(value, "on");
        } else if (option == "--frames") {
            if (!ParseCount(value, 1, 1000000, frames)) {
                return Refuse(refused + "a whole number of 1 to 1000000");
            }
        } else if (option == "--warmup") {
            if (!ParseCount(value, 0, 1000000, warmup)) {
                return Refuse(refused + "a whole number of 0 to 1000000");
            }
        } else if (option == "--passes") {
            if (std::strcmp(value, "auto") != 0 && std::strcmp(value, "1") != 0 &&
                std::strcmp(value, "2") != 0) {
                return Refuse(refused + "auto, 1 or 2");
            }
            // The text is already known to be "auto", "1" or "2", so its first character decides:
            // '2' - '0' gives 2, and 0 stands for automatic.
            passes = value[0] == 'a' ? 0 : value[0] - '0';
        } else if (option == "--method") {
            if (!std::strcmp(value, "auto")) {
                method = render::CountingMethod::Automatic;
            } else if (!std::strcmp(value, "pass")) {
                method = render::CountingMethod::DepthPass;
            } else if (!std::strcmp(value, "fail")) {
                method = render::CountingMethod::DepthFail;
            } else {
                return Refuse(refused + "auto, pass or fail");
            }
        } else if (option == "--camera") {
            if (!ParseCamera(value, camera)) {
                return Refuse(refused + "X,Y,Z,YAW,PITCH (numbers, the pitch from -90 to 90)");
            }
            placeCamera = true;
        } else if (option == "--size") {
            if (!ParseSize(value, width, height)) {
                return Refuse(refused + "WIDTHxHEIGHT with sides 1 to 8192");
            }
        } else if (option == "--casters") {
            if (!ParseCount(value, 1, 1024, casters)) {
                return Refuse(refused + "a whole number of 1 to 1024");
            }
        } else if (option == "--light") {
            LightSetting setting;
            std::string reason;
            if (!ParseLightSetting(value, setting, reason)) return Refuse("--light: " + reason);
            if (lights.size() == std::size_t(kMaxSceneLights)) {
                return Refuse("--light: at most " + std::to_string(kMaxSceneLights) + " lights");
            }
            lights.push_back(setting);
        } else {
            // An empty modelPath means that no model was asked for, as the result line also treats
            // it, so an empty name would pass unnoticed.
            if (value[0] == '\0') return Refuse("--model: the file name is empty");
            modelPath = value;
        }
    }

    const auto start = std::chrono::steady_clock::now();
    // InitGL runs only once the window is open; a failure of either ends in the same clean-up.
    if (!OpenWindow(width, height, 32, false, 1) || !InitGL()) {
        std::fprintf(stderr, "demo-fps: the demonstration did not start (is data/ here?)\n");
        mainWindow.Destroy();
        return 1;
    }
    // The fighter stands in for it, but a rate of the fighter is not what was asked for.
    if (!modelError.empty()) {
        std::fprintf(stderr, "demo-fps: --model: the model could not be read (%s)\n",
                     modelError.c_str());
        mainWindow.Destroy();
        return 1;
    }
    // Shadows on as the V key leaves them, the light turning as S leaves it.
    if (shadows) {
        keyStates[int{'V'}] = 1;
    }
    renderOptions.animateLight = turn;
    if (turn) {
        // The clock is replaced before the timer restarts; in the other order the timer could hold
        // a start time from the real clock while the frames read the steady one.
        platform::SetClockOverride(SteadyClock);
        RestartFrameTimer();
    }
    referenceFrames = reference;
    // The composed scene already has one fighter, so --casters 4 adds 3 and the default of 1 adds
    // none.
    AddFighterRow(casters - 1);
    if (!lights.empty()) UseLights(lights);
    // The capability is known only with a rendering context, so this cannot be refused while the
    // options are read. Automatic and two passes go on without it.
    if (passes == 1 && !shadowRenderer.ContextCapabilities().separateStencil) {
        std::fprintf(stderr, "demo-fps: the driver has no separate stencil operations\n");
        mainWindow.Destroy();
        return 1;
    }
    if (passes == 1) shadowRenderer.options.passes = render::StencilPasses::One;
    if (passes == 2) shadowRenderer.options.passes = render::StencilPasses::Two;
    shadowRenderer.options.method = method;
    if (placeCamera) PlaceFreeCamera(camera[0], camera[1], camera[2], camera[3], camera[4]);
    if (!Step()) return 1;
    // Waits until the frame is rendered, so the time since start covers opening the window,
    // loading, setup and drawing, not just queued commands.
    glFinish();
    const double firstFrame =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Starts at 1 because the first frame above counts as warm-up: --warmup 60 runs 59 more here,
    // and both 0 and 1 run none.
    for (int i = 1; i < warmup; ++i) {
        if (!Step()) return 1;
    }
    // Finishes the warm-up's queued work, which would otherwise be charged to the timed frames.
    glFinish();
    const auto timed = std::chrono::steady_clock::now();
    for (int i = 0; i < frames; ++i) {
        if (!Step()) return 1;
    }
    // Must come before the clock is read, or frames still queued would be counted as drawn and the
    // rate would come out too high.
    glFinish();
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - timed).count();
    // Goes to stderr so that stdout carries the result line alone for a script to read.
    std::fprintf(stderr, "demo-fps: first frame after %.3f s; %s\n", firstFrame,
                 reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
    // The rate is frames over seconds: 600 frames in 2.5 s print fps=240.00. Size, casters, lights
    // and shadow mode are read back from the running program, so the line shows what was in
    // effect, not what was asked for.
    std::printf(
        "frames=%d seconds=%.4f fps=%.2f mode=shadows-%s%s passes=%s method=%s size=%dx%d "
        "casters=%zu lights=%zu%s%s%s\n",
        frames, seconds, frames / seconds, renderOptions.shadows ? "on" : "off",
        turn ? "-turn" : "",
        shadowRenderer.options.passes == render::StencilPasses::One   ? "1"
        : shadowRenderer.options.passes == render::StencilPasses::Two ? "2"
                                                                      : "auto",
        render::CountingMethodName(shadowRenderer.options.method), mainWindow.width,
        mainWindow.height, shadowRenderer.Casters().size(), shadowRenderer.Lights().size(),
        reference ? " reference" : "", modelPath.empty() ? "" : " model=", modelPath.c_str());
    mainWindow.Destroy();
    // Shadows were requested through the key state, not set directly, so this compares the outcome
    // with the request. A mismatch gives 1 even though the result line has been printed.
    return renderOptions.shadows == shadows ? 0 : 1;
}
