// Triangles written in the other formats Assimp reads, each as small as the format allows:
// STL (text and binary), OFF, glTF 2 (text with an embedded buffer, and binary), Collada and
// 3DS. Positions are written as given, in whatever axes the caller chose for the file.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "tests/import/ModelFiles.h"

namespace modeltest {

// Copies the value's bytes as they lie in memory, so numbers come out in the host's byte order;
// the binary formats below are little-endian and expect a little-endian host. The width written is
// that of T, which is why callers cast counts to the exact field type. T must be plain data
// without padding: a Vec3 has to come out as three floats, 12 bytes.
template <typename T>
void Append(std::string& out, const T& value) {
    out.append(reinterpret_cast<const char*>(&value), sizeof value);
}

// The shape's polygons as triangles (fans), for formats that hold nothing else.
inline std::vector<std::array<std::uint32_t, 3>> FanTriangles(const Shape& shape) {
    std::vector<std::array<std::uint32_t, 3>> out;
    for (const auto& p : shape.polygons) {
        // A polygon of n corners gives n - 2 triangles around its first corner, in the same
        // winding: {0, 4, 6, 2} becomes {0, 4, 6} and {0, 6, 2}. Writing i + 1 < size rather than
        // i < size - 1 keeps an empty polygon from wrapping below zero. The fan covers the polygon
        // properly if it is convex.
        for (std::size_t i = 1; i + 1 < p.size(); ++i) out.push_back({p[0], p[i], p[i + 1]});
    }
    return out;
}

// Unit normal of the triangle by the right-hand rule.
inline Vec3 FacetNormal(const Shape& shape, const std::array<std::uint32_t, 3>& t) {
    const Vec3& p = shape.positions[t[0]];
    const Vec3& q = shape.positions[t[1]];
    const Vec3& r = shape.positions[t[2]];
    // Widened before subtracting, so that nearby float coordinates lose no digits. Corners
    // (0,0,0), (1,0,0), (0,1,0) give u = (1,0,0), v = (0,1,0) and the normal (0,0,1).
    const double u[3] = {double(q.x) - p.x, double(q.y) - p.y, double(q.z) - p.z};
    const double v[3] = {double(r.x) - p.x, double(r.y) - p.y, double(r.z) - p.z};
    const double n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2],
                         u[0] * v[1] - u[1] * v[0]};
    // The triangle must have an area: with corners on one line the length is 0 and the divisions
    // below give no usable normal.
    const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    return Vec3(float(n[0] / length), float(n[1] / length), float(n[2] / length));
}

// STL has no shared vertices, so every triangle repeats its corner positions: a tetrahedron's 4
// positions become 12 vertex lines, and a reader has to weld them to find the 4 again.
inline std::string StlText(const Shape& shape) {
    std::string text = "solid test\n";
    for (const auto& t : FanTriangles(shape)) {
        const Vec3 n = FacetNormal(shape, t);
        text += "facet normal " + Number(n.x) + " " + Number(n.y) + " " + Number(n.z) +
                "\nouter loop\n";
        for (std::uint32_t v : t) {
            const Vec3& p = shape.positions[v];
            text += "vertex " + Number(p.x) + " " + Number(p.y) + " " + Number(p.z) + "\n";
        }
        text += "endloop\nendfacet\n";
    }
    return text + "endsolid test\n";
}

inline std::string StlBinary(const Shape& shape) {
    // The 80-byte header is blank on purpose: text STL starts with "solid", and a header starting
    // that way could be taken for it. With the 4-byte count and 50 bytes per triangle, a
    // tetrahedron takes 80 + 4 + 4 * 50 = 284 bytes.
    std::string out(80, ' ');
    const auto triangles = FanTriangles(shape);
    Append(out, static_cast<std::uint32_t>(triangles.size()));
    for (const auto& t : triangles) {
        Append(out, FacetNormal(shape, t));
        for (std::uint32_t v : t) Append(out, shape.positions[v]);
        // The attribute field closes the 50-byte record (12 for the normal, 36 for the corners, 2
        // here); without it each following triangle would be read out of step.
        Append(out, std::uint16_t(0));
    }
    return out;
}

inline std::string OffText(const Shape& shape) {
    // The third number is the edge count, written as 0. Polygons stay whole here, with indices
    // counted from 0.
    std::string text = "OFF\n" + std::to_string(shape.positions.size()) + " " +
                       std::to_string(shape.polygons.size()) + " 0\n";
    for (const Vec3& p : shape.positions) {
        text += Number(p.x) + " " + Number(p.y) + " " + Number(p.z) + "\n";
    }
    for (const auto& polygon : shape.polygons) {
        text += std::to_string(polygon.size());
        for (std::uint32_t v : polygon) text += " " + std::to_string(v);
        text += "\n";
    }
    return text;
}

inline std::string Base64(const std::string& bytes) {
    static const char kDigits[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        const std::size_t have = std::min<std::size_t>(3, bytes.size() - i);
        std::uint32_t group = 0;
        for (std::size_t k = 0; k < 3; ++k) {
            // The cast to an unsigned byte matters where char is signed: a byte of 0x80 or more
            // would otherwise extend its sign over the bytes already in group. Places past the end
            // count as 0.
            group = group << 8 | (k < have ? std::uint8_t(bytes[i + k]) : 0u);
        }
        // Bytes in hand need one digit more than their number, and "=" fills the rest: the single
        // byte "M" (0x4D) makes the group 0x4D0000, digits 19 and 16, hence "TQ==".
        for (std::size_t k = 0; k < 4; ++k)
            out += k <= have ? kDigits[(group >> (18 - 6 * k)) & 63] : '=';
    }
    return out;
}

// glTF 2: the positions and 32-bit indices in one buffer. nodesJson lists the nodes (the scene
// holds node 0 and whichever nodes it names as children); materialsJson is "" or a
// "materials" member with its trailing comma.
struct Gltf {
    std::string json;
    // Positions, then indices, then normals, without padding.
    std::string buffer;
};

// embed: the buffer as a data URI in the text; else it follows in a binary container.
inline Gltf GltfOf(const Shape& shape, const std::string& nodesJson,
                   const std::string& materialsJson, bool embed) {
    Gltf g;
    // The order here fixes the byte offsets of the buffer views below. Every item is a multiple of
    // 4 bytes, so each part starts aligned: one triangle with normals has positions at 0, indices
    // at 36 and normals at 48.
    for (const Vec3& p : shape.positions) Append(g.buffer, p);
    const std::size_t positionBytes = g.buffer.size();
    const auto triangles = FanTriangles(shape);
    for (const auto& t : triangles) {
        for (std::uint32_t v : t) Append(g.buffer, v);
    }
    const std::size_t indexBytes = g.buffer.size() - positionBytes;
    for (const Vec3& n : shape.normals) Append(g.buffer, n);
    // glTF requires these bounds on the position accessor. For a shape without positions the
    // starting values would remain, low above high.
    float low[3] = {1e30f, 1e30f, 1e30f}, high[3] = {-1e30f, -1e30f, -1e30f};
    for (const Vec3& p : shape.positions) {
        const float c[3] = {p.x, p.y, p.z};
        for (int a = 0; a < 3; ++a) {
            low[a] = std::min(low[a], c[a]);
            high[a] = std::max(high[a], c[a]);
        }
    }
    auto vec = [](const float* v) {
        return "[" + Number(v[0]) + "," + Number(v[1]) + "," + Number(v[2]) + "]";
    };
    const std::string material = materialsJson.empty() ? "" : ",\"material\":0";
    // The normals' view and accessor are both number 2, so they must stay last in their lists and
    // appear or vanish together with the NORMAL attribute.
    const std::string normalView =
        shape.normals.empty()
            ? ""
            : ",{\"buffer\":0,\"byteOffset\":" + std::to_string(positionBytes + indexBytes) +
                  ",\"byteLength\":" + std::to_string(12 * shape.normals.size()) + "}";
    const std::string normalAccessor =
        shape.normals.empty() ? ""
                              : ",{\"bufferView\":2,\"componentType\":5126,\"count\":" +
                                    std::to_string(shape.normals.size()) + ",\"type\":\"VEC3\"}";
    // The buffer must be complete by now, since its encoded text and its byteLength are both taken
    // from it.
    const std::string bufferUri =
        embed ? ",\"uri\":\"data:application/octet-stream;base64," + Base64(g.buffer) + "\"" : "";
    g.json =
        "{\"asset\":{\"version\":\"2.0\"},\"scene\":0,\"scenes\":[{\"nodes\":[0]}],\"nodes\":" +
        nodesJson + "," + materialsJson +
        "\"meshes\":[{\"primitives\":[{\"attributes\":{\"POSITION\":0" +
        std::string(shape.normals.empty() ? "" : ",\"NORMAL\":2") + "},\"indices\":1" + material +
        "}]}],\"buffers\":[{\"byteLength\":" + std::to_string(g.buffer.size()) + bufferUri +
        "}],\"bufferViews\":[{\"buffer\":0,\"byteOffset\":0,\"byteLength\":" +
        std::to_string(positionBytes) +
        "},{\"buffer\":0,\"byteOffset\":" + std::to_string(positionBytes) +
        ",\"byteLength\":" + std::to_string(indexBytes) + "}" + normalView +
        "],\"accessors\":[{\"bufferView\":0,\"componentType\":5126,\"count\":" +
        std::to_string(shape.positions.size()) + ",\"type\":\"VEC3\",\"min\":" + vec(low) +
        ",\"max\":" + vec(high) + "},{\"bufferView\":1,\"componentType\":5125,\"count\":" +
        std::to_string(3 * triangles.size()) + ",\"type\":\"SCALAR\"}" + normalAccessor + "]}";
    return g;
}

inline std::string GltfText(const Shape& shape, const std::string& nodesJson = "[{\"mesh\":0}]",
                            const std::string& materialsJson = "") {
    return GltfOf(shape, nodesJson, materialsJson, true).json;
}

inline std::string GltfBinary(const Shape& shape) {
    // Both chunks are padded to multiples of 4 after the JSON is made, so its byteLength still
    // counts the buffer without padding. Spaces are harmless after JSON; the binary chunk takes
    // zeros.
    Gltf g = GltfOf(shape, "[{\"mesh\":0}]", "", false);
    while (g.json.size() % 4 != 0) g.json += ' ';
    while (g.buffer.size() % 4 != 0) g.buffer += '\0';
    std::string out = "glTF";
    Append(out, std::uint32_t(2));
    // The total covers the 12-byte file header and an 8-byte header per chunk, padding included:
    // 600 bytes of JSON and 96 of buffer give 724.
    Append(out, static_cast<std::uint32_t>(12 + 8 + g.json.size() + 8 + g.buffer.size()));
    Append(out, static_cast<std::uint32_t>(g.json.size()));
    out += "JSON" + g.json;
    Append(out, static_cast<std::uint32_t>(g.buffer.size()));
    // The explicit length keeps the zero byte, at which a plain C string would end.
    out += std::string("BIN\0", 4) + g.buffer;
    return out;
}

// upAxis: "Y_UP" or "Z_UP".
inline std::string ColladaText(const Shape& shape, const char* upAxis) {
    std::string positions, indices;
    for (const Vec3& p : shape.positions) {
        positions += Number(p.x) + " " + Number(p.y) + " " + Number(p.z) + " ";
    }
    const auto triangles = FanTriangles(shape);
    for (const auto& t : triangles) {
        for (std::uint32_t v : t) indices += std::to_string(v) + " ";
    }
    // The ids form a chain from the scene through s, g, v and p to pa, so renaming one means
    // changing its reference too. The array counts single floats and the accessor counts
    // positions: 12 and 4 for a tetrahedron.
    return "<?xml version=\"1.0\"?>\n"
           "<COLLADA xmlns=\"http://www.collada.org/2005/11/COLLADASchema\" version=\"1.4.1\">\n"
           "<asset><up_axis>" +
           std::string(upAxis) +
           "</up_axis></asset>\n<library_geometries><geometry id=\"g\"><mesh>\n"
           "<source id=\"p\"><float_array id=\"pa\" count=\"" +
           std::to_string(3 * shape.positions.size()) + "\">" + positions +
           "</float_array>\n<technique_common><accessor source=\"#pa\" count=\"" +
           std::to_string(shape.positions.size()) +
           "\" stride=\"3\"><param name=\"X\" type=\"float\"/><param name=\"Y\" type=\"float\"/>"
           "<param name=\"Z\" type=\"float\"/></accessor></technique_common></source>\n"
           "<vertices id=\"v\"><input semantic=\"POSITION\" source=\"#p\"/></vertices>\n"
           "<triangles count=\"" +
           std::to_string(triangles.size()) +
           "\"><input semantic=\"VERTEX\" source=\"#v\" offset=\"0\"/><p>" + indices +
           "</p></triangles>\n</mesh></geometry></library_geometries>\n"
           "<library_visual_scenes><visual_scene id=\"s\"><node id=\"n\"><instance_geometry "
           "url=\"#g\"/></node></visual_scene></library_visual_scenes>\n"
           "<scene><instance_visual_scene url=\"#s\"/></scene>\n</COLLADA>\n";
}

// 3DS: one object of one triangle mesh, in chunks of a 16-bit id and a 32-bit length.
inline std::string ThreeDs(const Shape& shape) {
    // The length includes the chunk's own 6 header bytes, so a 50-byte body is announced as 56.
    // Bodies are therefore built from the innermost outwards.
    auto chunk = [](std::uint16_t id, const std::string& body) {
        std::string out;
        Append(out, id);
        Append(out, static_cast<std::uint32_t>(6 + body.size()));
        return out + body;
    };
    std::string vertices, faces;
    // Counts and indices have 16 bits in this format, so a shape may have at most 65535 positions
    // and as many triangles; larger numbers would wrap in the casts.
    Append(vertices, static_cast<std::uint16_t>(shape.positions.size()));
    for (const Vec3& p : shape.positions) Append(vertices, p);
    const auto triangles = FanTriangles(shape);
    Append(faces, static_cast<std::uint16_t>(triangles.size()));
    for (const auto& t : triangles) {
        for (std::uint32_t v : t) Append(faces, static_cast<std::uint16_t>(v));
        Append(faces, std::uint16_t(0));  // edge flags
    }
    const std::string mesh = chunk(0x4100, chunk(0x4110, vertices) + chunk(0x4120, faces));
    // The object's name ends with a zero byte, kept by the explicit length 6, and the mesh chunk
    // follows directly after it.
    const std::string object = chunk(0x4000, std::string("shape\0", 6) + mesh);
    return chunk(0x4D4D, chunk(0x3D3D, object));
}

}  // namespace modeltest
