// The benchmarks' large model: a torus of rings x sides quads cut into triangles, written as OBJ
// text on shared vertices, wound counter-clockwise seen from outside. Closed, or cut open along
// one ring of quads left out, so that it is counted by its face volumes.
#pragma once

#include <string>

namespace bench {

// 2 x rings x sides triangles (less 2 x sides when open). False, with the reason, when the file
// cannot be written.
bool WriteTorusObj(const std::string& path, unsigned rings, unsigned sides, bool open,
                   std::string& error);

}  // namespace bench
