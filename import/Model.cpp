// Reading a model: the reply of the reader (or, unisolated, Assimp in this process) becomes a
// mesh with normals and the welded topology.
#include "import/Model.h"

#include <sys/stat.h>

#include <assimp/Importer.hpp>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

#include "import/AssimpRead.h"
#include "import/ReaderProcess.h"
#include "import/Reply.h"
#include "mesh/Welding.h"

namespace import {
namespace {

bool Fail(std::string* error, const char* path, const std::string& reason) {
    if (error != nullptr) *error = std::string(path) + ": " + reason;
    return false;
}

// Twice the face's area along its normal (right-hand rule), in double precision.
void Cross(const std::vector<Vertex>& vertices, const Face& f, double out[3]) {
    const Vec3& p = vertices[f.vertex0].position;
    const Vec3& q = vertices[f.vertex1].position;
    const Vec3& r = vertices[f.vertex2].position;
    const double u[3] = {double(q.x) - p.x, double(q.y) - p.y, double(q.z) - p.z};
    const double v[3] = {double(r.x) - p.x, double(r.y) - p.y, double(r.z) - p.z};
    out[0] = u[1] * v[2] - u[2] * v[1];
    out[1] = u[2] * v[0] - u[0] * v[2];
    out[2] = u[0] * v[1] - u[1] * v[0];
}

// v at unit length; false (v untouched) when it has no direction.
bool Normalise(const double v[3], Vec3& out) {
    const double length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (!(length > 0.0) || !std::isfinite(length)) return false;
    out.Set(float(v[0] / length), float(v[1] / length), float(v[2] / length));
    return true;
}

// Geometric face normals; a vertex the file gave no normal gets the area-weighted mean of the
// normals of the faces that use it, or straight up when those have no area.
std::vector<Vec3> Normals(std::vector<Vertex>& vertices, const std::vector<Face>& faces) {
    std::vector<Vec3> faceNormals(faces.size());
    std::vector<bool> missing(vertices.size());
    bool anyMissing = false;
    for (std::size_t v = 0; v < vertices.size(); ++v) {
        const Vec3& n = vertices[v].normal;
        missing[v] = n.x == 0.0f && n.y == 0.0f && n.z == 0.0f;
        anyMissing = anyMissing || missing[v];
    }
    std::vector<double> sums(anyMissing ? 3 * vertices.size() : 0, 0.0);
    for (std::size_t j = 0; j < faces.size(); ++j) {
        const Face& f = faces[j];
        double cross[3];
        Cross(vertices, f, cross);
        if (!Normalise(cross, faceNormals[j])) faceNormals[j].Set(0.0f, 0.0f, 0.0f);
        if (!anyMissing || !std::isfinite(cross[0] + cross[1] + cross[2])) continue;
        for (std::uint32_t v : {f.vertex0, f.vertex1, f.vertex2}) {
            if (!missing[v]) continue;
            for (int a = 0; a < 3; ++a) sums[3 * v + a] += cross[a];
        }
    }
    for (std::size_t v = 0; anyMissing && v < vertices.size(); ++v) {
        if (missing[v] && !Normalise(&sums[3 * v], vertices[v].normal)) {
            vertices[v].normal.Set(0.0f, 1.0f, 0.0f);
        }
    }
    return faceNormals;
}

// A regular file that can be opened: anything else would only reach Assimp to be refused, or,
// for a pipe, keep the reader waiting.
bool Openable(const char* path, std::string& reason) {
    std::FILE* file = std::fopen(path, "rb");
    struct stat info;
    if (file == nullptr) {
        const int error = errno;
        // Windows does not open folders at all.
        const bool folder = stat(path, &info) == 0 && S_ISDIR(info.st_mode);
        reason =
            folder ? "not a regular file" : std::string("cannot open: ") + std::strerror(error);
        return false;
    }
    const bool regular = fstat(fileno(file), &info) == 0 && S_ISREG(info.st_mode);
    std::fclose(file);
    if (!regular) reason = "not a regular file";
    return regular;
}

}  // namespace

bool ReadModel(const char* path, Mesh& mesh, std::string* error, ModelReport* report,
               const ReadOptions& options) {
    std::string reason;
    if (!Openable(path, reason)) return Fail(error, path, reason);
    FlatModel model;
    if (options.isolated) {
        std::string reply;
        if (!RunReader(path, options, reply, reason)) return Fail(error, path, reason);
        if (DecodeReply(reply, model, reason) != ReplyKind::kModel)
            return Fail(error, path, reason);
    } else if (!ReadWithAssimp(path, model, reason)) {
        return Fail(error, path, reason);
    }
    if (model.faces.empty()) return Fail(error, path, "no triangles");

    std::vector<Vec3> faceNormals = Normals(model.vertices, model.faces);
    mesh.vertices = std::move(model.vertices);
    mesh.faces = std::move(model.faces);
    mesh.faceNormals = std::move(faceNormals);
    mesh.colour = model.ownColour ? model.colour : kDefaultColour;
    const WeldedTopology topology = BuildWeldedTopology(mesh);
    if (report != nullptr) {
        report->topology = topology;
        report->meshes = model.meshes;
        report->skippedFaces = model.skippedFaces;
        report->ownColour = model.ownColour;
    }
    return true;
}

bool CanRead(const char* path) {
    const char* slash = std::strrchr(path, '/');
    const char* dot = std::strrchr(slash != nullptr ? slash : path, '.');
    if (dot == nullptr || dot[1] == '\0') return false;
    return Assimp::Importer().IsExtensionSupported(dot);
}

}  // namespace import
