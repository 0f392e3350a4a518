// meshtool's commands. Each command is one entry of the table in Main.cpp; each file format that
// `info` understands is one entry of the format table there, tried in order.
#pragma once

#include <cstddef>
#include <cstdint>

class Mesh;

namespace meshtool {

// argv[0] is the command's own name. Returns the process exit code: 0 success, 1 a file could
// not be read or written (one line on stderr names the file and the reason), 2 bad usage.
using CommandFunction = int (*)(int argc, char** argv);

struct Command {
    const char* name;
    const char* usage;  // the arguments, for the help text
    const char* summary;
    CommandFunction run;
};

// `info` for one format. claims: true when the file is of this format, judged by its name or
// its first bytes (head holds up to 64 of them). print: prints the report, returns the exit code.
struct InfoFormat {
    const char* name;
    bool (*claims)(const char* path, const unsigned char* head, std::size_t headBytes);
    int (*print)(const char* path);
};

// Tables (Main.cpp).
const Command* Commands(std::size_t& count);
const InfoFormat* InfoFormats(std::size_t& count);

// True when path ends in extension (".sos"), ignoring case.
bool HasExtension(const char* path, const char* extension);

// info (InfoCommand.cpp): picks the first format that claims the file; the tool's own mesh
// format when none does.
int RunInfo(int argc, char** argv);
bool ClaimsMeshFile(const char* path, const unsigned char* head, std::size_t headBytes);
int PrintMeshFileInfo(const char* path);
// The lines of border, crowded (three or more faces) and same-way edges, and the
// "bounding box:" line of the vertex positions.
void PrintEdgeCounts(std::uint64_t border, std::uint64_t crowded, std::uint64_t sameWay);
void PrintBoundingBox(const Mesh& mesh);

// ASE import commands (AseCommands.cpp), each listed with one line in the tables of Main.cpp:
// convert, convert-scene, and ASE files under info (listed before the mesh file format).
int RunConvert(int argc, char** argv);
int RunConvertScene(int argc, char** argv);
bool ClaimsAseFile(const char* path, const unsigned char* head, std::size_t headBytes);
int PrintAseInfo(const char* path);

// Other formats through import/ (ModelCommands.cpp): convert with two arguments (with three it
// is RunConvert's), and under info every extension that Assimp knows (after ASE).
int RunConvertAny(int argc, char** argv);
bool ClaimsModelFile(const char* path, const unsigned char* head, std::size_t headBytes);
int PrintModelInfo(const char* path);

}  // namespace meshtool
