// demo-headless: the demonstration as the settings dialog leaves it after OK with the defaults
// (windowed 700 x 500, 32 bits, vertical sync off), on the offscreen driver, with a user who
// switches shadows on after a few frames and presses Escape a little later. After the program's
// own teardown it prints what a test needs to judge the run on stdout:
//   exit 0 readings 62 shadows on window gone class gone grass 1 intro 2
//   ground 1234 2400 box 24 12 fighter 0 0
// (clock readings: one when the window becomes active, then one per frame; texture names;
// vertex and face counts of the meshes). Runs in the working directory, whose
// data/ folder the program reads.
#include <cstdio>

#include "demo/Composition.h"
#include "demo/GLWindow.h"
#include "demo/RenderOptions.h"
#include "demo/Startup.h"
#include "platform/Clock.h"
#include "platform/Keys.h"
#include "platform/Messages.h"
#include "platform/OffscreenContext.h"
#include "platform/Window.h"

namespace {

constexpr int kShadowsAt = 5;
constexpr int kEscapeAt = 60;

// Every frame reads the clock, so its readings count frames; the key presses ride on them.
int readings = 0;
std::uint32_t ScriptedClock() {
    ++readings;
    if (readings == kShadowsAt) {
        platform::PushTestEvent(mainWindow.window, platform::TestEvent::KeyDown, 'V');
    } else if (readings == kShadowsAt + 2) {
        platform::PushTestEvent(mainWindow.window, platform::TestEvent::KeyUp, 'V');
    } else if (readings == kEscapeAt) {
        platform::PushTestEvent(mainWindow.window, platform::TestEvent::KeyDown,
                                platform::keys::Escape);
    }
    return static_cast<std::uint32_t>(readings) * 16u;
}

}  // namespace

int main() {
    platform::UseOffscreenDriver();
    platform::SetClockOverride(ScriptedClock);
    const int exitCode = RunDemonstration(700, 500, 32, false, 1);
    platform::SetClockOverride(nullptr);

    const bool classGone =
        !platform::IsWindowClassRegistered("OpenGL", platform::ProgramInstance());
    std::printf("exit %d readings %d shadows %s window %s class %s grass %u intro %u\n", exitCode,
                readings, renderOptions.shadows ? "on" : "off",
                mainWindow.window == nullptr ? "gone" : "open", classGone ? "gone" : "registered",
                grassTexture.name, introTexture.name);
    std::printf("ground %zu %zu box %zu %zu fighter %zu %zu\n", groundMesh.vertices.size(),
                groundMesh.faces.size(), boxMesh.vertices.size(), boxMesh.faces.size(),
                fighterMesh.vertices.size(), fighterMesh.faces.size());
    return exitCode;
}
