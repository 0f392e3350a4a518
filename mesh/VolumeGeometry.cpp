// Volumes as vertex and index arrays. Every wall is built from its own four (or three) corners,
// each reckoned alone from its vertex, so a wall's corners come out bit for bit the same
// whichever volume, piece or frame builds it.
#include <algorithm>
#include <cassert>
#include <cstdint>
#include <vector>

#include "mesh/ShadowVolume.h"

namespace volume {
namespace {

// Far enough for any wall: corners taken this far run exactly to the plane.
constexpr float kUnbounded = 3.0e38f;

Vec4 Point(const Vec3& p) { return Vec4{p.x, p.y, p.z, 1.0f}; }

// How far along the light l a corner p runs to pass the plane: a hair beyond it, so that a
// wall's far edge lies below whatever touches the plane; at most `length`, and `length` where
// the light does not head below the plane.
float ReachToPlane(const Vec3& p, const Vec3& l, const float plane[4], float length) {
    const float approach = plane[0] * l.x + plane[1] * l.y + plane[2] * l.z;
    if (!(approach < 0.0f)) return length;
    const float above = plane[0] * p.x + plane[1] * p.y + plane[2] * p.z + plane[3];
    return std::clamp(above / -approach * 1.001f + 1e-3f, 0.0f, length);
}

// Where a wall's corner ends or starts, as a function of the corner.
struct AtTheCorner {
    Vec3 operator()(const Vec3& p) const { return p; }
};
// `length` along the light.
struct AlongTheLight {
    Vec3 e;
    Vec3 operator()(const Vec3& p) const { return Vec3(p.x + e.x, p.y + e.y, p.z + e.z); }
};
AlongTheLight Along(const Vec3& l, float length) {
    return {Vec3(length * l.x, length * l.y, length * l.z)};
}
// Where the corner's travel crosses the plane, exactly (a gap's ends meet there from both sides).
struct CrossingThePlane {
    const LightInMesh& light;
    const float* plane;
    Vec3 operator()(const Vec3& p) const {
        const Vec3 l = TravelAt(light, p);
        const float approach = plane[0] * l.x + plane[1] * l.y + plane[2] * l.z;
        const float above = plane[0] * p.x + plane[1] * p.y + plane[2] * p.z + plane[3];
        const float t = std::max(0.0f, above / -approach);
        return Vec3(p.x + t * l.x, p.y + t * l.y, p.z + t * l.z);
    }
};
// Just past the plane, never further than `length` along the corner's travel.
struct PastThePlane {
    const LightInMesh& light;
    const float* plane;
    float length;
    Vec3 operator()(const Vec3& p) const {
        const Vec3 l = TravelAt(light, p);
        const float t = ReachToPlane(p, l, plane, length);
        return Vec3(p.x + t * l.x, p.y + t * l.y, p.z + t * l.z);
    }
};

std::uint32_t Add(VolumeArrays& out, const Vec4& v) {
    out.vertices.push_back(v);
    return static_cast<std::uint32_t>(out.vertices.size() - 1);
}

// Quads lead the volume: their corners are its first vertices and their triangles its first.
void AddQuad(VolumeArrays& out, const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& d) {
    assert(out.vertices.size() == out.quadVertices && "a volume's quads come first");
    const std::uint32_t first = Add(out, Point(a));
    Add(out, Point(b));
    Add(out, Point(c));
    Add(out, Point(d));
    out.quadVertices += 4;
    out.triangles.insert(out.triangles.end(),
                         {first, first + 1, first + 2, first, first + 2, first + 3});
}

void AddTriangle(VolumeArrays& out, const Vec4& a, const Vec4& b, const Vec4& c) {
    const std::uint32_t first = Add(out, a);
    Add(out, b);
    Add(out, c);
    out.triangles.insert(out.triangles.end(), {first, first + 1, first + 2});
}

bool Usable(const Edge& wall, std::size_t vertexTotal) {
    return wall.vertex0 < vertexTotal && wall.vertex1 < vertexTotal;
}

// Walls as quads near(A), near(B), far(B), far(A), one per entry.
template <typename Near, typename Far>
void AddWallQuads(const std::vector<Vertex>& vertices, std::span<const Edge> walls, Near near,
                  Far far, VolumeArrays& out) {
    for (const Edge& wall : walls) {
        if (!Usable(wall, vertices.size())) continue;
        const Vec3& a = vertices[wall.vertex0].position;
        const Vec3& b = vertices[wall.vertex1].position;
        AddQuad(out, near(a), near(b), far(b), far(a));
    }
}

// The far cap of walls ended at a plane, a fan from one point over the walls' far edges. It
// closes every loop of them whatever their shape (its triangles overlap where a loop is not
// convex, and their counts add up to the loop's winding). One triangle per wall. The point is
// the far corners' mean: from a corner of the outline the triangles would sweep over the whole
// shadow again and again, from its middle about once. As a mean of points below the plane it
// lies below it too, and so does every triangle. reversed: wound the other way round, to close
// walls that start at the fan rather than end.
template <typename Far>
void AddFan(const std::vector<Vertex>& vertices, std::span<const Edge> walls, Far far,
            bool reversed, VolumeArrays& out) {
    const std::size_t vertexTotal = vertices.size();
    double sum[3] = {0.0, 0.0, 0.0};
    std::size_t corners = 0;
    for (const Edge& wall : walls) {
        if (wall.vertex0 >= vertexTotal) continue;
        const Vec3 f = far(vertices[wall.vertex0].position);
        sum[0] += f.x;
        sum[1] += f.y;
        sum[2] += f.z;
        ++corners;
    }
    if (corners == 0) return;
    const Vec4 apex{float(sum[0] / double(corners)), float(sum[1] / double(corners)),
                    float(sum[2] / double(corners)), 1.0f};
    for (const Edge& wall : walls) {
        if (!Usable(wall, vertexTotal)) continue;
        const Vec4 fa = Point(far(vertices[wall.vertex0].position));
        const Vec4 fb = Point(far(vertices[wall.vertex1].position));
        AddTriangle(out, apex, reversed ? fb : fa, reversed ? fa : fb);
    }
}

// The same over walls that form several closed outlines, each from its own middle: loopEnds
// holds where each outline's walls end. Every outline's fan gives that outline's winding, from
// wherever it starts, so the counts are those of one fan over all of them; a fan from one point
// would also sweep over the ground between the outlines, once forwards and once back.
template <typename Far>
void AddFans(const std::vector<Vertex>& vertices, std::span<const Edge> walls,
             std::span<const std::uint32_t> loopEnds, Far far, bool reversed, VolumeArrays& out) {
    if (loopEnds.empty() || loopEnds.back() != walls.size()) {
        AddFan(vertices, walls, far, reversed, out);
        return;
    }
    std::size_t begin = 0;
    for (const std::uint32_t end : loopEnds) {
        AddFan(vertices, walls.subspan(begin, end - begin), far, reversed, out);
        begin = end;
    }
}

void AddLightCap(const std::vector<Vertex>& vertices, std::span<const Face> cap,
                 VolumeArrays& out) {
    const std::size_t vertexTotal = vertices.size();
    for (const Face& f : cap) {
        if (f.vertex0 >= vertexTotal || f.vertex1 >= vertexTotal || f.vertex2 >= vertexTotal) {
            continue;
        }
        AddTriangle(out, Point(vertices[f.vertex0].position), Point(vertices[f.vertex1].position),
                    Point(vertices[f.vertex2].position));
    }
}

// The faces taken to infinity along each corner's travel, as they are wound. A directional
// light takes every corner to the one point at infinity, where the cap vanishes.
void AddDarkCap(const std::vector<Vertex>& vertices, std::span<const Face> cap,
                const LightInMesh& light, VolumeArrays& out) {
    if (!light.positional) return;
    const std::size_t vertexTotal = vertices.size();
    auto far = [&](std::uint32_t v) {
        const Vec3 t = TravelAt(light, vertices[v].position);
        return Vec4{t.x, t.y, t.z, 0.0f};
    };
    for (const Face& f : cap) {
        if (f.vertex0 >= vertexTotal || f.vertex1 >= vertexTotal || f.vertex2 >= vertexTotal) {
            continue;
        }
        AddTriangle(out, far(f.vertex0), far(f.vertex1), far(f.vertex2));
    }
}

// Whether every wall corner's travel heads below the plane, so that walls ended there close:
// always for a directional light heading below it, for a positional one only while every
// corner lies lower than the light.
bool AllHeadBelow(const std::vector<Vertex>& vertices, std::span<const Edge> walls,
                  const LightInMesh& light, const float plane[4]) {
    if (!light.positional) return HeadsBelow(plane, light.at);
    for (const Edge& wall : walls) {
        if (!Usable(wall, vertices.size())) continue;
        if (!HeadsBelow(plane, TravelAt(light, vertices[wall.vertex0].position)) ||
            !HeadsBelow(plane, TravelAt(light, vertices[wall.vertex1].position))) {
            return false;
        }
    }
    return true;
}

// Walls to infinity: A, B and the point at infinity along the travel, which for a positional
// light is every corner's own.
void AddWallsToInfinity(const std::vector<Vertex>& vertices, std::span<const Edge> walls,
                        const LightInMesh& light, VolumeArrays& out) {
    for (const Edge& wall : walls) {
        if (!Usable(wall, vertices.size())) continue;
        const Vec3& a = vertices[wall.vertex0].position;
        const Vec3& b = vertices[wall.vertex1].position;
        if (!light.positional) {
            const Vec3& e = light.at;
            AddTriangle(out, Point(a), Point(b), Vec4{e.x, e.y, e.z, 0.0f});
            continue;
        }
        // A point light's walls are quads: each corner runs to infinity along its own travel.
        const Vec3 ta = TravelAt(light, a), tb = TravelAt(light, b);
        AddTriangle(out, Point(a), Point(b), Vec4{tb.x, tb.y, tb.z, 0.0f});
        AddTriangle(out, Point(a), Vec4{tb.x, tb.y, tb.z, 0.0f}, Vec4{ta.x, ta.y, ta.z, 0.0f});
    }
}

}  // namespace

void VolumeArrays::Clear() {
    vertices.clear();
    triangles.clear();
    quadVertices = wallTriangles = darkCapTriangles = lightCapTriangles = 0;
}

bool HeadsBelow(const float plane[4], const Vec3& l) {
    return plane[0] * l.x + plane[1] * l.y + plane[2] * l.z < 0.0f;
}

// n = (0, 1, 0) through the transpose of the placement's rotation.
void HeightPlane(const Matrix4& m, float height, float plane[4]) {
    plane[0] = m[1];
    plane[1] = m[5];
    plane[2] = m[9];
    plane[3] = m[13] - height;
}

void AddDepthPassVolume(const std::vector<Vertex>& vertices, std::span<const Edge> walls,
                        std::span<const std::uint32_t> loopEnds, const LightInMesh& light,
                        const WallEnd& end, std::span<const Gap> gaps, VolumeArrays& out) {
    // A positional light's walls run to infinity, unless every one ends at the plane.
    const bool toInfinity =
        end.kind == WallEnd::Kind::AtInfinity ||
        (light.positional &&
         (end.kind == WallEnd::Kind::AtLength || !AllHeadBelow(vertices, walls, light, end.plane)));
    if (toInfinity) {
        const std::size_t before = out.triangles.size();
        AddWallsToInfinity(vertices, walls, light, out);
        out.wallTriangles += out.triangles.size() - before;
        return;
    }
    if (end.kind == WallEnd::Kind::AtLength) {
        AddWallQuads(vertices, walls, AtTheCorner{}, Along(light.at, end.length), out);
        return;
    }
    const PastThePlane last{light, end.plane, light.positional ? kUnbounded : end.length};
    if (gaps.empty()) {
        AddWallQuads(vertices, walls, AtTheCorner{}, last, out);
        return;
    }
    AddWallQuads(vertices, walls, AtTheCorner{}, CrossingThePlane{light, gaps[0].entry}, out);
    for (std::size_t g = 0; g + 1 < gaps.size(); ++g) {
        AddWallQuads(vertices, walls, CrossingThePlane{light, gaps[g].exit},
                     CrossingThePlane{light, gaps[g + 1].entry}, out);
    }
    AddWallQuads(vertices, walls, CrossingThePlane{light, gaps.back().exit}, last, out);
    const std::size_t before = out.triangles.size();
    for (const Gap& gap : gaps) {
        AddFans(vertices, walls, loopEnds, CrossingThePlane{light, gap.entry}, false, out);
        AddFans(vertices, walls, loopEnds, CrossingThePlane{light, gap.exit}, true, out);
    }
    out.darkCapTriangles += out.triangles.size() - before;
}

void AddDepthFailVolume(const std::vector<Vertex>& vertices, std::span<const Edge> walls,
                        std::span<const std::uint32_t> loopEnds, std::span<const Face> lightCap,
                        std::span<const Face> darkCap, const LightInMesh& light, const WallEnd& end,
                        VolumeArrays& out) {
    const bool atPlane =
        end.kind == WallEnd::Kind::AtPlane && AllHeadBelow(vertices, walls, light, end.plane);
    std::size_t before = out.triangles.size();
    if (!atPlane) {
        AddWallsToInfinity(vertices, walls, light, out);
        out.wallTriangles += out.triangles.size() - before;
        before = out.triangles.size();
        AddDarkCap(vertices, darkCap, light, out);
        out.darkCapTriangles += out.triangles.size() - before;
    } else {
        const PastThePlane far{light, end.plane, kUnbounded};
        AddWallQuads(vertices, walls, AtTheCorner{}, far, out);
        before = out.triangles.size();  // the quads are counted as quads, not as fans
        AddFans(vertices, walls, loopEnds, far, false, out);
        out.darkCapTriangles += out.triangles.size() - before;
    }
    before = out.triangles.size();
    AddLightCap(vertices, lightCap, out);
    out.lightCapTriangles += out.triangles.size() - before;
}

void AddFaceSideWalls(const Mesh& mesh, std::span<const std::uint32_t> faces,
                      const LightInMesh& light, float length, VolumeArrays& out) {
    const AlongTheLight far = Along(light.at, length);
    const std::size_t vertexTotal = mesh.vertices.size();
    for (const std::uint32_t f : faces) {
        if (f >= mesh.faces.size()) continue;
        const Face& face = mesh.faces[f];
        const std::uint32_t corners[3] = {face.vertex0, face.vertex1, face.vertex2};
        if (corners[0] >= vertexTotal || corners[1] >= vertexTotal || corners[2] >= vertexTotal) {
            continue;
        }
        for (int side = 0; side < 3; ++side) {
            const Vec3& a = mesh.vertices[corners[side]].position;
            const Vec3& b = mesh.vertices[corners[(side + 1) % 3]].position;
            AddQuad(out, a, b, far(b), far(a));
        }
    }
}

}  // namespace volume
