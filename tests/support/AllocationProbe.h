// The largest single heap request made while a probe is armed, from any library or thread. Lets a
// test show that a reader refused a hostile file before asking for storage the file could
// never fill.
#pragma once

#include <cstddef>

namespace robusttest {

// Starts recording from zero. Only one probe may be armed at a time.
void ArmAllocationProbe();

// Stops recording and returns the largest request (bytes) seen since ArmAllocationProbe.
std::size_t DisarmAllocationProbe();

}  // namespace robusttest
