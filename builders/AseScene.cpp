// Whole-file ASE import: every "*GEOMOBJECT {" in file order becomes a new mesh of the scene,
// coloured by the material its object names. The material reference carries over from one object
// to the next, as a file that gives it once means it for the objects after.
#include <cassert>
#include <new>

#include "builders/Ase.h"
#include "scene/Scene.h"

namespace {
constexpr std::string_view kMaterialDiffuse = "*MATERIAL_DIFFUSE";
constexpr ase::Pattern kDiffuseLine = "*MATERIAL_DIFFUSE %f\t%f\t%f";
}  // namespace

namespace ase {
namespace {

constexpr std::string_view kGeomObjectStart = "*GEOMOBJECT {";
constexpr std::string_view kMeshStart = "*MESH {";
constexpr std::string_view kNodeName = "*NODE_NAME";

const char* End(std::string_view text) { return text.data() + text.size(); }

// The quoted value after "*NODE_NAME" in [from, end): up to the closing quote or the line end.
std::string ReadNodeName(const char* from, const char* end) {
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
    return std::string(nameStart, p);
}

}  // namespace

std::optional<GeomObject> NextGeomObject(std::string_view text, const char* from) {
    assert(from >= text.data() && from <= End(text));
    const char* start = Find(from, End(text), kGeomObjectStart);
    if (start == nullptr) {
        return std::nullopt;
    }
    const char* mesh = Find(start, End(text), kMeshStart);
    if (mesh == nullptr) {
        return std::nullopt;
    }
    std::optional<MeshBlock> block = MatchMeshBlock(text, mesh + kMeshStart.size());
    if (!block) {
        return std::nullopt;
    }
    GeomObject object;
    object.start = start;
    object.block = *block;
    object.materialReference = ReadMaterialReference(text, *block);
    object.name = ReadNodeName(start, mesh);
    return object;
}

}  // namespace ase

int Scene::ImportASE(const char* fileName) { return ImportASE(fileName, nullptr); }

int Scene::ImportASE(const char* fileName, ase::Diagnostics* diagnostics) {
    assert(fileName != nullptr);
    if (fileName == nullptr) {
        return -1;
    }
    const std::size_t firstWarning = diagnostics != nullptr ? diagnostics->warnings.size() : 0;
    const std::optional<ase::Text> file = ase::ReadTextFile(fileName, diagnostics);
    if (!file) {
        ase::NameFileMessages(diagnostics, fileName, firstWarning);
        return -1;
    }
    const std::string_view text = file->View();
    const char* end = text.data() + text.size();
    if (diagnostics != nullptr) {
        diagnostics->SetOrigin(text.data());
    }

    int colourCount = ase::ReadMaterialCount(text);
    if (!ase::CountFits(colourCount, text, kMaterialDiffuse)) {
        if (diagnostics != nullptr) {
            diagnostics->Warn("material count " + std::to_string(colourCount) +
                              " is more than the file could hold; material colours ignored");
        }
        colourCount = 0;
    }
    if (colourCount > 0) {
        materialColours.resize(static_cast<std::size_t>(colourCount),
                               Colour{1.0f, 1.0f, 1.0f, 1.0f});
        // Searched from the start of the text: every diffuse colour of the file counts.
        const char* from = text.data();
        for (int i = 0; i < colourCount; ++i) {
            const char* hit = ase::Find(from, end, kMaterialDiffuse);
            if (hit == nullptr) {
                break;
            }
            float red = 0.0f, green = 0.0f, blue = 0.0f;
            if (ase::Scan(hit, end, kDiffuseLine, red, green, blue)) {
                materialColours[static_cast<std::size_t>(i)] = Colour{red, green, blue, 1.0f};
            } else if (diagnostics != nullptr) {
                diagnostics->WarnAt(text, hit,
                                    "unreadable diffuse colour of material " + std::to_string(i));
            }
            from = hit + 1;
        }
    }

    int reference = 0;
    int added = 0;
    const char* from = text.data();
    while (const std::optional<ase::GeomObject> object = ase::NextGeomObject(text, from)) {
        if (object->materialReference) {
            reference = *object->materialReference;
        }
        Mesh* mesh = nullptr;
        try {
            ownedMeshes.push_back(std::make_unique<Mesh>());
            mesh = ownedMeshes.back().get();
        } catch (const std::bad_alloc&) {
            if (diagnostics != nullptr) {
                diagnostics->Warn("out of memory: the import stops after " + std::to_string(added) +
                                  " objects");
            }
            break;
        }
        // A block that fails to parse is still added: the scene holds whatever the reader left.
        ase::Diagnostics objectDiagnostics;
        ase::Diagnostics* sink = diagnostics != nullptr ? &objectDiagnostics : nullptr;
        if (sink != nullptr) {
            sink->SetOrigin(text.data());
        }
        ase::ParseMeshBlock(*mesh, object->block.body, sink);
        if (sink != nullptr) {
            const std::string label = "object " + std::to_string(added) +
                                      (object->name.empty() ? "" : " \"" + object->name + "\"") +
                                      ": ";
            if (!objectDiagnostics.error.empty()) {
                diagnostics->Warn(label + objectDiagnostics.error);
            }
            for (std::string& warning : objectDiagnostics.warnings) {
                diagnostics->Warn(label + warning);
            }
            diagnostics->unlistedWarnings += objectDiagnostics.unlistedWarnings;
        }
        if (colourCount > 0 && reference >= 0 && reference < colourCount) {
            mesh->colour = materialColours[static_cast<std::size_t>(reference)];
        }
        AddMesh(mesh);
        ++added;
        from = object->block.after;
    }

    if (diagnostics != nullptr) {
        diagnostics->SetOrigin(nullptr);
    }
    ase::NameFileMessages(diagnostics, fileName, firstWarning);
    return added;
}
