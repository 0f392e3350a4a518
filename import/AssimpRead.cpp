// Assimp's reading, with nothing of its post-processing: its triangulation and validation steps
// trust the structures that a damaged file leaves behind (a PLY cut before its face line makes
// the triangulation abort the process). So every mesh, face and index it gives is checked here,
// and polygons are cut here.
#include "import/AssimpRead.h"

#include <assimp/config.h>
#include <assimp/material.h>
#include <assimp/scene.h>

#include <array>
#include <assimp/Importer.hpp>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <vector>

namespace import {
namespace {

constexpr std::uint32_t kUnused = std::numeric_limits<std::uint32_t>::max();
// A node tree larger than this is taken for a loop in damaged structures.
constexpr std::size_t kMaxNodes = 10'000'000;
// Ear clipping costs up to the cube of the corner count; longer polygons are cut as fans.
constexpr unsigned kMaxClippedCorners = 256;

using Triple = std::array<unsigned, 3>;

bool Finite(const aiVector3D& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// A node's world transform with what turns its normals.
struct Placement {
    aiMatrix4x4 world;
    aiMatrix3x3 normals;  // inverse transpose of the 3 x 3 part
    bool mirrored = false;
    bool normalsUsable = false;
};

Placement Place(const aiMatrix4x4& world) {
    Placement p;
    p.world = world;
    const aiMatrix3x3 linear(world);
    const float det = linear.Determinant();
    p.mirrored = det < 0.0f;
    p.normalsUsable = det != 0.0f && std::isfinite(det);
    if (p.normalsUsable) {
        p.normals = linear;
        p.normals.Inverse().Transpose();
    }
    return p;
}

// Cuts the polygon corners[0 .. n) into triangles of the same winding. Its points are projected
// onto the plane across the largest component of the polygon's (Newell) normal; an ear is a
// convex corner whose triangle holds no other remaining corner.
void CutPolygon(const unsigned* corners, unsigned n, const aiVector3D* positions,
                std::vector<Triple>& out) {
    auto fan = [&out](const unsigned* ring, std::size_t m) {
        for (std::size_t i = 1; i + 1 < m; ++i) out.push_back({ring[0], ring[i], ring[i + 1]});
    };
    if (n == 3 || n > kMaxClippedCorners) return fan(corners, n);

    double normal[3] = {0, 0, 0};
    for (unsigned i = 0; i < n; ++i) {
        const aiVector3D& p = positions[corners[i]];
        const aiVector3D& q = positions[corners[(i + 1) % n]];
        normal[0] += (double(p.y) - q.y) * (double(p.z) + q.z);
        normal[1] += (double(p.z) - q.z) * (double(p.x) + q.x);
        normal[2] += (double(p.x) - q.x) * (double(p.y) + q.y);
    }
    int drop = 0;
    for (int a = 1; a < 3; ++a) {
        if (std::fabs(normal[a]) > std::fabs(normal[drop])) drop = a;
    }
    if (!(std::fabs(normal[drop]) > 0.0) || !std::isfinite(normal[drop])) return fan(corners, n);
    const int u = (drop + 1) % 3, v = (drop + 2) % 3;
    const double sign = normal[drop] > 0.0 ? 1.0 : -1.0;  // counter-clockwise seen along it
    auto at = [&](unsigned corner, int axis) { return double(positions[corner][axis]); };
    auto turn = [&](unsigned a, unsigned b, unsigned c) {  // > 0: a, b, c turn the polygon's way
        return sign * ((at(b, u) - at(a, u)) * (at(c, v) - at(a, v)) -
                       (at(b, v) - at(a, v)) * (at(c, u) - at(a, u)));
    };
    auto samePlace = [&](unsigned a, unsigned b) {
        return at(a, u) == at(b, u) && at(a, v) == at(b, v);
    };
    std::vector<unsigned> ring(corners, corners + n);
    auto isEar = [&](std::size_t k) {
        const std::size_t m = ring.size();
        const unsigned a = ring[k], b = ring[(k + 1) % m], c = ring[(k + 2) % m];
        if (!(turn(a, b, c) > 0.0)) return false;
        for (unsigned p : ring) {
            if (samePlace(p, a) || samePlace(p, b) || samePlace(p, c)) continue;
            if (turn(a, b, p) >= 0.0 && turn(b, c, p) >= 0.0 && turn(c, a, p) >= 0.0) return false;
        }
        return true;
    };

    std::size_t k = 0;
    std::size_t misses = 0;
    while (ring.size() > 3) {
        const std::size_t m = ring.size();
        k %= m;
        if (isEar(k)) {
            out.push_back({ring[k], ring[(k + 1) % m], ring[(k + 2) % m]});
            const std::size_t cut = (k + 1) % m;
            ring.erase(ring.begin() + std::ptrdiff_t(cut));
            if (cut < k) --k;
            misses = 0;
        } else if (++misses >= m) {
            break;  // no ear left: a self-crossing or degenerate outline
        } else {
            ++k;
        }
    }
    fan(ring.data(), ring.size());
}

class Merger {
public:
    explicit Merger(FlatModel& model) : model_(model) {}

    // Appends the faces of mesh placed by placement. False when the model grows past what a
    // mesh can index.
    bool Append(const aiMesh& mesh, const Placement& placement) {
        ++model_.meshes;
        if (mesh.mVertices == nullptr || mesh.mNumVertices == 0 || mesh.mFaces == nullptr) {
            model_.skippedFaces += mesh.mNumFaces;
            return true;
        }
        const unsigned vertexTotal = mesh.mNumVertices;
        placed_.resize(vertexTotal);
        for (unsigned v = 0; v < vertexTotal; ++v) placed_[v] = placement.world * mesh.mVertices[v];
        remap_.assign(vertexTotal, kUnused);

        for (unsigned f = 0; f < mesh.mNumFaces; ++f) {
            const aiFace& face = mesh.mFaces[f];
            if (face.mNumIndices < 3 || face.mIndices == nullptr || !InRange(face, vertexTotal)) {
                ++model_.skippedFaces;
                continue;
            }
            triangles_.clear();
            CutPolygon(face.mIndices, face.mNumIndices, mesh.mVertices, triangles_);
            for (Triple t : triangles_) {
                if (t[0] == t[1] || t[1] == t[2] || t[2] == t[0] || !Finite(placed_[t[0]]) ||
                    !Finite(placed_[t[1]]) || !Finite(placed_[t[2]])) {
                    ++model_.skippedFaces;
                    continue;
                }
                if (placement.mirrored) std::swap(t[1], t[2]);
                if (model_.faces.size() >= kMaxFaces) return false;
                Face out;
                if (!Take(mesh, placement, t[0], out.vertex0) ||
                    !Take(mesh, placement, t[1], out.vertex1) ||
                    !Take(mesh, placement, t[2], out.vertex2)) {
                    return false;
                }
                model_.faces.push_back(out);
            }
        }
        return true;
    }

private:
    static bool InRange(const aiFace& face, unsigned vertexTotal) {
        for (unsigned i = 0; i < face.mNumIndices; ++i) {
            if (face.mIndices[i] >= vertexTotal) return false;
        }
        return true;
    }

    // The merged index of the mesh's vertex v, appended at its first use.
    bool Take(const aiMesh& mesh, const Placement& placement, unsigned v, std::uint32_t& index) {
        if (remap_[v] != kUnused) {
            index = remap_[v];
            return true;
        }
        if (model_.vertices.size() >= kUnused - 1) return false;
        Vertex out;
        out.position.Set(placed_[v].x, placed_[v].y, placed_[v].z);
        out.normal.Set(0.0f, 0.0f, 0.0f);
        if (mesh.mNormals != nullptr && placement.normalsUsable) {
            aiVector3D n = placement.normals * mesh.mNormals[v];
            const float length = n.Length();
            if (length > 0.0f && std::isfinite(length)) {
                n /= length;
                out.normal.Set(n.x, n.y, n.z);
            }
        }
        if (mesh.mTextureCoords[0] != nullptr) {
            const aiVector3D& t = mesh.mTextureCoords[0][v];
            if (std::isfinite(t.x) && std::isfinite(t.y)) {
                out.texCoord[0] = t.x;
                out.texCoord[1] = t.y;
            }
        }
        index = remap_[v] = static_cast<std::uint32_t>(model_.vertices.size());
        model_.vertices.push_back(out);
        return true;
    }

    FlatModel& model_;
    std::vector<aiVector3D> placed_;
    std::vector<std::uint32_t> remap_;
    std::vector<Triple> triangles_;
};

// Assimp fills in a material of its own where a file has none: "DefaultMaterial" (OBJ, STL,
// Collada), "%%%DEFAULT" (3DS), or an unnamed one at the end of the list (glTF appends it after
// the file's materials; PLY and OFF have only it).
bool IsStandIn(const aiScene& scene, unsigned k) {
    aiString name;
    if (scene.mMaterials[k]->Get(AI_MATKEY_NAME, name) != AI_SUCCESS) name.Set("");
    const char* text = name.C_Str();
    return std::strcmp(text, AI_DEFAULT_MATERIAL_NAME) == 0 ||
           std::strcmp(text, "%%%DEFAULT") == 0 ||
           (text[0] == '\0' && k + 1 == scene.mNumMaterials);
}

void TakeColour(const aiScene& scene, FlatModel& model) {
    if (scene.mMaterials == nullptr) return;
    for (unsigned k = 0; k < scene.mNumMaterials; ++k) {
        if (scene.mMaterials[k] == nullptr || IsStandIn(scene, k)) continue;
        aiColor4D c;
        if (aiGetMaterialColor(scene.mMaterials[k], AI_MATKEY_COLOR_DIFFUSE, &c) != AI_SUCCESS) {
            continue;
        }
        if (!std::isfinite(c.r) || !std::isfinite(c.g) || !std::isfinite(c.b) ||
            !std::isfinite(c.a)) {
            continue;
        }
        auto unit = [](float x) { return x < 0.0f ? 0.0f : x > 1.0f ? 1.0f : x; };
        model.colour = Colour{unit(c.r), unit(c.g), unit(c.b), unit(c.a)};
        model.ownColour = true;
        return;
    }
}

// Assimp 5.2.5 reads a PLY header for ever (text and binary alike) when no line of it is the
// word end_header alone: a header cut short, or one whose end_header is taken for a property's
// name. Headers are short lines of text; one that has not ended within kPlyHeaderLimit bytes
// is taken as cut too.
constexpr std::size_t kPlyHeaderLimit = 1 << 20;

bool PlyHeaderNeverEnds(const char* path) {
    std::FILE* file = std::fopen(path, "rb");
    if (file == nullptr) return false;  // Assimp will say why
    std::string head(kPlyHeaderLimit, '\0');
    head.resize(std::fread(head.data(), 1, head.size(), file));
    std::fclose(file);
    const bool ply = head.size() >= 4 && head.compare(0, 3, "ply") == 0 &&
                     (head[3] == '\n' || head[3] == '\r' || head[3] == ' ');
    if (!ply) return false;
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    for (std::size_t start = 0, end; (end = head.find('\n', start)) != std::string::npos;
         start = end + 1) {
        std::size_t a = start, b = end;
        while (a < b && blank(head[a])) ++a;
        while (b > a && blank(head[b - 1])) --b;
        if (head.compare(a, b - a, "end_header") == 0) return false;
    }
    return true;
}

}  // namespace

bool ReadWithAssimp(const char* path, FlatModel& model, std::string& reason) {
    if (PlyHeaderNeverEnds(path)) {
        reason = "a PLY header without its end_header line";
        return false;
    }
    Assimp::Importer importer;
    // A file with bones and no mesh would otherwise get a made-up mesh of its skeleton.
    importer.SetPropertyBool(AI_CONFIG_IMPORT_NO_SKELETON_MESHES, true);
    const aiScene* scene = importer.ReadFile(path, 0);
    if (scene == nullptr) {
        reason = std::string("the importer refused it: ") + importer.GetErrorString();
        return false;
    }

    FlatModel merged;
    Merger merger(merged);
    std::vector<std::pair<const aiNode*, aiMatrix4x4>> pending;
    if (scene->mRootNode != nullptr)
        pending.emplace_back(scene->mRootNode, scene->mRootNode->mTransformation);
    std::size_t visited = 0;
    while (!pending.empty()) {
        const auto [node, world] = pending.back();
        pending.pop_back();
        if (++visited > kMaxNodes) {
            reason = "more nodes than a model can hold";
            return false;
        }
        const Placement placement = Place(world);
        for (unsigned i = 0; node->mMeshes != nullptr && i < node->mNumMeshes; ++i) {
            const unsigned m = node->mMeshes[i];
            if (scene->mMeshes == nullptr || m >= scene->mNumMeshes ||
                scene->mMeshes[m] == nullptr) {
                continue;
            }
            if (!merger.Append(*scene->mMeshes[m], placement)) {
                reason = "more triangles or vertices than a mesh can hold";
                return false;
            }
        }
        // Children in reverse, so that they come off the stack in file order.
        for (unsigned i = node->mNumChildren; node->mChildren != nullptr && i-- > 0;) {
            if (const aiNode* child = node->mChildren[i]) {
                pending.emplace_back(child, world * child->mTransformation);
            }
        }
    }
    if (merged.faces.empty()) {
        reason = "no triangles";
        return false;
    }
    merged.colour = Colour{};
    TakeColour(*scene, merged);
    model = std::move(merged);
    return true;
}

}  // namespace import
