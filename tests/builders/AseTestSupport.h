// Small helpers for the ASE tests: files written from inline text, objects and material lists
// assembled from a few lines, and comparisons of vectors and colours.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <string_view>

#include "scene/SceneObject.h"
#include "tests/support/GLTest.h"

namespace asetest {

// Writes text to a fresh file below the test's temporary folder and returns its path.
inline std::string WriteFile(const std::string& name, std::string_view text) {
    const std::string path = testsupport::TempPath(name);
    std::ofstream out(path, std::ios::binary);
    out << text;
    return path;
}

// "*GEOMOBJECT {" with a node name, the mesh block body and what follows the block.
inline std::string Object(std::string_view name, std::string_view meshBody,
                          std::string_view afterMesh = "") {
    std::string text = "*GEOMOBJECT {\n\t*NODE_NAME \"" + std::string(name) + "\"\n\t*MESH {\n";
    text += meshBody;
    text += "\t}\n";
    text += afterMesh;
    text += "}\n";
    return text;
}

// A material list of count entries whose diffuse colour k is (k / 10, 0.5, 1 - k / 10).
inline std::string Materials(int count) {
    std::string text = "*MATERIAL_LIST {\n\t*MATERIAL_COUNT " + std::to_string(count) + "\n";
    for (int k = 0; k < count; ++k) {
        text += "\t*MATERIAL " + std::to_string(k) + " {\n\t\t*MATERIAL_DIFFUSE " +
                std::to_string(k / 10.0) + "\t0.5\t" + std::to_string(1.0 - k / 10.0) + "\n\t}\n";
    }
    return text + "}\n";
}

inline Colour MaterialColour(int k) {
    return Colour{float(k / 10.0), 0.5f, float(1.0 - k / 10.0), 1.0f};
}

// One triangle (0, 0, 0), (1, 0, 0), (0, 1, 0) in the file's axes, without normals.
inline const char* kTriangle =
    "\t\t*MESH_NUMVERTEX 3\n"
    "\t\t*MESH_NUMFACES 1\n"
    "\t\t*MESH_VERTEX_LIST {\n"
    "\t\t\t*MESH_VERTEX    0\t0.0000\t0.0000\t0.0000\n"
    "\t\t\t*MESH_VERTEX    1\t1.0000\t0.0000\t0.0000\n"
    "\t\t\t*MESH_VERTEX    2\t0.0000\t1.0000\t0.0000\n"
    "\t\t}\n"
    "\t\t*MESH_FACE_LIST {\n"
    "\t\t\t*MESH_FACE    0:    A:    0 B:    1 C:    2 AB:    1 BC:    1 CA:    1\n"
    "\t\t}\n";

inline void ExpectVec3(const Vec3& v, float x, float y, float z) {
    EXPECT_FLOAT_EQ(v.x, x);
    EXPECT_FLOAT_EQ(v.y, y);
    EXPECT_FLOAT_EQ(v.z, z);
}

// Whether some warning contains text.
template <typename Diagnostics>
bool HasWarning(const Diagnostics& diagnostics, const std::string& text) {
    for (const std::string& warning : diagnostics.warnings) {
        if (warning.find(text) != std::string::npos) {
            return true;
        }
    }
    return false;
}

inline bool SameColour(const Colour& a, const Colour& b) {
    return a.red == b.red && a.green == b.green && a.blue == b.blue && a.alpha == b.alpha;
}

}  // namespace asetest
