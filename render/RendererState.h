// What a ShadowRenderer keeps between frames, for the files of render/ that draw them.
#pragma once

#include <vector>

#include "render/CasterShadows.h"
#include "render/Context.h"
#include "render/SceneCulling.h"
#include "render/ShadowRenderer.h"

namespace render {

struct ShadowRenderer::State {
    Scene* scene = nullptr;
    std::vector<Mesh*> casters;
    Light* light = nullptr;
    std::vector<Box> underlay;
    ContextState context;
    SceneCuller culler;
    CasterShadows shadows;
    bool volumesInvalid = true;
    FrameStatistics stats;
    std::vector<ShadowReach> reach;

    // The casters' volumes brought up to date for this frame's use.
    void UseVolumes();
    // The stencil-only state of a count (stencil test on, culling on, no colour or depth
    // writes, lighting and texturing off, walls filled whatever the scene is drawn as), then
    // the count over the depths already drawn. The caller's attribute push gives back what it
    // needs.
    void CountOverDepth(const Options& options, Camera& camera);
};

// The chosen view over the finished frame (render/ShadowRenderer.h, DebugView).
void DrawDebugView(ShadowRenderer::State& state, const Options& options, Camera& camera);

}  // namespace render
