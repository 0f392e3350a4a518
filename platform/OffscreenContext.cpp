#include "platform/OffscreenContext.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>

#include "platform/VideoDriver.h"

namespace platform {

void UseOffscreenDriver() { SetEnvironmentDefault("SDL_VIDEODRIVER", "offscreen"); }

bool OffscreenContext::Open(int width, int height) {
    Close();
    if (!SDL_WasInit(SDL_INIT_VIDEO)) {
        PrepareVideoDriver();
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            std::fprintf(stderr, "OffscreenContext: SDL video: %s\n", SDL_GetError());
            return false;
        }
        ownsVideo = true;
    }
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_Window* w =
        SDL_CreateWindow("offscreen", 0, 0, width, height, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (w == nullptr) {
        std::fprintf(stderr, "OffscreenContext: window: %s\n", SDL_GetError());
        return false;
    }
    SDL_GLContext c = SDL_GL_CreateContext(w);
    if (c == nullptr) {
        std::fprintf(stderr, "OffscreenContext: context: %s\n", SDL_GetError());
        SDL_DestroyWindow(w);
        return false;
    }
    window = w;
    context = c;
    SDL_GL_MakeCurrent(w, c);
    return true;
}

void OffscreenContext::Close() {
    if (context != nullptr) {
        SDL_GL_MakeCurrent(static_cast<SDL_Window*>(window), nullptr);
        SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context));
        context = nullptr;
    }
    if (window != nullptr) {
        SDL_DestroyWindow(static_cast<SDL_Window*>(window));
        window = nullptr;
    }
    if (ownsVideo) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        ownsVideo = false;
    }
}

void OffscreenContext::Swap() {
    if (window != nullptr) SDL_GL_SwapWindow(static_cast<SDL_Window*>(window));
}

}  // namespace platform
