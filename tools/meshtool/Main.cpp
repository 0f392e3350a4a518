// meshtool COMMAND ARGS...: the command table, usage and dispatch.
#include <cctype>
#include <cstdio>
#include <cstring>

#include "tools/meshtool/Commands.h"

namespace meshtool {
namespace {

// The first command-line word picks a row here by exact name, and main returns what that row's
// function returns. The usage text is printed from the same rows, so adding a row both dispatches
// and documents a command.
const Command kCommands[] = {
    {"info", "FILE", "counts, edges, borders, bounding box and closedness of a mesh", RunInfo},
    {"convert", "IN OUT.sos | IN.ase OBJECT OUT.sos",
     "a model of any format, merged, or one object of an ASE export, to a mesh file",
     RunConvertAny},
    {"convert-scene", "IN.ase OUTDIR", "every ASE object to OUTDIR/<n>.sos", RunConvertScene},
};

// Tried in order; the mesh file format is the fallback when none claims the file.
const InfoFormat kInfoFormats[] = {
    {"ase", ClaimsAseFile, PrintAseInfo},
    {"model", ClaimsModelFile, PrintModelInfo},
    {"sos", ClaimsMeshFile, PrintMeshFileInfo},
};

void PrintUsage(std::FILE* out) {
    std::fprintf(out, "usage: meshtool COMMAND ARGS...\n");
    for (const Command& c : kCommands) {
        std::fprintf(out, "  meshtool %s %s\n      %s\n", c.name, c.usage, c.summary);
    }
}

}  // namespace

const Command* Commands(std::size_t& count) {
    count = sizeof kCommands / sizeof kCommands[0];
    return kCommands;
}

const InfoFormat* InfoFormats(std::size_t& count) {
    count = sizeof kInfoFormats / sizeof kInfoFormats[0];
    return kInfoFormats;
}

// Compares only the tail, ignoring case, and implies no dot: "a.ASE" with ".ase" compares from
// index 1 and matches, while a bare "ase" would also match "phase".
bool HasExtension(const char* path, const char* extension) {
    const std::size_t n = std::strlen(path);
    const std::size_t e = std::strlen(extension);
    // Keeps the unsigned n - e below from wrapping round on a short path.
    if (n < e) return false;
    for (std::size_t i = 0; i < e; ++i) {
        // tolower is undefined for negative values other than EOF, which a plain char may hold.
        if (std::tolower(static_cast<unsigned char>(path[n - e + i])) !=
            std::tolower(static_cast<unsigned char>(extension[i]))) {
            return false;
        }
    }
    return true;
}

}  // namespace meshtool

int main(int argc, char** argv) {
    // argc is tested first because argv[1] is null when no command is given.
    if (argc < 2 || std::strcmp(argv[1], "help") == 0 || std::strcmp(argv[1], "--help") == 0 ||
        std::strcmp(argv[1], "-h") == 0) {
        meshtool::PrintUsage(argc < 2 ? stderr : stdout);
        return argc < 2 ? 2 : 0;
    }
    for (const meshtool::Command& c : meshtool::kCommands) {
        // The shift makes the command's name its argv[0]: "meshtool convert a.obj b.sos" arrives
        // as argc 3, input in argv[1].
        if (std::strcmp(argv[1], c.name) == 0) return c.run(argc - 1, argv + 1);
    }
    std::fprintf(stderr, "meshtool: unknown command '%s'\n", argv[1]);
    meshtool::PrintUsage(stderr);
    return 2;
}
