// Whole-file ASE import: every "*GEOMOBJECT {" in file order becomes a new mesh of the scene,
// coloured by the material its object names. The material reference carries over from one object
// to the next, as a file that gives it once means it for the objects after.
#include <cassert>
#include <memory>
#include <new>

#include "builders/Ase.h"
#include "scene/Scene.h"

namespace {
constexpr std::string_view kMaterialDiffuse = "*MATERIAL_DIFFUSE";
}  // namespace

int ImportASE(Scene& scene, const char* fileName, ase::Diagnostics* diagnostics) {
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
    std::vector<Colour>& materialColours = scene.materialColours;
    if (colourCount > 0) {
        materialColours.resize(static_cast<std::size_t>(colourCount),
                               Colour{1.0f, 1.0f, 1.0f, 1.0f});
        const std::vector<std::optional<Colour>> colours =
            ase::ColoursByMaterial(text, colourCount, diagnostics);
        for (std::size_t k = 0; k < colours.size(); ++k) {
            if (colours[k]) {
                materialColours[k] = *colours[k];
            }
        }
    }

    int reference = 0;
    int added = 0;
    const char* from = text.data();
    while (const std::optional<ase::GeomObject> object = ase::NextGeomObject(text, from)) {
        if (!object->mesh) {
            // The walk ends at an object without a mesh block; when the text ends inside it, the
            // objects not imported are a failure the caller must hear of.
            if (!object->closed && diagnostics != nullptr) {
                diagnostics->FailAt(
                    text, object->start,
                    ase::CutObjectMessage(static_cast<std::size_t>(added), *object));
            }
            break;
        }
        if (object->materialReference) {
            reference = *object->materialReference;
        }
        const auto outOfMemory = [&] {
            if (diagnostics != nullptr) {
                diagnostics->Warn("out of memory: the import stops after " + std::to_string(added) +
                                  " objects");
            }
        };
        std::unique_ptr<Mesh> mesh;
        try {
            mesh = std::make_unique<Mesh>();
        } catch (const std::bad_alloc&) {
            outOfMemory();
            break;
        }
        // A block that fails to parse is still added: the scene holds whatever the reader left.
        ase::Diagnostics objectDiagnostics;
        ase::Diagnostics* sink = diagnostics != nullptr ? &objectDiagnostics : nullptr;
        if (sink != nullptr) {
            sink->SetOrigin(text.data());
        }
        ase::ParseMeshBlock(*mesh, object->mesh->body, sink);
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
        if (!object->closed && diagnostics != nullptr) {
            diagnostics->WarnAt(text, object->start,
                                ase::CutObjectMessage(static_cast<std::size_t>(added), *object) +
                                    " after its mesh block");
        }
        try {
            scene.AdoptMesh(std::move(mesh));
        } catch (const std::bad_alloc&) {
            outOfMemory();
            break;
        }
        ++added;
        from = object->mesh->after;
    }

    if (diagnostics != nullptr) {
        diagnostics->SetOrigin(nullptr);
    }
    ase::NameFileMessages(diagnostics, fileName, firstWarning);
    return added;
}
