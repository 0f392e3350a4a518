// Models in the common 3D formats (OBJ, glTF 2, PLY, STL, Collada, 3DS and whatever else Assimp
// reads), merged into one mesh that draws with the file's split vertices and casts its shadow
// through the welded topology.
//
// Assimp runs in a child process of its own (the program sv-model-reader, beside this one's
// executable), with a time and a memory limit: a crash, abort, endless loop or runaway
// allocation inside it ends only that process, and everything it sends back is checked here.
#pragma once

#include <cstdint>
#include <string>

#include "mesh/Mesh.h"
#include "mesh/Welding.h"

namespace import {

// The colour of a model whose file has no material of its own: the fighter's red.
constexpr Colour kDefaultColour{0.8f, 0.0f, 0.0f, 1.0f};

// Bounds on one read.
struct ReadOptions {
    double seconds = 60.0;  // wall-clock time the reader may take
    // Memory it may hold (resident, and its address space where no sanitizer reserves that),
    // and the most it may send back.
    std::uint64_t memoryBytes = std::uint64_t(4) << 30;
    // False: Assimp runs inside this process (for measuring what the child costs); a fault in
    // Assimp then ends this process, and the limits do not apply.
    bool isolated = true;
    // The reader program; empty: sv-model-reader in the folder of this process' executable.
    std::string readerPath;
};

// What a read found beside the mesh.
struct ModelReport {
    WeldedTopology topology;         // the census of the merged mesh's welded edges
    std::uint32_t meshes = 0;        // mesh instances merged, one for each node that places one
    std::uint64_t skippedFaces = 0;  // points, lines, faces naming missing vertices, triangles
                                     // with a repeated or non-finite corner
    bool ownColour = false;          // the colour came from a material of the file
};

// Reads the model at path into mesh: every mesh of the file through its node transforms (which
// already turn Z-up files to Y-up), merged into one; polygons cut into triangles; vertices as the
// file splits them, those no face uses dropped; vertex normals from the file, else from the faces
// around the vertex; geometric face normals (right-hand rule, unit length, zero for a face
// without area); the diffuse colour of the file's first material of its own (Assimp's stand-ins
// count as none), else kDefaultColour; then BuildWeldedTopology. texture and matrix stay.
// False when the file cannot be read, is refused by the reader, holds no triangle, or the reader
// fails on it (crash, time or memory limit); "path: reason" is then in *error (error may be
// null) and mesh is exactly as it was. report (may be null) is filled on success only.
bool ReadModel(const char* path, Mesh& mesh, std::string* error, ModelReport* report = nullptr,
               const ReadOptions& options = {});

// Whether Assimp knows the file's extension (the name alone is judged; nothing is opened).
bool CanRead(const char* path);

}  // namespace import
