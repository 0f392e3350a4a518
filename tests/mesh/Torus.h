// A closed, consistently wound torus for silhouette tests and benchmarks.
#pragma once

#include <cmath>

#include "mesh/Mesh.h"

namespace shadowtests {

// rings x sides quads, two triangles each, on shared vertices, with geometric face normals:
// 3 * rings * sides edges, every one between two faces. rings, sides >= 3.
inline void MakeTorus(Mesh& mesh, int rings, int sides) {
    const float pi = 3.14159265f;
    mesh.Reset();
    mesh.vertices.resize(static_cast<std::size_t>(rings) * sides);
    for (int i = 0; i < rings; ++i) {
        const float u = 2 * pi * i / rings;
        for (int j = 0; j < sides; ++j) {
            const float v = 2 * pi * j / sides;
            const float r = 2 + 0.7f * std::cos(v);
            mesh.vertices[i * sides + j].position.Set(r * std::cos(u), 0.7f * std::sin(v),
                                                      -r * std::sin(u));
        }
    }
    auto at = [&](int i, int j) {
        return static_cast<std::uint32_t>((i % rings) * sides + (j % sides));
    };
    for (int i = 0; i < rings; ++i) {
        for (int j = 0; j < sides; ++j) {
            const std::uint32_t a = at(i, j), b = at(i + 1, j), c = at(i + 1, j + 1),
                                d = at(i, j + 1);
            mesh.faces.push_back(Face{a, b, c});
            mesh.faces.push_back(Face{a, c, d});
        }
    }
    for (const Face& f : mesh.faces) {
        const Vec3& p = mesh.vertices[f.vertex0].position;
        const Vec3& q = mesh.vertices[f.vertex1].position;
        const Vec3& r = mesh.vertices[f.vertex2].position;
        const Vec3 e1(q.x - p.x, q.y - p.y, q.z - p.z), e2(r.x - p.x, r.y - p.y, r.z - p.z);
        mesh.faceNormals.emplace_back(e1.y * e2.z - e1.z * e2.y, e1.z * e2.x - e1.x * e2.z,
                                      e1.x * e2.y - e1.y * e2.x);
    }
    mesh.BuildTopology();
}

}  // namespace shadowtests
