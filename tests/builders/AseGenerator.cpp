/*
 * Builds the text of an ASE scene in memory, made of wavy rectangular grids whose size and
 * optional parts come from a GridShape. Generate writes the material list and then one block per
 * object through a Writer that collects the lines. Positions and face corners are computed from
 * indices whenever they are needed, so the vertex, face, texture and normal lists agree without
 * any stored geometry. Nothing random or global enters, so equal shapes give equal text.
 */
#include "tests/builders/AseGenerator.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>

namespace asegen {
namespace {

// Collects the output in text, one line break per call. The format attribute counts the implicit
// this as argument 1, hence 2 for the format and 3 for the values.
class Writer {
public:
    // One line of text; longer lines than the buffer are cut, which no line here comes near.
    __attribute__((format(printf, 2, 3))) void Line(const char* format, ...) {
        char buffer[256];
        va_list arguments;
        va_start(arguments, format);
        const int length = std::vsnprintf(buffer, sizeof buffer, format, arguments);
        va_end(arguments);
        // vsnprintf returns the length the whole line would have had, so 300 is limited to the 255
        // characters that buffer holds before its terminator. After a negative result only the
        // line break is added.
        if (length > 0) {
            text.append(buffer, std::min(static_cast<std::size_t>(length), sizeof buffer - 1));
        }
        text.push_back('\n');
    }
    std::string text;
};

struct Point {
    double x, y, z;
};

// A gentle wave over the grid, so that positions and normals are not all round numbers.
Point Position(const GridShape& grid, int object, int column, int row) {
    // The grid is centred on the origin before the object's shift: with 7 columns x runs from
    // -5.25 to 5.25. Each further object moves by 3 in x and 1 in z.
    const double x = column * 1.5 - grid.columns * 0.75 + object * 3.0;
    const double y = row * 1.25 - grid.rows * 0.625;
    const double z = std::sin(column * 0.37) * std::cos(row * 0.23) * 2.0 + object;
    return Point{x, y, z};
}

// A zero vector has no direction and becomes +Z, which avoids a division by zero.
Point Normalised(Point p) {
    const double length = std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
    return length > 0 ? Point{p.x / length, p.y / length, p.z / length} : Point{0, 0, 1};
}

}  // namespace

// A grid has one more line of vertices than cells each way: 7 by 5 cells have 8 * 6 = 48 vertices
// and 70 faces.
int VertexCount(const GridShape& grid) { return (grid.columns + 1) * (grid.rows + 1); }
int FaceCount(const GridShape& grid) { return 2 * grid.columns * grid.rows; }

std::string Generate(const GridShape& grid) {
    Writer out;
    const int vertexCount = VertexCount(grid);
    const int faceCount = FaceCount(grid);
    // Only a capacity estimate to save reallocations; the text can still outgrow it. The casts
    // come first so that the product is not formed in int.
    out.text.reserve(static_cast<std::size_t>(grid.objects) *
                     (static_cast<std::size_t>(faceCount) * 320 + 4096));
    out.Line("*COMMENT \"generated grid\"");
    out.Line("*SCENE {");
    out.Line("\t*SCENE_FILENAME \"\"");
    out.Line("\t*SCENE_FIRSTFRAME 0");
    out.Line("}");
    if (grid.materials > 0) {
        out.Line("*MATERIAL_LIST {");
        out.Line("\t*MATERIAL_COUNT %d", grid.materials);
        for (int m = 0; m < grid.materials; ++m) {
            out.Line("\t*MATERIAL %d {", m);
            out.Line("\t\t*MATERIAL_NAME \"Material%02d\"", m);
            out.Line("\t\t*MATERIAL_CLASS \"Standard\"");
            out.Line("\t\t*MATERIAL_AMBIENT 0.1000\t0.1000\t0.1000");
            // Red repeats after four materials and blue after eight, so the first eight differ.
            // Material 5 gets 0.3, 0.5, 0.4.
            out.Line("\t\t*MATERIAL_DIFFUSE %.4f\t%.4f\t%.4f", 0.1 + 0.2 * (m % 4), 0.5,
                     0.9 - 0.1 * (m % 8));
            out.Line("\t\t*MATERIAL_SPECULAR 0.9000\t0.9000\t0.9000");
            out.Line("\t}");
        }
        out.Line("}");
    }
    // Vertex (column, row) has index row * (columns + 1) + column; each cell holds two faces,
    // counter-clockwise seen from +Z.
    const auto vertexIndex = [&](int column, int row) { return row * (grid.columns + 1) + column; };
    for (int object = 0; object < grid.objects; ++object) {
        out.Line("*GEOMOBJECT {");
        out.Line("\t*NODE_NAME \"Grid%02d\"", object);
        out.Line("\t*NODE_TM {");
        out.Line("\t\t*NODE_NAME \"Grid%02d\"", object);
        out.Line("\t\t*INHERIT_POS 0 0 0");
        // The node transform is the identity, because the object's shift is already in the vertex
        // coordinates.
        out.Line("\t\t*TM_ROW0 1.0000\t0.0000\t0.0000");
        out.Line("\t\t*TM_ROW1 0.0000\t1.0000\t0.0000");
        out.Line("\t\t*TM_ROW2 0.0000\t0.0000\t1.0000");
        out.Line("\t\t*TM_ROW3 0.0000\t0.0000\t0.0000");
        out.Line("\t\t*TM_POS 0.0000\t0.0000\t0.0000");
        out.Line("\t}");
        out.Line("\t*MESH {");
        out.Line("\t\t*TIMEVALUE 0");
        out.Line("\t\t*MESH_NUMVERTEX %d", vertexCount);
        out.Line("\t\t*MESH_NUMFACES %d", faceCount);
        out.Line("\t\t*MESH_VERTEX_LIST {");
        // Rows outside and columns inside make the printed indices run from 0 to vertexCount - 1
        // without a gap.
        for (int row = 0; row <= grid.rows; ++row) {
            for (int column = 0; column <= grid.columns; ++column) {
                const Point p = Position(grid, object, column, row);
                out.Line("\t\t\t*MESH_VERTEX %4d\t%.4f\t%.4f\t%.4f", vertexIndex(column, row), p.x,
                         p.y, p.z);
            }
        }
        out.Line("\t\t}");
        struct Triangle {
            int a, b, c;
        };
        // Faces 2k and 2k + 1 halve cell k along the diagonal from v00 to v11. With 7 columns,
        // face 17 is the odd half of cell 8, at column 1, row 1, and gets the corners 18, 17, 9.
        const auto faceAt = [&](int face) {
            const int cell = face / 2;
            const int column = cell % grid.columns;
            const int row = cell / grid.columns;
            const int v00 = vertexIndex(column, row), v10 = vertexIndex(column + 1, row);
            const int v01 = vertexIndex(column, row + 1), v11 = vertexIndex(column + 1, row + 1);
            return face % 2 == 0 ? Triangle{v00, v10, v11} : Triangle{v11, v01, v00};
        };
        out.Line("\t\t*MESH_FACE_LIST {");
        for (int face = 0; face < faceCount; ++face) {
            const Triangle t = faceAt(face);
            // In both halves the edge from C to A is the diagonal, so it alone gets 0; AB and BC
            // lie on the cell's sides.
            out.Line(
                "\t\t\t*MESH_FACE %4d:    A: %4d B: %4d C: %4d AB:    1 BC:    1 CA:    0\t "
                "*MESH_SMOOTHING 1 \t*MESH_MTLID 0",
                face, t.a, t.b, t.c);
        }
        out.Line("\t\t}");
        if (grid.textureFaces) {
            // There is one texture vertex per grid vertex under the same index, so the texture
            // faces below can reuse the corners of faceAt.
            out.Line("\t\t*MESH_NUMTVERTEX %d", vertexCount);
            out.Line("\t\t*MESH_TVERTLIST {");
            for (int row = 0; row <= grid.rows; ++row) {
                for (int column = 0; column <= grid.columns; ++column) {
                    // The casts prevent integer division, which would give 0 everywhere but on the
                    // last column and row. The coordinates run from 0 to 1 across the grid.
                    out.Line("\t\t\t*MESH_TVERT %d\t%.4f\t%.4f\t0.0000", vertexIndex(column, row),
                             double(column) / grid.columns, double(row) / grid.rows);
                }
            }
            out.Line("\t\t}");
            out.Line("\t\t*MESH_NUMTVFACES %d", faceCount);
            out.Line("\t\t*MESH_TFACELIST {");
            for (int face = 0; face < faceCount; ++face) {
                const Triangle t = faceAt(face);
                out.Line("\t\t\t*MESH_TFACE %d\t%d\t%d\t%d", face, t.a, t.b, t.c);
            }
            out.Line("\t\t}");
        }
        if (grid.normals) {
            out.Line("\t\t*MESH_NORMALS {");
            for (int face = 0; face < faceCount; ++face) {
                const Triangle t = faceAt(face);
                // Undoes vertexIndex: with 8 vertices per row, index 18 is column 2, row 2. The
                // normal thus comes from unrounded positions, not from the four decimals printed
                // above.
                const Point p0 =
                    Position(grid, object, t.a % (grid.columns + 1), t.a / (grid.columns + 1));
                const Point p1 =
                    Position(grid, object, t.b % (grid.columns + 1), t.b / (grid.columns + 1));
                const Point p2 =
                    Position(grid, object, t.c % (grid.columns + 1), t.c / (grid.columns + 1));
                const Point u{p1.x - p0.x, p1.y - p0.y, p1.z - p0.z};
                const Point v{p2.x - p0.x, p2.y - p0.y, p2.z - p0.z};
                // The cross product of two edges from corner A. The counter-clockwise order makes
                // its z before scaling 1.5 * 1.25 = 1.875 for each face, so the normals point up
                // and are never zero here.
                const Point n = Normalised(
                    Point{u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x});
                out.Line("\t\t\t*MESH_FACENORMAL %d\t%.4f\t%.4f\t%.4f", face, n.x, n.y, n.z);
                // All three corners repeat the face's normal, so a vertex shared by several faces
                // is listed once for each, possibly with different values.
                for (const int vertex : {t.a, t.b, t.c}) {
                    out.Line("\t\t\t\t*MESH_VERTEXNORMAL %d\t%.4f\t%.4f\t%.4f", vertex, n.x, n.y,
                             n.z);
                }
            }
            out.Line("\t\t}");
        }
        out.Line("\t}");
        out.Line("\t*PROP_MOTIONBLUR 0");
        out.Line("\t*PROP_CASTSHADOW 1");
        out.Line("\t*PROP_RECVSHADOW 1");
        if (grid.materials > 0) {
            // Objects take the materials in turn: three objects with two materials refer to 0, 1,
            // 0. The condition also keeps the remainder from dividing by zero.
            out.Line("\t*MATERIAL_REF %d", object % grid.materials);
        }
        out.Line("}");
    }
    return out.text;
}

std::vector<NamedGrid> CrossCheckGrids() {
    GridShape plain;
    plain.columns = 7;
    plain.rows = 5;
    plain.objects = 3;
    plain.materials = 2;
    // Copied after the sizes are set, so bare differs from plain only in lacking texture faces and
    // normals.
    GridShape bare = plain;
    bare.textureFaces = false;
    bare.normals = false;
    // 111 * 101 = 11211 vertices and 22000 faces take the indices past four digits, where the %4d
    // fields grow wider than their padding.
    GridShape wide;
    wide.columns = 110;
    wide.rows = 100;
    return {{"plain", plain}, {"bare", bare}, {"wide", wide}};
}

}  // namespace asegen
