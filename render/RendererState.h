// What a ShadowRenderer keeps between frames, for the files of render/ that draw them.
#pragma once

#include <vector>

#include "render/CasterShadows.h"
#include "render/Context.h"
#include "render/LightReach.h"
#include "render/SceneCulling.h"
#include "render/ShadowRenderer.h"

namespace render {

// One light's shadows and, this frame, where it reaches.
struct LightShadows {
    Light* light = nullptr;
    CasterShadows shadows;
    LightReach reach;
    // Faster frames: the window rectangle the light's light can show in, and whether any of it
    // is in view; limited: counting and adding stay in that rectangle.
    int rectangle[4] = {};
    bool limited = false;
    bool inView = true;
};

struct ShadowRenderer::State {
    Scene* scene = nullptr;
    std::vector<Mesh*> casters;
    std::vector<Light*> lightList;
    std::vector<LightShadows> lights;  // one for each of lightList, at most kMaxLights
    std::vector<Box> underlay;
    ContextState context;
    SceneBounds bounds;
    SceneCuller culler;
    bool volumesInvalid = true;
    FrameStatistics stats;
    std::vector<ShadowReach> reach;

    // Every light's casters' volumes and reach brought up to date for this frame's use.
    void UseVolumes();
    // For faster frames, light k's window rectangle (the culler has begun the frame).
    void FindLightRectangle(std::size_t k, const Options& options);
    // The stencil-only state of a count (stencil test on, culling on, no colour or depth
    // writes, lighting and texturing off, walls filled whatever the scene is drawn as), then
    // light k's count over the depths already drawn, within its rectangle where limited. The
    // caller's attribute push gives back what it needs.
    void CountOverDepth(const Options& options, Camera& camera, std::size_t k = 0);
    // Light k's count alone into the stencil buffer, cleared first, over the depths there;
    // gives back every state and the frame's statistics.
    void CountAgain(const Options& options, Camera& camera, std::size_t k);
};

// The chosen view over the finished frame (render/ShadowRenderer.h, DebugView).
void DrawDebugView(ShadowRenderer::State& state, const Options& options, Camera& camera);

}  // namespace render
