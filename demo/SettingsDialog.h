// The display settings dialog: fullscreen or windowed, the fullscreen resolution, the colour
// depth and vertical sync, asked before any GL window exists.
#pragma once

#include <cstdint>

#include "demo/Dialog.h"

struct DisplaySettings {
    bool fullscreen;     // the "Fullscreen" box was checked
    std::int32_t width;  // client width windowed, display width fullscreen
    std::int32_t height;
    std::int32_t colorBits;   // pixel format and display mode depth: 32, 24 or 16
    std::int32_t vsync;       // 0 "On", 1 "Off", 2 "Leave current"
    std::int32_t resolution;  // 1 "1024 x 768", 2 "800 x 600", 3 "640 x 480"; fullscreen only
    bool done;                // the dialog has ended
    bool accepted;            // it ended with OK
};

extern DisplaySettings displaySettings;

// The start values: windowed 700 x 500 at 32 bits, the dialog not yet ended.
void ResetDisplaySettings();

// Init checks "1024 x 768", "32 bit" and "Leave current" and shows the dialog. OK stores the
// choices in displaySettings and ends it accepted; Cancel (also Escape) and the close box end
// it without acceptance. Other commands are not handled (false).
bool SettingsDialogProcedure(Dialog& dialog, const DialogMessage& message);

// Creates the dialog and polls messages, handing each to it, until it has ended; the dialog
// window is released afterwards. False, with the reason on stderr, when it cannot be shown;
// displaySettings is then not accepted.
bool RunSettingsDialog();

// A windowed start keeps its size; fullscreen takes the size of the resolution choice.
void ChooseWindowSize(DisplaySettings& settings);

// For tests: called on every idle turn of RunSettingsDialog's loop with the live dialog, so a
// test can act as the user. Null removes it.
using SettingsDialogHook = void (*)(Dialog& dialog);
void SetSettingsDialogHook(SettingsDialogHook hook);
