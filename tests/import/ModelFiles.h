// Small models for the import tests, written as OBJ or PLY text: boxes, a sheet, a sphere with
// a texture seam, and the comparison of triangles by their corner positions.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "import/Model.h"
#include "mesh/Mesh.h"
#include "tests/support/GLTest.h"

namespace modeltest {

// Positions and polygons (counter-clockwise seen from outside), and optional texture
// coordinates and normals, one per position.
struct Shape {
    std::vector<Vec3> positions;
    std::vector<std::vector<std::uint32_t>> polygons;
    std::vector<std::array<float, 2>> texCoords;
    std::vector<Vec3> normals;
};

inline std::string Number(float value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", value);
    return text;
}

inline std::string ObjText(const Shape& shape) {
    std::string text = "# written by the import tests\n";
    for (const Vec3& p : shape.positions) {
        text += "v " + Number(p.x) + " " + Number(p.y) + " " + Number(p.z) + "\n";
    }
    for (const auto& polygon : shape.polygons) {
        text += "f";
        for (std::uint32_t v : polygon) text += " " + std::to_string(v + 1);
        text += "\n";
    }
    return text;
}

inline std::string PlyText(const Shape& shape) {
    const bool textured = !shape.texCoords.empty();
    std::string text = "ply\nformat ascii 1.0\nelement vertex " +
                       std::to_string(shape.positions.size()) +
                       "\nproperty float x\nproperty float y\nproperty float z\n";
    if (textured) text += "property float s\nproperty float t\n";
    text += "element face " + std::to_string(shape.polygons.size()) +
            "\nproperty list uchar int vertex_indices\nend_header\n";
    for (std::size_t v = 0; v < shape.positions.size(); ++v) {
        const Vec3& p = shape.positions[v];
        text += Number(p.x) + " " + Number(p.y) + " " + Number(p.z);
        if (textured)
            text += " " + Number(shape.texCoords[v][0]) + " " + Number(shape.texCoords[v][1]);
        text += "\n";
    }
    for (const auto& polygon : shape.polygons) {
        text += std::to_string(polygon.size());
        for (std::uint32_t v : polygon) text += " " + std::to_string(v);
        text += "\n";
    }
    return text;
}

// Writes bytes to a fresh file below the test's temporary folder; returns its path.
inline std::string Write(const std::string& name, const std::string& bytes) {
    const std::string path = testsupport::TempPath(name);
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

// Reads path through the import (reader process, default limits); a refusal fails the test and
// gives an empty mesh.
inline Mesh Read(const std::string& path, import::ModelReport& report) {
    Mesh mesh;
    std::string error;
    EXPECT_TRUE(import::ReadModel(path.c_str(), mesh, &error, &report)) << error;
    return mesh;
}

// The box [low, high] on 8 shared corners (corner c has x from bit 0, y from bit 1, z from
// bit 2), one quad per side; sides listed -x, +x, -y, +y, -z, +z.
inline Shape Box(const Vec3& low, const Vec3& high) {
    Shape box;
    for (int c = 0; c < 8; ++c) {
        box.positions.emplace_back(c & 1 ? high.x : low.x, c & 2 ? high.y : low.y,
                                   c & 4 ? high.z : low.z);
    }
    box.polygons = {{0, 4, 6, 2}, {1, 3, 7, 5}, {0, 1, 5, 4},
                    {2, 6, 7, 3}, {0, 2, 3, 1}, {4, 5, 7, 6}};
    return box;
}

// Each polygon on vertices of its own, as exporters split them at hard edges.
inline Shape SplitCorners(const Shape& shape) {
    Shape split;
    for (const auto& polygon : shape.polygons) {
        std::vector<std::uint32_t> own;
        for (std::uint32_t v : polygon) {
            own.push_back(static_cast<std::uint32_t>(split.positions.size()));
            split.positions.push_back(shape.positions[v]);
        }
        split.polygons.push_back(own);
    }
    return split;
}

// Appends b's positions and polygons to a.
inline Shape Join(Shape a, const Shape& b) {
    const auto base = static_cast<std::uint32_t>(a.positions.size());
    a.positions.insert(a.positions.end(), b.positions.begin(), b.positions.end());
    for (auto polygon : b.polygons) {
        for (std::uint32_t& v : polygon) v += base;
        a.polygons.push_back(polygon);
    }
    return a;
}

// n x n unit quads in the plane y = 0, facing up, on shared vertices.
inline Shape Sheet(std::uint32_t n) {
    Shape sheet;
    for (std::uint32_t i = 0; i <= n; ++i) {
        for (std::uint32_t j = 0; j <= n; ++j)
            sheet.positions.emplace_back(float(i), 0.0f, float(j));
    }
    auto at = [n](std::uint32_t i, std::uint32_t j) { return i * (n + 1) + j; };
    for (std::uint32_t i = 0; i < n; ++i) {
        for (std::uint32_t j = 0; j < n; ++j) {
            sheet.polygons.push_back({at(i, j), at(i, j + 1), at(i + 1, j + 1), at(i + 1, j)});
        }
    }
    return sheet;
}

// A unit sphere of `stacks` bands and `slices` sectors as texture mapping splits it: every ring
// has one more vertex than it has sectors, at the seam's position with u = 1, and each triangle
// at a pole has a pole vertex of its own. 2 * slices + (stacks - 1) * (slices + 1) vertices,
// 2 * slices * (stacks - 1) triangles once the quads are cut.
inline Shape SeamedSphere(std::uint32_t stacks, std::uint32_t slices) {
    const double pi = 3.14159265358979;
    Shape sphere;
    auto add = [&](std::uint32_t stack, std::uint32_t slice, float u) {
        const double theta = pi * stack / stacks, phi = 2 * pi * (slice % slices) / slices;
        const bool pole = stack == 0 || stack == stacks;
        const double r = pole ? 0.0 : std::sin(theta);
        sphere.positions.emplace_back(float(r * std::cos(phi)),
                                      pole ? (stack == 0 ? 1.0f : -1.0f) : float(std::cos(theta)),
                                      float(-r * std::sin(phi)));
        sphere.texCoords.push_back({u, 1.0f - float(stack) / stacks});
        return static_cast<std::uint32_t>(sphere.positions.size() - 1);
    };
    std::vector<std::uint32_t> top, bottom;
    for (std::uint32_t j = 0; j < slices; ++j) top.push_back(add(0, j, (j + 0.5f) / slices));
    std::vector<std::vector<std::uint32_t>> ring(stacks);
    for (std::uint32_t i = 1; i < stacks; ++i) {
        for (std::uint32_t j = 0; j <= slices; ++j) ring[i].push_back(add(i, j, float(j) / slices));
    }
    for (std::uint32_t j = 0; j < slices; ++j)
        bottom.push_back(add(stacks, j, (j + 0.5f) / slices));
    for (std::uint32_t j = 0; j < slices; ++j) {
        sphere.polygons.push_back({top[j], ring[1][j], ring[1][j + 1]});
        for (std::uint32_t i = 1; i + 1 < stacks; ++i) {
            sphere.polygons.push_back(
                {ring[i][j], ring[i + 1][j], ring[i + 1][j + 1], ring[i][j + 1]});
        }
        sphere.polygons.push_back({ring[stacks - 1][j], bottom[j], ring[stacks - 1][j + 1]});
    }
    return sphere;
}

// The shape as a mesh of fan triangles, for comparisons by position.
inline Mesh MeshOf(const Shape& shape) {
    Mesh mesh;
    for (const Vec3& p : shape.positions) {
        Vertex v;
        v.position = p;
        mesh.vertices.push_back(v);
    }
    for (const auto& p : shape.polygons) {
        for (std::size_t i = 1; i + 1 < p.size(); ++i) mesh.faces.push_back({p[0], p[i], p[i + 1]});
    }
    return mesh;
}

// A triangle as its three corner positions, rotated to start at the smallest corner (winding
// kept) and rounded to `grain`, so that readers that differ in the last bits compare equal.
using Corners = std::array<std::array<long long, 3>, 3>;

inline std::vector<Corners> Triangles(const Mesh& mesh, double grain = 1e-4) {
    std::vector<Corners> out;
    for (const Face& f : mesh.faces) {
        Corners t;
        const std::uint32_t v[3] = {f.vertex0, f.vertex1, f.vertex2};
        for (int c = 0; c < 3; ++c) {
            const Vec3& p = mesh.vertices[v[c]].position;
            t[c] = {std::llround(p.x / grain), std::llround(p.y / grain),
                    std::llround(p.z / grain)};
        }
        std::rotate(t.begin(), std::min_element(t.begin(), t.end()), t.end());
        out.push_back(t);
    }
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace modeltest
