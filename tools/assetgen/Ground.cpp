// The ground: a height field of a few sine waves, low enough that shadows fall on it cleanly.
#include <cassert>
#include <cmath>

#include "mesh/Mesh.h"
#include "tools/assetgen/AssetGen.h"

namespace assetgen {

namespace {

constexpr double kTwoPi = 6.283185307179586;
constexpr int kQuads = 64;
constexpr int kSide = kQuads + 1;  // vertices along each edge
constexpr double kSize = 1000.0;
constexpr float kRepeats = 8.0f;

// Height in file units; within about +-6 (0.25 world units after the composition's scale).
double Height(double x, double z) {
    const double u = x / kSize;
    const double v = z / kSize;
    return 3.0 * std::sin(kTwoPi * 1.7 * u + 0.7) * std::cos(kTwoPi * 1.3 * v - 0.4) +
           2.0 * std::sin(kTwoPi * 2.9 * (u + 0.6 * v) + 1.9) +
           1.0 * std::cos(kTwoPi * 4.3 * (0.8 * u - v) + 0.3);
}

// The smooth normal of the height field (-dh/dx, 1, -dh/dz), by central differences.
Vec3 Normal(double x, double z) {
    const double h = 0.5;
    const double dx = (Height(x + h, z) - Height(x - h, z)) / (2.0 * h);
    const double dz = (Height(x, z + h) - Height(x, z - h)) / (2.0 * h);
    const double length = std::sqrt(dx * dx + 1.0 + dz * dz);
    return Vec3(static_cast<float>(-dx / length), static_cast<float>(1.0 / length),
                static_cast<float>(-dz / length));
}

}  // namespace

void MakeGround(Mesh& mesh) {
    mesh.Reset();
    mesh.vertices.reserve(static_cast<std::size_t>(kSide) * kSide);
    for (int j = 0; j < kSide; ++j) {
        for (int i = 0; i < kSide; ++i) {
            const double x = -kSize / 2 + kSize * i / kQuads;
            const double z = -kSize / 2 + kSize * j / kQuads;
            Vertex v;
            v.position.Set(static_cast<float>(x), static_cast<float>(Height(x, z)),
                           static_cast<float>(z));
            v.normal = Normal(x, z);
            // t grows away from the start camera (towards -z), so the picture stands upright.
            v.texCoord[0] = kRepeats * static_cast<float>(i) / kQuads;
            v.texCoord[1] = kRepeats * static_cast<float>(kQuads - j) / kQuads;
            mesh.vertices.push_back(v);
        }
    }
    auto index = [](int i, int j) { return static_cast<std::uint32_t>(j * kSide + i); };
    auto addFace = [&mesh](std::uint32_t a, std::uint32_t b, std::uint32_t c) {
        const Vec3& p = mesh.vertices[a].position;
        const Vec3& q = mesh.vertices[b].position;
        const Vec3& r = mesh.vertices[c].position;
        const double e1[3] = {q.x - p.x, q.y - p.y, q.z - p.z};
        const double e2[3] = {r.x - p.x, r.y - p.y, r.z - p.z};
        const double n[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2],
                             e1[0] * e2[1] - e1[1] * e2[0]};
        const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        assert(n[1] > 0.0);  // counter-clockwise seen from above
        mesh.faces.push_back(Face{a, b, c});
        mesh.faceNormals.emplace_back(static_cast<float>(n[0] / length),
                                      static_cast<float>(n[1] / length),
                                      static_cast<float>(n[2] / length));
    };
    for (int j = 0; j < kQuads; ++j) {
        for (int i = 0; i < kQuads; ++i) {
            // Seen from above (x right, +z towards the viewer) a, b, c, d run counter-clockwise.
            const std::uint32_t a = index(i, j);
            const std::uint32_t b = index(i, j + 1);
            const std::uint32_t c = index(i + 1, j + 1);
            const std::uint32_t d = index(i + 1, j);
            // Alternate the diagonals so the shading shows no uniform slant.
            if ((i + j) % 2 == 0) {
                addFace(a, b, c);
                addFace(a, c, d);
            } else {
                addFace(a, b, d);
                addFace(b, c, d);
            }
        }
    }
    mesh.BuildTopology();
}

}  // namespace assetgen
