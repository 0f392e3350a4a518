// Small ASE texts in the layouts real exporters write (tabs everywhere, padded fields, single
// spaces), each with what the imports and meshtool must make of it, worked out by hand. Shared by
// the import tests (AseLayoutTest.cpp) and the meshtool tests (AseMeshtoolTest.cpp).
//
// Positions and normals are given in our axes: the file's (X, Y, Z) is our (X, Z, -Y).
#pragma once

#include <array>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "mesh/Mesh.h"

namespace asetest {

// One meshtool run on the case's file: "convert" (the case's object), "convert-scene" or "info".
// line, when not empty, must be in the output, with FILE standing for the file's path.
struct ToolRun {
    const char* command;
    int exitCode;
    std::string line;
};

struct LayoutCase {
    const char* what;
    std::string text;
    const char* object;  // for the single-object import and meshtool convert
    // The single-object import, from a fresh mesh. Messages without the "FILE: " prefix.
    bool imported;
    std::vector<Vec3> positions;
    std::vector<Vec3> normals;
    std::vector<std::array<float, 2>> texCoords;  // empty: every vertex (0, 0)
    std::vector<Face> faces;
    std::vector<Vec3> faceNormals;
    Colour colour;
    std::vector<std::string> warnings;
    std::string error;
    // The scene import, from a fresh scene: the colour of each mesh added, which of them is the
    // object above (-1: none), and the error.
    std::vector<Colour> sceneColours;
    int sceneIndex;
    std::string sceneError;
    std::vector<ToolRun> runs;
};

inline std::string Lines(std::initializer_list<const char*> lines) {
    std::string text;
    for (const char* line : lines) {
        text += line;
        text += '\n';
    }
    return text;
}

inline const std::vector<LayoutCase>& LayoutCases() {
    const Colour white{1.0f, 1.0f, 1.0f, 1.0f};
    const Colour sky{0.2f, 0.6f, 0.9f, 1.0f};
    const Colour grey{0.5f, 0.5f, 0.5f, 1.0f};
    const Colour green{0.1f, 0.8f, 0.2f, 1.0f};
    const Vec3 up(0.0f, 1.0f, 0.0f);  // the file's +Z
    // The quad (0, 0, 0), (2, 0, 0), (2, 2, 0), (0, 2, 0) of the file, in our axes.
    const std::vector<Vec3> quad = {Vec3(0, 0, 0), Vec3(2, 0, 0), Vec3(2, 0, -2), Vec3(0, 0, -2)};
    // The triangle (0, 0, 0), (2, 0, 0), (0, 2, 0) of the file.
    const std::vector<Vec3> triangle = {Vec3(0, 0, 0), Vec3(2, 0, 0), Vec3(0, 0, -2)};
    const char* const materials = R"(*MATERIAL_LIST {
	*MATERIAL_COUNT 2
	*MATERIAL 0 {
		*MATERIAL_NAME "Multi"
		*MATERIAL_CLASS "Multi/Sub-Object"
		*MATERIAL_DIFFUSE 0.5000	0.5000	0.5000
		*NUMSUBMTLS 1
		*SUBMATERIAL 0 {
			*MATERIAL_NAME "Red"
			*MATERIAL_DIFFUSE 0.9000	0.1000	0.1000
		}
	}
	*MATERIAL 1 {
		*MATERIAL_NAME "Green"
		*MATERIAL_DIFFUSE 0.1000	0.8000	0.2000
	}
}
)";
    // A padded triangle object of 16 lines, closed by the caller.
    const auto paddedTriangle = [](const char* name) {
        return std::string("*GEOMOBJECT {\n\t*NODE_NAME \"") + name + "\"\n" + R"(	*MESH {
		*TIMEVALUE 0
		*MESH_NUMVERTEX 3
		*MESH_NUMFACES 1
		*MESH_VERTEX_LIST {
			*MESH_VERTEX    0	0.0000	0.0000	0.0000
			*MESH_VERTEX    1	2.0000	0.0000	0.0000
			*MESH_VERTEX    2	0.0000	2.0000	0.0000
		}
		*MESH_FACE_LIST {
			*MESH_FACE    0:    A:    0 B:    1 C:    2 AB:    1 BC:    1 CA:    1	 *MESH_SMOOTHING 1 	*MESH_MTLID 0
		}
	}
	*PROP_MOTIONBLUR 0
)";
    };
    // Vertex 1 of the fold below: pi/4 of face 0's normal and atan(2) of face 1's.
    const double quarter = std::numbers::pi / 4, steep = std::atan(2.0);
    const double fold = std::sqrt(quarter * quarter + steep * steep);
    const Vec3 foldVertex1(0.0f, float(quarter / fold), float(-steep / fold));
    const float half = float(std::sqrt(0.5));

    static const std::vector<LayoutCase> cases = {
        {"tabs everywhere, face normals listed before the vertex normals",
         Lines({"*MATERIAL_LIST\t{",
                "\t*MATERIAL_COUNT\t2",
                "\t*MATERIAL\t0\t{",
                "\t\t*MATERIAL_NAME\t\"textures/yard/stone\"",
                "\t\t*MATERIAL_DIFFUSE\t0.500000\t0.400000\t0.300000",
                "\t\t*MAP_DIFFUSE\t{",
                "\t\t\t*MAP_NAME\t\"textures/yard/stone\"",
                "\t\t}",
                "\t}",
                "\t*MATERIAL\t1\t{",
                "\t\t*MATERIAL_DIFFUSE\t0.200000\t0.600000\t0.900000",
                "\t}",
                "}",
                "*GEOMOBJECT\t{",
                "\t*NODE_NAME\t\"mat1model0surf0\"",
                "\t*MESH\t{",
                "\t\t*MESH_NUMVERTEX\t4",
                "\t\t*MESH_NUMFACES\t2",
                "\t\t*COMMENT\t\"SURFACETYPE\tMST_PLANAR\"",
                "\t\t*MESH_VERTEX_LIST\t{",
                "\t\t\t*MESH_VERTEX\t0\t0.000000\t0.000000\t0.000000",
                "\t\t\t*MESH_VERTEX\t1\t2.000000\t0.000000\t0.000000",
                "\t\t\t*MESH_VERTEX\t2\t2.000000\t2.000000\t0.000000",
                "\t\t\t*MESH_VERTEX\t3\t0.000000\t2.000000\t0.000000",
                "\t\t}",
                "\t\t*MESH_FACE_LIST\t{",
                "\t\t\t*MESH_FACE\t0\tA:\t0\tB:\t1\tC:\t2\tAB:\t1\tBC:\t1\tCA:\t1\t*MESH_SMOOTHING"
                "\t0\t*MESH_MTLID\t0",
                "\t\t\t*MESH_FACE\t1\tA:\t0\tB:\t2\tC:\t3\tAB:\t1\tBC:\t1\tCA:\t1\t*MESH_SMOOTHING"
                "\t0\t*MESH_MTLID\t0",
                "\t\t}",
                "\t\t*MESH_NORMALS\t{",
                "\t\t\t*MESH_FACENORMAL\t0\t0.000000\t0.000000\t1.000000",
                "\t\t\t*MESH_FACENORMAL\t1\t0.000000\t0.600000\t0.800000",
                "\t\t\t*MESH_VERTEXNORMAL\t0\t0.000000\t0.000000\t1.000000",
                "\t\t\t*MESH_VERTEXNORMAL\t1\t0.600000\t0.000000\t0.800000",
                "\t\t\t*MESH_VERTEXNORMAL\t2\t0.000000\t0.600000\t0.800000",
                "\t\t\t*MESH_VERTEXNORMAL\t3\t-0.600000\t0.000000\t0.800000",
                "\t\t}",
                "\t}",
                "\t*MATERIAL_REF\t1",
                "}"}),
         "mat1model0",
         true,
         quad,
         {up, Vec3(0.6f, 0.8f, 0.0f), Vec3(0.0f, 0.8f, -0.6f), Vec3(-0.6f, 0.8f, 0.0f)},
         {},
         {Face{0, 1, 2}, Face{0, 2, 3}},
         {up, Vec3(0.0f, 0.8f, -0.6f)},  // face 1's from the file, not its geometric (0, 1, 0)
         sky,
         {},
         "",
         {sky},
         0,
         "",
         {{"convert", 0, ""},
          {"info", 0,
           "object 0 \"mat1model0surf0\": 4 vertices, 2 faces, 0 texture vertices, normals: "
           "yes, material 1\n"}}},

        // Material 0's own diffuse line is 0.5 grey; its sub-material's red is not material 1.
        {"padded, a sub-material before the referenced material",
         materials + paddedTriangle("Box01") + "\t*MATERIAL_REF 1\n}\n" + paddedTriangle("Box02") +
             "}\n",
         "Box02",
         true,
         triangle,
         {up, up, up},
         {},
         {Face{0, 1, 2}},
         {up},
         grey,  // the single import starts every object at material 0
         {},
         "",
         {green, green},  // the scene import carries Box01's reference over to Box02
         1,
         "",
         {{"convert-scene", 0, ""}}},

        {"padded, an animation block between the mesh and the reference",
         materials + paddedTriangle("Box01") +
             Lines({"\t*TM_ANIMATION {",
                    "\t\t*NODE_NAME \"Box01\"",
                    "\t\t*CONTROL_POS_TRACK {",
                    "\t\t\t*CONTROL_POS_SAMPLE 0\t0.0000\t0.0000\t0.0000",
                    "\t\t}",
                    "\t}",
                    "\t*MATERIAL_REF 1",
                    "}"}),
         "Box01",
         true,
         triangle,
         {up, up, up},
         {},
         {Face{0, 1, 2}},
         {up},
         green,
         {},
         "",
         {green},
         0,
         "",
         {{"convert", 0, "colour 0.1000 0.8000 0.2000 1.0000"}}},

        // Face 0 lies in the file's XY plane (our normal +Y), face 1 in its XZ plane (our -Z) and
        // has twice the area. Vertex 0 has a right angle in both faces, so angle weights give the
        // diagonal; vertex 1 has 45 degrees in face 0 and atan(2) in face 1.
        {"single spaces, no normals: vertex normals from the faces by angle",
         Lines({"*GEOMOBJECT {",
                "\t*NODE_NAME \"Fold\"",
                "\t*MESH {",
                "\t\t*MESH_NUMVERTEX 4",
                "\t\t*MESH_NUMFACES 2",
                "\t\t*MESH_VERTEX_LIST {",
                "\t\t\t*MESH_VERTEX 0 0.000000 0.000000 0.000000",
                "\t\t\t*MESH_VERTEX 1 1.000000 0.000000 0.000000",
                "\t\t\t*MESH_VERTEX 2 0.000000 1.000000 0.000000",
                "\t\t\t*MESH_VERTEX 3 0.000000 0.000000 2.000000",
                "\t\t}",
                "\t\t*MESH_FACE_LIST {",
                "\t\t\t*MESH_FACE 0: A: 0 B: 1 C: 2 AB: 1 BC: 1 CA: 1 *MESH_SMOOTHING 1 "
                "*MESH_MTLID 0",
                "\t\t\t*MESH_FACE 1: A: 0 B: 3 C: 1 AB: 1 BC: 1 CA: 1 *MESH_SMOOTHING 1 "
                "*MESH_MTLID 0",
                "\t\t}",
                "\t}",
                "\t*MATERIAL_REF 0",
                "}"}),
         "Fold",
         true,
         {Vec3(0, 0, 0), Vec3(1, 0, 0), Vec3(0, 0, -1), Vec3(0, 2, 0)},
         {Vec3(0.0f, half, -half), foldVertex1, up, Vec3(0.0f, 0.0f, -1.0f)},
         {},
         {Face{0, 1, 2}, Face{0, 3, 1}},
         {up, Vec3(0.0f, 0.0f, -1.0f)},
         white,
         {},
         "",
         {white},
         0,
         "",
         {{"convert", 0, ""}}},

        // Face 1 has no entry: faces 0 and 2 of the file become faces 0 and 1, and the texture
        // face and face normal of file face 2 follow it (vertex 3 gets its texture vertex).
        {"padded, more faces announced than listed",
         Lines({"*GEOMOBJECT {",
                "\t*NODE_NAME \"Strip\"",
                "\t*MESH {",
                "\t\t*MESH_NUMVERTEX 4",
                "\t\t*MESH_NUMFACES 3",
                "\t\t*MESH_VERTEX_LIST {",
                "\t\t\t*MESH_VERTEX    0\t0.0000\t0.0000\t0.0000",
                "\t\t\t*MESH_VERTEX    1\t2.0000\t0.0000\t0.0000",
                "\t\t\t*MESH_VERTEX    2\t2.0000\t2.0000\t0.0000",
                "\t\t\t*MESH_VERTEX    3\t0.0000\t2.0000\t0.0000",
                "\t\t}",
                "\t\t*MESH_FACE_LIST {",
                "\t\t\t*MESH_FACE    0:    A:    0 B:    1 C:    2 AB:    1 BC:    1 CA:    0",
                "\t\t\t*MESH_FACE    2:    A:    0 B:    2 C:    3 AB:    0 BC:    1 CA:    1",
                "\t\t}",
                "\t\t*MESH_NUMTVERTEX 4",
                "\t\t*MESH_TVERTLIST {",
                "\t\t\t*MESH_TVERT 0\t0.0000\t0.0000\t0.0000",
                "\t\t\t*MESH_TVERT 1\t1.0000\t0.0000\t0.0000",
                "\t\t\t*MESH_TVERT 2\t1.0000\t1.0000\t0.0000",
                "\t\t\t*MESH_TVERT 3\t0.0000\t1.0000\t0.0000",
                "\t\t}",
                "\t\t*MESH_NUMTVFACES 3",
                "\t\t*MESH_TFACELIST {",
                "\t\t\t*MESH_TFACE 0\t0\t1\t2",
                "\t\t\t*MESH_TFACE 2\t0\t2\t3",
                "\t\t}",
                "\t\t*MESH_NORMALS {",
                "\t\t\t*MESH_FACENORMAL 0\t0.0000\t0.0000\t1.0000",
                "\t\t\t\t*MESH_VERTEXNORMAL 0\t0.0000\t0.0000\t1.0000",
                "\t\t\t\t*MESH_VERTEXNORMAL 1\t0.0000\t0.0000\t1.0000",
                "\t\t\t\t*MESH_VERTEXNORMAL 2\t0.0000\t0.0000\t1.0000",
                "\t\t\t*MESH_FACENORMAL 2\t0.0000\t0.6000\t0.8000",
                "\t\t\t\t*MESH_VERTEXNORMAL 0\t0.0000\t0.0000\t1.0000",
                "\t\t\t\t*MESH_VERTEXNORMAL 2\t0.0000\t0.0000\t1.0000",
                "\t\t\t\t*MESH_VERTEXNORMAL 3\t0.0000\t0.0000\t1.0000",
                "\t\t}",
                "\t}",
                "}"}),
         "Strip",
         true,
         quad,
         {up, up, up, up},
         {{0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 1.0f}},
         {Face{0, 1, 2}, Face{0, 2, 3}},
         {up, Vec3(0.0f, 0.8f, -0.6f)},
         white,
         {"line 12: the face list sets 2 of the 3 faces announced; the other 1 are dropped"},
         "",
         {white},
         0,
         "",
         {{"convert", 0,
           "meshtool: warning: FILE: line 12: the face list sets 2 of the 3 faces announced; "
           "the other 1 are dropped"}}},

        {"the text ends inside the second object's face list",
         paddedTriangle("Box01") + "}\n" +
             Lines({"*GEOMOBJECT {",
                    "\t*NODE_NAME \"Box02\"",
                    "\t*MESH {",
                    "\t\t*MESH_NUMVERTEX 3",
                    "\t\t*MESH_NUMFACES 1",
                    "\t\t*MESH_VERTEX_LIST {",
                    "\t\t\t*MESH_VERTEX    0\t0.0000\t0.0000\t0.0000",
                    "\t\t}",
                    "\t\t*MESH_FACE_LIST {",
                    "\t\t\t*MESH_FACE    0:    A:    0 B:    1 C:"}),
         "Box02",
         false,
         {},
         {},
         {},
         {},
         {},
         white,
         {},
         "line 18: the text ends inside object 1 \"Box02\"",
         {white},
         -1,
         "line 18: the text ends inside object 1 \"Box02\"",
         {{"convert-scene", 1,
           "meshtool: FILE: line 18: the text ends inside object 1 \"Box02\"; object 1 and "
           "anything after it are lost"},
          {"info", 1,
           "meshtool: FILE: line 18: the text ends inside object 1 \"Box02\"; object 1 and "
           "anything after it are lost"}}},

        {"the text ends inside the first object",
         Lines({"*GEOMOBJECT {", "\t*NODE_NAME \"Box01\"", "\t*MESH {", "\t\t*MESH_NUMVERTEX 3"}),
         "",
         false,
         {},
         {},
         {},
         {},
         {},
         white,
         {},
         "line 1: the text ends inside object 0 \"Box01\"",
         {},
         -1,
         "line 1: the text ends inside object 0 \"Box01\"",
         {{"convert-scene", 1,
           "meshtool: FILE: line 1: the text ends inside object 0 \"Box01\"; object 0 and "
           "anything after it are lost"}}},

        // The name used to take the next geometric object's mesh block, Box02's.
        {"a helper object's name",
         paddedTriangle("Box01") + "}\n" +
             Lines({"*HELPEROBJECT {", "\t*NODE_NAME \"Dummy01\"", "\t*HELPER_CLASS \"Dummy\"", "}"}) +
             paddedTriangle("Box02") + "}\n",
         "Dummy01",
         false,
         {},
         {},
         {},
         {},
         {},
         white,
         {},
         "object \"Dummy01\" not found",
         {white, white},
         -1,
         "",
         {{"convert", 1, "meshtool: FILE: object \"Dummy01\" not found"}}},
    };
    return cases;
}

}  // namespace asetest
