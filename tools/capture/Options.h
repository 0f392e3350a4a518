// The command line of shadow-capture.
#pragma once

#include <string>
#include <vector>

#include "demo/Lights.h"

namespace capture {

struct Options {
    int width = 700;  // client size of the demonstration's window
    int height = 500;
    int frameMs = 16;  // the fixed frame time every frame is stepped by
    int frames = 3;
    std::vector<int> keys;     // virtual-key codes, one pressed in each of the first frames
    std::string out;           // PNG of the last frame's colour buffer; required
    std::string stencil;       // PGM of its stencil buffer; empty: none
    bool placeCamera = false;  // --camera X,Y,Z,YAW,PITCH given
    float camera[5] = {0, 2, 10, 0, 0};
    char method = 'a';                 // --method: 'a'uto, 'p'ass or 'f'ail
    int passes = 0;                    // --passes: stencil passes, 1 or 2; 0 for auto
    bool reference = false;            // --reference: every frame by the literal steps
    std::string model;                 // --model: shown in the fighter's place; empty: the fighter
    std::vector<LightSetting> lights;  // --light, in order: they replace the composed light
    int stencilLight = 0;              // --stencil-light: whose counts --stencil writes
    bool help = false;
};

// The virtual-key code for a key name: a letter or digit, or Up, Down, Left, Right, PageUp,
// PageDown, Space, F1, Plus, Minus (case ignored). -1 for any other name.
int KeyCode(const std::string& name);

// Fills options from argv[1 .. argc - 1]. False with a one-line reason in error (naming the
// option and the value refused) on an unknown option, a missing or malformed value, a size or
// count out of range, more keys than frames, or no --out without --help.
bool ParseOptions(int argc, const char* const* argv, Options& options, std::string& error);

// The usage text for --help and after an error.
const char* Usage();

}  // namespace capture
