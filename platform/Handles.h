// Opaque handles of the platform layer.
#pragma once

namespace platform {

struct WindowRecord;                 // a window of ours, over an SDL window
using WindowHandle = WindowRecord*;  // null: no window

}  // namespace platform
