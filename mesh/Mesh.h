// The triangle mesh that every visible object is made of. Geometry is held in exactly the
// layouts that OpenGL's interleaved arrays (GL_T2F_N3F_V3F) and indexed drawing
// (GL_UNSIGNED_INT) read, so drawing hands the arrays over without conversion.
//
// Every producer (file reader, box generator, ASE import) guarantees that face indices are below
// the vertex count; drawing and the silhouette search trust them.
#pragma once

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

// The three corner positions of a face, then its face normal.
struct Triangle {
    Vec3 vertex0;
    Vec3 vertex1;
    Vec3 vertex2;
    Vec3 normal;
};

// What BuildWeldedTopology found. A welded edge is an unordered pair of welded vertices held by
// at least one face.
struct WeldedTopology {
    std::uint32_t weldedVertices = 0;  // distinct positions among the vertices
    std::uint32_t faces = 0;           // faces with three distinct welded corners
    std::uint64_t borderEdges = 0;     // welded edges held by one face
    std::uint64_t crowdedEdges = 0;    // held by three or more faces
    std::uint64_t sameWayEdges = 0;    // Edge records whose two faces run the edge the same way
    // Every welded edge between exactly two faces that run it in opposite directions, so that
    // the silhouette closes whatever the light. False for a mesh without such faces.
    bool ClosedAndConsistent() const {
        return faces > 0 && borderEdges == 0 && crowdedEdges == 0 && sameWayEdges == 0;
    }
};

class Mesh : public SceneObject {
public:
    Colour colour{1.0f, 1.0f, 1.0f, 1.0f};
    std::vector<Vertex> vertices;
    std::vector<Vec3> faceNormals;
    std::vector<Face> faces;
    std::vector<Edge> edges;
    std::vector<std::uint32_t> unlitFaces;
    std::vector<Edge> silhouette;  // only vertex0 and vertex1 of an entry are meaningful
    Texture* texture = nullptr;    // not owned
    std::uint32_t vertexCount = 0;
    std::uint32_t faceCount = 0;
    std::uint32_t edgeCount = 0;
    Vec3 lightVector;  // light's direction of travel in the mesh's frame, from the last search
    std::uint32_t unlitFaceCount = 0;
    std::uint32_t silhouetteCount = 0;
    // Where each closed outline of the silhouette ends, once it is put in their order.
    std::vector<std::uint32_t> silhouetteLoopEnds;
    bool silhouetteInOutlines = false;

    // The closed volume that depth-fail counting needs (FindShadowCaps): the faces turned to the
    // light, which cap the volume on the light's side, and the walls on every edge between such
    // a face and one that is not (edge-on faces included, so the volume closes also where the
    // silhouette search finds no edge). Only vertex0 and vertex1 of a wall entry are meaningful.
    std::vector<std::uint32_t> capFaces;
    std::vector<Edge> capWalls;
    std::uint32_t capFaceCount = 0;
    std::uint32_t capWallCount = 0;
    Vec3 capLightVector;  // the light's direction of travel the caps were found for
    // The cap faces' corners in capFaces' order, those naming a vertex outside the array left
    // out, for one indexed draw; capTriangleVertices is vertices.size() when they were found.
    std::vector<Face> capTriangles;
    std::size_t capTriangleVertices = 0;
    // capWalls come ordered by the closed outline they form; where each outline's walls end.
    std::vector<std::uint32_t> capLoopEnds;

    // Not a closed, consistently wound surface (border edges, edges held by three or more faces,
    // faces wound against their neighbours: BuildWeldedTopology's census tells). Drawn with both
    // sides writing depth, and its shadow counted as the sum of every face's own volume
    // (FindFaceVolumes) rather than from the silhouette. Whoever makes the mesh a caster sets it.
    bool open = false;

    // Per-face volumes (FindFaceVolumes): each face not edge-on to the light is extruded along
    // it into a prism of its own, wound so that the prism's walls and its cap (the face) face
    // out of it; a point's count is then the number of faces its ray towards the light crosses,
    // from either side. On an edge where two faces' walls face opposite ways they cancel and are
    // left out: the walls kept lie on borders, on folds (where the facing changes) and on edges
    // of three or more faces. Only vertex0 and vertex1 of a wall entry are meaningful.
    std::vector<Face> faceCaps;  // every face not edge-on, wound to face the light
    std::vector<Edge> faceWalls;
    std::uint32_t faceCapCount = 0;
    std::uint32_t faceWallCount = 0;
    Vec3 faceLightVector;  // the light's direction of travel the face volumes were found for

    // Model (mesh/Mesh.cpp).
    // Empties vertices, faces and faceNormals and drops the texture; colour, matrix, the derived
    // arrays and the counts stay until the next BuildTopology.
    void Reset();
    // The last step of every producer: vertexCount and faceCount from the arrays, edges from the
    // faces (every pair of faces on one vertex pair, in the order of the pair's first directed
    // edge; expected linear time), unlitFaces resized to faceCount and silhouette to the edge
    // count (new entries zero, old ones kept). Returns the new edgeCount. A mesh of more than
    // kMaxFaces faces gets no edges (its directed edges cannot be indexed), so it casts no
    // silhouette shadow; Load refuses such files.
    std::uint32_t BuildTopology();
    static constexpr std::uint32_t kMaxFaces = 715827882;  // 3 x faces below 2^31 - 1
    // BuildTopology with every vertex replaced by the first vertex at its position (positions
    // equal as numbers: -0 is 0), so faces that meet through split vertices (seams of normals or
    // texture coordinates) share their edges; vertices and faces stay as drawn, and the edges
    // name those first vertices. A face that welding flattens to a line or a point holds no
    // edge. Preconditions as for BuildTopology. Returns the census of the welded edges
    // (mesh/WeldedTopology.cpp).
    WeldedTopology BuildWeldedTopology();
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
    // are ignored.
    // Save writes the counts as they stand and the first vertexCount vertices and faceCount
    // faces and face normals; false, with no file touched, when an array is shorter than its
    // count, and false on any open or write error.
    // Without an error argument the failure line (file name and reason) goes to stderr.
    bool Load(const char* path);
    bool Load(const char* path, std::string* error);
    // Reads from an open stream; name only labels the error line. The stream is not closed.
    bool Load(std::FILE* stream, const char* name, std::string* error);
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

    // Shadow volumes (mesh/ShadowVolume.cpp). Every light counts as directional: its direction
    // of travel (a spot's direction, else minus its position) is taken into this mesh's frame
    // through the inverse of the matrix's 3 x 3 part and stored in lightVector. Both searches
    // need BuildTopology first, which sizes silhouette and unlitFaces.
    // Silhouette: edges between a face turned to the light and one turned away, each running
    // as in the face turned away; fills silhouette, silhouetteCount, lightVector.
    void FindSilhouette(Light& light);
    // One quad per silhouette edge, A, B, B + E, A + E with E = length * lightVector, under this
    // mesh's matrix multiplied onto the current modelview; no caps. Positions only.
    void DrawShadowVolume(float length);
    // The same walls ended where they pass below the plane a x + b y + c z + d = 0 (in this
    // mesh's frame, positive on the side where things are drawn), never longer than `length`:
    // when nothing lies beyond the plane, every count is that of DrawShadowVolume, for less
    // wall to rasterise. Walls that do not head below the plane keep `length`.
    void DrawShadowVolumeToPlane(float length, const float plane[4]);
    // A stretch of the light's travel the walls can leave out: from where they cross `entry` to
    // where they cross `exit`, two planes like the one above, crossed in that order.
    struct Gap {
        float entry[4];
        float exit[4];
    };
    // The same volume cut open over each of the gaps (gapCount of them, in the order the light
    // crosses them): each piece is closed where it stops and where it starts again by a fan
    // over every closed outline of the silhouette, so a point outside the gaps counts as it does
    // in the whole volume and a point inside them counts 0, for less wall to rasterise where
    // nothing lies in the gaps. Every silhouette corner must lie before the first entry plane
    // and every corner's wall must reach the last exit plane within `length`. The silhouette
    // is put in order of its outlines on the first call after a search.
    void DrawShadowVolumeToPlane(float length, const float plane[4], const Gap* gaps,
                                 std::size_t gapCount);
    // Faces not turned to the light (edge-on ones included); fills unlitFaces, unlitFaceCount,
    // lightVector.
    void FindUnlitFaces(Light& light);
    // lit[f] := whether the light's diffuse colour can show on face f when lit per vertex: 0
    // only when the normal of each of its corners is turned clearly away from a directional
    // light (by a thousandth of the lengths), where the diffuse term is 0 whatever the colour.
    // Every face is 1 for a positional light and for a face naming a vertex outside the array.
    void FindFacesLitByDiffuse(Light& light, std::vector<unsigned char>& lit) const;
    // Three quads per listed face, one glBegin/glEnd each, like DrawShadowVolume.
    void DrawUnlitFaceVolumes(float length);
    // The face's three corner positions and its face normal; face < faces.size().
    void GetTriangle(std::uint32_t face, Triangle& triangle) const;

    // Closed volumes (mesh/ShadowVolume.cpp). For a closed, consistently wound mesh, the light
    // cap and the walls above close the volume when the walls run to infinity: drawn with w = 0
    // every extruded corner is the one point at infinity along the light's travel, so the dark
    // cap vanishes and each wall is a triangle. Fills capFaces, capWalls, their counts and
    // capLightVector (the light taken into this mesh's frame as for FindSilhouette). Needs
    // BuildTopology first.
    void FindShadowCaps(Light& light);
    // The walls (A, B, the point at infinity) and the cap faces as triangles, each wound so
    // that its counter-clockwise side faces out of the volume, under this mesh's matrix
    // multiplied onto the current modelview. The corners at infinity lie beyond the far plane:
    // draw with depth clamping. Positions only.
    void DrawCappedShadowVolume();
    // The same volume closed at the plane a x + b y + c z + d = 0 (this mesh's frame, positive
    // on the side where things are drawn) instead of at infinity: the walls end just past the
    // plane, where a fan over their far edges closes them.
    // When nothing lies beyond the plane every count is that of DrawCappedShadowVolume, for
    // far less wall to rasterise; without depth clamping no part passes the far plane when the
    // plane lies in front of it. Where the light does not head below the plane this is
    // DrawCappedShadowVolume.
    void DrawCappedShadowVolumeToPlane(const float plane[4]);
    // Open casters (mesh/ShadowVolume.cpp). Classes every face by the cross product of its
    // corners (not its stored normal, which an inconsistently wound file may contradict) against
    // the light taken into this mesh's frame, and fills faceCaps, faceWalls, their counts and
    // faceLightVector. Walls are matched on positions (vertices at one position are one vertex),
    // so seams of split vertices cancel like shared vertices; the matching is built on the first
    // call after the faces changed. Faces naming a vertex outside the array are left out.
    void FindFaceVolumes(Light& light);
    // Depth-pass: the walls as quads A, B, B + E, A + E with E = length * faceLightVector, no
    // caps (a face drawn with both sides hides every point behind its own cap from an eye
    // outside the volumes). Positions only, under this mesh's matrix, like DrawShadowVolume.
    void DrawFaceVolumes(float length);
    // The same walls ended just below the plane, as DrawShadowVolumeToPlane ends its walls.
    void DrawFaceVolumesToPlane(float length, const float plane[4]);
    // Depth-fail: the walls to the point at infinity and every face's cap, closed like
    // DrawCappedShadowVolume (draw with depth clamping). The caps go as one indexed draw from the
    // vertex array, which leaves the interleaved arrays pointing at this mesh's vertices.
    void DrawCappedFaceVolumes();
    // The same closed at the plane, as DrawCappedShadowVolumeToPlane closes its volume.
    void DrawCappedFaceVolumesToPlane(const float plane[4]);

    // Axis-aligned bounds of the vertex positions in the mesh's own frame; both zero for a mesh
    // without vertices.
    void Bounds(Vec3& lowest, Vec3& highest) const;

    // Builders (builders/).
    void CreateBox(const Vec3& centre, float sizeX, float sizeY, float sizeZ);
    // One object of an ASE export (builders/AseMesh.cpp): the mesh block of the first
    // "*GEOMOBJECT {" whose "*NODE_NAME" holds objectName (a plain substring; "" is the first
    // object), positions and normals turned from Z-up to Y-up, colour from the object's material
    // (set even when the block then fails), then BuildTopology. False when the file cannot be
    // read, the object or its block is not found, or the block's vertex or face count is
    // unusable; the geometry is then as it was. ase::ImportMeshFile (builders/Ase.h) gives the
    // reason. Both arguments are NUL-terminated and not null.
    bool ImportASE(const char* objectName, const char* fileName);
    // The vertex, face, texture and normal sections of one NUL-terminated mesh block into this
    // mesh; no topology. False when the vertex or face count is missing, unreadable, not positive
    // or larger than the block could hold; arrays may then be partly filled. Faces naming a
    // vertex outside the vertex array are never kept.
    bool ParseASEMesh(const char* block);

private:
    void BuildEdges();  // mesh/Topology.cpp
    // Groups the 3F directed edges of the faces by their welded vertex pair, for FindFaceVolumes
    // (mesh/WeldedTopology.cpp). Entry k of wallSlots is (3 j + side) << 1 for side 0, 1, 2 of
    // face j (corners 0-1, 1-2, 2-0), with bit 0 set when that edge runs from the larger welded
    // vertex to the smaller; a group ends at each wallGroupEnds entry.
    void BuildWallGroups();
    void DrawFaceCaps();
    std::vector<std::uint32_t> wallSlots;
    std::vector<std::uint32_t> wallGroupEnds;
    std::size_t wallGroupFaces = 0;  // faces.size() when the groups were built
    bool wallGroupsBuilt = false;
    std::size_t faceCapVertices = 0;  // vertices.size() when faceCaps were found
    // The number of faces when the edges were built: every face index of an edge is below it,
    // even after the faces were replaced without a new topology.
    std::size_t edgesFaceCount = 0;
};
