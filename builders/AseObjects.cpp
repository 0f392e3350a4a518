// The parts of an ASE file around the mesh blocks, shared by both imports: the material list's
// colours and the walk over the geometric objects, each with its name, mesh block and material
// reference. Blocks are found by their opening whatever white space an exporter puts in it, and
// values that belong to a block are looked for at that block's own level, so that nested blocks
// (sub-materials, animation blocks) neither hide nor lend them.
#include <cassert>

#include "builders/Ase.h"

namespace ase {
namespace {

constexpr std::string_view kGeomObject = "*GEOMOBJECT";
constexpr std::string_view kMesh = "*MESH";
constexpr std::string_view kNodeName = "*NODE_NAME";
constexpr std::string_view kMaterialList = "*MATERIAL_LIST";
constexpr std::string_view kMaterialCount = "*MATERIAL_COUNT";
constexpr std::string_view kMaterial = "*MATERIAL";
constexpr std::string_view kMaterialDiffuse = "*MATERIAL_DIFFUSE";
constexpr std::string_view kMaterialRef = "*MATERIAL_REF";

constexpr Pattern kNumber = "%d";
constexpr Pattern kDiffuseLine = "*MATERIAL_DIFFUSE %f\t%f\t%f";

const char* End(std::string_view text) { return text.data() + text.size(); }

// Appended into one string: g++ 12 at -O3 warns falsely (-Wrestrict) about "\"" + std::string.
std::string Quoted(std::string_view name) {
    std::string quoted;
    quoted.reserve(name.size() + 2);
    quoted.push_back('"');
    quoted.append(name);
    quoted.push_back('"');
    return quoted;
}

void Warn(Diagnostics* diagnostics, std::string_view text, const char* at, const std::string& why) {
    if (diagnostics != nullptr) {
        diagnostics->WarnAt(text, at, why);
    }
}

}  // namespace

// Material list ----------------------------------------------------------------------------------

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

int ReadMaterialCount(std::string_view text) {
    const std::optional<MaterialCount> found = FindMaterialCount(text);
    return found ? found->count : 0;
}

std::vector<std::optional<Colour>> ColoursByMaterial(std::string_view text, int count,
                                                     Diagnostics* diagnostics) {
    std::vector<std::optional<Colour>> colours(static_cast<std::size_t>(count > 0 ? count : 0));
    const std::optional<BlockOpening> list =
        FindBlockOpening(text.data(), End(text), kMaterialList);
    if (!list || colours.empty()) {
        return colours;
    }
    const char* from = list->body;
    while (const char* hit = FindAtLevel(from, End(text), kMaterial)) {
        int index = -1;
        const char* body = OpenBlockAt(hit, End(text), kMaterial, &index);
        if (body == nullptr) {
            from = hit + 1;  // "*MATERIAL_COUNT" and the like
            continue;
        }
        const std::size_t k = static_cast<std::size_t>(index);
        if (index >= 0 && k < colours.size() && !colours[k]) {
            if (const char* diffuse = FindAtLevel(body, End(text), kMaterialDiffuse)) {
                float red = 0.0f, green = 0.0f, blue = 0.0f;
                if (Scan(diffuse, End(text), kDiffuseLine, red, green, blue)) {
                    colours[k] = Colour{red, green, blue, 1.0f};
                } else {
                    Warn(diagnostics, text, diffuse,
                         "unreadable diffuse colour of material " + std::to_string(index));
                }
            }
        }
        const std::optional<Block> material = MatchBlock(body, End(text));
        if (!material) {
            break;
        }
        from = material->after;
    }
    return colours;
}

std::vector<std::optional<Colour>> ReadMaterialColours(std::string_view text,
                                                       Diagnostics* diagnostics) {
    const std::optional<MaterialCount> found = FindMaterialCount(text);
    if (!found || found->count < 1) {
        return {};
    }
    const std::string_view rest(found->after, static_cast<std::size_t>(End(text) - found->after));
    if (!CountFits(found->count, rest, kMaterialDiffuse)) {
        Warn(diagnostics, text, found->after,
             "material count " + std::to_string(found->count) +
                 " is more than the file could hold; material colours ignored");
        return {};
    }
    return ColoursByMaterial(text, found->count, diagnostics);
}

// Objects ----------------------------------------------------------------------------------------

namespace {

// The quoted value after "*NODE_NAME" in [from, end): up to the closing quote or the line end.
// at, if given, receives where the value starts.
std::string ReadNodeName(const char* from, const char* end, const char** at = nullptr) {
    const char* hit = Find(from, end, kNodeName);
    if (hit == nullptr) {
        return {};
    }
    const char* p = hit + kNodeName.size();
    while (p < end && (*p == ' ' || *p == '\t')) {
        ++p;
    }
    if (p == end || *p != '"') {
        return {};
    }
    const char* nameStart = ++p;
    while (p < end && *p != '"' && *p != '\n') {
        ++p;
    }
    if (at != nullptr) {
        *at = nameStart;
    }
    return std::string(nameStart, p);
}

// How deep `to` lies in the blocks that open after from: 0 at from's own level, -1 when that
// level closes first.
int DepthAt(const char* from, const char* to) {
    int depth = 0;
    for (const char* brace = FindEither(from, to, '{', '}'); brace != nullptr;
         brace = FindEither(brace + 1, to, '{', '}')) {
        depth += *brace == '{' ? 1 : -1;
        if (depth < 0) {
            return -1;
        }
    }
    return depth;
}

std::optional<int> ReferenceAt(const char* hit, const char* end) {
    int reference = 0;
    if (hit == nullptr || !Scan(hit + kMaterialRef.size(), end, kNumber, reference)) {
        return std::nullopt;
    }
    return reference;
}

// A plain search for the reference from just after a mesh block up to the next "}", for a mesh
// block that is not at its object's own level.
std::optional<int> ReferenceBeforeNextBrace(std::string_view text, const Block& mesh) {
    const char* limit = Find(mesh.after, End(text), "}");
    if (limit == nullptr) {
        return std::nullopt;
    }
    for (const char* hit = Find(mesh.after, limit, kMaterialRef); hit != nullptr;
         hit = Find(hit + 1, limit, kMaterialRef)) {
        const char after = hit[kMaterialRef.size()];
        if (after == ' ' || after == '\t') {
            return ReferenceAt(hit, End(text));
        }
    }
    return std::nullopt;
}

}  // namespace

std::optional<GeomObject> NextGeomObject(std::string_view text, const char* from) {
    assert(from >= text.data() && from <= End(text));
    const char* end = End(text);
    const std::optional<BlockOpening> opening = FindBlockOpening(from, end, kGeomObject);
    if (!opening) {
        return std::nullopt;
    }
    GeomObject object;
    object.start = opening->hit;
    const std::optional<BlockOpening> mesh = FindBlockOpening(opening->body, end, kMesh);
    if (!mesh) {
        object.name = ReadNodeName(opening->hit, end);
        object.closed = MatchBlock(opening->body, end).has_value();
        return object;
    }
    object.name = ReadNodeName(opening->hit, mesh->hit);
    object.mesh = MatchBlock(mesh->body, end);
    if (!object.mesh) {
        object.closed = false;
        return object;
    }
    if (DepthAt(opening->body, mesh->hit) != 0) {
        object.materialReference = ReferenceBeforeNextBrace(text, *object.mesh);
        return object;
    }
    // The object's own level after its mesh block, which the next object bounds even when a
    // stray brace keeps this one from closing.
    const char* next = Find(object.mesh->after, end, kGeomObject);
    const char* limit = next != nullptr ? next : end;
    const char* hit = FindAtLevel(object.mesh->after, limit, kMaterialRef, true);
    if (hit == nullptr) {
        hit = FindAtLevel(opening->body, mesh->hit, kMaterialRef, true);
    }
    object.materialReference = ReferenceAt(hit, end);
    object.closed = next != nullptr || MatchBlock(object.mesh->after, end).has_value();
    return object;
}

std::string CutObjectMessage(std::size_t number, const GeomObject& object) {
    std::string message = "the text ends inside object " + std::to_string(number);
    if (!object.name.empty()) {
        message += ' ';
        message += Quoted(object.name);
    }
    return message;
}

namespace {

// From the object at start on, no "*MESH {" follows: the reason is either that the named object
// has no mesh block or that no object has the name.
void NoMeshLeft(std::string_view wanted, std::string_view text, const char* start,
                Diagnostics* diagnostics) {
    if (diagnostics == nullptr) {
        return;
    }
    std::optional<BlockOpening> next;
    for (std::optional<BlockOpening> object = FindBlockOpening(start, End(text), kGeomObject);
         object; object = next) {
        next = FindBlockOpening(object->body, End(text), kGeomObject);
        const char* nameAt = nullptr;
        const std::string name =
            ReadNodeName(object->hit, next ? next->hit : End(text), &nameAt);
        const std::size_t at = name.find(wanted);
        if (at != std::string::npos) {
            diagnostics->FailAt(text, wanted.empty() ? object->hit : nameAt + at,
                                "no mesh block (*MESH {) after " + Quoted(wanted));
            return;
        }
    }
    diagnostics->Fail("object " + Quoted(wanted) + " not found");
}

}  // namespace

std::optional<Block> FindMeshBlock(const char* objectName, std::string_view text,
                                   int& materialReference, Diagnostics* diagnostics) {
    assert(objectName != nullptr);
    const std::string_view wanted(objectName);
    std::size_t number = 0;
    for (std::optional<GeomObject> object = NextGeomObject(text, text.data()); object;
         object = NextGeomObject(text, object->mesh->after), ++number) {
        if (!object->mesh && !object->closed) {
            if (diagnostics != nullptr) {
                diagnostics->FailAt(text, object->start, CutObjectMessage(number, *object));
            }
            return std::nullopt;
        }
        if (!object->mesh) {
            NoMeshLeft(wanted, text, object->start, diagnostics);
            return std::nullopt;
        }
        if (object->name.find(wanted) != std::string::npos) {
            if (object->materialReference) {
                materialReference = *object->materialReference;
            }
            if (!object->closed && diagnostics != nullptr) {
                diagnostics->WarnAt(text, object->start,
                                    CutObjectMessage(number, *object) + " after its mesh block");
            }
            return object->mesh;
        }
    }
    if (diagnostics != nullptr) {
        diagnostics->Fail(number == 0 ? "no geometric object (*GEOMOBJECT) in the file"
                                      : "object " + Quoted(wanted) + " not found");
    }
    return std::nullopt;
}

}  // namespace ase
