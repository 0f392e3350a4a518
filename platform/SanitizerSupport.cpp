// Compiled into every program of a sanitizer build only. SDL unloads the GL driver (Mesa's EGL
// or GLX front end and its software rasteriser) whenever its last GL window goes, before the
// leak check at exit. The driver's own long-lived allocations then look leaked and come from
// "<unknown module>", where no suppression can name them. Keeping the driver loaded for the
// life of the process leaves them reachable, as they are in a normal run.
#include <dlfcn.h>

namespace {

__attribute__((constructor)) void KeepGLDriverLoaded() {
    const char* const libraries[] = {
        "libEGL_mesa.so.0",
        "libGLX_mesa.so.0",
        "libglapi.so.0",
        SV_DRI_DIR "/swrast_dri.so",
    };
    for (const char* library : libraries) {
        // A missing library only means this machine's driver lives elsewhere.
        dlopen(library, RTLD_NOW | RTLD_GLOBAL | RTLD_NODELETE);
    }
}

}  // namespace
