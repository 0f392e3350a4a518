// Shared by the layer's own sources only: the message pump hands dialogs their mouse input.
#pragma once

#include <SDL.h>

namespace platform {

// Every event taken from SDL's queue passes here before it is translated, so that a dialog's
// ImGui sees the mouse as the window system delivered it. Events of other windows are ignored.
void NoteDialogEvent(const SDL_Event& event);

}  // namespace platform
