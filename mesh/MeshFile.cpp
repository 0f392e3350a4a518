// The mesh file: a 12-byte header of three little-endian counts, then raw records. Reading goes
// into temporaries and is committed only when the whole file has checked out, so a bad file can
// never leave a half-replaced mesh; the header is checked against the file's real size before
// anything is allocated, so lying counts cannot ask for gigabytes.
#include <algorithm>
#include <bit>
#include <cerrno>
#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <type_traits>
#include <vector>

#include "mesh/Mesh.h"

static_assert(std::endian::native == std::endian::little,
              "mesh files are little-endian and are read and written as raw records");

namespace {

constexpr std::uint64_t kHeaderBytes = 12;
constexpr std::uint64_t kVertexBytes = 32;
constexpr std::uint64_t kFaceBytes = 12;
constexpr std::uint64_t kNormalBytes = 12;
// Records read per call where the size of the stream is unknown (a pipe): storage then grows
// with the data that really arrives, not with what the header claims.
constexpr std::size_t kChunkRecords = 1 << 16;

std::string Line(const char* name, const char* format, ...) __attribute__((format(printf, 2, 3)));
std::string Line(const char* name, const char* format, ...) {
    char reason[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(reason, sizeof reason, format, args);
    va_end(args);
    return std::string(name) + ": " + reason;
}

bool Fail(std::string* error, std::string line) {
    if (error != nullptr) *error = std::move(line);
    return false;
}

// Bytes from the current position to the end, or -1 when the stream cannot seek.
long long RemainingBytes(std::FILE* stream) {
    const long long here = ftello(stream);
    if (here < 0 || fseeko(stream, 0, SEEK_END) != 0) return -1;
    const long long end = ftello(stream);
    if (fseeko(stream, here, SEEK_SET) != 0 || end < here) return -1;
    return end - here;
}

// Reads count records into out (replacing its contents). False on a short read.
template <typename T>
bool ReadRecords(std::FILE* stream, std::vector<T>& out, std::size_t count, bool sizeKnown) {
    static_assert(std::is_trivially_copyable_v<T>);
    if (sizeKnown) {
        out.resize(count);
        return count == 0 || std::fread(out.data(), sizeof(T), count, stream) == count;
    }
    out.clear();
    while (out.size() < count) {
        const std::size_t start = out.size();
        const std::size_t want = std::min(kChunkRecords, count - start);
        out.resize(start + want);
        const std::size_t got = std::fread(out.data() + start, sizeof(T), want, stream);
        if (got != want) return false;
    }
    return true;
}

// A vertex record is position, normal, texCoord; Vertex is texCoord, normal, position.
void FileToMemoryOrder(Vertex& v) {
    float f[8];
    std::memcpy(f, &v, sizeof f);
    v.position.Set(f[0], f[1], f[2]);
    v.normal.Set(f[3], f[4], f[5]);
    v.texCoord[0] = f[6];
    v.texCoord[1] = f[7];
}

void MemoryToFileOrder(const Vertex& v, float out[8]) {
    out[0] = v.position.x;
    out[1] = v.position.y;
    out[2] = v.position.z;
    out[3] = v.normal.x;
    out[4] = v.normal.y;
    out[5] = v.normal.z;
    out[6] = v.texCoord[0];
    out[7] = v.texCoord[1];
}

// 1 when the float is finite, 0 when all its exponent bits are set (an infinity or a NaN).
unsigned FiniteBit(float f) {
    constexpr std::uint32_t kExponent = 0x7F800000u;
    return static_cast<unsigned>((std::bit_cast<std::uint32_t>(f) & kExponent) != kExponent);
}

unsigned FiniteBits(const Vec3& v) { return FiniteBit(v.x) & FiniteBit(v.y) & FiniteBit(v.z); }

void Report(const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); }

}  // namespace

bool Mesh::Load(const char* path) {
    std::string error;
    if (Load(path, &error)) return true;
    Report(error);
    return false;
}

bool Mesh::Load(const char* path, std::string* error) {
    std::FILE* stream = std::fopen(path, "rb");
    if (stream == nullptr) return Fail(error, Line(path, "cannot open: %s", std::strerror(errno)));
    const bool ok = Load(stream, path, error);
    std::fclose(stream);
    return ok;
}

bool Mesh::Load(std::FILE* stream, const char* name, std::string* error) {
    const long long available = RemainingBytes(stream);
    std::uint32_t header[3];
    const std::size_t headerRead = std::fread(header, 4, 3, stream);
    if (std::ferror(stream)) return Fail(error, Line(name, "read error: %s", std::strerror(errno)));
    if (headerRead != 3) {
        return Fail(error, Line(name, "only %lld bytes, shorter than the 12-byte header",
                                available < 0 ? 4LL * headerRead : available));
    }
    const std::uint32_t v = header[0];
    const std::uint32_t f = header[1];
    if (f > kMaxFaces) {
        return Fail(error, Line(name,
                                "header announces %" PRIu32 " faces, more than the %" PRIu32
                                " whose edges can be indexed",
                                f, kMaxFaces));
    }
    const std::uint64_t announced =
        kHeaderBytes + kVertexBytes * v + (kFaceBytes + kNormalBytes) * f;
    if (available >= 0 && std::uint64_t(available) < announced) {
        return Fail(error, Line(name,
                                "header announces %" PRIu32 " vertices and %" PRIu32
                                " faces (%" PRIu64 " bytes) but the file holds %lld bytes",
                                v, f, announced, available));
    }

    std::vector<Vertex> newVertices;
    std::vector<Face> newFaces;
    std::vector<Vec3> newNormals;
    const bool sizeKnown = available >= 0;
    if (!ReadRecords(stream, newVertices, v, sizeKnown) ||
        !ReadRecords(stream, newFaces, f, sizeKnown) ||
        !ReadRecords(stream, newNormals, f, sizeKnown)) {
        if (std::ferror(stream)) {
            return Fail(error, Line(name, "read error: %s", std::strerror(errno)));
        }
        return Fail(error, Line(name,
                                "ends early: header announces %" PRIu32 " vertices and %" PRIu32
                                " faces (%" PRIu64 " bytes)",
                                v, f, announced));
    }
    for (std::size_t j = 0; j < newFaces.size(); ++j) {
        const Face& face = newFaces[j];
        const std::uint32_t worst = std::max({face.vertex0, face.vertex1, face.vertex2});
        if (worst >= v) {
            return Fail(error, Line(name,
                                    "face %" PRIu64 " refers to vertex %" PRIu32
                                    " but there are only %" PRIu32 " vertices",
                                    std::uint64_t(j), worst, v));
        }
    }
    // A position that is not finite draws nothing and poisons every bound taken over the mesh, a
    // face normal that is not finite has no side towards the light, and a vertex normal that is
    // not finite leaves its corners' lighting undefined: such a file is damaged. The records are
    // tested whole first, in a pass without branches; the one at fault is looked for after.
    unsigned finite = 1;
    for (Vertex& vertex : newVertices) {
        FileToMemoryOrder(vertex);
        finite &= FiniteBits(vertex.position) & FiniteBits(vertex.normal);
    }
    for (const Vec3& normal : newNormals) finite &= FiniteBits(normal);
    for (std::size_t i = 0; !finite && i < newVertices.size(); ++i) {
        const Vertex& vertex = newVertices[i];
        const bool position = !FiniteBits(vertex.position);
        if (position || !FiniteBits(vertex.normal)) {
            const Vec3& value = position ? vertex.position : vertex.normal;
            return Fail(error,
                        Line(name, "vertex %" PRIu64 " has a %s that is not finite (%g, %g, %g)",
                             std::uint64_t(i), position ? "position" : "normal", value.x, value.y,
                             value.z));
        }
    }
    for (std::size_t j = 0; !finite && j < newNormals.size(); ++j) {
        const Vec3& normal = newNormals[j];
        if (!FiniteBits(normal)) {
            return Fail(error, Line(name, "face normal %" PRIu64 " is not finite (%g, %g, %g)",
                                    std::uint64_t(j), normal.x, normal.y, normal.z));
        }
    }

    vertices = std::move(newVertices);
    faces = std::move(newFaces);
    faceNormals = std::move(newNormals);
    BuildTopology();
    return true;
}

bool Mesh::Save(const char* path) const {
    std::string error;
    if (Save(path, &error)) return true;
    Report(error);
    return false;
}

bool Mesh::Save(const char* path, std::string* error) const {
    // Checked before the file is opened, so a refused save leaves an existing file alone.
    constexpr std::size_t kMaxCount = std::numeric_limits<std::uint32_t>::max();
    if (faceNormals.size() < faces.size()) {
        return Fail(
            error,
            Line(path, "not written: fewer face normals (%" PRIu64 ") than faces (%" PRIu64 ")",
                 std::uint64_t(faceNormals.size()), std::uint64_t(faces.size())));
    }
    if (vertices.size() > kMaxCount || faces.size() > kMaxCount || edges.size() > kMaxCount) {
        return Fail(error, Line(path,
                                "not written: %" PRIu64 " vertices, %" PRIu64 " faces and %" PRIu64
                                " edges do not all fit the header's 32-bit counts",
                                std::uint64_t(vertices.size()), std::uint64_t(faces.size()),
                                std::uint64_t(edges.size())));
    }
    std::FILE* stream = std::fopen(path, "wb");
    if (stream == nullptr)
        return Fail(error, Line(path, "cannot create: %s", std::strerror(errno)));

    errno = 0;
    bool ok = true;
    const std::size_t vertexTotal = vertices.size();
    const std::size_t faceTotal = faces.size();
    const std::uint32_t header[3] = {static_cast<std::uint32_t>(vertexTotal),
                                     static_cast<std::uint32_t>(faceTotal),
                                     static_cast<std::uint32_t>(edges.size())};
    ok = ok && std::fwrite(header, sizeof header, 1, stream) == 1;

    // Vertex records are reordered through a bounded buffer, written in large blocks.
    std::vector<float> block;
    block.reserve(8 * std::min<std::size_t>(vertexTotal, kChunkRecords));
    for (std::size_t start = 0; ok && start < vertexTotal; start += kChunkRecords) {
        const std::size_t end = std::min<std::size_t>(vertexTotal, start + kChunkRecords);
        block.resize(8 * (end - start));
        for (std::size_t i = start; i < end; ++i)
            MemoryToFileOrder(vertices[i], &block[8 * (i - start)]);
        ok = std::fwrite(block.data(), sizeof(float), block.size(), stream) == block.size();
    }
    if (ok && faceTotal > 0) {
        ok = std::fwrite(faces.data(), sizeof(Face), faceTotal, stream) == faceTotal &&
             std::fwrite(faceNormals.data(), sizeof(Vec3), faceTotal, stream) == faceTotal;
    }
    const int writeErrno = errno;
    ok = (std::fclose(stream) == 0) && ok;
    if (!ok)
        return Fail(error,
                    Line(path, "write error: %s", std::strerror(writeErrno ? writeErrno : errno)));
    return true;
}
