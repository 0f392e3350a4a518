#include "demo/Startup.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <cstdio>
#include <string>

#include "demo/Composition.h"
#include "demo/Controls.h"
#include "demo/Extensions.h"
#include "demo/FrameRendering.h"
#include "demo/GLWindow.h"
#include "demo/MainLoop.h"
#include "demo/Overlay.h"
#include "demo/RenderOptions.h"
#include "demo/SettingsDialog.h"
#include "platform/Cursor.h"
#include "platform/MessageBox.h"
#include "platform/Window.h"

bool firstInit = true;

namespace {

void ShowFailure(const char* text, platform::WindowHandle owner) {
    platform::ShowMessageBox(owner, text, "ERROR", platform::MessageBoxButtons::Ok,
                             platform::MessageBoxIcon::None);
}

}  // namespace

bool TakeCommandLine(int argc, const char* const* argv) {
    if (argc == 3 && std::string(argv[1]) == "--model" && argv[2][0] != '\0') {
        modelPath = argv[2];
        return true;
    }
    if (argc <= 1) return true;
    std::fprintf(stderr,
                 "usage: shadow-volumes [--model FILE]  (FILE: OBJ, glTF, PLY, STL, Collada, 3DS "
                 "and the other formats the importer reads, .ase or .sos; anything else on the "
                 "command line is ignored)\n");
    return false;
}

int RunProgram() {
    // Nothing can be asked or shown without a display; the layer has said why.
    if (!platform::ConnectDisplay()) return 1;
    ResetDisplaySettings();
    // Cancel, Escape or the close box end here, before any GL window exists.
    if (!RunSettingsDialog() || !displaySettings.accepted) return 0;
    ChooseWindowSize(displaySettings);
    return RunDemonstration(displaySettings.width, displaySettings.height,
                            displaySettings.colorBits, displaySettings.fullscreen,
                            displaySettings.vsync);
}

int RunDemonstration(int width, int height, int colorBits, bool fullscreen, int vsync) {
    if (!OpenWindow(width, height, colorBits, fullscreen, vsync)) {
        mainWindow.Destroy();
        return 0;
    }
    if (!InitGL()) {
        ShowFailure("Failed to initialize!", mainWindow.window);
        mainWindow.Destroy();
        return 0;
    }
    const int exitCode = RunMainLoop();
    mainWindow.Destroy();
    return exitCode;
}

bool OpenWindow(int width, int height, int colorBits, bool fullscreen, int vsync) {
    CreateExtensionsWindow(nullptr);
    if (!mainWindow.Create("OpenGL Window", width, height, colorBits, fullscreen)) {
        platform::ShowMessageBox(nullptr, "Window could not be open! Program is about to close.",
                                 "PROGRAM FAILURE", platform::MessageBoxButtons::Ok,
                                 platform::MessageBoxIcon::None);
        return false;
    }
    renderOptions = RenderOptions{};
    overlayVisible = true;
    UpdateStatusLine();
    platform::ShowCursor(!renderOptions.mouseLook);
    ApplyVerticalSync(vsync);
    return true;
}

bool InitGL() {
    // The grass box is put on the default desktop; the splash's is a plain one.
    if (!grassTexture.Load("data/grass.bmp", true, 3)) {
        platform::ShowMessageBox(mainWindow.window, "Fail to load texture file.", "ERROR",
                                 platform::MessageBoxButtons::Ok, platform::MessageBoxIcon::None,
                                 true);
        return false;
    }
    if (!introTexture.Load("data/intro.bmp", false, 1)) {
        ShowFailure("Fail to load texture file.", mainWindow.window);
        return false;
    }

    // The splash stays up while the rest, scene composition included, runs.
    glClear(GL_COLOR_BUFFER_BIT);
    DrawSplash();
    platform::SwapBuffers(mainWindow.deviceContext);

    clearMask = GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT;
    if (renderOptions.shadows) clearMask |= GL_STENCIL_BUFFER_BIT;
    GLint stencilBits = 0;
    glGetIntegerv(GL_STENCIL_BITS, &stencilBits);
    stencilMask = render::StencilMaskFor(stencilBits);
    shadowRenderer.AttachContext();

    glClearColor(0.1f, 0.3f, 0.5f, 1.0f);
    glClearStencil(0);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_NORMALIZE);

    // Fog itself follows the option below.
    glFogi(GL_FOG_MODE, GL_EXP);
    glFogf(GL_FOG_DENSITY, 0.03f);
    const GLfloat fogColour[4] = {0.6f, 0.6f, 0.6f, 1.0f};
    glFogfv(GL_FOG_COLOR, fogColour);

    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    // Mesh drawing relies on all three arrays being on.
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_NORMAL_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);

    // An option that is off leaves its capability as it is: off in a new context, except
    // texturing, which the splash has just switched on.
    if (renderOptions.fog) glEnable(GL_FOG);
    if (renderOptions.lighting) glEnable(GL_LIGHTING);
    if (renderOptions.texturing) glEnable(GL_TEXTURE_2D);
    glPolygonMode(GL_FRONT_AND_BACK, renderOptions.wireframe ? GL_LINE : GL_FILL);
    glEnable(GL_COLOR_MATERIAL);

    if (firstInit && !ComposeScene()) return false;
    if (firstInit && !modelError.empty()) ShowFailure(modelError.c_str(), mainWindow.window);

    BuildDisplayLists();
    // The settings of a new quadric, which the marker lists were built with.
    gluQuadricDrawStyle(quadric, GLU_FILL);
    gluQuadricNormals(quadric, GLU_SMOOTH);
    gluQuadricTexture(quadric, GL_FALSE);
    sceneLight.Enable();
    sceneLight.Apply();

    firstInit = false;
    cursorCentre = platform::Point{mainWindow.width / 2, mainWindow.height / 2};
    platform::SetCursorPos(cursorCentre.x, cursorCentre.y);
    mouseSensitivity = 0.0625f;
    StartMouseMotion(renderOptions.mouseLook);
    return true;
}
