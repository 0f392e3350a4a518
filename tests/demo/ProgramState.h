// Puts the demonstration's static state back to how it is at program load, so that a test or a
// benchmark can run the real start-up (and the scene composition) again in the same process.
#pragma once

namespace demotest {

// Options, texts, frame timing, key table, animation counters, the composed objects, the
// overlay's remembered width, and the extensions window (destroyed, its class unregistered).
// No GL call.
void ResetProgramState();

}  // namespace demotest
