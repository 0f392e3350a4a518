// Every key (and mouse action) of the demonstration with what it does: the one table that the
// help panel lists and that the README's controls table is checked against.
#pragma once

#include <span>

struct KeyBinding {
    // Key names as shown, separated by " / ": "Up / Down", "F1", "Right mouse button".
    const char* keys;
    const char* action;
    // The virtual-key codes of the named keys, in order; 0 after the last. The mouse has none.
    int codes[4];
};

// In the order the help panel lists them. Texts are at most 63 characters.
std::span<const KeyBinding> KeyBindings();
