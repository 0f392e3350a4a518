// The millisecond clock the frame timing reads.
#pragma once

#include <cstdint>

namespace platform {

// Milliseconds since the layer's clock started, wrapping at 2^32 like any unsigned 32-bit
// counter, so differences taken in unsigned arithmetic stay right across the wrap.
std::uint32_t TimeMs();

// Replaces the clock for tests: TimeMs returns source() until the override is removed with
// null. The function must be callable for as long as it is installed.
using ClockSource = std::uint32_t (*)();
void SetClockOverride(ClockSource source);

}  // namespace platform
