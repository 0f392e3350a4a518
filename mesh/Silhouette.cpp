// Outlines and light caps of closed casters. Each face is classed once, a byte a face, so the
// pass over the edges is one stream even for a million of them.
#include <algorithm>
#include <cassert>
#include <cstdint>

#include "mesh/ShadowVolume.h"
#include "scene/Light.h"

namespace volume {
namespace {

double Determinant3(const Matrix4& m) {
    return double(m[0]) * (double(m[5]) * m[10] - double(m[9]) * m[6]) -
           double(m[4]) * (double(m[1]) * m[10] - double(m[9]) * m[2]) +
           double(m[8]) * (double(m[1]) * m[6] - double(m[5]) * m[2]);
}

constexpr std::uint8_t kTurnedTo = 1u;
constexpr std::uint8_t kGone = 2u;  // a face the edges name that is no longer there

float Facing(const Vec3& travel, const Vec3& normal) {
    return travel.x * normal.x + travel.y * normal.y + travel.z * normal.z;
}

// kTurnedTo for the faces turned to the light, 0 for the others, kGone for faces the edges may
// name beyond the face array. Inlined: out of line, a search over a million edges took a fifth
// longer.
[[gnu::always_inline]] inline const std::uint8_t* ClassFaces(const Mesh& mesh,
                                                             const LightInMesh& light,
                                                             Workspace& work) {
    const std::size_t faceTotal = mesh.faces.size();
    const std::size_t classTotal = std::max(faceTotal, mesh.EdgesFaceCount());
    work.classes.resize(classTotal);
    std::uint8_t* const classes = work.classes.data();
    const Vec3* const normals = mesh.faceNormals.data();
    const std::size_t normalTotal = std::min(faceTotal, mesh.faceNormals.size());
    if (!light.positional) {
        for (std::size_t f = 0; f < normalTotal; ++f) {
            classes[f] = Facing(light.at, normals[f]) < 0.0f ? kTurnedTo : 0u;
        }
    } else {
        const std::size_t vertexTotal = mesh.vertices.size();
        for (std::size_t f = 0; f < normalTotal; ++f) {
            const std::uint32_t v = mesh.faces[f].vertex0;
            classes[f] = v < vertexTotal && Facing(TravelAt(light, mesh.vertices[v].position),
                                                   normals[f]) < 0.0f
                             ? kTurnedTo
                             : 0u;
        }
    }
    for (std::size_t f = normalTotal; f < faceTotal; ++f) classes[f] = 0;
    for (std::size_t f = faceTotal; f < classTotal; ++f) classes[f] = kGone;
    return classes;
}

// Whether the edge between faces of classes c0 and c1 bounds the part turned to the light.
inline bool OnTheOutline(unsigned c0, unsigned c1) {
    return ((c0 | c1) & kGone) == 0 && ((c0 ^ c1) & kTurnedTo) != 0;
}

// (x, y, z) through the inverse of the placement's 3 x 3 part, the adjugate over the
// determinant: with the part's rows a = (m0 m4 m8), b = (m1 m5 m9), c = (m2 m6 m10), the
// adjugate's columns are b x c, c x a, a x b. False when the part is singular.
bool ThroughInversePart(const Matrix4& m, double x, double y, double z, Vec3& out) {
    const double a0 = m[0], a1 = m[4], a2 = m[8];
    const double b0 = m[1], b1 = m[5], b2 = m[9];
    const double c0 = m[2], c1 = m[6], c2 = m[10];
    const double bc0 = b1 * c2 - b2 * c1, bc1 = b2 * c0 - b0 * c2, bc2 = b0 * c1 - b1 * c0;
    const double ca0 = c1 * a2 - c2 * a1, ca1 = c2 * a0 - c0 * a2, ca2 = c0 * a1 - c1 * a0;
    const double ab0 = a1 * b2 - a2 * b1, ab1 = a2 * b0 - a0 * b2, ab2 = a0 * b1 - a1 * b0;
    const double det = a0 * bc0 + a1 * bc1 + a2 * bc2;
    if (det == 0.0) return false;
    out = Vec3(static_cast<float>((bc0 * x + ca0 * y + ab0 * z) / det),
               static_cast<float>((bc1 * x + ca1 * y + ab1 * z) / det),
               static_cast<float>((bc2 * x + ca2 * y + ab2 * z) / det));
    return true;
}

}  // namespace

bool Mirrors(const Matrix4& placement) { return Determinant3(placement) < 0.0; }
bool Flattens(const Matrix4& placement) { return Determinant3(placement) == 0.0; }

// Face normals go to the world through the inverse transpose of the matrix's 3 x 3 part, so the
// facing dot(M^-T n, L) equals dot(n, M^-1 L): the light is taken through the inverse. An
// extrusion along the result, drawn under the mesh's matrix, then runs along L in the world.
LightInMesh DirectionalLightInMeshFrame(const Matrix4& m, Light& light) {
    Vec3 travel;
    if (light.positional) {
        travel = light.spotDirection;
    } else {
        const Vec3 towards = light.GetPosition();
        travel = Vec3(-towards.x, -towards.y, -towards.z);
    }

    const bool identity = m[0] == 1.0f && m[1] == 0.0f && m[2] == 0.0f && m[4] == 0.0f &&
                          m[5] == 1.0f && m[6] == 0.0f && m[8] == 0.0f && m[9] == 0.0f &&
                          m[10] == 1.0f;
    if (identity) return {travel, false};

    Vec3 inMesh;
    if (!ThroughInversePart(m, travel.x, travel.y, travel.z, inMesh)) {
        // A flattened caster has no frame to express the light in; take it through the part as
        // stored, which keeps the facing signs of its remaining faces meaningful.
        return {Vec3(m[0] * travel.x + m[4] * travel.y + m[8] * travel.z,
                     m[1] * travel.x + m[5] * travel.y + m[9] * travel.z,
                     m[2] * travel.x + m[6] * travel.y + m[10] * travel.z),
                false};
    }
    return {inMesh, false};
}

LightInMesh LightInMeshFrame(const Matrix4& m, Light& light) {
    if (!light.positional) return DirectionalLightInMeshFrame(m, light);
    const Vec3 p = light.GetPosition();
    // The inverse of the affine placement: p - t through the inverse of the 3 x 3 part.
    Vec3 inMesh;
    if (!ThroughInversePart(m, double(p.x) - m[12], double(p.y) - m[13], double(p.z) - m[14],
                            inMesh)) {
        return {p, true};
    }
    return {inMesh, true};
}

void FindSilhouette(const Mesh& mesh, const LightInMesh& light, bool withLightCap, Silhouette& out,
                    Workspace& work) {
    const std::uint8_t* const classes = ClassFaces(mesh, light, work);
    out.light = light;
    out.loopEnds.clear();
    out.outline.resize(mesh.edges.size());
    Edge* const outline = out.outline.data();
    std::size_t count = 0;
    for (const Edge& e : mesh.edges) {
        const unsigned c0 = classes[e.face0];
        if (!OnTheOutline(c0, classes[e.face1])) continue;
        // As it runs in the face not turned to the light: its wall then faces out.
        const bool keep = (c0 & kTurnedTo) == 0;
        outline[count].vertex0 = keep ? e.vertex0 : e.vertex1;
        outline[count].vertex1 = keep ? e.vertex1 : e.vertex0;
        outline[count].face0 = outline[count].face1 = 0;
        ++count;
    }
    out.outline.resize(count);

    out.lightCap.clear();
    out.darkCap.clear();
    if (!withLightCap) return;
    const std::size_t vertexTotal = mesh.vertices.size();
    for (std::size_t f = 0; f < mesh.faces.size(); ++f) {
        const Face& face = mesh.faces[f];
        if (face.vertex0 >= vertexTotal || face.vertex1 >= vertexTotal ||
            face.vertex2 >= vertexTotal) {
            continue;
        }
        if (classes[f] == kTurnedTo) {
            out.lightCap.push_back(face);
        } else if (light.positional) {
            out.darkCap.push_back(face);
        }
    }
}

void GroupOutlines(std::vector<Edge>& walls, std::size_t vertexTotal,
                   std::vector<std::uint32_t>& loopEnds, Workspace& work) {
    const std::size_t count = walls.size();
    loopEnds.assign(1, static_cast<std::uint32_t>(count));
    if (count == 0) return;
    // Per vertex: its union-find parent, how many walls it starts less how many it ends, and
    // the number (plus 1) of the outline its root leads, each 0 again between calls.
    std::vector<std::uint32_t>& parent = work.parent;
    std::vector<int>& startsLessEnds = work.startsLessEnds;
    std::vector<std::uint32_t>& outlineOfRoot = work.outlineOfRoot;
    if (parent.size() < vertexTotal) parent.resize(vertexTotal);
    if (startsLessEnds.size() < vertexTotal) startsLessEnds.resize(vertexTotal, 0);
    if (outlineOfRoot.size() < vertexTotal) outlineOfRoot.resize(vertexTotal, 0);
    for (const Edge& w : walls) {
        if (w.vertex0 >= vertexTotal || w.vertex1 >= vertexTotal) return;
        parent[w.vertex0] = w.vertex0;
        parent[w.vertex1] = w.vertex1;
    }
    auto root = [&parent](std::uint32_t v) {
        while (parent[v] != v) v = parent[v] = parent[parent[v]];
        return v;
    };
    for (const Edge& w : walls) {
        ++startsLessEnds[w.vertex0];
        --startsLessEnds[w.vertex1];
        const std::uint32_t a = root(w.vertex0), b = root(w.vertex1);
        if (a != b) parent[std::max(a, b)] = std::min(a, b);
    }
    bool closed = true;
    for (const Edge& w : walls) {
        closed = closed && startsLessEnds[w.vertex0] == 0 && startsLessEnds[w.vertex1] == 0;
    }
    for (const Edge& w : walls) startsLessEnds[w.vertex0] = startsLessEnds[w.vertex1] = 0;
    if (!closed) return;

    // A counting sort by outline, outlines numbered in the order of their first wall.
    std::vector<std::uint32_t> sizes;
    std::vector<std::uint32_t>& outline = work.wallOutline;
    outline.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint32_t r = root(walls[i].vertex0);
        if (outlineOfRoot[r] == 0) {
            sizes.push_back(0);
            outlineOfRoot[r] = static_cast<std::uint32_t>(sizes.size());
        }
        outline[i] = outlineOfRoot[r] - 1;
        ++sizes[outline[i]];
    }
    for (const Edge& w : walls) outlineOfRoot[root(w.vertex0)] = 0;
    loopEnds.resize(sizes.size());
    std::uint32_t end = 0;
    for (std::size_t k = 0; k < sizes.size(); ++k) {
        const std::uint32_t start = end;
        end += sizes[k];
        loopEnds[k] = end;
        sizes[k] = start;  // now the next free place of outline k
    }
    std::vector<Edge>& sorted = work.sorted;
    sorted.resize(count);
    for (std::size_t i = 0; i < count; ++i) sorted[sizes[outline[i]]++] = walls[i];
    std::copy(sorted.begin(), sorted.begin() + static_cast<std::ptrdiff_t>(count), walls.begin());
}

void FindFacesNotTurnedTo(const Mesh& mesh, const LightInMesh& light,
                          std::vector<std::uint32_t>& faces) {
    faces.clear();
    const std::size_t vertexTotal = mesh.vertices.size();
    const std::size_t total = std::min(mesh.faces.size(), mesh.faceNormals.size());
    for (std::size_t f = 0; f < total; ++f) {
        const std::uint32_t v = mesh.faces[f].vertex0;
        const Vec3 travel = light.positional && v < vertexTotal
                                ? TravelAt(light, mesh.vertices[v].position)
                                : light.at;
        // Edge-on faces are listed too: they get no direct light either.
        if (!(Facing(travel, mesh.faceNormals[f]) < 0.0f)) {
            faces.push_back(static_cast<std::uint32_t>(f));
        }
    }
}

}  // namespace volume
