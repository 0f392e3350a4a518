// shadows-example: a model over a ground, lit by one directional light and drawn with stencil
// shadow volumes by render::ShadowRenderer: in a window until Escape, or one frame offscreen
// into a PNG file. MODEL is a .sos mesh or a file the model reader knows (OBJ, glTF, PLY, ...).
//   shadows-example [MODEL] [--out FILE.png]      (from the build folder: data/fighter.sos)
#include <GL/gl.h>
#include <GL/glu.h>
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "import/Model.h"
#include "mesh/Welding.h"
#include "platform/Keys.h"
#include "platform/OffscreenContext.h"
#include "platform/Window.h"
#include "render/ShadowRenderer.h"
#include "scene/Scene.h"

namespace {

constexpr int kWidth = 640, kHeight = 480;
constexpr const char* kClassName = "ShadowsExample";

// A flat square 30 units across at height 0, counter-clockwise seen from above.
void MakeGround(Mesh& ground) {
    for (float z : {-15.0f, 15.0f}) {
        for (float x : {-15.0f, 15.0f}) ground.vertices.push_back(Vertex{{}, {0, 1, 0}, {x, 0, z}});
    }
    ground.faces = {Face{0, 2, 1}, Face{1, 2, 3}};
    ground.faceNormals.assign(2, Vec3(0.0f, 1.0f, 0.0f));
    ground.colour = Colour{0.35f, 0.6f, 0.3f, 1.0f};
    ground.BuildTopology();
}

// Reads the model and stands it, 3 units at its widest, 1 unit above the ground's centre.
bool LoadModel(const char* path, Mesh& model, std::string& error) {
    model.colour = import::kDefaultColour;  // a material of the file replaces it
    // A caster that is not a closed, consistently wound surface must say so: its shadow is then
    // counted face by face, since its outline alone would leak through the holes.
    if (std::string(path).ends_with(".sos")) {
        if (!model.Load(path, &error)) return false;
        model.open = !BuildWeldedTopology(model).ClosedAndConsistent();
    } else {
        import::ModelReport report;
        if (!import::ReadModel(path, model, &error, &report)) return false;
        model.open = !report.topology.ClosedAndConsistent();
    }
    Vec3 low, high;
    model.Bounds(low, high);
    const float size = std::max({high.x - low.x, high.y - low.y, high.z - low.z});
    if (model.faces.empty() || !std::isfinite(size) || !(size > 0.0f)) {
        error = std::string(path) + ": no triangles of a finite size";
        return false;
    }
    // Placed by its matrix, which the renderer takes the light through.
    const float scale = 3.0f / size;
    model.Scale(scale);
    model.TranslateGlobal(-scale * (low.x + high.x) / 2, 1.0f - scale * low.y,
                          -scale * (low.z + high.z) / 2);
    return true;
}

// What a frame needs. Built with the context current, since placing an object forms its matrix
// on GL's modelview stack.
struct Example {
    Mesh ground, model;
    Light light;
    Camera camera;
    Scene scene;
    render::ShadowRenderer renderer;

    bool Build(const char* modelPath, std::string& error) {
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);  // the lit pass is drawn over the depths of the dimmed one
        glEnable(GL_LIGHTING);
        glEnable(GL_COLOR_MATERIAL);  // the meshes' colours are given as glColor
        glEnable(GL_NORMALIZE);       // the model's scale changes the lengths of its normals
        glEnableClientState(GL_VERTEX_ARRAY);  // meshes draw from all three arrays
        glEnableClientState(GL_NORMAL_ARRAY);
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        glClearColor(0.1f, 0.3f, 0.5f, 1.0f);
        glMatrixMode(GL_PROJECTION);
        gluPerspective(60.0, double(kWidth) / kHeight, 0.2, 60.0);
        glMatrixMode(GL_MODELVIEW);

        if (!LoadModel(modelPath, model, error)) return false;
        MakeGround(ground);
        light.SetPosition(12.0f, 15.0f, 10.0f, false);  // directional, from the right and above
        light.SetColours(Colour{0.2f, 0.2f, 0.2f, 1.0f}, Colour{0.9f, 0.9f, 0.9f, 1.0f},
                         Colour{0.4f, 0.4f, 0.4f, 1.0f});
        light.Enable();
        light.Apply();
        camera.TranslateGlobal(0.0f, -4.0f, -7.0f);  // the eye at (0, 4, 7)
        camera.AddPitch(25.0f);                      // looking down at the model
        scene.AddMesh(&ground);  // first, so that the renderer fills it in before the rest
        scene.AddMesh(&model);
        scene.AddLight(&light);

        renderer.AttachContext();
        renderer.SetScene(&scene);
        renderer.SetCasters({&model});
        renderer.SetLight(&light);
        renderer.options.shadows = true;
        return true;
    }

    void Draw() {
        renderer.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        renderer.DrawFrame(camera);
    }
};

void WritePng(const char* path, std::string& error) {
    std::vector<unsigned char> rgb(std::size_t(kWidth) * kHeight * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, kWidth, kHeight, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = kWidth;
    image.height = kHeight;
    image.format = PNG_FORMAT_RGB;
    // GL gives the bottom row first; a negative stride tells libpng so.
    if (!png_image_write_to_file(&image, path, 0, rgb.data(), -kWidth * 3, nullptr)) {
        error = std::string(path) + ": cannot write PNG: " + image.message;
    }
}

// Frames whenever no message waits, until Escape or the close box.
void RunFrames(platform::DeviceContextHandle dc, Example& example) {
    using platform::MessageKind;
    for (;;) {
        platform::Message m;
        if (!platform::PeekMessage(m)) {
            example.Draw();
            platform::SwapBuffers(dc);
        } else if (m.kind == MessageKind::Close ||
                   (m.kind == MessageKind::KeyDown && m.key == platform::keys::Escape)) {
            return;
        } else {
            platform::DispatchMessage(m);
        }
    }
}

// With outPath, one frame in a hidden window of SDL's offscreen driver, which needs no display.
// Returns what went wrong, or nothing.
std::string Run(const char* modelPath, const char* outPath) {
    if (outPath != nullptr) platform::UseOffscreenDriver();
    const platform::InstanceHandle instance = platform::ProgramInstance();
    // The loop above takes the keys; the window's own messages need nothing of ours.
    platform::RegisterWindowClass({kClassName, instance, platform::DefaultProcedure, false, {}});
    const platform::PixelFormat format{32, 24, 8, true};  // the counts need a stencil buffer
    const platform::WindowHandle window = platform::CreateWindow(
        {kClassName, instance, "Shadows example", platform::WindowStyle::CaptionClose, 0, 0, kWidth,
         kHeight, nullptr, &format});
    const platform::DeviceContextHandle dc = platform::GetDeviceContext(window);
    const platform::GLContextHandle gl = platform::CreateGLContext(dc);
    const bool current = gl != nullptr && platform::MakeCurrent(dc, gl);
    Example example;
    std::string error = current ? "" : "no OpenGL window";
    if (current && example.Build(modelPath, error)) {
        if (outPath != nullptr) {
            example.Draw();
            WritePng(outPath, error);
        } else {
            platform::ShowWindow(window, true);
            RunFrames(dc, example);
        }
    }
    platform::MakeCurrent(nullptr, nullptr);
    platform::DeleteGLContext(gl);
    platform::ReleaseDeviceContext(window, dc);
    platform::DestroyWindow(window);
    platform::UnregisterWindowClass(kClassName, instance);
    return error;
}

}  // namespace

int main(int argc, char** argv) {
    const char* modelPath = "data/fighter.sos";
    const char* outPath = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (argv[i] == std::string("--out") && i + 1 < argc) {
            outPath = argv[++i];
        } else if (argv[i][0] != '-') {
            modelPath = argv[i];
        } else {
            std::fprintf(stderr, "usage: shadows-example [MODEL] [--out FILE.png]\n");
            return 2;
        }
    }
    const std::string error = Run(modelPath, outPath);
    if (!error.empty()) std::fprintf(stderr, "shadows-example: %s\n", error.c_str());
    return error.empty() ? 0 : 1;
}
