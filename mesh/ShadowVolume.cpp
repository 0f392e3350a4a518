// Shadow volumes from the silhouette: faces are classed against one light direction (every
// light is treated as directional), and each edge between a face turned to the light and one
// turned away is extruded into a quad along the light's travel. The volume has no caps and ends
// `length` units away, which is what the depth-pass stencil count needs as long as the eye is
// outside every volume. Closed volumes (a light cap and walls to infinity) serve depth-fail
// counting; surfaces that are not closed get one volume per face instead (FindFaceVolumes).
#include <GL/gl.h>

#include <algorithm>
#include <cassert>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "mesh/Mesh.h"
#include "scene/Light.h"

namespace {

// The light's direction of travel in the mesh's own frame. Face normals go to the world through
// the inverse transpose of the matrix's 3 x 3 part, so the facing dot(M^-T n, L) equals
// dot(n, M^-1 L): the light is taken through the inverse. An extrusion along the result, drawn
// under the mesh's matrix, then runs along L in the world. The identity comes through unchanged,
// bit for bit.
Vec3 LightVectorInMeshFrame(const Matrix4& m, Light& light) {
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
    if (identity) {
        return travel;
    }

    // Rows of the 3 x 3 part: a = (m0 m4 m8), b = (m1 m5 m9), c = (m2 m6 m10). Its inverse is
    // the adjugate over the determinant; the adjugate's columns are b x c, c x a, a x b.
    const double a0 = m[0], a1 = m[4], a2 = m[8];
    const double b0 = m[1], b1 = m[5], b2 = m[9];
    const double c0 = m[2], c1 = m[6], c2 = m[10];
    const double bc0 = b1 * c2 - b2 * c1, bc1 = b2 * c0 - b0 * c2, bc2 = b0 * c1 - b1 * c0;
    const double ca0 = c1 * a2 - c2 * a1, ca1 = c2 * a0 - c0 * a2, ca2 = c0 * a1 - c1 * a0;
    const double ab0 = a1 * b2 - a2 * b1, ab1 = a2 * b0 - a0 * b2, ab2 = a0 * b1 - a1 * b0;
    const double det = a0 * bc0 + a1 * bc1 + a2 * bc2;
    if (det == 0.0) {
        // A flattened caster has no frame to express the light in; take it through the part as
        // stored, which keeps the facing signs of its remaining faces meaningful.
        return Vec3(m[0] * travel.x + m[4] * travel.y + m[8] * travel.z,
                    m[1] * travel.x + m[5] * travel.y + m[9] * travel.z,
                    m[2] * travel.x + m[6] * travel.y + m[10] * travel.z);
    }
    const double x = travel.x, y = travel.y, z = travel.z;
    return Vec3(static_cast<float>((bc0 * x + ca0 * y + ab0 * z) / det),
                static_cast<float>((bc1 * x + ca1 * y + ab1 * z) / det),
                static_cast<float>((bc2 * x + ca2 * y + ab2 * z) / det));
}

float Facing(const Vec3& lightVector, const Vec3& normal) {
    return lightVector.x * normal.x + lightVector.y * normal.y + lightVector.z * normal.z;
}

// Each face is classed once: kTurnedTo when turned to the light (d < 0), else 0. A byte per
// face keeps the classes in cache even for a million faces, so the edge pass is one stream over
// the edges.
//
// Volumes split the faces in two, those turned to the light and all the others: an edge-on
// face, or one of no area (normal (0, 0, 0)), goes with the faces turned away. With a third
// class between them an outline would break wherever such a face lies on it, and the volume
// would leak there.
//
// The edges may be older than the faces (a producer replaced the faces without rebuilding the
// topology): the classes run on to edgeFaces, and faces that are gone get a class of their
// own, so their edges are never walls and no class is read out of range.
// Inlined: called out of line, the search over a million edges took a fifth longer.
constexpr unsigned kTurnedTo = 1u;
constexpr unsigned kGone = 2u;

[[gnu::always_inline]] inline const std::uint8_t* ClassFaces(const Vec3& l,
                                                             const std::vector<Vec3>& faceNormals,
                                                             std::size_t faceTotal,
                                                             std::size_t edgeFaces) {
    const std::size_t classTotal = std::max(faceTotal, edgeFaces);
    thread_local std::vector<std::uint8_t> facing;
    facing.resize(classTotal);
    std::uint8_t* const classes = facing.data();
    const Vec3* const normals = faceNormals.data();
    for (std::size_t f = 0; f < faceTotal; ++f) {
        const float d = Facing(l, normals[f]);
        classes[f] = static_cast<std::uint8_t>(d < 0.0f ? kTurnedTo : 0u);
    }
    for (std::size_t f = faceTotal; f < classTotal; ++f) classes[f] = kGone;
    return classes;
}

// Whether the edge between faces of classes c0 and c1 bounds the part turned to the light.
inline bool OnTheOutline(unsigned c0, unsigned c1) {
    return ((c0 | c1) & kGone) == 0 && ((c0 ^ c1) & kTurnedTo) != 0;
}

// How far along the light l a corner p runs to pass the plane: a hair beyond it, so that a
// wall's far edge lies below whatever touches the plane; at most `length`, and `length` where
// the light does not head below the plane.
float ReachToPlane(const Vec3& p, const Vec3& l, const float plane[4], float length) {
    const float approach = plane[0] * l.x + plane[1] * l.y + plane[2] * l.z;
    if (!(approach < 0.0f)) return length;
    const float above = plane[0] * p.x + plane[1] * p.y + plane[2] * p.z + plane[3];
    return std::clamp(above / -approach * 1.001f + 1e-3f, 0.0f, length);
}

// Inside glBegin(GL_QUADS): walls as quads near(A), near(B), far(B), far(A), one per entry;
// entries naming a vertex outside the array are skipped.
template <typename Near, typename Far>
void WallQuads(const std::vector<Vertex>& vertices, const Edge* walls, std::size_t count, Near near,
               Far far) {
    const std::size_t vertexTotal = vertices.size();
    for (std::size_t i = 0; i < count; ++i) {
        const Edge& edge = walls[i];
        if (edge.vertex0 >= vertexTotal || edge.vertex1 >= vertexTotal) continue;
        const Vec3& a = vertices[edge.vertex0].position;
        const Vec3& b = vertices[edge.vertex1].position;
        const Vec3 na = near(a), nb = near(b), fa = far(a), fb = far(b);
        glVertex3f(na.x, na.y, na.z);
        glVertex3f(nb.x, nb.y, nb.z);
        glVertex3f(fb.x, fb.y, fb.z);
        glVertex3f(fa.x, fa.y, fa.z);
    }
}

struct AtTheCorner {
    const Vec3& operator()(const Vec3& p) const { return p; }
};

// The walls from their corners, A, B, far(B), far(A).
template <typename Far>
void DrawWallQuads(const std::vector<Vertex>& vertices, const Edge* walls, std::size_t count,
                   Far far) {
    glBegin(GL_QUADS);
    WallQuads(vertices, walls, count, AtTheCorner{}, far);
    glEnd();
}

// Where a corner's wall ends: `length` along l, or just past the plane when that is nearer.
struct AlongTheLight {
    Vec3 e;
    Vec3 operator()(const Vec3& p) const { return Vec3(p.x + e.x, p.y + e.y, p.z + e.z); }
};
// Where a corner's wall crosses the plane, exactly (a gap's ends meet there from both sides).
struct OnThePlane {
    const Vec3& l;
    const float* plane;
    Vec3 operator()(const Vec3& p) const {
        const float approach = plane[0] * l.x + plane[1] * l.y + plane[2] * l.z;
        const float above = plane[0] * p.x + plane[1] * p.y + plane[2] * p.z + plane[3];
        const float t = std::max(0.0f, above / -approach);
        return Vec3(p.x + t * l.x, p.y + t * l.y, p.z + t * l.z);
    }
};
struct ToThePlane {
    const Vec3& l;
    const float* plane;
    float length;
    Vec3 operator()(const Vec3& p) const {
        const float t = ReachToPlane(p, l, plane, length);
        return Vec3(p.x + t * l.x, p.y + t * l.y, p.z + t * l.z);
    }
};
AlongTheLight Along(const Vec3& l, float length) {
    return {Vec3(length * l.x, length * l.y, length * l.z)};
}

// Inside glBegin(GL_TRIANGLES): each wall as A, B and the point at infinity along e.
void WallsToInfinity(const std::vector<Vertex>& vertices, const Edge* walls, std::size_t count,
                     const Vec3& e) {
    const std::size_t vertexTotal = vertices.size();
    for (std::size_t i = 0; i < count; ++i) {
        const Edge& edge = walls[i];
        if (edge.vertex0 >= vertexTotal || edge.vertex1 >= vertexTotal) continue;
        const Vec3& a = vertices[edge.vertex0].position;
        const Vec3& b = vertices[edge.vertex1].position;
        glVertex3f(a.x, a.y, a.z);
        glVertex3f(b.x, b.y, b.z);
        glVertex4f(e.x, e.y, e.z, 0.0f);
    }
}

// Inside glBegin(GL_TRIANGLES): the far cap of walls ended at a plane, a fan from one point
// over the walls' far edges. It closes every loop of them whatever their shape (its triangles
// overlap where a loop is not convex, and their counts add up to the loop's winding). One
// triangle per wall. The point is the far corners' mean: from a corner of the outline the
// triangles would sweep over the whole shadow again and again, from its middle about once. As
// a mean of points below the plane it lies below it too, and so does every triangle.
template <typename Far>
void FarFan(const std::vector<Vertex>& vertices, const Edge* walls, std::size_t count, Far far,
            bool turned = false) {
    const std::size_t vertexTotal = vertices.size();
    if (count == 0 || vertexTotal == 0) return;
    double sum[3] = {0.0, 0.0, 0.0};
    std::size_t corners = 0;
    for (std::size_t i = 0; i < count; ++i) {
        if (walls[i].vertex0 >= vertexTotal) continue;
        const Vec3 f = far(vertices[walls[i].vertex0].position);
        sum[0] += f.x;
        sum[1] += f.y;
        sum[2] += f.z;
        ++corners;
    }
    if (corners == 0) return;
    const Vec3 apex(float(sum[0] / double(corners)), float(sum[1] / double(corners)),
                    float(sum[2] / double(corners)));
    for (std::size_t i = 0; i < count; ++i) {
        const Edge& edge = walls[i];
        if (edge.vertex0 >= vertexTotal || edge.vertex1 >= vertexTotal) continue;
        const Vec3 fa = far(vertices[edge.vertex0].position);
        const Vec3 fb = far(vertices[edge.vertex1].position);
        const Vec3& second = turned ? fb : fa;
        const Vec3& third = turned ? fa : fb;
        glVertex3f(apex.x, apex.y, apex.z);
        glVertex3f(second.x, second.y, second.z);
        glVertex3f(third.x, third.y, third.z);
    }
}

// The same over walls that form several closed outlines, each from its own middle: loopEnds
// holds where each outline's walls end. Every outline's fan gives that outline's winding, from
// wherever it starts, so the counts are those of one fan over all of them; a fan from one point
// would also sweep over the ground between the outlines, once forwards and once back.
// turned: wound the other way round, to close walls that start at the fan rather than end.
template <typename Far>
void FarFans(const std::vector<Vertex>& vertices, const Edge* walls, std::size_t count,
             const std::vector<std::uint32_t>& loopEnds, Far far, bool turned = false) {
    if (loopEnds.empty() || loopEnds.back() != count) {
        FarFan(vertices, walls, count, far, turned);
        return;
    }
    std::size_t begin = 0;
    for (const std::uint32_t end : loopEnds) {
        FarFan(vertices, walls + begin, end - begin, far, turned);
        begin = end;
    }
}

// Orders the first `count` walls by the outline they belong to (walls joined by a shared
// vertex), outlines in the order of their first wall, and gives where each ends. Only when
// every vertex starts as many walls as it ends, so that each outline is closed; otherwise, or
// when a wall names a vertex outside the array, the walls stay one group.
void GroupIntoOutlines(Edge* walls, std::size_t count, std::size_t vertexTotal,
                       std::vector<std::uint32_t>& loopEnds) {
    loopEnds.assign(1, static_cast<std::uint32_t>(count));
    if (count == 0) return;
    thread_local std::vector<std::uint32_t> parent;
    thread_local std::vector<int> balance;
    if (parent.size() < vertexTotal) {
        parent.resize(vertexTotal);
        balance.resize(vertexTotal, 0);
    }
    for (std::size_t i = 0; i < count; ++i) {
        if (walls[i].vertex0 >= vertexTotal || walls[i].vertex1 >= vertexTotal) return;
        parent[walls[i].vertex0] = walls[i].vertex0;
        parent[walls[i].vertex1] = walls[i].vertex1;
    }
    auto root = [](std::uint32_t v) {
        while (parent[v] != v) v = parent[v] = parent[parent[v]];
        return v;
    };
    bool closed = true;
    for (std::size_t i = 0; i < count; ++i) {
        ++balance[walls[i].vertex0];
        --balance[walls[i].vertex1];
        const std::uint32_t a = root(walls[i].vertex0), b = root(walls[i].vertex1);
        if (a != b) parent[std::max(a, b)] = std::min(a, b);
    }
    for (std::size_t i = 0; i < count; ++i) {
        closed = closed && balance[walls[i].vertex0] == 0 && balance[walls[i].vertex1] == 0;
    }
    for (std::size_t i = 0; i < count; ++i)
        balance[walls[i].vertex0] = balance[walls[i].vertex1] = 0;
    if (!closed) return;

    // A counting sort by outline; `balance` holds each root's outline number meanwhile.
    thread_local std::vector<std::uint32_t> outline;
    thread_local std::vector<Edge> sorted;
    outline.resize(count);
    std::vector<std::uint32_t> sizes;
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint32_t r = root(walls[i].vertex0);
        if (balance[r] == 0) {
            sizes.push_back(0);
            balance[r] = static_cast<int>(sizes.size());
        }
        outline[i] = static_cast<std::uint32_t>(balance[r] - 1);
        ++sizes[outline[i]];
    }
    for (std::size_t i = 0; i < count; ++i) balance[root(walls[i].vertex0)] = 0;
    loopEnds.resize(sizes.size());
    std::uint32_t end = 0;
    for (std::size_t k = 0; k < sizes.size(); ++k) {
        const std::uint32_t start = end;
        end += sizes[k];
        loopEnds[k] = end;
        sizes[k] = start;  // now the next free place of outline k
    }
    sorted.resize(count);
    for (std::size_t i = 0; i < count; ++i) sorted[sizes[outline[i]]++] = walls[i];
    std::copy(sorted.begin(), sorted.begin() + static_cast<std::ptrdiff_t>(count), walls);
}

// Inside glBegin(GL_TRIANGLES): the listed faces as they are wound; entries naming a face or
// vertex outside the arrays are skipped.
void ListedFaces(const std::vector<Vertex>& vertices, const std::vector<Face>& faces,
                 const std::uint32_t* list, std::size_t count) {
    const std::size_t vertexTotal = vertices.size();
    for (std::size_t i = 0; i < count; ++i) {
        if (list[i] >= faces.size()) continue;
        const Face& f = faces[list[i]];
        if (f.vertex0 >= vertexTotal || f.vertex1 >= vertexTotal || f.vertex2 >= vertexTotal) {
            continue;
        }
        glVertex3fv(&vertices[f.vertex0].position.x);
        glVertex3fv(&vertices[f.vertex1].position.x);
        glVertex3fv(&vertices[f.vertex2].position.x);
    }
}

// Far enough for any wall: corners taken this far run exactly to the plane.
constexpr float kUnbounded = 3.0e38f;

// Whether the light's travel l heads below the plane at all.
bool HeadsBelow(const float plane[4], const Vec3& l) {
    return plane[0] * l.x + plane[1] * l.y + plane[2] * l.z < 0.0f;
}

double Determinant3(const Matrix4& m) {
    return double(m[0]) * (double(m[5]) * m[10] - double(m[9]) * m[6]) -
           double(m[4]) * (double(m[1]) * m[10] - double(m[9]) * m[2]) +
           double(m[8]) * (double(m[1]) * m[6] - double(m[5]) * m[2]);
}

// The sign of the 3 x 3 part's determinant: a mirroring placement turns every winding round.
bool Mirrors(const Matrix4& m) { return Determinant3(m) < 0.0; }

}  // namespace

void Mesh::FindSilhouette(Light& light) {
    assert(silhouette.size() >= edges.size() && "BuildTopology must run before the search");
    assert(faceNormals.size() >= faces.size() && "one face normal per face");

    const Vec3 l = LightVectorInMeshFrame(matrix, light);
    const std::uint8_t* const classes = ClassFaces(l, faceNormals, faces.size(), edgesFaceCount);

    Edge* const out = silhouette.data();
    std::uint32_t count = 0;
    for (const Edge& e : edges) {
        const unsigned c0 = classes[e.face0];
        if (!OnTheOutline(c0, classes[e.face1])) continue;
        // The edge keeps the direction it has in the face not turned to the light, which
        // makes every quad face out of the volume.
        const bool keep = (c0 & kTurnedTo) == 0;
        out[count].vertex0 = keep ? e.vertex0 : e.vertex1;
        out[count].vertex1 = keep ? e.vertex1 : e.vertex0;
        ++count;
    }
    silhouetteCount = count;
    silhouetteInOutlines = false;
    lightVector = l;
}

void Mesh::FindShadowCaps(Light& light) {
    assert(faceNormals.size() >= faces.size() && "one face normal per face");
    const Vec3 l = LightVectorInMeshFrame(matrix, light);
    const std::size_t faceTotal = faces.size();
    const std::uint8_t* const classes = ClassFaces(l, faceNormals, faceTotal, edgesFaceCount);

    if (capFaces.size() < faceTotal) capFaces.resize(faceTotal);
    capTriangles.clear();
    std::uint32_t faceCountOut = 0;
    const std::size_t vertexTotal = vertices.size();
    for (std::size_t f = 0; f < faceTotal; ++f) {
        if (classes[f] != kTurnedTo) continue;
        capFaces[faceCountOut++] = static_cast<std::uint32_t>(f);
        const Face& face = faces[f];
        if (face.vertex0 < vertexTotal && face.vertex1 < vertexTotal &&
            face.vertex2 < vertexTotal) {
            capTriangles.push_back(face);
        }
    }
    capTriangleVertices = vertexTotal;

    if (capWalls.size() < edges.size()) capWalls.resize(edges.size());
    std::uint32_t wallCount = 0;
    for (const Edge& e : edges) {
        if (!OnTheOutline(classes[e.face0], classes[e.face1])) continue;
        const bool capped0 = classes[e.face0] == kTurnedTo;
        // As in the face outside the cap: the wall then faces out of the volume, like the
        // silhouette's quads.
        capWalls[wallCount].vertex0 = capped0 ? e.vertex1 : e.vertex0;
        capWalls[wallCount].vertex1 = capped0 ? e.vertex0 : e.vertex1;
        ++wallCount;
    }
    GroupIntoOutlines(capWalls.data(), wallCount, vertexTotal, capLoopEnds);
    capFaceCount = faceCountOut;
    capWallCount = wallCount;
    capLightVector = l;
}

void Mesh::DrawCappedShadowVolume() {
    ApplyTransform();
    const std::size_t wallTotal = std::min<std::size_t>(capWallCount, capWalls.size());
    const std::size_t faceTotal = std::min<std::size_t>(capFaceCount, capFaces.size());
    glBegin(GL_TRIANGLES);
    WallsToInfinity(vertices, capWalls.data(), wallTotal, capLightVector);
    ListedFaces(vertices, faces, capFaces.data(), faceTotal);
    glEnd();
}

void Mesh::DrawCappedShadowVolumeToPlane(const float plane[4]) {
    const Vec3& l = capLightVector;
    if (!HeadsBelow(plane, l)) {
        DrawCappedShadowVolume();  // the light never passes below the plane
        return;
    }
    const ToThePlane far{l, plane, kUnbounded};
    ApplyTransform();
    const std::size_t wallTotal = std::min<std::size_t>(capWallCount, capWalls.size());
    const std::size_t faceTotal = std::min<std::size_t>(capFaceCount, capFaces.size());
    DrawWallQuads(vertices, capWalls.data(), wallTotal, far);
    glBegin(GL_TRIANGLES);
    FarFans(vertices, capWalls.data(), wallTotal, capLoopEnds, far);
    glEnd();
    // The light cap: the same triangles in the same order as the listed faces, as one indexed
    // draw from the vertex array rather than three calls a corner.
    const std::size_t capTotal = std::min<std::size_t>(faceTotal, capTriangles.size());
    if (capTotal == 0 || capTotal > INT_MAX / 3 || vertices.size() < capTriangleVertices) return;
    glInterleavedArrays(GL_T2F_N3F_V3F, 0, vertices.data());
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(3 * capTotal), GL_UNSIGNED_INT,
                   capTriangles.data());
}

void Mesh::Bounds(Vec3& lowest, Vec3& highest) const {
    if (vertices.empty()) {
        lowest = highest = Vec3();
        return;
    }
    // Six running values in registers: found again at every light step of a large caster.
    const Vec3& first = vertices[0].position;
    float x0 = first.x, y0 = first.y, z0 = first.z, x1 = first.x, y1 = first.y, z1 = first.z;
    for (const Vertex& v : vertices) {
        const Vec3& p = v.position;
        x0 = std::min(x0, p.x);
        y0 = std::min(y0, p.y);
        z0 = std::min(z0, p.z);
        x1 = std::max(x1, p.x);
        y1 = std::max(y1, p.y);
        z1 = std::max(z1, p.z);
    }
    lowest.Set(x0, y0, z0);
    highest.Set(x1, y1, z1);
}

// A topology rebuilt since the last search may have shrunk the arrays.
void Mesh::DrawShadowVolume(float length) {
    ApplyTransform();
    DrawWallQuads(vertices, silhouette.data(),
                  std::min<std::size_t>(silhouetteCount, silhouette.size()),
                  Along(lightVector, length));
}

void Mesh::DrawShadowVolumeToPlane(float length, const float plane[4]) {
    ApplyTransform();
    DrawWallQuads(vertices, silhouette.data(),
                  std::min<std::size_t>(silhouetteCount, silhouette.size()),
                  ToThePlane{lightVector, plane, length});
}

void Mesh::DrawShadowVolumeToPlane(float length, const float plane[4], const Gap* gaps,
                                   std::size_t gapCount) {
    if (gapCount == 0) {
        DrawShadowVolumeToPlane(length, plane);
        return;
    }
    const std::size_t count = std::min<std::size_t>(silhouetteCount, silhouette.size());
    if (!silhouetteInOutlines) {
        GroupIntoOutlines(silhouette.data(), count, vertices.size(), silhouetteLoopEnds);
        silhouetteInOutlines = true;
    }
    const Vec3& l = lightVector;
    ApplyTransform();
    glBegin(GL_QUADS);
    WallQuads(vertices, silhouette.data(), count, AtTheCorner{}, OnThePlane{l, gaps[0].entry});
    for (std::size_t g = 0; g + 1 < gapCount; ++g) {
        WallQuads(vertices, silhouette.data(), count, OnThePlane{l, gaps[g].exit},
                  OnThePlane{l, gaps[g + 1].entry});
    }
    WallQuads(vertices, silhouette.data(), count, OnThePlane{l, gaps[gapCount - 1].exit},
              ToThePlane{l, plane, length});
    glEnd();
    glBegin(GL_TRIANGLES);
    for (std::size_t g = 0; g < gapCount; ++g) {
        const Edge* walls = silhouette.data();
        FarFans(vertices, walls, count, silhouetteLoopEnds, OnThePlane{l, gaps[g].entry});
        FarFans(vertices, walls, count, silhouetteLoopEnds, OnThePlane{l, gaps[g].exit}, true);
    }
    glEnd();
}

void Mesh::FindUnlitFaces(Light& light) {
    assert(unlitFaces.size() >= faces.size() && "BuildTopology must run before the search");
    assert(faceNormals.size() >= faces.size() && "one face normal per face");

    const Vec3 l = LightVectorInMeshFrame(matrix, light);
    std::uint32_t count = 0;
    const std::size_t faceTotal = std::min(faces.size(), unlitFaces.size());
    for (std::size_t f = 0; f < faceTotal; ++f) {
        // Edge-on faces are listed too: they get no direct light either.
        if (!(Facing(l, faceNormals[f]) < 0.0f)) {
            unlitFaces[count++] = static_cast<std::uint32_t>(f);
        }
    }
    unlitFaceCount = count;
    lightVector = l;
}

void Mesh::FindFacesLitByDiffuse(Light& light, std::vector<unsigned char>& lit) const {
    lit.assign(faces.size(), 1);
    // A positional light's direction changes from vertex to vertex; a flattened matrix has no
    // inverse to take normals through.
    if (light.positional || Determinant3(matrix) == 0.0) return;
    // The facing of a normal n under the matrix, dot(M^-T n, towards), is dot(n, M^-1 towards),
    // as for the faces of the silhouette.
    const Vec3 t = LightVectorInMeshFrame(matrix, light);
    const double travelLength =
        std::sqrt(double(t.x) * t.x + double(t.y) * t.y + double(t.z) * t.z);
    thread_local std::vector<unsigned char> away;
    away.resize(vertices.size());
    for (std::size_t v = 0; v < vertices.size(); ++v) {
        const Vec3& n = vertices[v].normal;
        const double facing = double(n.x) * t.x + double(n.y) * t.y + double(n.z) * t.z;
        const double length = std::sqrt(double(n.x) * n.x + double(n.y) * n.y + double(n.z) * n.z);
        away[v] = facing > 1e-3 * length * travelLength;  // along the travel: turned away
    }
    const std::size_t vertexTotal = vertices.size();
    for (std::size_t f = 0; f < faces.size(); ++f) {
        const Face& face = faces[f];
        if (face.vertex0 >= vertexTotal || face.vertex1 >= vertexTotal ||
            face.vertex2 >= vertexTotal) {
            continue;
        }
        lit[f] = !(away[face.vertex0] && away[face.vertex1] && away[face.vertex2]);
    }
}

void Mesh::DrawUnlitFaceVolumes(float length) {
    const Vec3 e(length * lightVector.x, length * lightVector.y, length * lightVector.z);
    ApplyTransform();

    const std::size_t count = std::min<std::size_t>(unlitFaceCount, unlitFaces.size());
    for (std::size_t i = 0; i < count; ++i) {
        if (unlitFaces[i] >= faces.size()) {
            continue;
        }
        Triangle t;
        GetTriangle(unlitFaces[i], t);
        const Vec3* corners[3] = {&t.vertex0, &t.vertex1, &t.vertex2};
        glBegin(GL_QUADS);
        for (int side = 0; side < 3; ++side) {
            const Vec3& a = *corners[side];
            const Vec3& b = *corners[(side + 1) % 3];
            glVertex3f(a.x, a.y, a.z);
            glVertex3f(b.x, b.y, b.z);
            glVertex3f(b.x + e.x, b.y + e.y, b.z + e.z);
            glVertex3f(a.x + e.x, a.y + e.y, a.z + e.z);
        }
        glEnd();
    }
}

void Mesh::GetTriangle(std::uint32_t face, Triangle& triangle) const {
    assert(face < faces.size() && face < faceNormals.size());
    const Face& f = faces[face];
    assert(f.vertex0 < vertices.size() && f.vertex1 < vertices.size() &&
           f.vertex2 < vertices.size());
    triangle.vertex0 = vertices[f.vertex0].position;
    triangle.vertex1 = vertices[f.vertex1].position;
    triangle.vertex2 = vertices[f.vertex2].position;
    triangle.normal = faceNormals[face];
}

// Per-face volumes. A face's prism, its triangle swept along the light, holds exactly the points
// whose ray towards the light crosses the face, from either side. Wound from the face's corners
// so that the face turns away from the light (the stored winding when it already does, else
// reversed), each side of the triangle extruded A, B, B + E, A + E faces out of the prism, and
// the triangle wound the other way round is its cap, facing the light and out of it too. So
// every prism is closed and faces outwards, and a point's count is the number of prisms that
// hold it. The facing comes from the corners, so a face wound against its neighbours gets the
// same prism as if it were wound with them.
//
// Two prisms' walls on one edge are one quad, wound one way or the other: where they face
// opposite ways (the faces on either side of the edge both turned away or both turned to the
// light, however they are wound) their counts cancel, and only the net walls of each edge are
// drawn.
void Mesh::FindFaceVolumes(Light& light) {
    if (!wallGroupsBuilt || wallGroupChanges != Changes() || wallGroupFaces != faces.size()) {
        BuildWallGroups();
    }
    const Vec3 l = LightVectorInMeshFrame(matrix, light);
    const float turn = Mirrors(matrix) ? -1.0f : 1.0f;
    const std::size_t faceTotal = faces.size();
    const std::size_t vertexTotal = vertices.size();

    // +1 turned away, -1 turned to the light, 0 edge-on or unusable.
    thread_local std::vector<std::int8_t> facing;
    facing.resize(faceTotal);
    if (faceCaps.size() < faceTotal) faceCaps.resize(faceTotal);
    std::uint32_t capCount = 0;
    for (std::size_t j = 0; j < faceTotal; ++j) {
        const Face& f = faces[j];
        facing[j] = 0;
        if (f.vertex0 >= vertexTotal || f.vertex1 >= vertexTotal || f.vertex2 >= vertexTotal) {
            continue;
        }
        const Vec3& p = vertices[f.vertex0].position;
        const Vec3& q = vertices[f.vertex1].position;
        const Vec3& r = vertices[f.vertex2].position;
        const float ux = q.x - p.x, uy = q.y - p.y, uz = q.z - p.z;
        const float vx = r.x - p.x, vy = r.y - p.y, vz = r.z - p.z;
        const float d = turn * (l.x * (uy * vz - uz * vy) + l.y * (uz * vx - ux * vz) +
                                l.z * (ux * vy - uy * vx));
        if (d > 0.0f) {
            facing[j] = 1;
            faceCaps[capCount++] = Face{f.vertex0, f.vertex2, f.vertex1};
        } else if (d < 0.0f) {
            facing[j] = -1;
            faceCaps[capCount++] = f;
        }
    }

    // Per welded edge, the walls' net direction: +1 for each running from the smaller welded
    // vertex to the larger in its face's winding away from the light, -1 for each the other way.
    faceWalls.clear();
    std::uint32_t begin = 0;
    for (const std::uint32_t end : wallGroupEnds) {
        int net = 0;
        for (std::uint32_t k = begin; k < end; ++k) {
            const std::uint32_t entry = wallSlots[k];
            const int runs = (entry & 1u) ? -1 : 1;
            net += facing[(entry >> 1) / 3] * runs;
        }
        if (net != 0) {
            const std::uint32_t entry = wallSlots[begin];
            const std::uint32_t slot = entry >> 1;
            const Face& f = faces[slot / 3];
            const std::uint32_t corners[3] = {f.vertex0, f.vertex1, f.vertex2};
            std::uint32_t a = corners[slot % 3];
            std::uint32_t b = corners[(slot + 1) % 3];
            if (((entry & 1u) != 0) == (net > 0)) std::swap(a, b);  // a -> b now runs as net
            Edge wall;
            wall.vertex0 = a;
            wall.vertex1 = b;
            for (int n = net < 0 ? -net : net; n > 0; --n) faceWalls.push_back(wall);
        }
        begin = end;
    }
    faceCapCount = capCount;
    faceCapVertices = vertexTotal;
    faceWallCount = static_cast<std::uint32_t>(faceWalls.size());
    faceLightVector = l;
}

void Mesh::DrawFaceVolumes(float length) {
    ApplyTransform();
    DrawWallQuads(vertices, faceWalls.data(),
                  std::min<std::size_t>(faceWallCount, faceWalls.size()),
                  Along(faceLightVector, length));
}

void Mesh::DrawFaceVolumesToPlane(float length, const float plane[4]) {
    ApplyTransform();
    DrawWallQuads(vertices, faceWalls.data(),
                  std::min<std::size_t>(faceWallCount, faceWalls.size()),
                  ToThePlane{faceLightVector, plane, length});
}

void Mesh::DrawCappedFaceVolumes() {
    ApplyTransform();
    const std::size_t count = std::min<std::size_t>(faceWallCount, faceWalls.size());
    glBegin(GL_TRIANGLES);
    WallsToInfinity(vertices, faceWalls.data(), count, faceLightVector);
    glEnd();
    DrawFaceCaps();
}

void Mesh::DrawCappedFaceVolumesToPlane(const float plane[4]) {
    const Vec3& l = faceLightVector;
    if (!HeadsBelow(plane, l)) {
        DrawCappedFaceVolumes();
        return;
    }
    const ToThePlane far{l, plane, kUnbounded};
    ApplyTransform();
    const std::size_t count = std::min<std::size_t>(faceWallCount, faceWalls.size());
    DrawWallQuads(vertices, faceWalls.data(), count, far);
    // The prisms' far ends, cut at the plane, add up to the fan over the net walls' far edges:
    // inside, each edge's ends cancel like its walls.
    glBegin(GL_TRIANGLES);
    FarFan(vertices, faceWalls.data(), count, far);
    glEnd();
    DrawFaceCaps();
}

void Mesh::DrawFaceCaps() {
    // Every index was checked against the vertex array when the caps were found; an array that
    // has shrunk since gets no caps.
    const std::size_t count = std::min<std::size_t>(faceCapCount, faceCaps.size());
    if (count == 0 || count > INT_MAX / 3 || vertices.size() < faceCapVertices) return;
    glInterleavedArrays(GL_T2F_N3F_V3F, 0, vertices.data());
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(3 * count), GL_UNSIGNED_INT, faceCaps.data());
}
