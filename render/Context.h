// What the renderer needs of the current context beyond OpenGL 1.1, found once per context.
#pragma once

#include <GL/gl.h>

#include "render/ShadowRenderer.h"

#ifndef GL_DEPTH_CLAMP
#define GL_DEPTH_CLAMP 0x864F  // also ARB_depth_clamp's and NV_depth_clamp's value
#endif
#ifndef GL_INCR_WRAP
#define GL_INCR_WRAP 0x8507
#define GL_DECR_WRAP 0x8508
#endif

namespace render {

class ContextState {
public:
    // Needs a current context.
    void Attach();
    Capabilities capabilities;

    // glStencilOpSeparate, or null where capabilities.separateStencil is off.
    using StencilOpSeparateProc = void (*)(GLenum face, GLenum fail, GLenum depthFail,
                                           GLenum depthPass);
    StencilOpSeparateProc StencilOpSeparate() const {
        return capabilities.separateStencil ? stencilOpSeparate_ : nullptr;
    }

    // Says on stderr, once for each context, that depth-fail counting cannot be used.
    void WarnNoDepthClamping();

private:
    StencilOpSeparateProc stencilOpSeparate_ = nullptr;
    bool warnedNoDepthClamping_ = false;
};

}  // namespace render
