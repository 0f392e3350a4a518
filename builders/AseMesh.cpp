// Single-object ASE import: the material list, the object's mesh block and its four sections.
// Each list is read in one forward pass: every entry is searched just after the previous hit, and
// a hit counts as an entry whatever follows it, so a list shorter than its count runs on into
// later keywords with the same beginning, whose lines then fail the pattern and contribute
// nothing.
#include <cassert>
#include <cmath>
#include <cstring>
#include <new>

#include "builders/Ase.h"

namespace ase {
namespace {

constexpr std::string_view kGeomObject = "*GEOMOBJECT";
constexpr std::string_view kMeshStart = "*MESH {";
constexpr std::string_view kMaterialList = "*MATERIAL_LIST";
constexpr std::string_view kMaterialCount = "*MATERIAL_COUNT";
constexpr std::string_view kMaterialDiffuse = "*MATERIAL_DIFFUSE";
constexpr std::string_view kMaterialRef = "*MATERIAL_REF ";
constexpr std::string_view kNumVertex = "*MESH_NUMVERTEX";
constexpr std::string_view kVertexList = "*MESH_VERTEX_LIST";
constexpr std::string_view kVertex = "*MESH_VERTEX";
constexpr std::string_view kNumFaces = "*MESH_NUMFACES";
constexpr std::string_view kFaceList = "*MESH_FACE_LIST";
constexpr std::string_view kFace = "*MESH_FACE";
constexpr std::string_view kNumTVertex = "*MESH_NUMTVERTEX";
constexpr std::string_view kTVertList = "*MESH_TVERTLIST";
constexpr std::string_view kTVert = "*MESH_TVERT";
constexpr std::string_view kNumTVFaces = "*MESH_NUMTVFACES";
constexpr std::string_view kTFaceList = "*MESH_TFACELIST";
constexpr std::string_view kTFace = "*MESH_TFACE";
constexpr std::string_view kNormals = "*MESH_NORMALS";
constexpr std::string_view kFaceNormal = "*MESH_FACENORMAL";
constexpr std::string_view kVertexNormal = "*MESH_VERTEXNORMAL";

// Entry lines, as exporters write them (a space or tab matches any run of white space).
constexpr Pattern kNumber = "%d";
constexpr Pattern kVertexLine = "*MESH_VERTEX\t%d\t%f\t%f\t%f";
constexpr Pattern kFaceLine = "*MESH_FACE %d:    A: %d B: %d C: %d";
constexpr Pattern kFaceLineWithoutColon = "*MESH_FACE %d    A: %d B: %d C: %d";
constexpr Pattern kDiffuseLine = "*MATERIAL_DIFFUSE %f\t%f\t%f";
constexpr Pattern kNumTVertexLine = "*MESH_NUMTVERTEX %d";
constexpr Pattern kTVertLine = "*MESH_TVERT %d\t%f\t%f";
constexpr Pattern kNumTVFacesLine = "*MESH_NUMTVFACES %d";
constexpr Pattern kTFaceLine = "*MESH_TFACE %d\t%d\t%d\t%d";
constexpr Pattern kFaceNormalLine = "*MESH_FACENORMAL %d\t%f\t%f\t%f";
constexpr Pattern kVertexNormalLine = "*MESH_VERTEXNORMAL %d\t%f\t%f\t%f";

const char* End(std::string_view text) { return text.data() + text.size(); }

// The file is Z-up, we are Y-up: a quarter turn about X, which keeps the face winding.
Vec3 FromFileAxes(float x, float y, float z) { return Vec3(x, z, -y); }

void Fail(Diagnostics* diagnostics, std::string_view text, const char* at, const std::string& why) {
    if (diagnostics != nullptr) {
        diagnostics->FailAt(text, at, why);
    }
}

void Warn(Diagnostics* diagnostics, std::string_view text, const char* at, const std::string& why) {
    if (diagnostics != nullptr) {
        diagnostics->WarnAt(text, at, why);
    }
}

std::string Range(std::size_t size) { return "0.." + std::to_string(size) + "-1"; }

// Appended into one string: g++ 12 at -O3 warns falsely (-Wrestrict) about "\"" + std::string.
std::string Quoted(std::string_view name) {
    std::string quoted;
    quoted.reserve(name.size() + 2);
    quoted.push_back('"');
    quoted.append(name);
    quoted.push_back('"');
    return quoted;
}

// A count read with "%d" right after its keyword. Fails with the reason when the keyword is
// missing, the number unreadable or not positive, or more entries than the text could hold.
bool ReadCount(std::string_view block, std::string_view keyword, std::string_view entryKeyword,
               const char* what, int& count, Diagnostics* diagnostics) {
    const char* hit = Find(block.data(), End(block), keyword);
    if (hit == nullptr) {
        Fail(diagnostics, block, block.data(),
             std::string("mesh block has no ") + what + " count (" + std::string(keyword) + ")");
        return false;
    }
    int value = 0;
    if (!Scan(hit + keyword.size(), End(block), kNumber, value)) {
        Fail(diagnostics, block, hit, std::string("unreadable ") + what + " count");
        return false;
    }
    if (value < 1) {
        Fail(diagnostics, block, hit,
             std::string(what) + " count " + std::to_string(value) + " is not positive");
        return false;
    }
    if (!CountFits(value, block, entryKeyword)) {
        Fail(diagnostics, block, hit,
             std::string(what) + " count " + std::to_string(value) + " is more than the " +
                 std::to_string(block.size()) + "-character mesh block could hold");
        return false;
    }
    count = value;
    return true;
}

void NoteShortList(Diagnostics* diagnostics, std::string_view block, const char* list,
                   const char* what, int found, int count) {
    if (found < count) {
        Warn(diagnostics, block, list,
             std::string(what) + " list ends after " + std::to_string(found) + " of " +
                 std::to_string(count) + " entries");
    }
}

// A face line as exporters write it: "*MESH_FACE    5:    A:    0 B:    1 C:    2 AB: ...".
// Every field is read at its full width, and some exporters leave out the colon after the face
// number. Everything after C is ignored.
const char* ScanFace(const char* hit, const char* end, int& face, int& a, int& b, int& c) {
    const char* stop = Scan(hit, end, kFaceLine, face, a, b, c);
    return stop != nullptr ? stop : Scan(hit, end, kFaceLineWithoutColon, face, a, b, c);
}

// Where the search for the next entry of a list starts: the end of this entry's match, or just
// after its hit when it did not match.
const char* NextFrom(const char* hit, const char* stop) { return stop != nullptr ? stop : hit + 1; }

bool InRange(int index, std::size_t size) {
    return index >= 0 && static_cast<std::size_t>(index) < size;
}

// Faces kept from an earlier content of the mesh may name vertices that the new, shorter vertex
// array no longer has; they become the empty face (0, 0, 0) so that nothing out of range is drawn.
void EmptyFacesOutside(Mesh& mesh, Diagnostics* diagnostics) {
    const std::size_t vertexCount = mesh.vertices.size();
    std::size_t emptied = 0;
    for (Face& face : mesh.faces) {
        if (face.vertex0 >= vertexCount || face.vertex1 >= vertexCount ||
            face.vertex2 >= vertexCount) {
            face = Face{};
            ++emptied;
        }
    }
    if (emptied > 0 && diagnostics != nullptr) {
        diagnostics->Warn(std::to_string(emptied) +
                          " faces of the mesh's earlier content named vertices beyond the new "
                          "vertex array and were emptied");
    }
}

// Right-hand rule over the corners, unit length; zero for a face without area.
Vec3 GeometricNormal(const Mesh& mesh, const Face& face) {
    const Vec3& p0 = mesh.vertices[face.vertex0].position;
    const Vec3& p1 = mesh.vertices[face.vertex1].position;
    const Vec3& p2 = mesh.vertices[face.vertex2].position;
    const double ux = double(p1.x) - p0.x, uy = double(p1.y) - p0.y, uz = double(p1.z) - p0.z;
    const double vx = double(p2.x) - p0.x, vy = double(p2.y) - p0.y, vz = double(p2.z) - p0.z;
    const double nx = uy * vz - uz * vy;
    const double ny = uz * vx - ux * vz;
    const double nz = ux * vy - uy * vx;
    const double length = std::sqrt(nx * nx + ny * ny + nz * nz);
    if (!(length > 0.0) || !std::isfinite(length)) {
        return Vec3(0.0f, 0.0f, 0.0f);
    }
    return Vec3(float(nx / length), float(ny / length), float(nz / length));
}

}  // namespace

bool CountFits(int count, std::string_view text, std::string_view entryKeyword) {
    // Entries lie at distinct hits of their keyword and no keyword can overlap itself (its only
    // '*' is its first character), so n entries need n keyword lengths of text.
    if (count <= 0) {
        return true;
    }
    const std::size_t n = static_cast<std::size_t>(count);
    return n <= kSmallCount || n <= text.size() / entryKeyword.size();
}

// Material list ----------------------------------------------------------------------------------

namespace {

// The "*MATERIAL_COUNT" value of the material list, and where its keyword ends.
struct MaterialCount {
    int count = 0;
    const char* after = nullptr;
};

std::optional<MaterialCount> FindMaterialCount(std::string_view text) {
    const char* list = Find(text.data(), End(text), kMaterialList);
    if (list == nullptr) {
        return std::nullopt;
    }
    const char* hit = Find(list + kMaterialList.size(), End(text), kMaterialCount);
    if (hit == nullptr) {
        return std::nullopt;
    }
    MaterialCount found;
    found.after = hit + kMaterialCount.size();
    if (!Scan(found.after, End(text), kNumber, found.count)) {
        return std::nullopt;
    }
    return found;
}

}  // namespace

int ReadMaterialCount(std::string_view text) {
    const std::optional<MaterialCount> found = FindMaterialCount(text);
    return found ? found->count : 0;
}

std::vector<Colour> ReadMaterialColours(std::string_view text, Diagnostics* diagnostics) {
    std::vector<Colour> colours;
    const std::optional<MaterialCount> found = FindMaterialCount(text);
    if (!found || found->count < 1) {
        return colours;
    }
    const std::string_view rest(found->after, static_cast<std::size_t>(End(text) - found->after));
    if (!CountFits(found->count, rest, kMaterialDiffuse)) {
        Warn(diagnostics, text, found->after,
             "material count " + std::to_string(found->count) +
                 " is more than the file could hold; material colours ignored");
        return colours;
    }
    colours.reserve(static_cast<std::size_t>(found->count));
    const char* from = found->after;
    for (int i = 0; i < found->count; ++i) {
        const char* hit = Find(from, End(text), kMaterialDiffuse);
        if (hit == nullptr) {
            break;
        }
        Colour colour{1.0f, 1.0f, 1.0f, 1.0f};
        float red = 0.0f, green = 0.0f, blue = 0.0f;
        if (Scan(hit, End(text), kDiffuseLine, red, green, blue)) {
            colour = Colour{red, green, blue, 1.0f};
        } else {
            Warn(diagnostics, text, hit,
                 "unreadable diffuse colour of material " + std::to_string(i));
        }
        colours.push_back(colour);
        from = hit + 1;
    }
    return colours;
}

// Mesh block -------------------------------------------------------------------------------------

std::optional<MeshBlock> MatchMeshBlock(std::string_view text, const char* blockStart) {
    assert(blockStart >= text.data() && blockStart <= End(text));
    int depth = 1;
    const char* p = blockStart;
    while (const char* brace = FindEither(p, End(text), '{', '}')) {
        depth += *brace == '{' ? 1 : -1;
        if (depth == 0) {
            MeshBlock block;
            block.body = std::string_view(blockStart, static_cast<std::size_t>(brace - blockStart));
            block.after = brace + 1;
            return block;
        }
        p = brace + 1;
    }
    return std::nullopt;
}

std::optional<int> ReadMaterialReference(std::string_view text, const MeshBlock& block) {
    // The reference counts only before the next "}" (the end of the object when nothing is nested
    // after the mesh), so the search need not look past it.
    const char* limit = Find(block.after, End(text), "}");
    if (limit == nullptr) {
        return std::nullopt;
    }
    const char* hit = Find(block.after, limit, kMaterialRef);
    int reference = 0;
    if (hit == nullptr || !Scan(hit + kMaterialRef.size(), End(text), kNumber, reference)) {
        return std::nullopt;
    }
    return reference;
}

std::optional<MeshBlock> FindMeshBlock(const char* objectName, std::string_view text,
                                       int& materialReference, Diagnostics* diagnostics) {
    assert(objectName != nullptr);
    const char* object = Find(text.data(), End(text), kGeomObject);
    if (object == nullptr) {
        if (diagnostics != nullptr) {
            diagnostics->Fail("no geometric object (*GEOMOBJECT) in the file");
        }
        return std::nullopt;
    }
    const char* name = Find(object, End(text), objectName);
    if (name == nullptr) {
        if (diagnostics != nullptr) {
            diagnostics->Fail("object " + Quoted(objectName) + " not found");
        }
        return std::nullopt;
    }
    const char* mesh = Find(name, End(text), kMeshStart);
    if (mesh == nullptr) {
        Fail(diagnostics, text, name, "no mesh block (*MESH {) after " + Quoted(objectName));
        return std::nullopt;
    }
    std::optional<MeshBlock> block = MatchMeshBlock(text, mesh + kMeshStart.size());
    if (!block) {
        Fail(diagnostics, text, mesh, "the file ends inside this mesh block");
        return std::nullopt;
    }
    if (const std::optional<int> reference = ReadMaterialReference(text, *block)) {
        materialReference = *reference;
    }
    return block;
}

// Section readers --------------------------------------------------------------------------------

bool ReadVertices(Mesh& mesh, std::string_view block, Diagnostics* diagnostics) {
    int count = 0;
    if (!ReadCount(block, kNumVertex, kVertex, "vertex", count, diagnostics)) {
        return false;
    }
    mesh.vertices.resize(static_cast<std::size_t>(count));
    mesh.vertexCount = static_cast<std::uint32_t>(count);

    const char* list = Find(block.data(), End(block), kVertexList);
    if (list == nullptr) {
        Warn(diagnostics, block, block.data(), "mesh block has no vertex list");
        return true;
    }
    const char* from = list + kVertexList.size();
    int found = 0;
    for (; found < count; ++found) {
        const char* hit = Find(from, End(block), kVertex);
        if (hit == nullptr) {
            break;
        }
        int index = 0;
        float x = 0.0f, y = 0.0f, z = 0.0f;
        const char* stop = Scan(hit, End(block), kVertexLine, index, x, y, z);
        if (stop == nullptr) {
            Warn(diagnostics, block, hit, "unreadable vertex entry");
        } else if (!InRange(index, mesh.vertices.size())) {
            Warn(diagnostics, block, hit,
                 "vertex " + std::to_string(index) + " outside " + Range(mesh.vertices.size()));
        } else {
            mesh.vertices[static_cast<std::size_t>(index)].position = FromFileAxes(x, y, z);
        }
        from = NextFrom(hit, stop);
    }
    NoteShortList(diagnostics, block, list, "vertex", found, count);
    return true;
}

bool ReadFaces(Mesh& mesh, std::string_view block, Diagnostics* diagnostics) {
    int count = 0;
    if (!ReadCount(block, kNumFaces, kFace, "face", count, diagnostics)) {
        return false;
    }
    mesh.faceNormals.resize(static_cast<std::size_t>(count));
    mesh.faces.resize(static_cast<std::size_t>(count));
    mesh.faceCount = static_cast<std::uint32_t>(count);

    const char* list = Find(block.data(), End(block), kFaceList);
    if (list == nullptr) {
        Warn(diagnostics, block, block.data(), "mesh block has no face list");
        return true;
    }
    const std::size_t vertexCount = mesh.vertices.size();
    const char* from = list + kFaceList.size();
    int found = 0;
    for (; found < count; ++found) {
        const char* hit = Find(from, End(block), kFace);
        if (hit == nullptr) {
            break;
        }
        int index = 0, a = 0, b = 0, c = 0;
        const char* stop = ScanFace(hit, End(block), index, a, b, c);
        if (stop == nullptr) {
            Warn(diagnostics, block, hit, "unreadable face entry");
        } else if (!InRange(index, mesh.faces.size())) {
            Warn(diagnostics, block, hit,
                 "face " + std::to_string(index) + " outside " + Range(mesh.faces.size()));
        } else if (!InRange(a, vertexCount) || !InRange(b, vertexCount) ||
                   !InRange(c, vertexCount)) {
            // Drawing and the silhouette search index the vertex array with these.
            Warn(diagnostics, block, hit,
                 "face " + std::to_string(index) + " names a vertex outside " + Range(vertexCount) +
                     "; face ignored");
        } else {
            mesh.faces[static_cast<std::size_t>(index)] =
                Face{static_cast<std::uint32_t>(a), static_cast<std::uint32_t>(b),
                     static_cast<std::uint32_t>(c)};
        }
        from = NextFrom(hit, stop);
    }
    NoteShortList(diagnostics, block, list, "face", found, count);
    return true;
}

void ReadTextureCoordinates(Mesh& mesh, std::string_view block, Diagnostics* diagnostics) {
    const char* countHit = Find(block.data(), End(block), kNumTVertex);
    int count = 0;
    if (countHit == nullptr || !Scan(countHit, End(block), kNumTVertexLine, count) || count < 1) {
        return;
    }
    if (!CountFits(count, block, kTVert)) {
        Warn(diagnostics, block, countHit,
             "texture vertex count " + std::to_string(count) +
                 " is more than the mesh block could hold; texture coordinates ignored");
        return;
    }
    struct TextureVertex {
        float u = 0.0f;
        float v = 0.0f;
    };
    std::vector<TextureVertex> textureVertices(static_cast<std::size_t>(count));
    if (const char* list = Find(countHit, End(block), kTVertList)) {
        const char* from = list + kTVertList.size();
        for (int k = 0; k < count; ++k) {
            const char* hit = Find(from, End(block), kTVert);
            if (hit == nullptr) {
                break;
            }
            int index = 0;
            float u = 0.0f, v = 0.0f;
            const char* stop = Scan(hit, End(block), kTVertLine, index, u, v);
            if (stop == nullptr) {
                Warn(diagnostics, block, hit, "unreadable texture vertex entry");
            } else if (!InRange(index, textureVertices.size())) {
                Warn(diagnostics, block, hit,
                     "texture vertex " + std::to_string(index) + " outside " +
                         Range(textureVertices.size()));
            } else {
                textureVertices[static_cast<std::size_t>(index)] = TextureVertex{u, v};
            }
            from = NextFrom(hit, stop);
        }
    }

    const char* faceCountHit = Find(block.data(), End(block), kNumTVFaces);
    int faceCount = 0;
    if (faceCountHit == nullptr || !Scan(faceCountHit, End(block), kNumTVFacesLine, faceCount)) {
        return;
    }
    const char* list = Find(faceCountHit, End(block), kTFaceList);
    if (list == nullptr) {
        return;
    }
    // No array is sized from this count, and the loop ends at the last hit.
    const char* from = list + kTFaceList.size();
    for (int k = 0; k < faceCount; ++k) {
        const char* hit = Find(from, End(block), kTFace);
        if (hit == nullptr) {
            break;
        }
        int face = 0;
        int corners[3] = {0, 0, 0};
        const char* stop =
            Scan(hit, End(block), kTFaceLine, face, corners[0], corners[1], corners[2]);
        from = NextFrom(hit, stop);
        if (stop == nullptr) {
            Warn(diagnostics, block, hit, "unreadable texture face entry");
            continue;
        }
        if (!InRange(face, mesh.faces.size())) {
            Warn(diagnostics, block, hit,
                 "texture face " + std::to_string(face) + " outside " + Range(mesh.faces.size()));
            continue;
        }
        const Face& geometry = mesh.faces[static_cast<std::size_t>(face)];
        const std::uint32_t vertices[3] = {geometry.vertex0, geometry.vertex1, geometry.vertex2};
        for (int corner = 0; corner < 3; ++corner) {
            // Vertices are shared, not split: the last texture face naming a vertex decides.
            if (!InRange(corners[corner], textureVertices.size()) ||
                vertices[corner] >= mesh.vertices.size()) {
                Warn(diagnostics, block, hit,
                     "texture face " + std::to_string(face) + " corner " + std::to_string(corner) +
                         " ignored: texture vertex " + std::to_string(corners[corner]) +
                         " or its vertex is out of range");
                continue;
            }
            const TextureVertex& source =
                textureVertices[static_cast<std::size_t>(corners[corner])];
            Vertex& target = mesh.vertices[vertices[corner]];
            target.texCoord[0] = source.u;
            target.texCoord[1] = source.v;
        }
    }
}

std::vector<bool> ReadNormals(Mesh& mesh, std::string_view block, Diagnostics* diagnostics) {
    std::vector<bool> given(mesh.faceNormals.size(), false);
    const char* section = Find(block.data(), End(block), kNormals);
    if (section == nullptr) {
        return given;
    }
    const char* from = section + kNormals.size();
    // Once a search for a vertex normal has failed, every later one fails too (they only move
    // forward); remembering that keeps a block of face normals alone from costing n^2.
    bool vertexNormalsLeft = true;
    while (const char* faceHit = Find(from, End(block), kFaceNormal)) {
        int face = 0;
        float x = 0.0f, y = 0.0f, z = 0.0f;
        const char* faceStop = Scan(faceHit, End(block), kFaceNormalLine, face, x, y, z);
        from = NextFrom(faceHit, faceStop);
        if (faceStop == nullptr) {
            Warn(diagnostics, block, faceHit, "unreadable face normal entry");
        } else if (!InRange(face, mesh.faceNormals.size())) {
            Warn(diagnostics, block, faceHit,
                 "face normal " + std::to_string(face) + " outside " +
                     Range(mesh.faceNormals.size()));
        } else {
            mesh.faceNormals[static_cast<std::size_t>(face)] = FromFileAxes(x, y, z);
            given[static_cast<std::size_t>(face)] = true;
        }
        // The face normal's own line holds no vertex normal, so searching from its end is the
        // same as searching from its hit.
        const char* vertexFrom = from;
        for (int k = 0; k < 3 && vertexNormalsLeft; ++k) {
            const char* hit = Find(vertexFrom, End(block), kVertexNormal);
            if (hit == nullptr) {
                vertexNormalsLeft = false;
                break;
            }
            int vertex = 0;
            const char* stop = Scan(hit, End(block), kVertexNormalLine, vertex, x, y, z);
            vertexFrom = NextFrom(hit, stop);
            from = vertexFrom;
            if (stop == nullptr) {
                Warn(diagnostics, block, hit, "unreadable vertex normal entry");
            } else if (!InRange(vertex, mesh.vertices.size())) {
                Warn(diagnostics, block, hit,
                     "vertex normal " + std::to_string(vertex) + " outside " +
                         Range(mesh.vertices.size()));
            } else {
                mesh.vertices[static_cast<std::size_t>(vertex)].normal = FromFileAxes(x, y, z);
            }
        }
    }
    return given;
}

bool ParseMeshBlock(Mesh& mesh, std::string_view block, Diagnostics* diagnostics) {
    try {
        if (!ReadVertices(mesh, block, diagnostics)) {
            return false;
        }
        const bool facesRead = ReadFaces(mesh, block, diagnostics);
        EmptyFacesOutside(mesh, diagnostics);
        if (!facesRead) {
            return false;
        }
        ReadTextureCoordinates(mesh, block, diagnostics);
        const std::vector<bool> given = ReadNormals(mesh, block, diagnostics);
        // Silhouettes need one usable normal per face, also for files that give none.
        for (std::size_t face = 0; face < mesh.faces.size(); ++face) {
            if (!given[face]) {
                mesh.faceNormals[face] = GeometricNormal(mesh, mesh.faces[face]);
            }
        }
        return true;
    } catch (const std::bad_alloc&) {
        EmptyFacesOutside(mesh, nullptr);
        if (diagnostics != nullptr) {
            diagnostics->Fail("out of memory while reading the mesh block");
        }
        return false;
    }
}

// Whole import -----------------------------------------------------------------------------------

bool ImportMesh(Mesh& mesh, const char* objectName, std::string_view text,
                Diagnostics* diagnostics) {
    assert(objectName != nullptr);
    const std::vector<Colour> colours = ReadMaterialColours(text, diagnostics);
    int reference = 0;
    const std::optional<MeshBlock> block = FindMeshBlock(objectName, text, reference, diagnostics);
    // The colour is taken before the block is looked at, so an import that fails to find its
    // block can still have set it.
    if (InRange(reference, colours.size())) {
        mesh.colour = colours[static_cast<std::size_t>(reference)];
    } else if (!colours.empty() && diagnostics != nullptr) {
        diagnostics->Warn("material " + std::to_string(reference) + " is not in the list of " +
                          std::to_string(colours.size()) + " material colours");
    }
    if (!block) {
        return false;
    }
    // Parsed into a copy, so that a block that fails halfway leaves the mesh's geometry as it was
    // (its topology would otherwise name vertices it may no longer have). A copy keeps the
    // earlier values where the file gives none.
    Mesh parsed;
    parsed.vertices = mesh.vertices;
    parsed.faces = mesh.faces;
    parsed.faceNormals = mesh.faceNormals;
    if (!ParseMeshBlock(parsed, block->body, diagnostics)) {
        return false;
    }
    mesh.vertices = std::move(parsed.vertices);
    mesh.faces = std::move(parsed.faces);
    mesh.faceNormals = std::move(parsed.faceNormals);
    mesh.vertexCount = parsed.vertexCount;
    mesh.faceCount = parsed.faceCount;
    mesh.BuildTopology();
    return true;
}

void NameFileMessages(Diagnostics* diagnostics, const char* fileName, std::size_t firstWarning) {
    if (diagnostics == nullptr) {
        return;
    }
    const std::string prefix = std::string(fileName) + ": ";
    if (!diagnostics->error.empty() && diagnostics->error.rfind(prefix, 0) != 0) {
        diagnostics->error.insert(0, prefix);
    }
    for (std::size_t i = firstWarning; i < diagnostics->warnings.size(); ++i) {
        diagnostics->warnings[i].insert(0, prefix);
    }
}

bool ImportMeshFile(Mesh& mesh, const char* objectName, const char* fileName,
                    Diagnostics* diagnostics) {
    assert(objectName != nullptr && fileName != nullptr);
    if (objectName == nullptr || fileName == nullptr) {
        return false;
    }
    const std::size_t firstWarning = diagnostics != nullptr ? diagnostics->warnings.size() : 0;
    const std::optional<Text> text = ReadTextFile(fileName, diagnostics);
    bool imported = false;
    if (text) {
        if (diagnostics != nullptr) {
            diagnostics->SetOrigin(text->data.get());
        }
        imported = ImportMesh(mesh, objectName, text->View(), diagnostics);
        if (diagnostics != nullptr) {
            diagnostics->SetOrigin(nullptr);
        }
    }
    NameFileMessages(diagnostics, fileName, firstWarning);
    return imported;
}

}  // namespace ase

bool Mesh::ImportASE(const char* objectName, const char* fileName) {
    return ase::ImportMeshFile(*this, objectName, fileName);
}

bool Mesh::ParseASEMesh(const char* block) {
    assert(block != nullptr);
    if (block == nullptr) {
        return false;
    }
    return ase::ParseMeshBlock(*this, std::string_view(block));
}
