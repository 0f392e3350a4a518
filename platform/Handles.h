// Opaque handles of the platform layer.
#pragma once

namespace platform {

struct WindowRecord;                 // a window of ours, over an SDL window
using WindowHandle = WindowRecord*;  // null: no window

struct DeviceContextRecord;                        // the drawable of one window
using DeviceContextHandle = DeviceContextRecord*;  // null: none

struct GLContextRecord;                    // an OpenGL rendering context
using GLContextHandle = GLContextRecord*;  // null: none

struct InstanceRecord;                         // the running program, owner of window classes
using InstanceHandle = const InstanceRecord*;  // null: none

}  // namespace platform
