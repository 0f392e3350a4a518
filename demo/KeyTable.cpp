/*
 * Holds the key bindings as a constant table, checks the length of its texts while compiling and
 * hands it out as a read-only span. Nothing is built at run time, so the table can be read at any
 * moment, in the order written here.
 */
#include "demo/KeyTable.h"

#include <algorithm>
#include <string>

#include "platform/Keys.h"

namespace {

namespace keys = platform::keys;

// Letters and digits stand for their own virtual-key codes, which equal the upper-case characters.
// Unused places in codes become 0, but a row with four codes, such as T / L / F / W, has no 0 at
// its end, so a reader must also stop after four.
constexpr KeyBinding kBindings[] = {
    {"Up / Down", "fly forward / back (Shift: five times slower)", {keys::Up, keys::Down}},
    {"Left / Right", "turn", {keys::Left, keys::Right}},
    {"A / Z", "tilt the view down / up (at most 90 degrees)", {keys::A, keys::Z}},
    {"Space", "level the view", {keys::Space}},
    {"Page Up / Page Down",
     "rise / sink (Shift: one unit per frame more)",
     {keys::PageUp, keys::PageDown}},
    {"Mouse", "turns the free camera (also while the top camera is active)", {}},
    {"M", "mouse look on/off (the cursor shows while it is off)", {'M'}},
    {"C", "free camera / camera looking straight down", {'C'}},
    {"V", "shadows on/off (off at start)", {'V'}},
    {"S", "light turning about the vertical axis on/off (needs lighting)", {'S'}},
    {"T / L / F / W", "texturing / lighting / fog / wireframe on/off", {'T', 'L', 'F', 'W'}},
    {"D", "hide the scene while shadows are on", {'D'}},
    {"P", "counting: automatic -> depth-pass only -> depth-fail only", {'P'}},
    {"K", "scene light: directional -> point -> spot", {'K'}},
    {"+ / -",
     "add / remove a point light of its own colour (up to 8 lights)",
     {keys::Plus, keys::Add, keys::Minus, keys::Subtract}},
    {"N", "the light whose volumes and counts the views show", {'N'}},
    {"I", "overlay bar with the frame rate and the status line on/off", {'I'}},
    {"1 / 2 / 3 / 4",
     "view: picture / volumes / silhouettes / stencil counts",
     {'1', '2', '3', '4'}},
    {"G", "statistics line on/off", {'G'}},
    {"F1", "this help on/off", {keys::F1}},
    {"Right mouse button", "the (empty) extensions window and pause; again to resume", {}},
    {"Escape", "quit", {keys::Escape}},
};

constexpr bool Fits(const char* text) { return std::char_traits<char>::length(text) <= 63; }
// A key or action text of 64 characters or more stops the build here instead of being cut in the
// panel.
static_assert(std::all_of(std::begin(kBindings), std::end(kBindings),
                          [](const KeyBinding& b) { return Fits(b.keys) && Fits(b.action); }),
              "the help panel draws 63 characters of a text");

}  // namespace

// The span refers to the static table, so it stays valid for the whole run.
std::span<const KeyBinding> KeyBindings() { return kBindings; }
