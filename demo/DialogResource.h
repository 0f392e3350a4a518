// Dialog templates: the controls of a dialog with ids, texts, places in dialog units, groups and
// tab stops, in creation (and tab) order. And the template of the display settings dialog.
#pragma once

#include <cstddef>

enum class ControlKind {
    DefaultPushButton,  // Enter presses it while no other push button has the focus
    PushButton,
    AutoRadioButton,  // checking one unchecks the others of its group
    AutoCheckBox,     // a click toggles it
    GroupBox,         // a labelled frame; never takes the focus
};

struct ControlTemplate {
    ControlKind kind;
    int id;  // -1 for controls that send no commands
    const char* text;
    int x;  // dialog units from the client area's top-left corner
    int y;
    int width;
    int height;
    bool tabStop;
    bool startsGroup;  // a radio group runs from here over the radio buttons that follow
};

struct DialogTemplate {
    int resourceId;
    const char* caption;
    int width;  // client size in dialog units
    int height;
    const char* fontFamily;
    int fontPoints;
    bool centred;  // placed in the middle of the screen
    const ControlTemplate* controls;
    std::size_t controlCount;
};

// Command ids every dialog knows.
constexpr int kIdOk = 1;
constexpr int kIdCancel = 2;

// The display settings dialog.
constexpr int kSettingsDialogResource = 101;
constexpr int kIdResolution1024 = 1000;
constexpr int kIdResolution800 = 1001;
constexpr int kIdResolution640 = 1002;
constexpr int kIdColour24 = 1003;
constexpr int kIdColour16 = 1004;
constexpr int kIdColour32 = 1005;
constexpr int kIdFullscreen = 1006;
constexpr int kIdVsyncOn = 1007;
constexpr int kIdVsyncOff = 1008;
constexpr int kIdVsyncLeave = 1009;

// The colour-depth buttons are created 24, 16, 32 but stand 32, 24, 16 from the top.
inline constexpr ControlTemplate kSettingsControls[] = {
    {ControlKind::DefaultPushButton, kIdOk, "OK", 34, 129, 36, 14, true, false},
    {ControlKind::PushButton, kIdCancel, "Cancel", 110, 129, 36, 14, true, false},
    {ControlKind::AutoRadioButton, kIdResolution1024, "1024 x 768", 28, 37, 62, 10, false, true},
    {ControlKind::AutoRadioButton, kIdResolution800, "800 x 600", 28, 48, 57, 10, false, false},
    {ControlKind::AutoRadioButton, kIdResolution640, "640 x 480", 28, 61, 57, 10, false, false},
    {ControlKind::GroupBox, -1, "Resolution", 14, 21, 87, 56, false, false},
    {ControlKind::GroupBox, -1, "Color depth", 107, 21, 65, 56, false, false},
    {ControlKind::AutoRadioButton, kIdColour24, "24 bit", 123, 48, 33, 10, false, true},
    {ControlKind::AutoRadioButton, kIdColour16, "16 bit", 123, 62, 33, 10, false, false},
    {ControlKind::AutoRadioButton, kIdColour32, "32 bit", 123, 32, 33, 10, false, false},
    {ControlKind::AutoCheckBox, kIdFullscreen, "Fullscreen", 7, 7, 48, 10, true, false},
    {ControlKind::GroupBox, -1, "VSync", 7, 89, 163, 27, false, false},
    {ControlKind::AutoRadioButton, kIdVsyncOn, "On", 18, 100, 25, 10, false, true},
    {ControlKind::AutoRadioButton, kIdVsyncOff, "Off", 57, 100, 27, 10, false, false},
    {ControlKind::AutoRadioButton, kIdVsyncLeave, "Leave current", 98, 100, 63, 10, false, false},
};

inline constexpr DialogTemplate kSettingsDialog = {
    kSettingsDialogResource,
    "Display Settings",
    179,
    150,
    "Orbit-B BT",
    8,
    true,
    kSettingsControls,
    sizeof kSettingsControls / sizeof kSettingsControls[0],
};
