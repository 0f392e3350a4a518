// The triangle mesh that every visible object is made of. Geometry is held in exactly the
// layouts that OpenGL's interleaved arrays (GL_T2F_N3F_V3F) and indexed drawing
// (GL_UNSIGNED_INT) read, so drawing hands the arrays over without conversion.
//
// Every producer (file reader, box generator, ASE import) guarantees that face indices are below
// the vertex count; drawing and the silhouette search trust them. The producers other than Load
// are in builders/, welding in mesh/Welding.h, and the shadow volumes as data in
// mesh/ShadowVolume.h.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "scene/SceneObject.h"

struct Texture;
class Light;

struct Vertex {
    float texCoord[2] = {0.0f, 0.0f};
    Vec3 normal{0.0f, 1.0f, 0.0f};
    Vec3 position;
};
static_assert(sizeof(Vertex) == 32, "Vertex must match GL_T2F_N3F_V3F");

struct Face {
    std::uint32_t vertex0 = 0;
    std::uint32_t vertex1 = 0;
    std::uint32_t vertex2 = 0;
};
static_assert(sizeof(Face) == 12, "faces are drawn as a packed GL_UNSIGNED_INT index array");

// An edge shared by two faces: vertex0 -> vertex1 runs in the winding of face0, and face0 comes
// before face1 in face order.
struct Edge {
    std::uint32_t vertex0 = 0;
    std::uint32_t vertex1 = 0;
    std::uint32_t face0 = 0;
    std::uint32_t face1 = 0;
};
static_assert(sizeof(Edge) == 16, "Edge is four packed 32-bit indices");

// How often a mesh's geometry has changed: what caches of derived data are keyed by, rather than
// by an array's address and size, which a reused allocation or an edit in place keeps. An
// assignment counts as a change of the mesh assigned to, so an object never shows one count
// for two geometries.
class Revision {
public:
    Revision() = default;
    Revision(const Revision&) = default;
    Revision& operator=(const Revision& other) {
        value_ = std::max(value_, other.value_) + 1;
        return *this;
    }
    void Bump() { ++value_; }
    std::uint64_t Value() const { return value_; }

private:
    std::uint64_t value_ = 0;
};

class Mesh : public SceneObject {
public:
    Colour colour{1.0f, 1.0f, 1.0f, 1.0f};
    std::vector<Vertex> vertices;
    std::vector<Vec3> faceNormals;
    std::vector<Face> faces;
    std::vector<Edge> edges;
    // What the last FindUnlitFaces and FindSilhouette found; only vertex0 and vertex1 of a
    // silhouette entry are meaningful.
    std::vector<std::uint32_t> unlitFaces;
    std::vector<Edge> silhouette;
    Texture* texture = nullptr;  // not owned
    Vec3 lightVector;  // light's direction of travel in the mesh's frame, from the last search

    // Not a closed, consistently wound surface (border edges, edges held by three or more faces,
    // faces wound against their neighbours: mesh/Welding.h's census tells). Drawn with both
    // sides writing depth, and cast by the sum of every face's own volume rather than from the
    // silhouette (mesh/ShadowVolume.h). Whoever makes the mesh a caster sets it.
    bool open = false;

    // Model (mesh/Mesh.cpp).
    // The geometry's change count. Every producer bumps it (BuildTopology does); whoever edits
    // vertices, faces or face normals in place calls MarkChanged, so that caches of what is
    // found from them (volumes, bounds, runs of faces) are found again.
    std::uint64_t Changes() const { return revision.Value(); }
    void MarkChanged() { revision.Bump(); }
    // The number of faces when the edges were set (0 without edges): every face index of an edge
    // is below it, even after the faces were replaced without a new topology.
    std::size_t EdgesFaceCount() const { return edgesFaceCount; }
    // Empties vertices, faces and faceNormals and drops the texture; colour, matrix and the
    // derived arrays stay until the next BuildTopology.
    void Reset();
    // The last step of every producer: SetEdges(MatchEdges(faces)).
    std::uint32_t BuildTopology();
    static constexpr std::uint32_t kMaxFaces = 715827882;  // 3 x faces below 2^31 - 1
    // Takes edges matched on these faces or on others standing for them (the welded faces of
    // mesh/Welding.h), every face index below faces.size(). The results of the last search are
    // cut to what the new faces and edges could hold: unlitFaces to the number of faces,
    // silhouette to the number of edges (a new search must come before the next shadow
    // drawing). Returns the number of edges.
    std::uint32_t SetEdges(std::vector<Edge> matched);
    // Moves matrix into the geometry, then sets it to the identity: positions through the whole
    // matrix, vertex normals through its 3 x 3 part (not renormalised), face normals turned with
    // the faces and kept at their lengths (untouched by a uniform scale or a translation).
    void BakeTransform();

    // File format (mesh/MeshFile.cpp): little-endian counts V, F and the edge count (ignored on
    // reading), then V vertex records (position, normal, texCoord), F faces, F face normals.
    // Load reads the whole file before it changes anything: a file that cannot be opened, is
    // shorter than its header announces, announces more than kMaxFaces faces, has a face index
    // not below V, or a position, vertex normal or face normal that is not finite (nan, inf)
    // gives false and leaves the mesh exactly as it was; on success the arrays are replaced
    // (colour, texture and matrix stay) and BuildTopology has run. Bytes after the face normals
    // are ignored. A path that cannot seek (a pipe) is read as far as it goes, its storage
    // growing with what arrives rather than with what the header announces.
    // Save writes the arrays as they are: V = vertices.size(), F = faces.size(), the number of
    // edges, then the records and the first F face normals; false, with no file touched, when
    // there are fewer face normals than faces or a size does not fit the header's 32 bits, and
    // false on any open or write error.
    // Without an error argument the failure line (file name and reason) goes to stderr.
    bool Load(const char* path);
    bool Load(const char* path, std::string* error);
    bool Save(const char* path) const;
    bool Save(const char* path, std::string* error) const;

    // Drawing (mesh/MeshDrawing.cpp). Precondition: the modelview is the current matrix and holds
    // the view; both multiply matrix onto it and leave it there (the caller reloads the view).
    // Draw: one indexed call for all faces, in the texture (white, shown only where texturing is
    // switched on) or, without one, in colour with texturing off. Afterwards the current colour
    // is white and the texturing switch and binding are as before. An open mesh is drawn with
    // face culling off, so both its sides write depth; the culling switch is given back.
    void Draw();
    // Draw with another face list in place of faces (a selection of them, for instance): every
    // index below vertices.size(), count at most INT_MAX / 3. Draw is DrawFaces of all faces.
    void DrawFaces(const Face* selection, std::size_t count);
    // The edges as lines fading from white at vertex0 to black at vertex1; an edge naming a
    // vertex outside the vertex array is skipped.
    void DrawEdges();

    // Shadow volumes (mesh/ShadowVolume.cpp), as thin layers over mesh/ShadowVolume.h. Every
    // light counts as directional: its direction of travel (a spot's direction, else minus its
    // position) is taken into this mesh's frame through the inverse of the matrix's 3 x 3 part
    // and stored in lightVector. The silhouette search needs BuildTopology first. Each search
    // replaces its array with what it found; the draws read them until the next search.
    // Silhouette: edges between a face turned to the light and one not turned to it (edge-on
    // faces and faces of no area go with those turned away, so every outline stays closed),
    // each running as in the face not turned to the light; fills silhouette and lightVector.
    void FindSilhouette(Light& light);
    // One quad per silhouette edge, A, B, B + E, A + E with E = length * lightVector, under this
    // mesh's matrix multiplied onto the current modelview; no caps. Positions only.
    void DrawShadowVolume(float length);
    // Faces not turned to the light (edge-on ones included); fills unlitFaces and lightVector.
    void FindUnlitFaces(Light& light);
    // Three quads per listed face, like DrawShadowVolume.
    void DrawUnlitFaceVolumes(float length);

    // Axis-aligned bounds of the vertex positions in the mesh's own frame; both zero for a mesh
    // without vertices.
    void Bounds(Vec3& lowest, Vec3& highest) const;

private:
    // Load from an open stream, not closed here; name only labels the error line.
    bool Load(std::FILE* stream, const char* name, std::string* error);

    std::size_t edgesFaceCount = 0;
    Revision revision;
};

// The edges of a face list (mesh/Topology.cpp): every pair of faces on one vertex pair, in the
// order of the pair's first directed edge; expected linear time. None for more than
// Mesh::kMaxFaces faces, whose directed edges cannot be indexed (such a mesh casts no silhouette
// shadow; Load refuses such files).
std::vector<Edge> MatchEdges(const std::vector<Face>& faces);
