#include "demo/FrameStatistics.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "demo/DebugViews.h"
#include "demo/GLWindow.h"
#include "demo/MainLoop.h"
#include "demo/Overlay.h"
#include "demo/OverlayPass.h"
#include "demo/RenderOptions.h"
#include "demo/ShadowCounting.h"
#include "mesh/Mesh.h"

bool statisticsVisible = false;
char statisticsLine[128];

namespace {

constexpr int kBarHeight = 35;   // the overlay bar's
constexpr int kBandHeight = 20;  // the statistics band above it

}  // namespace

void ComposeStatisticsLine() {
    const bool counted = VolumesCountedThisFrame();
    const int passCasters = counted ? shadowCount.depthPassCasters : 0;
    const int failCasters = counted ? shadowCount.depthFailCasters : 0;
    const std::uint32_t caps = counted ? shadowCount.capTriangles : 0;
    unsigned long silhouette = 0;
    if (SilhouettesUsedThisFrame()) {
        for (const Mesh* mesh : shadowCasters) {
            silhouette += std::min<std::size_t>(mesh->silhouetteCount, mesh->silhouette.size());
        }
    }
    char frame[24] = "-";
    if (framesPerSecond > 0.0f) {
        // The measurement averaged frameTimeSum / frameCount; its inverse is the mean frame.
        std::snprintf(frame, sizeof frame, "%.1fms", 1000.0 / framesPerSecond);
    }
    std::snprintf(statisticsLine, sizeof statisticsLine,
                  "VIEW:%d METHOD:%s(PASS %d FAIL %d) SILHOUETTE:%lu CAPS:%lu FRAME:%s",
                  static_cast<int>(debugView), ShadowMethodName(shadowMethod), passCasters,
                  failCasters, silhouette, static_cast<unsigned long>(caps), frame);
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
