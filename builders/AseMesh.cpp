// Single-object ASE import and the four sections of a mesh block, which the scene import shares.
// Each list is read in one forward pass: every entry is searched just after the previous hit, and
// a hit counts as an entry whatever follows it, so a list shorter than its count runs on into
// later keywords with the same beginning, whose lines then fail the pattern and contribute
// nothing. Face entries alone are taken within their list's block: a face that no entry sets is
// dropped rather than drawn at vertex 0.
#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

#include "builders/Ase.h"

namespace ase {
namespace {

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

// A count read with "%d" right after its keyword, at hit. Fails with the reason when the keyword
// is missing, the number unreadable or not positive, or more entries than the text could hold.
bool ReadCount(std::string_view block, const char* hit, std::string_view keyword,
               std::string_view entryKeyword, const char* what, int& count,
               Diagnostics* diagnostics) {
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
    const char* stop = Scan<kFaceLine>(hit, end, face, a, b, c);
    return stop != nullptr ? stop : Scan<kFaceLineWithoutColon>(hit, end, face, a, b, c);
}

// Where the search for the next entry of a list starts: the end of this entry's match, or just
// after its hit when it did not match.
const char* NextFrom(const char* hit, const char* stop) { return stop != nullptr ? stop : hit + 1; }

// The hits of two keywords in file order, as if each were searched from just after the previous
// hit of either: neither keyword begins the other, so no two hits overlap. The entry after an
// entry usually starts the next line, which is checked before anything is searched; a search for
// one keyword also stays valid until the cursor passes its hit. So both lists cost about one pass
// together, in whichever order the file gives them.
class NextOfTwo {
public:
    NextOfTwo(const char* from, const char* end, std::string_view first, std::string_view second)
        : end_(end), keywords_{first, second} {
        Advance(from);
    }
    const char* Hit() const { return hit_; }
    bool IsFirst() const { return kind_ == 0; }
    // The next hit at or after from.
    void Advance(const char* from) {
        const char* p = from;
        while (p < end_ && (*p == ' ' || (*p >= '\t' && *p <= '\r'))) {
            ++p;
        }
        for (int k = 0; k < 2; ++k) {
            if (static_cast<std::size_t>(end_ - p) >= keywords_[k].size() &&
                std::memcmp(p, keywords_[k].data(), keywords_[k].size()) == 0) {
                hit_ = p;
                kind_ = k;
                return;
            }
        }
        hit_ = nullptr;
        for (int k = 0; k < 2; ++k) {
            if (!done_[k] && (next_[k] == nullptr || next_[k] < from)) {
                next_[k] = Find(from, end_, keywords_[k]);
                done_[k] = next_[k] == nullptr;
            }
            if (!done_[k] && (hit_ == nullptr || next_[k] < hit_)) {
                hit_ = next_[k];
                kind_ = k;
            }
        }
    }

private:
    const char* end_;
    std::string_view keywords_[2];
    const char* next_[2] = {nullptr, nullptr};
    bool done_[2] = {false, false};
    const char* hit_ = nullptr;
    int kind_ = 0;
};

bool InRange(int index, std::size_t size) {
    return index >= 0 && static_cast<std::size_t>(index) < size;
}

bool Finite(float x, float y, float z) {
    return std::isfinite(x) && std::isfinite(y) && std::isfinite(z);
}

// The three values of an entry as the file gives them, for a message.
std::string Values(float x, float y, float z) {
    char text[96];
    std::snprintf(text, sizeof text, "(%g, %g, %g)", x, y, z);
    return text;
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

// For a mesh whose file gives no normals: each vertex that a face uses takes the sum of the unit
// normals of its faces, each weighted by the face's angle at the vertex, then normalised. Angle
// weights make the result independent of how a surface is cut into triangles (a cube corner gets
// the diagonal whatever the diagonals of its sides); degenerate faces add nothing, and a vertex
// whose sum is zero keeps its normal.
void SmoothVertexNormals(Mesh& mesh) {
    struct Sum {
        double x = 0.0, y = 0.0, z = 0.0;
    };
    std::vector<Sum> sums(mesh.vertices.size());
    for (const Face& face : mesh.faces) {
        const std::uint32_t corners[3] = {face.vertex0, face.vertex1, face.vertex2};
        Sum p[3];
        for (int k = 0; k < 3; ++k) {
            const Vec3& q = mesh.vertices[corners[k]].position;
            p[k] = Sum{q.x, q.y, q.z};
        }
        const Sum u{p[1].x - p[0].x, p[1].y - p[0].y, p[1].z - p[0].z};
        const Sum v{p[2].x - p[0].x, p[2].y - p[0].y, p[2].z - p[0].z};
        const Sum n{u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x};
        const double twiceArea = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
        if (!(twiceArea > 0.0) || !std::isfinite(twiceArea)) {
            continue;
        }
        for (int k = 0; k < 3; ++k) {
            const Sum& a = p[(k + 1) % 3];
            const Sum& b = p[(k + 2) % 3];
            const Sum e{a.x - p[k].x, a.y - p[k].y, a.z - p[k].z};
            const Sum f{b.x - p[k].x, b.y - p[k].y, b.z - p[k].z};
            // |e x f| is twice the area at every corner, so the angle is atan2(2A, e . f).
            const double angle = std::atan2(twiceArea, e.x * f.x + e.y * f.y + e.z * f.z);
            Sum& sum = sums[corners[k]];
            sum.x += n.x / twiceArea * angle;
            sum.y += n.y / twiceArea * angle;
            sum.z += n.z / twiceArea * angle;
        }
    }
    for (std::size_t i = 0; i < sums.size(); ++i) {
        const Sum& sum = sums[i];
        const double length = std::sqrt(sum.x * sum.x + sum.y * sum.y + sum.z * sum.z);
        if (length > 0.0 && std::isfinite(length)) {
            mesh.vertices[i].normal =
                Vec3(float(sum.x / length), float(sum.y / length), float(sum.z / length));
        }
    }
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

// Section readers --------------------------------------------------------------------------------

MeshSections FindMeshSections(std::string_view block) {
    constexpr std::string_view kCommon = "*MESH_N";
    static_assert(kNumVertex.starts_with(kCommon) && kNumFaces.starts_with(kCommon) &&
                  kNumTVertex.starts_with(kCommon) && kNumTVFaces.starts_with(kCommon) &&
                  kNormals.starts_with(kCommon));
    MeshSections sections;
    const char* end = End(block);
    int missing = 5;
    // Every hit of one of the five is a hit of their common beginning, and those are few: the
    // hits of each in order, as far as the last first hit.
    for (const char* hit = Find(block.data(), end, kCommon); hit != nullptr && missing > 0;
         hit = Find(hit + 1, end, kCommon)) {
        const std::string_view rest(hit, static_cast<std::size_t>(end - hit));
        const auto take = [&](const char*& first, std::string_view keyword) {
            if (first == nullptr && rest.starts_with(keyword)) {
                first = hit;
                --missing;
            }
        };
        take(sections.numVertex, kNumVertex);
        take(sections.numFaces, kNumFaces);
        take(sections.numTVertex, kNumTVertex);
        take(sections.numTVFaces, kNumTVFaces);
        take(sections.normals, kNormals);
    }
    return sections;
}

bool ReadVertices(Mesh& mesh, std::string_view block, const MeshSections& sections,
                  std::vector<bool>& notFinite, Diagnostics* diagnostics) {
    int count = 0;
    if (!ReadCount(block, sections.numVertex, kNumVertex, kVertex, "vertex", count, diagnostics)) {
        return false;
    }
    mesh.vertices.resize(static_cast<std::size_t>(count));
    notFinite.clear();

    const char* list = Find(block.data(), End(block), kVertexList);
    if (list == nullptr) {
        Warn(diagnostics, block, block.data(), "mesh block has no vertex list");
        return true;
    }
    // Entries whose position is not finite (nan, inf, or beyond float's range) set nothing; their
    // vertices are told of once the list is read, unless a later entry gives a finite position.
    struct NotFinite {
        const char* hit;
        int index;
        float x, y, z;
    };
    std::vector<NotFinite> refused;
    std::vector<std::int32_t> refusedOf;  // per vertex, its entry in refused or -1; sized lazily
    const char* from = list + kVertexList.size();
    int found = 0;
    for (; found < count; ++found) {
        const char* hit = Find(from, End(block), kVertex);
        if (hit == nullptr) {
            break;
        }
        int index = 0;
        float x = 0.0f, y = 0.0f, z = 0.0f;
        const char* stop = Scan<kVertexLine>(hit, End(block), index, x, y, z);
        if (stop == nullptr) {
            Warn(diagnostics, block, hit, "unreadable vertex entry");
        } else if (!InRange(index, mesh.vertices.size())) {
            Warn(diagnostics, block, hit,
                 "vertex " + std::to_string(index) + " outside " + Range(mesh.vertices.size()));
        } else {
            const std::size_t vertex = static_cast<std::size_t>(index);
            if (refusedOf.empty() && Finite(x, y, z)) {
                mesh.vertices[vertex].position = FromFileAxes(x, y, z);
            } else {
                refusedOf.resize(mesh.vertices.size(), -1);
                if (refusedOf[vertex] >= 0) {
                    refused[static_cast<std::size_t>(refusedOf[vertex])].hit = nullptr;
                    refusedOf[vertex] = -1;
                }
                if (Finite(x, y, z)) {
                    mesh.vertices[vertex].position = FromFileAxes(x, y, z);
                } else {
                    refusedOf[vertex] = static_cast<std::int32_t>(refused.size());
                    refused.push_back(NotFinite{hit, index, x, y, z});
                }
            }
        }
        from = NextFrom(hit, stop);
    }
    NoteShortList(diagnostics, block, list, "vertex", found, count);
    for (const NotFinite& entry : refused) {
        if (entry.hit == nullptr) {
            continue;  // a later entry gave the vertex a finite position
        }
        notFinite.resize(mesh.vertices.size(), false);
        notFinite[static_cast<std::size_t>(entry.index)] = true;
        Warn(diagnostics, block, entry.hit,
             "vertex " + std::to_string(entry.index) + " has a position that is not finite " +
                 Values(entry.x, entry.y, entry.z) + "; the faces that use it are dropped");
    }
    return true;
}

std::int64_t FaceNumbering::Of(int index) const {
    if (index < 0 || static_cast<std::size_t>(index) >= announced) {
        return -1;
    }
    return kept.empty() ? index : kept[static_cast<std::size_t>(index)];
}

bool ReadFaces(Mesh& mesh, std::string_view block, const MeshSections& sections,
               const std::vector<bool>& notFinite, FaceNumbering& numbering,
               Diagnostics* diagnostics) {
    int count = 0;
    if (!ReadCount(block, sections.numFaces, kNumFaces, kFace, "face", count, diagnostics)) {
        return false;
    }
    const std::size_t announced = static_cast<std::size_t>(count);
    numbering.announced = announced;
    numbering.kept.clear();
    // Every face is set by an entry or dropped below, so nothing of an earlier content is kept.
    mesh.faces.assign(announced, Face{});
    std::vector<bool> set(announced, false);

    const char* list = Find(block.data(), End(block), kFaceList);
    const std::size_t vertexCount = mesh.vertices.size();
    int found = 0;
    if (list != nullptr) {
        // Entries are taken within the list's block, so that a list shorter than its count does
        // not run on into the "*MESH_FACENORMAL" lines after it.
        const char* from = list + kFaceList.size();
        const char* listEnd = End(block);
        if (const char* body = OpenBlockAt(list, End(block), kFaceList)) {
            if (const std::optional<Block> closed = MatchBlock(body, End(block))) {
                listEnd = closed->after - 1;
            }
        }
        for (; found < count; ++found) {
            const char* hit = Find(from, listEnd, kFace);
            if (hit == nullptr) {
                break;
            }
            int index = 0, a = 0, b = 0, c = 0;
            const char* stop = ScanFace(hit, listEnd, index, a, b, c);
            if (stop == nullptr) {
                Warn(diagnostics, block, hit, "unreadable face entry");
            } else if (!InRange(index, announced)) {
                Warn(diagnostics, block, hit,
                     "face " + std::to_string(index) + " outside " + Range(announced));
            } else if (!InRange(a, vertexCount) || !InRange(b, vertexCount) ||
                       !InRange(c, vertexCount)) {
                // Drawing and the silhouette search index the vertex array with these.
                Warn(diagnostics, block, hit,
                     "face " + std::to_string(index) + " names a vertex outside " +
                         Range(vertexCount) + "; face ignored");
            } else if (!notFinite.empty() && (notFinite[static_cast<std::size_t>(a)] ||
                                              notFinite[static_cast<std::size_t>(b)] ||
                                              notFinite[static_cast<std::size_t>(c)])) {
                // Dropped below, as the vertex's warning says: no finite corner to draw it at.
            } else {
                const std::size_t face = static_cast<std::size_t>(index);
                mesh.faces[face] =
                    Face{static_cast<std::uint32_t>(a), static_cast<std::uint32_t>(b),
                         static_cast<std::uint32_t>(c)};
                set[face] = true;
            }
            from = NextFrom(hit, stop);
        }
    }

    // Faces that no entry sets would be drawn as phantom faces at vertex 0: they are dropped.
    const std::size_t setCount = static_cast<std::size_t>(std::count(set.begin(), set.end(), true));
    if (list == nullptr) {
        Warn(diagnostics, block, block.data(),
             "mesh block has no face list; the " + std::to_string(announced) +
                 " faces announced are dropped");
    } else if (setCount < announced) {
        Warn(diagnostics, block, list,
             "the face list sets " + std::to_string(setCount) + " of the " +
                 std::to_string(announced) + " faces announced; the other " +
                 std::to_string(announced - setCount) + " are dropped");
    }
    if (setCount < announced) {
        numbering.kept.assign(announced, -1);
        std::size_t next = 0;
        for (std::size_t face = 0; face < announced; ++face) {
            if (set[face]) {
                numbering.kept[face] = static_cast<std::int32_t>(next);
                mesh.faces[next++] = mesh.faces[face];
            }
        }
        mesh.faces.resize(setCount);
    }
    mesh.faceNormals.assign(setCount, Vec3(0.0f, 0.0f, 0.0f));
    return true;
}

void ReadTextureCoordinates(Mesh& mesh, std::string_view block, const MeshSections& sections,
                            const FaceNumbering& numbering, Diagnostics* diagnostics) {
    const char* countHit = sections.numTVertex;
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
            const char* stop = Scan<kTVertLine>(hit, End(block), index, u, v);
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

    const char* faceCountHit = sections.numTVFaces;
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
            Scan<kTFaceLine>(hit, End(block), face, corners[0], corners[1], corners[2]);
        from = NextFrom(hit, stop);
        if (stop == nullptr) {
            Warn(diagnostics, block, hit, "unreadable texture face entry");
            continue;
        }
        if (!InRange(face, numbering.announced)) {
            Warn(diagnostics, block, hit,
                 "texture face " + std::to_string(face) + " outside " + Range(numbering.announced));
            continue;
        }
        const std::int64_t meshFace = numbering.Of(face);
        if (meshFace < 0) {
            continue;  // a dropped face, already warned of
        }
        const Face& geometry = mesh.faces[static_cast<std::size_t>(meshFace)];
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

std::optional<std::vector<bool>> ReadNormals(Mesh& mesh, std::string_view block,
                                             const MeshSections& sections,
                                             const FaceNumbering& numbering,
                                             Diagnostics* diagnostics) {
    const char* section = sections.normals;
    if (section == nullptr) {
        return std::nullopt;
    }
    std::vector<bool> given(mesh.faceNormals.size(), false);
    // Some exporters follow each face normal with its three vertex normals, others give all face
    // normals first: every entry of either kind is read in file order, by the index it names, so
    // that the last vertex normal given for a vertex is the one it keeps.
    const char* end = End(block);
    NextOfTwo entries(section + kNormals.size(), end, kFaceNormal, kVertexNormal);
    while (const char* hit = entries.Hit()) {
        float x = 0.0f, y = 0.0f, z = 0.0f;
        int index = 0;
        const char* stop = nullptr;
        if (entries.IsFirst()) {
            stop = Scan<kFaceNormalLine>(hit, end, index, x, y, z);
            if (stop == nullptr) {
                Warn(diagnostics, block, hit, "unreadable face normal entry");
            } else if (!InRange(index, numbering.announced)) {
                Warn(diagnostics, block, hit,
                     "face normal " + std::to_string(index) + " outside " +
                         Range(numbering.announced));
            } else if (!Finite(x, y, z)) {
                // The silhouette search takes the sign of its dot product with the light.
                Warn(diagnostics, block, hit,
                     "face normal " + std::to_string(index) + " is not finite " + Values(x, y, z) +
                         "; the face's geometric normal is used");
            } else if (const std::int64_t face = numbering.Of(index); face >= 0) {
                mesh.faceNormals[static_cast<std::size_t>(face)] = FromFileAxes(x, y, z);
                given[static_cast<std::size_t>(face)] = true;
            }
        } else {
            stop = Scan<kVertexNormalLine>(hit, end, index, x, y, z);
            if (stop == nullptr) {
                Warn(diagnostics, block, hit, "unreadable vertex normal entry");
            } else if (!InRange(index, mesh.vertices.size())) {
                Warn(diagnostics, block, hit,
                     "vertex normal " + std::to_string(index) + " outside " +
                         Range(mesh.vertices.size()));
            } else if (!Finite(x, y, z)) {
                Warn(diagnostics, block, hit,
                     "vertex normal " + std::to_string(index) + " is not finite " +
                         Values(x, y, z) + "; ignored");
            } else {
                mesh.vertices[static_cast<std::size_t>(index)].normal = FromFileAxes(x, y, z);
            }
        }
        entries.Advance(NextFrom(hit, stop));
    }
    return given;
}

bool ParseMeshBlock(Mesh& mesh, std::string_view block, Diagnostics* diagnostics) {
    try {
        const MeshSections sections = FindMeshSections(block);
        std::vector<bool> notFinite;
        if (!ReadVertices(mesh, block, sections, notFinite, diagnostics)) {
            return false;
        }
        FaceNumbering numbering;
        const bool facesRead = ReadFaces(mesh, block, sections, notFinite, numbering, diagnostics);
        EmptyFacesOutside(mesh, diagnostics);
        if (!facesRead) {
            return false;
        }
        ReadTextureCoordinates(mesh, block, sections, numbering, diagnostics);
        const std::optional<std::vector<bool>> given =
            ReadNormals(mesh, block, sections, numbering, diagnostics);
        // Silhouettes need one usable normal per face, also for files that give none.
        for (std::size_t face = 0; face < mesh.faces.size(); ++face) {
            if (!given || !(*given)[face]) {
                mesh.faceNormals[face] = GeometricNormal(mesh, mesh.faces[face]);
            }
        }
        if (!given) {
            SmoothVertexNormals(mesh);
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
    const std::vector<std::optional<Colour>> colours = ReadMaterialColours(text, diagnostics);
    int reference = 0;
    const std::optional<Block> block = FindMeshBlock(objectName, text, reference, diagnostics);
    // The colour is taken before the block is looked at, so an import that fails to find its
    // block can still have set it.
    const std::size_t found = static_cast<std::size_t>(
        std::count_if(colours.begin(), colours.end(), [](const auto& c) { return c.has_value(); }));
    if (InRange(reference, colours.size()) && colours[static_cast<std::size_t>(reference)]) {
        mesh.colour = *colours[static_cast<std::size_t>(reference)];
    } else if (found > 0 && diagnostics != nullptr) {
        diagnostics->Warn("material " + std::to_string(reference) + " is not in the list of " +
                          std::to_string(found) + " material colours");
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

bool ImportASE(Mesh& mesh, const char* objectName, const char* fileName) {
    return ase::ImportMeshFile(mesh, objectName, fileName);
}
