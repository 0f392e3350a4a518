// A hidden window with a current OpenGL context (double buffer, depth 24, stencil 8), for tests,
// benchmarks and tools that need GL but not the demonstration's window.
#pragma once

namespace platform {

// Selects SDL's offscreen video driver (a real Mesa llvmpipe context without any display) unless
// the environment already names a driver. Call before anything else of the platform layer.
void UseOffscreenDriver();

class OffscreenContext {
public:
    OffscreenContext() = default;
    OffscreenContext(const OffscreenContext&) = delete;
    OffscreenContext& operator=(const OffscreenContext&) = delete;
    ~OffscreenContext() { Close(); }

    // False when SDL or the context cannot be set up; the reason goes to stderr.
    bool Open(int width, int height);
    void Close();
    void Swap();
    bool IsOpen() const { return context != nullptr; }

private:
    void* window = nullptr;   // SDL_Window
    void* context = nullptr;  // SDL_GLContext
    bool ownsVideo = false;
};

}  // namespace platform
