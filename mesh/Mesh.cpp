// Mesh model: the derived data that every producer finishes with, and baking a placement into
// the vertices.
#include "mesh/Mesh.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <limits>

void Mesh::Reset() {
    vertices.clear();
    faces.clear();
    faceNormals.clear();
    texture = nullptr;
    MarkChanged();
}

std::uint32_t Mesh::BuildTopology() {
    assert(vertices.size() <= std::numeric_limits<std::uint32_t>::max());
    assert(faces.size() <= std::numeric_limits<std::uint32_t>::max());
    return SetEdges(MatchEdges(faces));
}

std::uint32_t Mesh::SetEdges(std::vector<Edge> matched) {
    edges = std::move(matched);
    edgesFaceCount = edges.empty() ? 0 : faces.size();
    assert(std::all_of(edges.begin(), edges.end(), [this](const Edge& e) {
        return e.face0 < edgesFaceCount && e.face1 < edgesFaceCount;
    }));
    if (unlitFaces.size() > faces.size()) unlitFaces.resize(faces.size());
    if (silhouette.size() > edges.size()) silhouette.resize(edges.size());
    MarkChanged();  // the per-face walls, among others, are matched again when next needed
    return static_cast<std::uint32_t>(edges.size());
}

namespace {

// Cofactor matrix of the upper-left 3 x 3 part (column-major, like the matrix itself). It maps
// a face normal to the normal of the transformed face, so a baked normal keeps agreeing with
// the winding of the baked corners; for a rotation times a uniform scale it is that rotation
// times a positive number.
void NormalMatrix(const float* m, double c[9]) {
    const double a00 = m[0], a10 = m[1], a20 = m[2];
    const double a01 = m[4], a11 = m[5], a21 = m[6];
    const double a02 = m[8], a12 = m[9], a22 = m[10];
    c[0] = a11 * a22 - a21 * a12;  // column 0
    c[1] = a21 * a02 - a01 * a22;
    c[2] = a01 * a12 - a11 * a02;
    c[3] = a20 * a12 - a10 * a22;  // column 1
    c[4] = a00 * a22 - a20 * a02;
    c[5] = a10 * a02 - a00 * a12;
    c[6] = a10 * a21 - a20 * a11;  // column 2
    c[7] = a20 * a01 - a00 * a21;
    c[8] = a00 * a11 - a10 * a01;
}

// True when the normal matrix only lengthens: a uniform scale, a translation or both. Face
// normals are then left bit for bit as they were.
bool KeepsDirections(const double c[9]) {
    return c[1] == 0.0 && c[2] == 0.0 && c[3] == 0.0 && c[5] == 0.0 && c[6] == 0.0 && c[7] == 0.0 &&
           c[0] > 0.0 && c[0] == c[4] && c[0] == c[8];
}

}  // namespace

void Mesh::BakeTransform() {
    const float* m = matrix.Data();
    for (Vertex& v : vertices) {
        TransformPoint(v.position);
        const Vec3 n = v.normal;
        // Not renormalised: the render state normalises vertex normals.
        v.normal.Set(m[0] * n.x + m[4] * n.y + m[8] * n.z, m[1] * n.x + m[5] * n.y + m[9] * n.z,
                     m[2] * n.x + m[6] * n.y + m[10] * n.z);
    }

    double c[9];
    NormalMatrix(m, c);
    if (!KeepsDirections(c)) {
        // Only the sign of a face normal against the light matters, but its length is kept so
        // that a bake changes nothing but the direction.
        for (Vec3& n : faceNormals) {
            const double x = c[0] * n.x + c[3] * n.y + c[6] * n.z;
            const double y = c[1] * n.x + c[4] * n.y + c[7] * n.z;
            const double z = c[2] * n.x + c[5] * n.y + c[8] * n.z;
            const double turned = std::sqrt(x * x + y * y + z * z);
            if (!(turned > 0.0) || !std::isfinite(turned)) continue;  // flattened: no direction
            const double scale =
                std::sqrt(double(n.x) * n.x + double(n.y) * n.y + double(n.z) * n.z) / turned;
            n.Set(float(x * scale), float(y * scale), float(z * scale));
        }
    }
    SetIdentity();
    MarkChanged();
}
