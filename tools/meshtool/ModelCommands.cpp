// meshtool's commands for the formats read through import/: `convert IN OUT.sos` writes the
// merged model with its vertices split as drawn, and `info` describes any file whose extension
// Assimp knows, with the edges of the welded topology that its shadow is cast from.
#include <cinttypes>
#include <cstdio>
#include <string>

#include "import/Model.h"
#include "mesh/Mesh.h"
#include "mesh/Welding.h"
#include "tools/meshtool/Commands.h"

namespace meshtool {
namespace {

// Reads path through the import; on failure prints the error line and returns false.
bool ReadOrSay(const char* path, Mesh& mesh, import::ModelReport& report) {
    std::string error;
    if (import::ReadModel(path, mesh, &error, &report)) return true;
    std::fprintf(stderr, "meshtool: %s\n", error.c_str());
    return false;
}

const char* YesNo(bool value) { return value ? "yes" : "no"; }

}  // namespace

int RunConvertAny(int argc, char** argv) {
    // IN.ase OBJECT OUT.sos is our ASE import's, and so is the usage line of a wrong count.
    if (argc != 3) return RunConvert(argc, argv);
    const char* input = argv[1];
    const char* output = argv[2];
    Mesh mesh;
    import::ModelReport report;
    if (!ReadOrSay(input, mesh, report)) return 1;
    std::string error;
    if (!mesh.Save(output, &error)) {
        std::fprintf(stderr, "meshtool: %s\n", error.c_str());
        return 1;
    }
    std::printf("%s: %zu vertices, %zu faces, %zu welded edges, colour %.4f %.4f %.4f %.4f\n",
                output, mesh.vertices.size(), mesh.faces.size(), mesh.edges.size(), mesh.colour.red,
                mesh.colour.green, mesh.colour.blue, mesh.colour.alpha);
    return 0;
}

bool ClaimsModelFile(const char* path, const unsigned char*, std::size_t) {
    return import::CanRead(path);
}

int PrintModelInfo(const char* path) {
    Mesh mesh;
    import::ModelReport report;
    if (!ReadOrSay(path, mesh, report)) return 1;
    const WeldedTopology& t = report.topology;
    std::printf("file: %s (read through Assimp)\n", path);
    std::printf("meshes merged: %" PRIu32 "\n", report.meshes);
    std::printf("vertices: %zu (%" PRIu32 " positions)\n", mesh.vertices.size(), t.weldedVertices);
    std::printf("faces: %zu\n", mesh.faces.size());
    std::printf("faces not drawn (points, lines, bad corners): %" PRIu64 "\n", report.skippedFaces);
    std::printf("welded edges: %zu\n", mesh.edges.size());
    PrintEdgeCounts(t.borderEdges, t.crowdedEdges, t.sameWayEdges);
    PrintBoundingBox(mesh);
    std::printf("closed: %s\n", YesNo(t.faces > 0 && t.borderEdges == 0));
    std::printf("closed and consistently wound: %s\n", YesNo(t.ClosedAndConsistent()));
    std::printf(
        "colour: %.4f %.4f %.4f %.4f (%s)\n", mesh.colour.red, mesh.colour.green, mesh.colour.blue,
        mesh.colour.alpha,
        report.ownColour ? "the file's first material" : "no material of its own: the default");
    return 0;
}

}  // namespace meshtool
