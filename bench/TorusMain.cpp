// bench-torus: writes the frame benchmarks' large model for demo-fps --model.
//   bench-torus OUT.obj [closed|open] [RINGS SIDES]   (500 x 200: 200,000 triangles)
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "bench/LargeModel.h"

namespace {
constexpr const char* kUsage = "usage: bench-torus OUT.obj [closed|open] [RINGS SIDES]\n";
}

// Exits with 0 for help or a written file, 2 for refused arguments and 1 when the writing fails.
int main(int argc, char** argv) {
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    // An option is no file name to write over.
    if ((argc != 2 && argc != 3 && argc != 5) || argv[1][0] == '-') {
        // With no argument the count test already decides, so argv[1] is not examined; argc 4
        // would be RINGS without SIDES.
        std::fputs(kUsage, stderr);
        return 2;
    }
    // Sizes are read only at argc 5, so they need the word closed or open before them.
    const bool open = argc >= 3 && std::strcmp(argv[2], "open") == 0;
    if (argc >= 3 && !open && std::strcmp(argv[2], "closed") != 0) {
        std::fprintf(stderr, "bench-torus: \"%s\" is not closed or open\n", argv[2]);
        return 2;
    }
    const unsigned rings = argc == 5 ? unsigned(std::strtoul(argv[3], nullptr, 10)) : 500;
    const unsigned sides = argc == 5 ? unsigned(std::strtoul(argv[4], nullptr, 10)) : 200;
    // Text that does not start with a number reads as 0 and is refused here too; with fewer than 3
    // the wrapped surface would be flat.
    if (rings < 3 || sides < 3 || rings > 100000 || sides > 100000) {
        std::fprintf(stderr, "bench-torus: rings and sides from 3 to 100000\n");
        return 2;
    }
    std::string error;
    if (!bench::WriteTorusObj(argv[1], rings, sides, open, error)) {
        std::fprintf(stderr, "bench-torus: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
