// Small helpers shared by the mesh tests.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <vector>

#include "mesh/Mesh.h"

namespace meshtest {

// The order of the operands sets the sign: x cross y is +z, y cross x is -z. Taken over a face's
// edges from its first corner, the result points to the side from which the corners run
// counterclockwise.
inline Vec3 Cross(const Vec3& a, const Vec3& b) {
    return Vec3(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}
inline Vec3 Sub(const Vec3& a, const Vec3& b) { return Vec3(a.x - b.x, a.y - b.y, a.z - b.z); }
inline float Dot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// The tolerance is absolute, for each component. Floats near 5 lie about 4.8e-7 apart, so the
// default leaves them only two steps of rounding.
inline void ExpectVec(const Vec3& v, float x, float y, float z, float tolerance = 1e-6f) {
    EXPECT_NEAR(v.x, x, tolerance);
    EXPECT_NEAR(v.y, y, tolerance);
    EXPECT_NEAR(v.z, z, tolerance);
}

// For tests of connectivity, not shape: the vertices stand at x = 0, 1, 2 and so on along one
// line, so positions differ but faces have no area, and the normals are a fixed +z. The caller
// keeps face indices below vertexTotal and runs BuildTopology itself.
inline Mesh FromFaces(std::uint32_t vertexTotal, std::initializer_list<Face> faces) {
    Mesh mesh;
    mesh.vertices.resize(vertexTotal);
    for (std::uint32_t i = 0; i < vertexTotal; ++i) mesh.vertices[i].position.Set(float(i), 0, 0);
    mesh.faces.assign(faces);
    mesh.faceNormals.assign(mesh.faces.size(), Vec3(0, 0, 1));
    return mesh;
}

inline bool SameBytes(const void* a, const void* b, std::size_t n) {
    // An empty vector may give a null pointer, which memcmp must not receive even for zero bytes.
    return n == 0 || std::memcmp(a, b, n) == 0;
}

template <typename T>
bool SameArray(const std::vector<T>& a, const std::vector<T>& b) {
    // Sizes go first so that memcmp cannot read past the shorter array. As bytes, 0.0f and -0.0f
    // differ.
    return a.size() == b.size() && SameBytes(a.data(), b.data(), a.size() * sizeof(T));
}

// Every field of two meshes, bit for bit.
inline void ExpectSameMesh(const Mesh& a, const Mesh& b) {
    EXPECT_TRUE(SameArray(a.vertices, b.vertices)) << "vertices";
    EXPECT_TRUE(SameArray(a.faces, b.faces)) << "faces";
    EXPECT_TRUE(SameArray(a.faceNormals, b.faceNormals)) << "face normals";
    EXPECT_TRUE(SameArray(a.edges, b.edges)) << "edges";
    EXPECT_TRUE(SameArray(a.unlitFaces, b.unlitFaces)) << "unlit faces";
    EXPECT_TRUE(SameArray(a.silhouette, b.silhouette)) << "silhouette";
    // The same texture object is required, not an equal one.
    EXPECT_EQ(a.texture, b.texture);
    EXPECT_TRUE(SameBytes(&a.colour, &b.colour, sizeof a.colour)) << "colour";
    EXPECT_TRUE(SameBytes(a.matrix.Data(), b.matrix.Data(), 64)) << "matrix";
}

}  // namespace meshtest

// Direction counts: 1->2 does not equal 2->1. It stands outside meshtest, beside Edge, so that
// comparing vectors of edges finds it by argument-dependent lookup.
inline bool operator==(const Edge& a, const Edge& b) {
    return a.vertex0 == b.vertex0 && a.vertex1 == b.vertex1 && a.face0 == b.face0 &&
           a.face1 == b.face1;
}

inline void PrintTo(const Edge& e, std::ostream* os) {
    *os << "(" << e.vertex0 << "->" << e.vertex1 << ", faces " << e.face0 << "," << e.face1 << ")";
}
