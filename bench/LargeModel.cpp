/*
 * Streams a torus to disk as OBJ text: first a vertex for each ring and side, ring by ring, then
 * two triangles a quad that name those vertices by number.
 */
#include "bench/LargeModel.h"

#include <cmath>
#include <cstdio>

namespace bench {

bool WriteTorusObj(const std::string& path, unsigned rings, unsigned sides, bool open,
                   std::string& error) {
    std::FILE* file = std::fopen(path.c_str(), "w");
    if (file == nullptr) {
        error = path + ": cannot be written";
        return false;
    }
    const double pi = 3.14159265358979323846;
    constexpr double kMajor = 3.0, kMinor = 1.0;
    for (unsigned i = 0; i < rings; ++i) {
        const double u = 2 * pi * i / rings;
        for (unsigned j = 0; j < sides; ++j) {
            const double v = 2 * pi * j / sides;
            const double r = kMajor + kMinor * std::cos(v);
            std::fprintf(file, "v %.7g %.7g %.7g\n", r * std::cos(u), kMinor * std::sin(v),
                         -r * std::sin(u));
        }
    }
    // OBJ numbers vertices from 1, and the remainders join the last ring and side to the first: at
    // 500 x 200, at(500, 0) is 1.
    auto at = [&](unsigned i, unsigned j) { return (i % rings) * sides + (j % sides) + 1; };
    // Open skips the quads between rings 0 and 1 but their vertices stay, so the numbering is
    // unchanged.
    for (unsigned i = open ? 1 : 0; i < rings; ++i) {
        for (unsigned j = 0; j < sides; ++j) {
            // Around the tube with v and the ring with u: (u, v) -> (u, v + dv) -> ... faces out.
            std::fprintf(file, "f %u %u %u\nf %u %u %u\n", at(i, j), at(i + 1, j), at(i + 1, j + 1),
                         at(i, j), at(i + 1, j + 1), at(i, j + 1));
        }
    }
    // The stream is read for errors before fclose ends it; fclose comes first in the next test so
    // that it runs even after a failed write.
    const bool written = std::fflush(file) == 0 && std::ferror(file) == 0;
    if (std::fclose(file) != 0 || !written) {
        error = path + ": writing failed";
        return false;
    }
    return true;
}

}  // namespace bench
