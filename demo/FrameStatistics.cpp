#include "demo/FrameStatistics.h"

#include <algorithm>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "demo/FrameRendering.h"
#include "demo/GLWindow.h"
#include "demo/MainLoop.h"
#include "demo/Overlay.h"
#include "demo/OverlayPass.h"
#include "demo/RenderOptions.h"

bool statisticsVisible = false;
char statisticsLine[kStatisticsLineSize];

namespace {

constexpr int kBarHeight = 35;   // the overlay bar's
constexpr int kBandHeight = 20;  // a row of the statistics band above it
constexpr int kLightsARow = 4;   // so that a row fits a 640 pixel window

// Appends to statisticsLine at `at` with the room left; a line too long is cut.
[[gnu::format(printf, 2, 3)]] void AppendStatistics(std::size_t& at, const char* format, ...) {
    if (at >= sizeof statisticsLine) return;
    std::va_list values;
    va_start(values, format);
    const int n = std::vsnprintf(statisticsLine + at, sizeof statisticsLine - at, format, values);
    va_end(values);
    at = n < 0 ? sizeof statisticsLine : at + static_cast<std::size_t>(n);
}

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
    const int lights = f.lightCount;
    if (lights <= 1) {
        std::snprintf(statisticsLine, sizeof statisticsLine,
                      "VIEW:%d METHOD:%s(PASS %d FAIL %d) WALLS:%lu CAPS:%lu FRAME:%s",
                      static_cast<int>(o.debugView), render::CountingMethodName(o.method),
                      passCasters, failCasters, walls, caps, frame);
        return;
    }
    // Several lights: the light the views show, then each light's casters counted depth-pass
    // and depth-fail and its walls.
    std::size_t at = 0;
    AppendStatistics(at, "VIEW:%d(LIGHT %d) METHOD:%s CAPS:%lu FRAME:%s\nPASS/FAIL/WALLS",
                     static_cast<int>(o.debugView), std::clamp(o.viewedLight, 0, lights - 1),
                     render::CountingMethodName(o.method), caps, frame);
    for (int k = 0; k < lights && k < render::kMaxLights; ++k) {
        const render::LightStatistics& l = f.lights[static_cast<std::size_t>(k)];
        if (k > 0 && k % kLightsARow == 0) AppendStatistics(at, "\n");
        AppendStatistics(at, " %d:%d/%d/%lu", k, f.counted ? l.depthPassCasters : 0,
                         f.counted ? l.depthFailCasters : 0,
                         f.counted ? static_cast<unsigned long>(l.walls) : 0ul);
    }
}

void DrawFrameStatistics() {
    if (!statisticsVisible || !overlayVisible) return;
    ComposeStatisticsLine();
    int rows = 1;
    for (const char* c = statisticsLine; *c != '\0'; ++c) rows += *c == '\n';
    // As wide as the bar, which keeps the width it first had.
    const GLint w = overlayWidth != 0 ? overlayWidth : mainWindow.width;
    const OverlayPass pass(w, mainWindow.height);
    pass.Panel(0, kBarHeight, w, kBarHeight + rows * kBandHeight, 0.5f);
    const char* row = statisticsLine;
    for (int r = rows - 1; r >= 0; --r) {
        const char* end = std::strchr(row, '\n');
        const std::size_t length = end != nullptr ? std::size_t(end - row) : std::strlen(row);
        char text[kStatisticsLineSize];
        std::snprintf(text, sizeof text, "%.*s", static_cast<int>(length), row);
        pass.Text(10.0f, static_cast<GLfloat>(kBarHeight + 6 + r * kBandHeight), text, sizeof text);
        if (end == nullptr) break;
        row = end + 1;
    }
}
