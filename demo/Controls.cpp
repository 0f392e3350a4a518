#include "demo/Controls.h"

#include <GL/gl.h>

#include <cstdio>

#include "demo/Composition.h"
#include "demo/FrameRendering.h"
#include "demo/FrameStatistics.h"
#include "demo/GLWindow.h"
#include "demo/HelpPanel.h"
#include "demo/Lights.h"
#include "demo/MainLoop.h"
#include "demo/RenderOptions.h"
#include "platform/Keys.h"

RenderOptions renderOptions;
bool overlayVisible = true;
char renderText[8];
char lightsText[4];
char fogText[4];
char statusLine[44];

platform::Point cursorCentre;
float mouseSensitivity = 0.0625f;

namespace {

namespace keys = platform::keys;

void SetCapability(GLenum capability, bool on) {
    if (on) {
        glEnable(capability);
    } else {
        glDisable(capability);
    }
}

void CentreCursor() {
    cursorCentre = platform::Point{mainWindow.width / 2, mainWindow.height / 2};
    platform::SetCursorPos(cursorCentre.x, cursorCentre.y);
    mouseSensitivity = 0.0625f;
    StartMouseMotion(true);
}

// Automatic, then depth-pass only (the original method), then depth-fail only.
void CycleCountingMethod() {
    using render::CountingMethod;
    CountingMethod& method = shadowRenderer.options.method;
    method = method == CountingMethod::Automatic   ? CountingMethod::DepthPass
             : method == CountingMethod::DepthPass ? CountingMethod::DepthFail
                                                   : CountingMethod::Automatic;
}

// Held keys act on every frame in proportion to the frame time.
void MoveActiveCamera() {
    Camera& camera = *activeCamera;
    const float s = static_cast<float>(keyStates[keys::Shift]);
    const float d = static_cast<float>(frameTime) * 0.01f;
    if (keyStates[keys::Up]) camera.MoveForward(d / (4.0f * s + 1.0f));
    if (keyStates[keys::Down]) camera.MoveForward(-d / (4.0f * s + 1.0f));
    if (keyStates[keys::Left]) camera.Yaw(-10.0f * d);
    if (keyStates[keys::Right]) camera.Yaw(10.0f * d);
    if (keyStates[keys::A]) camera.AddPitch(8.0f * d);
    if (keyStates[keys::Z]) camera.AddPitch(-8.0f * d);
    if (keyStates[keys::Space]) camera.ResetPitch();
    if (keyStates[keys::PageUp]) camera.MoveVertical(-(d * 0.33333334f) - s);
    if (keyStates[keys::PageDown]) camera.MoveVertical(d * 0.33333334f + s);
}

// The first pending toggle in this order is consumed; the others wait for later frames. A
// toggle is pending while its key is down or since a press no frame has taken yet (a tap
// between two frames is up again before either sees it). Returns whether one was handled.
bool HandleOneToggle() {
    // Letter keys' virtual-key codes are their upper-case ASCII codes.
    static constexpr int kToggleOrder[] = {
        'I',      'T', 'L', 'F',        'W',       'S',         'V',           'M',
        'C',      'D', 'P', '1',        '2',       '3',         '4',           'G',
        keys::F1, 'K', 'N', keys::Plus, keys::Add, keys::Minus, keys::Subtract};
    int key = -1;
    for (int candidate : kToggleOrder) {
        if (keyStates[candidate] != 0 || keyPresses[candidate]) {
            key = candidate;
            break;
        }
    }
    if (key < 0) return false;
    keyStates[key] = 0;
    keyPresses[key] = false;

    RenderOptions& o = renderOptions;
    switch (key) {
        case 'I':
            overlayVisible = !overlayVisible;
            UpdateStatusLine();
            break;
        case 'T':
            o.texturing = !o.texturing;
            SetCapability(GL_TEXTURE_2D, o.texturing);
            UpdateStatusLine();
            break;
        case 'L':
            o.lighting = !o.lighting;
            SetCapability(GL_LIGHTING, o.lighting);
            UpdateStatusLine();
            break;
        case 'F':
            o.fog = !o.fog;
            SetCapability(GL_FOG, o.fog);
            UpdateStatusLine();
            break;
        case 'W':
            o.wireframe = !o.wireframe;
            glPolygonMode(GL_FRONT_AND_BACK, o.wireframe ? GL_LINE : GL_FILL);
            UpdateStatusLine();
            break;
        case 'S':
            o.animateLight = !o.animateLight;
            break;
        case 'V':
            o.shadows = !o.shadows;
            clearMask = GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT;
            if (o.shadows) {
                clearMask |= GL_STENCIL_BUFFER_BIT;
                // The light may have moved while shadows were off.
                volumesDirty = true;
            }
            break;
        case 'M':
            o.mouseLook = !o.mouseLook;
            platform::ShowCursor(!o.mouseLook);
            if (o.mouseLook) {
                CentreCursor();
            } else {
                StartMouseMotion(false);
            }
            break;
        case 'C':
            activeCamera = activeCamera == &freeCamera ? &topCamera : &freeCamera;
            scene.SetCamera(activeCamera);
            break;
        case 'D':
            o.hideScene = !o.hideScene;
            break;
        case 'P':  // automatic, then depth-pass only (the original method), then depth-fail only
            CycleCountingMethod();
            break;
        case '1':  // the views of the shadow machinery (render/ShadowRenderer.h)
        case '2':
        case '3':
        case '4':
            shadowRenderer.options.debugView = static_cast<render::DebugView>(key - '0');
            break;
        case 'G':
            statisticsVisible = !statisticsVisible;
            break;
        case keys::F1:
            helpVisible = !helpVisible;
            break;
        case 'K':
            CycleSceneLightKind();
            break;
        case 'N': {  // the light whose volumes, outline and counts the views show
            const int lights = static_cast<int>(shadowRenderer.Lights().size());
            int& viewed = shadowRenderer.options.viewedLight;
            viewed = lights > 0 ? (viewed + 1) % lights : 0;
            break;
        }
        case keys::Plus:
        case keys::Add:
            AddExtraLight();
            break;
        case keys::Minus:
        case keys::Subtract:
            RemoveExtraLight();
            break;
        default:
            break;
    }
    return true;
}

// Only the motion since the previous reading counts: the cursor goes back to the centre. The
// faster way takes the same motion as the relative steps the window system reports, without a
// reading and a move of the cursor (two round trips to an X server) every frame.
void MouseLook() {
    int dx = 0;
    int dy = 0;
    if (referenceFrames) {
        const platform::Point p = platform::GetCursorPos();
        dx = p.x - cursorCentre.x;
        dy = p.y - cursorCentre.y;
        platform::SetCursorPos(cursorCentre.x, cursorCentre.y);
    } else {
        platform::TakeMouseMotion(dx, dy);
    }
    freeCamera.Yaw(static_cast<float>(dx) * mouseSensitivity);
    freeCamera.AddPitch(static_cast<float>(dy) * mouseSensitivity);
}

}  // namespace

void ProcessControls() {
    // Nothing to steer before the scene is composed (a bare window).
    if (activeCamera == nullptr) return;
    MoveActiveCamera();
    if (!HandleOneToggle() && renderOptions.mouseLook) MouseLook();
}

void StartMouseMotion(bool on) {
    int dx = 0;
    int dy = 0;
    platform::TakeMouseMotion(dx, dy);  // earlier motion, the centring's own included
    platform::SetRelativeMouse(on && !referenceFrames);
}

void UpdateStatusLine() {
    std::snprintf(lightsText, sizeof lightsText, "%s", renderOptions.lighting ? "ON " : "OFF");
    std::snprintf(fogText, sizeof fogText, "%s", renderOptions.fog ? "ON" : "OFF");
    const char* render = "FLAT";
    if (renderOptions.wireframe) {
        render = "WIRE";
    } else if (renderOptions.texturing) {
        render = "TEXTURE";
    }
    std::snprintf(renderText, sizeof renderText, "%s", render);
    std::snprintf(statusLine, sizeof statusLine, " RENDER:%-7s LIGHTS:%-3s FOG:%-3s", renderText,
                  lightsText, fogText);
}
