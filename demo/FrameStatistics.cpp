#include "demo/FrameStatistics.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "demo/FrameRendering.h"
#include "demo/GLWindow.h"
#include "demo/MainLoop.h"
#include "demo/Overlay.h"
#include "demo/OverlayPass.h"
#include "demo/RenderOptions.h"

bool statisticsVisible = false;
char statisticsLine[128];

namespace {

constexpr int kBarHeight = 35;   // the overlay bar's
constexpr int kBandHeight = 20;  // the statistics band above it

}  // namespace

void ComposeStatisticsLine() {
    const render::FrameStatistics& f = frameStatistics;
    const int passCasters = f.counted ? f.depthPassCasters : 0;
    const int failCasters = f.counted ? f.depthFailCasters : 0;
    const unsigned long caps = f.counted ? f.capTriangles : 0;
    const unsigned long walls = f.volumesUsed ? f.walls : 0;
    char frame[24] = "-";
    if (framesPerSecond > 0.0f) {
        // The measurement averaged frameTimeSum / frameCount; its inverse is the mean frame.
        std::snprintf(frame, sizeof frame, "%.1fms", 1000.0 / framesPerSecond);
    }
    const render::Options& o = shadowRenderer.options;
    std::snprintf(statisticsLine, sizeof statisticsLine,
                  "VIEW:%d METHOD:%s(PASS %d FAIL %d) WALLS:%lu CAPS:%lu FRAME:%s",
                  static_cast<int>(o.debugView), render::CountingMethodName(o.method), passCasters,
                  failCasters, walls, caps, frame);
}

void DrawFrameStatistics() {
    if (!statisticsVisible || !overlayVisible) return;
    ComposeStatisticsLine();
    // As wide as the bar, which keeps the width it first had.
    const GLint w = overlayWidth != 0 ? overlayWidth : mainWindow.width;
    const OverlayPass pass(w, mainWindow.height);
    pass.Panel(0, kBarHeight, w, kBarHeight + kBandHeight, 0.5f);
    pass.Text(10.0f, static_cast<GLfloat>(kBarHeight + 6), statisticsLine, sizeof statisticsLine);
}
