// meshtool's ASE commands: convert one object or every object of an ASE export to mesh files,
// and describe an ASE file under `info`. Failures are one line on stderr naming the file and
// the reason; refused values are listed as warnings.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "builders/Ase.h"
#include "mesh/Mesh.h"
#include "scene/Scene.h"
#include "tools/meshtool/Commands.h"

namespace meshtool {
namespace {

// Goes to stderr, which keeps stdout for the results. The list may be shorter than the number of
// warnings raised; unlistedWarnings holds the rest.
void PrintWarnings(const ase::Diagnostics& diagnostics) {
    for (const std::string& warning : diagnostics.warnings) {
        std::fprintf(stderr, "meshtool: warning: %s\n", warning.c_str());
    }
    if (diagnostics.unlistedWarnings > 0) {
        std::fprintf(stderr, "meshtool: warning: %zu more not listed\n",
                     diagnostics.unlistedWarnings);
    }
}

// The objects a cut file loses: the one the text ends inside, number `lost`, and all after it.
void PrintCut(const ase::Diagnostics& diagnostics, int lost) {
    // Objects are numbered from 0, so the count of complete objects is also the number of the cut
    // one: with objects 0 to 2 read, lost is 3.
    std::fprintf(stderr, "meshtool: %s; object %d and anything after it are lost\n",
                 diagnostics.error.c_str(), lost);
}

// Leaves the line open; the caller prints the newline.
void PrintColour(const Colour& colour) {
    std::printf("colour %.4f %.4f %.4f %.4f", colour.red, colour.green, colour.blue, colour.alpha);
}

// Blocks of keyword in text ("*CAMERAOBJECT {", "*CAMERAOBJECT\t{").
std::size_t CountBlocks(std::string_view text, std::string_view keyword) {
    // Each search resumes at the body of the block just found, so no opening is counted twice. The
    // closing brace is not looked for here.
    std::size_t count = 0;
    const char* end = text.data() + text.size();
    for (std::optional<ase::BlockOpening> block = ase::FindBlockOpening(text.data(), end, keyword);
         block; block = ase::FindBlockOpening(block->body, end, keyword)) {
        ++count;
    }
    return count;
}

}  // namespace

// Imports the one named object and saves it as a mesh file. argc is 4 because argv[0] is the
// command's own name.
int RunConvert(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: meshtool convert IN.ase OBJECT OUT.sos\n");
        return 2;
    }
    const char* input = argv[1];
    const char* object = argv[2];
    const char* output = argv[3];
    Mesh mesh;
    ase::Diagnostics diagnostics;
    const bool imported = ase::ImportMeshFile(mesh, object, input, &diagnostics);
    // Printed before the result is tested, so the warnings appear even when the import fails and
    // may help to explain it.
    PrintWarnings(diagnostics);
    if (!imported) {
        std::fprintf(stderr, "meshtool: %s\n", diagnostics.error.c_str());
        return 1;
    }
    std::string error;
    if (!mesh.Save(output, &error)) {
        std::fprintf(stderr, "meshtool: %s\n", error.c_str());
        return 1;
    }
    std::printf("%s: %zu vertices, %zu faces, %zu edges, ", output, mesh.vertices.size(),
                mesh.faces.size(), mesh.edges.size());
    PrintColour(mesh.colour);
    std::printf("\n");
    return 0;
}

// Writes each usable object to OUTDIR as its number plus ".sos". One bad object, or a text that
// ends early, does not stop the others from being written, but it does make the exit code 1, so a
// script can tell a partial conversion from a full one.
int RunConvertScene(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: meshtool convert-scene IN.ase OUTDIR\n");
        return 2;
    }
    const char* input = argv[1];
    const std::filesystem::path folder = argv[2];
    Scene scene;
    ase::Diagnostics diagnostics;
    const int added = ImportASE(scene, input, &diagnostics);
    PrintWarnings(diagnostics);
    // A negative count means that the import failed as a whole; zero or more is the number of
    // objects added.
    if (added < 0) {
        std::fprintf(stderr, "meshtool: %s\n", diagnostics.error.c_str());
        return 1;
    }
    // With objects added, an error says that the text ends inside the object after them.
    const bool cut = !diagnostics.error.empty();
    // Without the test of cut, a file that ends inside its first object would be reported as
    // having no object at all.
    if (added == 0 && !cut) {
        std::fprintf(stderr, "meshtool: %s: no geometric object (*GEOMOBJECT {) to convert\n",
                     input);
        return 1;
    }
    // Nothing was completed, so the command stops before it creates a folder. Object 0 is the one
    // lost.
    if (added == 0) {
        PrintCut(diagnostics, added);
        return 1;
    }
    std::error_code made;
    // The overload with an error code reports failure without throwing. A folder that already
    // exists is no error.
    std::filesystem::create_directories(folder, made);
    if (made) {
        std::fprintf(stderr, "meshtool: %s: cannot create the folder: %s\n", folder.c_str(),
                     made.message().c_str());
        return 1;
    }
    int failures = 0;
    // The file name comes from the object's place in the scene, and a skipped object leaves a gap:
    // if object 1 is unusable, the files are 0.sos and 2.sos.
    for (std::size_t n = 0; n < scene.meshes.size(); ++n) {
        Mesh& mesh = *scene.meshes[n];
        if (mesh.vertices.empty() || mesh.faces.empty()) {
            // The import keeps such an object; a mesh file of it would hold nothing.
            std::fprintf(stderr,
                         "meshtool: %s: object %zu has no usable vertex or face count; not "
                         "written\n",
                         input, n);
            ++failures;
            continue;
        }
        mesh.BuildTopology();  // the scene import leaves it out; the file's header counts edges
        const std::string path = (folder / (std::to_string(n) + ".sos")).string();
        std::string error;
        if (!mesh.Save(path.c_str(), &error)) {
            std::fprintf(stderr, "meshtool: %s\n", error.c_str());
            ++failures;
            continue;
        }
        std::printf("%s: %zu vertices, %zu faces, ", path.c_str(), mesh.vertices.size(),
                    mesh.faces.size());
        PrintColour(mesh.colour);
        std::printf("\n");
    }
    if (cut) {
        // added equals the number of the object after the last complete one, which is the one the
        // text ends in.
        PrintCut(diagnostics, added);
    }
    return failures == 0 && !cut ? 0 : 1;
}

// The extension alone is enough, so a file named .ase that could not be read, with headBytes 0, is
// still claimed, and PrintAseInfo then reports why it cannot be read.
bool ClaimsAseFile(const char* path, const unsigned char* head, std::size_t headBytes) {
    if (HasExtension(path, ".ase")) {
        return true;
    }
    // Exports begin with an asterisk keyword. A mesh file can begin with a '*' byte too (a
    // vertex count of 42), but not with '*' and three capital letters.
    std::size_t i = 0;
    while (i < headBytes &&
           (head[i] == ' ' || head[i] == '\t' || head[i] == '\r' || head[i] == '\n')) {
        ++i;
    }
    // Makes sure that the asterisk and the three characters after it lie within the bytes read, so
    // the loop below stays inside head.
    if (i + 4 > headBytes || head[i] != '*') {
        return false;
    }
    for (std::size_t k = i + 1; k < i + 4; ++k) {
        if (head[k] < 'A' || head[k] > 'Z') {
            return false;
        }
    }
    return true;
}

// Reports on the file without building a scene: materials first, then one line per object, then
// other blocks and warnings. Each object is parsed on its own, so an unusable one is described on
// its line and the walk goes on; it does not change the exit code.
int PrintAseInfo(const char* path) {
    ase::Diagnostics diagnostics;
    const std::optional<ase::Text> file = ase::ReadTextFile(path, &diagnostics);
    if (!file) {
        std::fprintf(stderr, "meshtool: %s: %s\n", path, diagnostics.error.c_str());
        return 1;
    }
    // text and the pointers taken from it below point into file's contents, so file has to outlive
    // them.
    const std::string_view text = file->View();
    diagnostics.SetOrigin(text.data());
    std::printf("file: %s (ASE)\n", path);

    const std::vector<std::optional<Colour>> colours = ase::ReadMaterialColours(text, &diagnostics);
    const std::size_t found = static_cast<std::size_t>(
        std::count_if(colours.begin(), colours.end(), [](const auto& c) { return c.has_value(); }));
    std::printf("materials: %d in the count, %zu colours found\n", ase::ReadMaterialCount(text),
                found);
    // The index is the material's number, so entries without a colour are skipped and not closed
    // up.
    for (std::size_t k = 0; k < colours.size(); ++k) {
        if (colours[k]) {
            std::printf("  material %zu: diffuse %.4f %.4f %.4f\n", k, colours[k]->red,
                        colours[k]->green, colours[k]->blue);
        }
    }

    std::size_t objects = 0;
    // If object 0 names material 2 and object 1 names none, object 1 is shown with material 2 and
    // marked as carried over.
    int reference = 0;  // carried over as the scene import carries it
    std::optional<ase::GeomObject> object = ase::NextGeomObject(text, text.data());
    // The next search starts behind the mesh block just read. An object without a complete mesh
    // block ends the loop and stays in object, where the check after the report finds it.
    for (; object && object->mesh; object = ase::NextGeomObject(text, object->mesh->after)) {
        const std::string_view block = object->mesh->body;
        Mesh mesh;
        // Separate from the file's diagnostics, so that this object's error stays its own and its
        // warnings can be given its number below.
        ase::Diagnostics objectDiagnostics;
        objectDiagnostics.SetOrigin(text.data());
        const bool parsed = ase::ParseMeshBlock(mesh, block, &objectDiagnostics);
        int textureVertices = 0;
        // Bounds the searches to this object's mesh block, so a keyword in a later object is not
        // credited to this one.
        const char* blockEnd = block.data() + block.size();
        if (const char* hit = ase::Find(block.data(), blockEnd, "*MESH_NUMTVERTEX")) {
            // textureVertices keeps its 0 if the keyword is absent. A negative count in the file
            // is printed as 0 below.
            ase::Scan(hit, blockEnd, "*MESH_NUMTVERTEX %d", textureVertices);
        }
        const bool normals = ase::Find(block.data(), blockEnd, "*MESH_NORMALS") != nullptr;
        if (object->materialReference) {
            reference = *object->materialReference;
        }
        std::printf("object %zu \"%s\": ", objects, object->name.c_str());
        if (parsed) {
            std::printf("%zu vertices, %zu faces", mesh.vertices.size(), mesh.faces.size());
        } else {
            std::printf("unusable: %s", objectDiagnostics.error.c_str());
        }
        std::printf(", %d texture vertices, normals: %s, material %d%s\n",
                    textureVertices > 0 ? textureVertices : 0, normals ? "yes" : "no", reference,
                    object->materialReference ? "" : " (none given: carried over)");
        for (const std::string& warning : objectDiagnostics.warnings) {
            diagnostics.Warn("object " + std::to_string(objects) + ": " + warning);
        }
        diagnostics.unlistedWarnings += objectDiagnostics.unlistedWarnings;
        // The mesh block is complete here and only the object's end is missing, so this is a
        // warning and the object still counts.
        if (!object->closed) {
            diagnostics.WarnAt(text, object->start,
                               ase::CutObjectMessage(objects, *object) + " after its mesh block");
        }
        ++objects;
    }
    std::printf("geometric objects: %zu\n", objects);
    const std::size_t others =
        CountBlocks(text, "*SHAPEOBJECT") + CountBlocks(text, "*CAMERAOBJECT") +
        CountBlocks(text, "*LIGHTOBJECT") + CountBlocks(text, "*HELPEROBJECT");
    std::printf("other objects (not imported): %zu\n", others);
    // Part of the report, so these go to stdout, unlike the warnings of the convert commands.
    for (const std::string& warning : diagnostics.warnings) {
        std::printf("warning: %s\n", warning.c_str());
    }
    if (diagnostics.unlistedWarnings > 0) {
        std::printf("warning: %zu more not listed\n", diagnostics.unlistedWarnings);
    }
    // The loop stopped at an object that the text ends inside, before its mesh block was complete.
    // FailAt has to come before PrintCut, which prints diagnostics.error. The objects before it
    // have already been reported, but the exit code is 1.
    if (object && !object->closed) {
        // The same words as the scene import's, named as convert-scene names them.
        diagnostics.FailAt(text, object->start, ase::CutObjectMessage(objects, *object));
        ase::NameFileMessages(&diagnostics, path, diagnostics.warnings.size());
        PrintCut(diagnostics, static_cast<int>(objects));
        return 1;
    }
    if (objects == 0) {
        // Nothing in it could be shown or converted, so it fails as convert does.
        std::fprintf(stderr, "meshtool: %s: no geometric object (*GEOMOBJECT {) in the file\n",
                     path);
        return 1;
    }
    return 0;
}

}  // namespace meshtool
