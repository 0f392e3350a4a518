/*
 * Overwrites the demonstration's globals one after another, mostly with a default-constructed
 * value of their type, so that start-up can run again in the same process without seeing what the
 * previous run left. The values are set here by hand, so a global that is added to the program but
 * not to this list keeps its old value from one test to the next.
 */
#include "tests/demo/ProgramState.h"

#include <cstring>

#include "demo/Composition.h"
#include "demo/Controls.h"
#include "demo/Extensions.h"
#include "demo/FrameRendering.h"
#include "demo/FrameStatistics.h"
#include "demo/GLWindow.h"
#include "demo/HelpPanel.h"
#include "demo/Lights.h"
#include "demo/MainLoop.h"
#include "demo/Overlay.h"
#include "demo/RenderOptions.h"
#include "demo/Startup.h"

namespace demotest {

void ResetProgramState() {
    firstInit = true;
    renderOptions = RenderOptions{};
    overlayVisible = true;
    std::memset(fpsText, 0, sizeof fpsText);
    std::memset(keyStates, 0, sizeof keyStates);
    std::memset(keyPresses, 0, sizeof keyPresses);
    lastFrameTick = 0;
    frameTime = 0;
    frameCount = 0;
    frameTimeSum = 0;
    framesPerSecond = 0.0f;
    volumesDirty = true;
    referenceFrames = false;
    shadowRenderer = render::ShadowRenderer{};
    sceneLightKind = SceneLightKind::Directional;
    extraLightCount = 0;
    // Clears each slot, not just the first extraLightCount, so that no old light comes back when
    // the count is raised again.
    for (Light& light : extraLights) light = Light{};
    frameStatistics = render::FrameStatistics{};
    animationFrames = 0;
    animationTime = 0;
    overlayWidth = 0;
    helpVisible = false;
    statisticsVisible = false;
    groundMesh = Mesh{};
    boxMesh = Mesh{};
    fighterMesh = Mesh{};
    sceneLight = Light{};
    freeCamera = Camera{};
    topCamera = Camera{};
    scene = Scene{};
    activeCamera = nullptr;
    modelPath.clear();
    modelError.clear();
    grassTexture = Texture{};
    introTexture = Texture{};
    // OpenWindow makes it, and no teardown of the program releases it or its class.
    DestroyExtensionsWindow();
    extensionsShown = false;
}

}  // namespace demotest
