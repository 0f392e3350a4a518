// Writes ASE text the way a modelling tool's exporter lays it out, for tests and benchmarks that
// need files of a chosen size: a wavy grid of (columns + 1) x (rows + 1) vertices and
// 2 x columns x rows faces per object, with texture faces and normals when asked.
#pragma once

#include <string>
#include <vector>

namespace asegen {

struct GridShape {
    int columns = 10;
    int rows = 10;
    int objects = 1;           // named Grid00, Grid01, ...
    bool textureFaces = true;  // *MESH_TVERTLIST and *MESH_TFACELIST
    bool normals = true;       // *MESH_NORMALS with three vertex normals per face
    int materials = 1;         // material list size; object k names material k % materials
};

int VertexCount(const GridShape& grid);  // per object
int FaceCount(const GridShape& grid);    // per object

// The file text. Positions are in the file's Z-up axes, with four decimals as exporters write.
std::string Generate(const GridShape& grid);

// The grids the import is checked on against Assimp: "plain" (7 x 5 cells, three objects, two
// materials), "bare" (the same without texture faces and normals) and "wide" (indices beyond
// four digits).
struct NamedGrid {
    const char* name;
    GridShape shape;
};
std::vector<NamedGrid> CrossCheckGrids();

}  // namespace asegen
