// The reply travels between two processes of the same program on one machine, so records are
// sent in memory order; what arrives is still checked field by field, since the sender may have
// been cut off or may have run on corrupted memory.
#include "import/Reply.h"

#include <cmath>
#include <cstring>

namespace import {
namespace {

// Turns a merged model or a refusal into one string of bytes, and turns received bytes back into
// either, or into a reason why they are broken. Both kinds open with the magic and a 32-bit kind;
// the encoders append fields through Put and PutBlock, and DecodeReply takes them in the same
// order through Cursor. Field order and widths are thus one agreement between EncodeModelHeader,
// AnnouncedLength and DecodeReply, and must change together.
constexpr char kMagic[8] = {'S', 'V', 'M', 'O', 'D', 'E', 'L', '1'};
constexpr std::uint32_t kModel = 1;
constexpr std::uint32_t kRefusal = 2;

// Model header after the magic and kind: vertex count, face count, meshes, own-colour flag,
// skipped faces, colour.
constexpr std::size_t kModelHeader = 4 * 4 + 8 + 16;

// The argument's type sets the field's width, and its bytes are copied raw, so T must be trivially
// copyable.
template <typename T>
void Put(std::string& out, const T& value) {
    out.append(reinterpret_cast<const char*>(&value), sizeof value);
}

void PutBlock(std::string& out, const void* data, std::size_t bytes) {
    // An empty vector may give a null data(), hence the test on the size.
    if (bytes > 0) out.append(static_cast<const char*>(data), bytes);
}

// Reads fixed-size values from the front of a byte range.
class Cursor {
public:
    explicit Cursor(std::string_view bytes) : bytes_(bytes) {}
    std::size_t Left() const { return bytes_.size(); }
    template <typename T>
    bool Take(T& value) {
        // A failed Take leaves both value and position untouched.
        if (bytes_.size() < sizeof value) return false;
        // Copied rather than cast, since the field may lie unaligned in the bytes.
        std::memcpy(&value, bytes_.data(), sizeof value);
        bytes_.remove_prefix(sizeof value);
        return true;
    }
    // Makes no length check of its own: the caller must first know that bytes is at most Left().
    void TakeBlock(void* data, std::size_t bytes) {
        if (bytes > 0) std::memcpy(data, bytes_.data(), bytes);
        bytes_.remove_prefix(bytes);
    }
    std::string_view Rest() const { return bytes_; }

private:
    std::string_view bytes_;
};

bool Finite(const Vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

ReplyKind Broken(std::string& reason, const char* what) {
    reason = std::string("the reader sent a broken reply: ") + what;
    return ReplyKind::kBroken;
}

}  // namespace

std::string OneLine(std::string_view text) {
    std::string line;
    for (char c : text.substr(0, kMaxReason)) {
        // Bytes outside ASCII become spaces whether char is signed or not, so a two-byte UTF-8
        // letter leaves two spaces; line breaks turn into spaces too.
        line.push_back(c >= ' ' && c <= '~' ? c : ' ');
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    return line;
}

std::string MemoryLimitReason(std::uint64_t bytes) {
    // The shift divides by 1048576 and rounds down: 536870912 bytes read as 512 MiB.
    return "the importer needed more than " + std::to_string(bytes >> 20) + " MiB on this file";
}

std::string EncodeModelHeader(const FlatModel& model) {
    std::string out;
    PutBlock(out, kMagic, sizeof kMagic);
    Put(out, kModel);
    Put(out, static_cast<std::uint32_t>(model.vertices.size()));
    Put(out, static_cast<std::uint32_t>(model.faces.size()));
    Put(out, model.meshes);
    // Widened to 32 bits, the width DecodeReply takes.
    Put(out, std::uint32_t(model.ownColour ? 1 : 0));
    Put(out, model.skippedFaces);
    Put(out, model.colour);
    return out;
}

std::string EncodeModel(const FlatModel& model) {
    std::string out = EncodeModelHeader(model);
    PutBlock(out, model.vertices.data(), model.vertices.size() * sizeof(Vertex));
    PutBlock(out, model.faces.data(), model.faces.size() * sizeof(Face));
    return out;
}

std::uint64_t AnnouncedLength(std::string_view bytes) {
    // Magic, kind and the two counts, 20 bytes, are enough to work out the whole length.
    constexpr std::size_t kHead = sizeof kMagic + 4 + 8;
    std::uint32_t kind = 0, vertexTotal = 0, faceTotal = 0;
    if (bytes.size() < kHead || std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0) return 0;
    std::memcpy(&kind, bytes.data() + sizeof kMagic, 4);
    std::memcpy(&vertexTotal, bytes.data() + sizeof kMagic + 4, 4);
    std::memcpy(&faceTotal, bytes.data() + sizeof kMagic + 8, 4);
    if (kind != kModel) return 0;
    // Three vertices and one face give 8 + 4 + 40 + 96 + 12 = 160 bytes. The 64-bit products
    // cannot overflow with 32-bit counts.
    return sizeof kMagic + 4 + kModelHeader + std::uint64_t(vertexTotal) * sizeof(Vertex) +
           std::uint64_t(faceTotal) * sizeof(Face);
}

std::string EncodeRefusal(std::string_view reason) {
    // Cleaned before its size is written, so the length field counts the bytes actually sent.
    const std::string line = OneLine(reason);
    std::string out;
    PutBlock(out, kMagic, sizeof kMagic);
    Put(out, kRefusal);
    Put(out, static_cast<std::uint32_t>(line.size()));
    out += line;
    return out;
}

ReplyKind DecodeReply(std::string_view bytes, FlatModel& model, std::string& reason) {
    if (bytes.empty()) return Broken(reason, "nothing");
    if (bytes.size() < sizeof kMagic || std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0) {
        return Broken(reason, "no reply header");
    }
    Cursor in(bytes.substr(sizeof kMagic));
    std::uint32_t kind = 0;
    if (!in.Take(kind)) return Broken(reason, "cut in its header");

    if (kind == kRefusal) {
        std::uint32_t length = 0;
        if (!in.Take(length) || length != in.Left() || length > kMaxReason) {
            return Broken(reason, "refusal of the wrong length");
        }
        // Cleaned again on arrival; a reason of nothing but spaces comes out empty and gets the
        // stock text.
        reason = OneLine(in.Rest());
        if (reason.empty()) reason = "refused without a reason";
        return ReplyKind::kRefusal;
    }
    if (kind != kModel) return Broken(reason, "unknown reply kind");

    std::uint32_t vertexTotal = 0, faceTotal = 0, meshes = 0, ownColour = 0;
    std::uint64_t skipped = 0;
    Colour colour;
    if (!in.Take(vertexTotal) || !in.Take(faceTotal) || !in.Take(meshes) || !in.Take(ownColour) ||
        !in.Take(skipped) || !in.Take(colour)) {
        return Broken(reason, "cut in its header");
    }
    if (faceTotal > kMaxFaces) return Broken(reason, "more faces than a mesh can hold");
    const std::uint64_t expected =
        std::uint64_t(vertexTotal) * sizeof(Vertex) + std::uint64_t(faceTotal) * sizeof(Face);
    // Equality refuses cut replies and surplus bytes alike. It also comes before the vectors are
    // sized, so damaged counts cannot demand more room than the bytes received, and it is what
    // TakeBlock relies on.
    if (expected != in.Left()) return Broken(reason, "length differs from its counts");
    if (ownColour > 1) return Broken(reason, "bad colour flag");
    for (float c : {colour.red, colour.green, colour.blue, colour.alpha}) {
        // Written as a negated range so that NaN, which fails both comparisons, is refused too.
        if (!(c >= 0.0f && c <= 1.0f)) return Broken(reason, "colour outside 0 to 1");
    }

    std::vector<Vertex> vertices(vertexTotal);
    std::vector<Face> faces(faceTotal);
    in.TakeBlock(vertices.data(), vertices.size() * sizeof(Vertex));
    in.TakeBlock(faces.data(), faces.size() * sizeof(Face));
    for (const Vertex& v : vertices) {
        if (!Finite(v.position) || !Finite(v.normal) || !std::isfinite(v.texCoord[0]) ||
            !std::isfinite(v.texCoord[1])) {
            return Broken(reason, "a number that is not finite");
        }
    }
    for (const Face& f : faces) {
        if (f.vertex0 >= vertexTotal || f.vertex1 >= vertexTotal || f.vertex2 >= vertexTotal) {
            return Broken(reason, "a face names a vertex it did not send");
        }
    }

    // Reached only after every check has passed, so a broken reply leaves the caller's model as it
    // was.
    model.vertices = std::move(vertices);
    model.faces = std::move(faces);
    model.colour = colour;
    model.ownColour = ownColour == 1;
    model.meshes = meshes;
    model.skippedFaces = skipped;
    return ReplyKind::kModel;
}

}  // namespace import
