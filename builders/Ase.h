// Internal interface of the ASE importers. The format is not parsed as a grammar: the importers
// read the file into one text, cut out blocks by brace matching, and find every value by an
// exact, case-sensitive substring search for its keyword, reading it with a scanning pattern.
// A value that belongs to a block (an object's material reference, a material's colour) is
// looked for at that block's own level, so that the blocks nested in it neither hide nor lend it.
//
// Pattern conventions (those of C's formatted scanning, but always in the C locale): a space or
// tab in a pattern matches any run of white space, including none; "%d" reads a signed decimal
// int, "%f" a float (both skip white space first); any other character must match exactly.
//
// The public entry points are the two ImportASE functions at the end; the rest of this header
// gives the tools and tests the steps behind them and the reasons for a failure.
#pragma once

#include <array>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "mesh/Mesh.h"
#include "scene/SceneObject.h"

class Scene;

namespace ase {

// What an import refused, for callers that want to tell the user. Messages are single lines.
class Diagnostics {
public:
    static constexpr std::size_t kMaxWarnings = 20;

    // Why the import failed; empty when it did not. The scene import also sets it when the text
    // ends inside an object, beside the objects before it that it added.
    std::string error;
    std::vector<std::string> warnings;  // values that were refused while the import went on
    std::size_t unlistedWarnings = 0;   // warnings beyond the first kMaxWarnings

    void Fail(std::string message);
    void Warn(std::string message);  // keeps the first kMaxWarnings, counts the rest
    // The same about the character at `at` of text: the message is prefixed "line N: ".
    // Successive calls moving forward through one text cost one pass over it in all.
    void FailAt(std::string_view text, const char* at, const std::string& message);
    void WarnAt(std::string_view text, const char* at, const std::string& message);
    // Lines are counted from textStart (the file's first character) for texts that lie within
    // it; other texts count from their own start.
    void SetOrigin(const char* textStart);

private:
    int LineOf(std::string_view text, const char* at);
    const char* origin_ = nullptr;
    const char* countedBase_ = nullptr;
    const char* countedTo_ = nullptr;
    int countedLines_ = 0;
};

// The whole file as one text: each CR LF line end becomes one LF (as text mode reads it) and a
// NUL follows the last character. Like every search over a C string, the importers see the text
// only up to its first NUL.
struct Text {
    std::unique_ptr<char[]> data;
    std::size_t size = 0;  // characters before the terminating NUL

    std::string_view View() const;  // up to the first NUL
};

// Reads fileName whole. Nothing when the file cannot be opened, is not a regular file, cannot be
// read or is too large to allocate; the reason then goes to diagnostics (may be null).
std::optional<Text> ReadTextFile(const char* fileName, Diagnostics* diagnostics = nullptr);

// First occurrence of keyword in [from, end), or null. An empty keyword matches at from.
// Precondition: from <= end.
const char* Find(const char* from, const char* end, std::string_view keyword);

// First of the characters a or b in [from, end), or null. Precondition: from <= end.
const char* FindEither(const char* from, const char* end, char a, char b);

// A scanning pattern, split once into its steps: runs of literal characters, white space, and
// the conversions "%d" and "%f" ("%%" is a literal '%'). Declare patterns as static constexpr so
// that they are split at compile time; Scan<pattern> below also compiles their steps into the
// code that applies them. Precondition: text outlives the pattern (a string literal) and has at
// most kMaxSteps steps.
class Pattern {
public:
    enum class Op : unsigned char { Literal, Space, Int, Float };
    struct Step {
        Op op = Op::Literal;
        unsigned char offset = 0;  // of a literal run in the text
        unsigned char length = 0;
    };
    static constexpr std::size_t kMaxSteps = 24;

    constexpr Pattern(const char* text) : text_(text) {  // NOLINT: implicit from a literal
        for (std::size_t i = 0; text[i] != '\0'; ++i) {
            const char c = text[i];
            if (c == ' ' || (c >= '\t' && c <= '\r')) {
                if (count_ == 0 || steps_[count_ - 1].op != Op::Space) {
                    Add(Op::Space, 0, 0);
                }
            } else if (c == '%' && (text[i + 1] == 'd' || text[i + 1] == 'f')) {
                Add(text[++i] == 'd' ? Op::Int : Op::Float, 0, 0);
                ++conversions_;
            } else {
                if (c == '%' && text[i + 1] == '%') {
                    ++i;  // the second '%' is the literal
                }
                const bool extends = count_ > 0 && steps_[count_ - 1].op == Op::Literal &&
                                     steps_[count_ - 1].offset + steps_[count_ - 1].length == i &&
                                     steps_[count_ - 1].length < 255;
                if (extends) {
                    ++steps_[count_ - 1].length;
                } else {
                    Add(Op::Literal, i, 1);
                }
            }
        }
    }

    constexpr const char* Text() const { return text_; }
    constexpr const Step* begin() const { return steps_; }
    constexpr const Step* end() const { return steps_ + count_; }
    constexpr std::size_t Size() const { return count_; }
    constexpr std::size_t Conversions() const { return conversions_; }

private:
    constexpr void Add(Op op, std::size_t offset, std::size_t length) {
        if (count_ == kMaxSteps || offset > 255) {
            throw "pattern too long";  // in a constant expression: a compile error
        }
        steps_[count_++] =
            Step{op, static_cast<unsigned char>(offset), static_cast<unsigned char>(length)};
    }

    const char* text_;
    Step steps_[kMaxSteps] = {};
    std::size_t count_ = 0;
    std::size_t conversions_ = 0;
};

// The steps of a pattern, each at p in [p, end): on success p moves past what it matched; on
// failure p and the value are left alone.
namespace scanning {
// White space as the C locale's isspace knows it.
inline bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
inline const char* SkipSpace(const char* p, const char* end) {
    while (p < end && IsSpace(*p)) {
        ++p;
    }
    return p;
}
// White space first, then a signed decimal int ("%d"); one beyond 32 bits fails.
bool ReadInt(const char*& p, const char* end, int& value);
// White space first, then a float ("%f"): decimal or "inf"/"nan" forms, rounded as strtof rounds
// them; beyond float's range, infinity or zero.
bool ReadFloat(const char*& p, const char* end, float& value);
}  // namespace scanning

// One output of a pattern: "%d" stores into an int, "%f" into a float.
struct ScanOutput {
    enum class Kind { Int, Float };
    Kind kind;
    void* target;
    ScanOutput(int& value) : kind(Kind::Int), target(&value) {}      // NOLINT: implicit on purpose
    ScanOutput(float& value) : kind(Kind::Float), target(&value) {}  // NOLINT
};

// Applies pattern to the text at [at, end). Returns the end of the match when every step of the
// pattern matched, else null; outputs past the first failing conversion are left alone, so a
// caller that uses the values only on success lets a partly matching line contribute nothing.
// No keyword can start inside a match at its hit (none of the matched characters is a '*'), so
// the next entry of a list may be searched from the end of the match. An int beyond 32 bits
// fails its conversion; a float beyond float's range becomes infinity, a denormal or zero, as
// strtof rounds it. Precondition: the pattern's conversions match the outputs in number and kind.
const char* ScanOutputs(const char* at, const char* end, const Pattern& pattern,
                        const ScanOutput* outputs, std::size_t outputCount);

template <typename... Values>
const char* Scan(const char* at, const char* end, const Pattern& pattern, Values&... values) {
    const ScanOutput outputs[] = {ScanOutput(values)...};
    return ScanOutputs(at, end, pattern, outputs, sizeof...(Values));
}

namespace scanning {

template <const Pattern& P, std::size_t I>
constexpr std::size_t OutputOfStep() {
    std::size_t n = 0;
    for (std::size_t k = 0; k < I; ++k) {
        n += P.begin()[k].op == Pattern::Op::Int || P.begin()[k].op == Pattern::Op::Float;
    }
    return n;
}

template <const Pattern& P, std::size_t I, std::size_t... K>
constexpr std::array<char, sizeof...(K)> LiteralOfStep(std::index_sequence<K...>) {
    return {P.Text()[P.begin()[I].offset + K]...};
}

template <const Pattern& P, std::size_t I, typename Outputs>
inline bool ApplyStep(const char*& p, const char* end, const Outputs& outputs) {
    constexpr Pattern::Step step = P.begin()[I];
    if constexpr (step.op == Pattern::Op::Space) {
        p = SkipSpace(p, end);
        return true;
    } else if constexpr (step.op == Pattern::Op::Literal) {
        static constexpr std::array<char, step.length> chars =
            LiteralOfStep<P, I>(std::make_index_sequence<step.length>());
        if (static_cast<std::size_t>(end - p) < chars.size() ||
            std::memcmp(p, chars.data(), chars.size()) != 0) {
            return false;
        }
        p += chars.size();
        return true;
    } else {
        auto& target = std::get<OutputOfStep<P, I>()>(outputs);
        using Target = std::remove_reference_t<decltype(target)>;
        if constexpr (step.op == Pattern::Op::Int) {
            static_assert(std::is_same_v<Target, int>, "%d stores into an int");
            return ReadInt(p, end, target);
        } else {
            static_assert(std::is_same_v<Target, float>, "%f stores into a float");
            return ReadFloat(p, end, target);
        }
    }
}

template <const Pattern& P, typename Outputs, std::size_t... I>
inline const char* ApplySteps(const char* at, const char* end, const Outputs& outputs,
                              std::index_sequence<I...>) {
    const char* p = at;
    return (ApplyStep<P, I>(p, end, outputs) && ...) ? p : nullptr;
}

}  // namespace scanning

// Scan with a pattern known at compile time (a static constexpr Pattern), its steps compiled in
// place: the same match as ScanOutputs, without looking the steps up, for the lines of long lists.
template <const Pattern& P, typename... Values>
const char* Scan(const char* at, const char* end, Values&... values) {
    static_assert(P.Conversions() == sizeof...(Values), "one output per conversion");
    assert(at <= end);
    return scanning::ApplySteps<P>(at, end, std::tuple<Values&...>(values...),
                                   std::make_index_sequence<P.Size()>());
}

// Counts up to kSmallCount may size an array whatever the text holds: a list may well be shorter
// than its count, and the cost is bounded. A larger count must be backed by text, since each
// entry needs its own keyword: CountFits is false when text is shorter than count keywords.
constexpr std::size_t kSmallCount = std::size_t{1} << 16;
bool CountFits(int count, std::string_view text, std::string_view entryKeyword);

// Blocks -----------------------------------------------------------------------------------------
// Exporters lay out a block's opening line differently: "*MESH {" (3ds-style and single-space
// exporters), "*MESH\t{" and "*MATERIAL\t0\t{" (tab-separated exporters).

// The body of the block that opens at hit: keyword, any run of spaces and tabs, with index an
// int and another such run, then "{". Returns just past the "{", or null when the text at hit is
// not such an opening (so "*MESH" does not open at "*MESH_VERTEX_LIST {").
const char* OpenBlockAt(const char* hit, const char* end, std::string_view keyword,
                        int* index = nullptr);

struct BlockOpening {
    const char* hit = nullptr;   // the keyword
    const char* body = nullptr;  // just past the "{"
};
// The first opening of a keyword's block (without index) in [from, end).
std::optional<BlockOpening> FindBlockOpening(const char* from, const char* end,
                                             std::string_view keyword);

// The first hit of keyword in [from, end) at the level of from, that is outside every block that
// opens after from; with wordEnd, only a hit that a space or tab follows. Null when a "}" closes
// that level first, or at end.
const char* FindAtLevel(const char* from, const char* end, std::string_view keyword,
                        bool wordEnd = false);

// A block's text between its "{" and the "}" that closes it, both excluded.
struct Block {
    std::string_view body;
    const char* after = nullptr;  // just past the closing "}"
};

// Brace matching from blockStart (just after an opening "{") in [blockStart, end): the block up
// to the "}" that closes it, or nothing when end comes first.
std::optional<Block> MatchBlock(const char* blockStart, const char* end);

// Materials --------------------------------------------------------------------------------------

// The "*MATERIAL_COUNT" value found after "*MATERIAL_LIST", and where its keyword ends; nothing
// when either keyword is missing or the number unreadable.
struct MaterialCount {
    int count = 0;
    const char* after = nullptr;
};
std::optional<MaterialCount> FindMaterialCount(std::string_view text);

// The file's colour count as the scene import reads it: 0 when there is none or it is unreadable.
int ReadMaterialCount(std::string_view text);

// Colour k (alpha 1) of the material list, for k below count: the "*MATERIAL_DIFFUSE" line of the
// block "*MATERIAL k {" of the list, at that block's own level, so that the colours of its
// sub-materials shift no later material. None for a material without such a block or line, or
// with an unreadable one (warned).
std::vector<std::optional<Colour>> ColoursByMaterial(std::string_view text, int count,
                                                     Diagnostics* diagnostics = nullptr);

// The single-object import's colours: ColoursByMaterial for the count, or empty when there is no
// list, no readable count above 0, or a count larger than the text could hold.
std::vector<std::optional<Colour>> ReadMaterialColours(std::string_view text,
                                                       Diagnostics* diagnostics = nullptr);

// Objects ----------------------------------------------------------------------------------------

// One geometric object of the file, as both imports walk them: a "*GEOMOBJECT {" block with the
// first "*MESH {" block after its opening.
struct GeomObject {
    const char* start = nullptr;  // the "*GEOMOBJECT" hit
    std::string name;             // the first "*NODE_NAME" value before the mesh block, if any
    std::optional<Block> mesh;    // none when the text ends before the mesh block closes
    // "*MATERIAL_REF" (any space or tab after it) at the object's own level: after the mesh
    // block, or else before it; nested blocks such as an animation block are skipped. When the
    // mesh block lies outside the object's own level (an object without a mesh of its own takes
    // the next one), the reference after the mesh block before the next "}".
    std::optional<int> materialReference;
    bool closed = true;  // false when the text ends inside the object
};

// The next object at or after from. Nothing when no further "*GEOMOBJECT {" opens, or when an
// object that closes has no "*MESH {" after its opening. An object that the text ends inside
// before its mesh block closes comes without a mesh: nothing after it can be read.
std::optional<GeomObject> NextGeomObject(std::string_view text, const char* from);

// Finds the object whose "*NODE_NAME" holds objectName (a plain substring, so an empty name is
// the first object) and returns its mesh block, or nothing (with the reason).
// materialReference is set only when the object gives one. The block is a view into text: every
// later search is bounded by its end, which is what a NUL-terminated copy would give, without
// copying the largest part of the file.
std::optional<Block> FindMeshBlock(const char* objectName, std::string_view text,
                                   int& materialReference, Diagnostics* diagnostics = nullptr);

// Why the walk stopped at object number `number`, which the text ends inside.
std::string CutObjectMessage(std::size_t number, const GeomObject& object);

// Mesh blocks ------------------------------------------------------------------------------------

// Which face of the mesh each face of the file became. Faces of the file's count that no entry
// of the face list sets are dropped, so the face indices that texture faces and face normals
// give, which name the file's faces, go through this.
struct FaceNumbering {
    std::size_t announced = 0;       // the file's face count
    std::vector<std::int32_t> kept;  // file face -> mesh face, -1 when dropped; empty: the same
    // The mesh face of file face index; -1 when it was dropped or is not below announced.
    std::int64_t Of(int index) const;
};

// Where a mesh block's counts and normals section first appear: the first hit in the block of
// "*MESH_NUMVERTEX", "*MESH_NUMFACES", "*MESH_NUMTVERTEX", "*MESH_NUMTVFACES" and
// "*MESH_NORMALS" (null for none), all found in one pass rather than in one search each from
// the block's start past the lists before them.
struct MeshSections {
    const char* numVertex = nullptr;
    const char* numFaces = nullptr;
    const char* numTVertex = nullptr;
    const char* numTVFaces = nullptr;
    const char* normals = nullptr;
};
MeshSections FindMeshSections(std::string_view block);

// The section readers of a mesh block, with the block's sections; all searches run inside block.
// ReadVertices and ReadFaces fail when their count is missing, unreadable, zero, negative or larger
// than the block could hold; they then leave their arrays as they were. Entries whose
// index lies outside their array are ignored, and so is a face naming a vertex outside the vertex
// array. Face entries are read within the face list's block. A vertex entry whose position is not
// finite (nan, inf, or beyond float's range) sets nothing: notFinite marks such vertices (empty
// when there are none, warned with the entry's line), and ReadFaces drops the faces that use them.
bool ReadVertices(Mesh& mesh, std::string_view block, const MeshSections& sections,
                  std::vector<bool>& notFinite, Diagnostics* diagnostics = nullptr);
bool ReadFaces(Mesh& mesh, std::string_view block, const MeshSections& sections,
               const std::vector<bool>& notFinite, FaceNumbering& numbering,
               Diagnostics* diagnostics = nullptr);
void ReadTextureCoordinates(Mesh& mesh, std::string_view block, const MeshSections& sections,
                            const FaceNumbering& numbering, Diagnostics* diagnostics = nullptr);
// Every "*MESH_FACENORMAL" and "*MESH_VERTEXNORMAL" of the normals section by the index it
// names, in whichever order the lines come; an entry that is not finite is warned and sets
// nothing. Returns, per face, whether the block gave its face normal; nothing when the block has
// no normals section.
std::optional<std::vector<bool>> ReadNormals(Mesh& mesh, std::string_view block,
                                             const MeshSections& sections,
                                             const FaceNumbering& numbering,
                                             Diagnostics* diagnostics = nullptr);

// The four readers in order, then the geometric normal (right-hand rule, unit length; zero for a
// degenerate face) for every face whose normal the block does not give; without a normals
// section, every vertex used by a face also gets the normalised, angle-weighted sum of its
// faces' geometric normals. Faces kept from an earlier content that name a vertex beyond the new
// vertex array become (0, 0, 0). Does not build the topology. False when the vertex or face
// count is unusable.
bool ParseMeshBlock(Mesh& mesh, std::string_view block, Diagnostics* diagnostics = nullptr);

// Imports ----------------------------------------------------------------------------------------

// ImportASE of one object on a text already read: its material colour, then its mesh block.
bool ImportMesh(Mesh& mesh, const char* objectName, std::string_view text,
                Diagnostics* diagnostics = nullptr);

// The whole of the single-object ImportASE, with the reasons. Messages start with the file name.
bool ImportMeshFile(Mesh& mesh, const char* objectName, const char* fileName,
                    Diagnostics* diagnostics = nullptr);

// Prefixes "fileName: " to the error and to the warnings from index firstWarning on.
void NameFileMessages(Diagnostics* diagnostics, const char* fileName, std::size_t firstWarning);

}  // namespace ase

// One object of an ASE export into mesh (builders/AseMesh.cpp): the mesh block of the first
// "*GEOMOBJECT {" whose "*NODE_NAME" holds objectName (a plain substring; "" is the first
// object), positions and normals turned from Z-up to Y-up, colour from the object's material
// (set even when the block then fails), then BuildTopology. False when the file cannot be read,
// the object or its block is not found, or the block's vertex or face count is unusable; the
// geometry is then as it was. ase::ImportMeshFile gives the reason. Both arguments are
// NUL-terminated and not null.
bool ImportASE(Mesh& mesh, const char* objectName, const char* fileName);

// Every geometric object of an ASE file into a new mesh that the scene adopts, in file order
// (builders/AseScene.cpp): the file's material list becomes the scene's materialColours, and
// each mesh takes the colour of the material its object names (the reference carries over to
// the objects after it). A block that fails to parse is added all the same, with what the reader
// left; no topology is built. Returns the number of objects added, or -1 when the file cannot be
// read. The reason for a failure and the values refused go to diagnostics (may be null).
int ImportASE(Scene& scene, const char* fileName, ase::Diagnostics* diagnostics = nullptr);
