/*
 * Draws a frame only when the message queue is empty, so waiting input is dispatched first.
 * Controls and scene run before the clock is read and so see the frameTime measured in the
 * previous pass. The overlay is drawn after the reading, so a newly computed rate shows in the
 * same frame.
 */
#include "demo/MainLoop.h"

#include <cstdio>

#include "demo/Controls.h"
#include "demo/Extensions.h"
#include "demo/FrameRendering.h"
#include "demo/FrameStatistics.h"
#include "demo/GLWindow.h"
#include "demo/HelpPanel.h"
#include "demo/Overlay.h"
#include "platform/Clock.h"
#include "platform/Messages.h"
#include "platform/Window.h"

std::uint32_t lastFrameTick;
std::uint32_t frameTime;
std::int32_t frameCount;
std::uint32_t frameTimeSum;
float framesPerSecond;
char fpsText[11];

// The running sums behind the rate are kept, so its averaging resumes where it stopped.
void RestartFrameTimer() {
    lastFrameTick = platform::TimeMs();
    frameTime = 0;
}

void FrameStep() {
    if (!mainWindow.active || extensionsShown) return;

    ProcessControls();
    RenderFrame();

    const std::uint32_t now = platform::TimeMs();
    frameTime = now - lastFrameTick;  // unsigned: right across the clock's wrap
    lastFrameTick = now;
    ++frameCount;
    frameTimeSum += frameTime;
    // 31 frames in 510 ms give 31 * 1000 / 510 = 60.8, shown as "FPS:  60.8"; the threshold also
    // keeps the divisor above zero.
    if (frameTimeSum > 500) {
        const double rate = frameCount * 1000.0 / frameTimeSum;
        framesPerSecond = static_cast<float>(rate);
        // 10000 fps and more would need 11 characters; the text keeps the first 10.
        char text[32];
        std::snprintf(text, sizeof text, "FPS:%6.1f", static_cast<double>(framesPerSecond));
        std::snprintf(fpsText, sizeof fpsText, "%.10s", text);
        frameCount = 0;
        frameTimeSum = 0;
    }

    DrawOverlay();
    DrawFrameStatistics();
    DrawHelpPanel();
    platform::SwapBuffers(mainWindow.deviceContext);
}

int RunMainLoop() {
    platform::Message message;
    for (;;) {
        if (platform::PeekMessage(message)) {
            if (message.kind == platform::MessageKind::Quit) return message.exitCode;
            platform::DispatchMessage(message);
        } else {
            FrameStep();
        }
    }
}
