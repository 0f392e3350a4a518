// The help panel: every key of the demonstration and what it does, from the key table.
#pragma once

extern bool helpVisible;  // F1 shows and hides it; hidden at start

// While helpVisible: a translucent panel over the window with a title row and then one row per
// key table entry, the keys and then their action in a second column; rows that do not fit
// the window are left out. Called by FrameStep after the overlay. Leaves every GL state as it
// found it; nothing at all while hidden.
void DrawHelpPanel();
