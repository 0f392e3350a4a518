// The frame loop: one window message per turn, a frame whenever none is waiting, and the
// frame time and frame rate that controls and animation step by.
#pragma once

#include <cstdint>

extern std::uint32_t lastFrameTick;  // clock value of the latest measurement, ms
extern std::uint32_t frameTime;      // ms between the two latest measurements
extern std::int32_t frameCount;      // frames since the last frame-rate update
extern std::uint32_t frameTimeSum;   // ms since the last frame-rate update
extern float framesPerSecond;        // 0 until the first update
extern char fpsText[11];             // "FPS:%6.1f", cut to 10 characters; empty until then

// The activation hook: the next frame starts timing from now, with frameTime 0, so time spent
// minimised or paused is never counted as a frame.
void RestartFrameTimer();

// One pass of the loop: controls, frame, timing, overlay, swap. Does nothing while mainWindow
// is minimised or the extensions window is shown. Allocates nothing.
void FrameStep();

// Polls without waiting until the quit message arrives; returns its code.
int RunMainLoop();
