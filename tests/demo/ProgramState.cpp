#include "tests/demo/ProgramState.h"

#include <cstring>

#include "app/GLWindow.h"
#include "app/MainLoop.h"
#include "app/Overlay.h"
#include "app/Startup.h"
#include "scene/Composition.h"
#include "scene/Controls.h"
#include "scene/FrameRendering.h"
#include "scene/RenderOptions.h"

namespace demotest {

void ResetProgramState() {
    firstInit = true;
    renderOptions = RenderOptions{};
    overlayVisible = true;
    std::memset(fpsText, 0, sizeof fpsText);
    std::memset(keyStates, 0, sizeof keyStates);
    lastFrameTick = 0;
    frameTime = 0;
    frameCount = 0;
    frameTimeSum = 0;
    framesPerSecond = 0.0f;
    volumesDirty = true;
    stencilPasses = StencilPasses::Two;
    animationFrames = 0;
    animationTime = 0;
    overlayWidth = 0;
    groundMesh = Mesh{};
    boxMesh = Mesh{};
    fighterMesh = Mesh{};
    sceneLight = Light{};
    freeCamera = Camera{};
    topCamera = Camera{};
    scene = Scene{};
    activeCamera = nullptr;
    grassTexture = Texture{};
    introTexture = Texture{};
}

}  // namespace demotest
