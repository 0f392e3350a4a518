// Every ASE text under tests/ (the fixtures, the texts the ASE tests write, the fuzz seeds and the
// generated grids the tests use) against a dump of what both imports made of it before the
// importer was mended for real exporters' files. A difference is allowed only where the table
// below names it for that file, with the mend that intends it; the new values themselves are
// checked by the hand-worked cases of the layout tests.
//
// A file without a golden dump fails; SV_ASE_GOLDEN_CREATE=1 writes the missing ones (never an
// existing one), for a fixture added later.
#include <gtest/gtest.h>

#include <cctype>
#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "builders/Ase.h"
#include "mesh/Mesh.h"
#include "scene/Scene.h"
#include "tests/builders/AseGenerator.h"
#include "tests/builders/AseTestSupport.h"

namespace {

namespace fs = std::filesystem;

// Objects with more vertex and face lines than this are dumped as one digest per kind of line.
constexpr std::size_t kDigestAbove = 4000;

class Dump {
public:
    explicit Dump(std::string path, std::string shownAs)
        : path_(std::move(path)), shownAs_(std::move(shownAs)) {}

    // Numbers as "%.9g": enough digits to give every float back exactly.
    void Line(const char* format, ...) __attribute__((format(printf, 2, 3))) {
        char buffer[512];
        va_list arguments;
        va_start(arguments, format);
        std::vsnprintf(buffer, sizeof buffer, format, arguments);
        va_end(arguments);
        text_ += buffer;
        text_ += '\n';
    }

    void Geometry(const Mesh& mesh) {
        Line("counts: %zu vertices, %zu faces, %zu edges", mesh.vertices.size(), mesh.faces.size(),
             mesh.edges.size());
        Line("colour: %.9g %.9g %.9g %.9g", mesh.colour.red, mesh.colour.green, mesh.colour.blue,
             mesh.colour.alpha);
        const bool digest = mesh.vertices.size() * 3 + mesh.faces.size() * 2 > kDigestAbove;
        std::map<std::string, Digest> digests;
        char line[256];
        const auto put = [&](const char* kind, std::size_t index, const char* values) {
            if (digest) {
                digests[kind].Add(values);
            } else {
                Line("%s %zu: %s", kind, index, values);
            }
        };
        for (std::size_t v = 0; v < mesh.vertices.size(); ++v) {
            const Vertex& vertex = mesh.vertices[v];
            std::snprintf(line, sizeof line, "%.9g %.9g %.9g", vertex.position.x, vertex.position.y,
                          vertex.position.z);
            put("vertex position", v, line);
            std::snprintf(line, sizeof line, "%.9g %.9g %.9g", vertex.normal.x, vertex.normal.y,
                          vertex.normal.z);
            put("vertex normal", v, line);
            std::snprintf(line, sizeof line, "%.9g %.9g", vertex.texCoord[0], vertex.texCoord[1]);
            put("vertex texture", v, line);
        }
        for (std::size_t f = 0; f < mesh.faces.size(); ++f) {
            const Face& face = mesh.faces[f];
            std::snprintf(line, sizeof line, "%" PRIu32 " %" PRIu32 " %" PRIu32, face.vertex0,
                          face.vertex1, face.vertex2);
            put("face", f, line);
        }
        for (std::size_t f = 0; f < mesh.faceNormals.size(); ++f) {
            const Vec3& n = mesh.faceNormals[f];
            std::snprintf(line, sizeof line, "%.9g %.9g %.9g", n.x, n.y, n.z);
            put("face normal", f, line);
        }
        for (const auto& [kind, d] : digests) {
            Line("%s *: %zu lines, digest %016" PRIx64, kind.c_str(), d.lines, d.hash);
        }
    }

    void Messages(const ase::Diagnostics& diagnostics) {
        if (!diagnostics.error.empty()) {
            Line("error: %s", Shown(diagnostics.error).c_str());
        }
        for (std::size_t k = 0; k < diagnostics.warnings.size(); ++k) {
            Line("warning %zu: %s", k, Shown(diagnostics.warnings[k]).c_str());
        }
        if (diagnostics.unlistedWarnings > 0) {
            Line("warnings unlisted: %zu", diagnostics.unlistedWarnings);
        }
    }

    const std::string& Text() const { return text_; }

private:
    struct Digest {  // FNV-1a over the lines
        std::uint64_t hash = 14695981039346656037ull;
        std::size_t lines = 0;
        void Add(const char* values) {
            for (const char* p = values; *p != '\0'; ++p) {
                hash = (hash ^ static_cast<unsigned char>(*p)) * 1099511628211ull;
            }
            hash = (hash ^ '\n') * 1099511628211ull;
            ++lines;
        }
    };

    // Messages name the file by its path on this machine; the dump by its place below tests/.
    std::string Shown(std::string message) const {
        for (std::size_t at = message.find(path_); at != std::string::npos;
             at = message.find(path_, at + shownAs_.size())) {
            message.replace(at, path_.size(), shownAs_);
        }
        return message;
    }

    std::string path_;
    std::string shownAs_;
    std::string text_;
};

// "" (the first object) and every quoted *NODE_NAME value of the file, once each, in file order.
std::vector<std::string> ObjectNames(const std::string& text) {
    std::vector<std::string> names{""};
    std::set<std::string> seen{""};
    for (std::size_t at = text.find("*NODE_NAME"); at != std::string::npos;
         at = text.find("*NODE_NAME", at + 1)) {
        const std::size_t open = text.find('"', at);
        const std::size_t close = open == std::string::npos ? open : text.find('"', open + 1);
        const std::size_t lineEnd = text.find('\n', at);
        if (close == std::string::npos || (lineEnd != std::string::npos && close > lineEnd)) {
            continue;
        }
        const std::string name = text.substr(open + 1, close - open - 1);
        if (seen.insert(name).second) {
            names.push_back(name);
        }
    }
    return names;
}

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Both imports of the file at path, each from a fresh scene or mesh.
std::string DumpImports(const std::string& path, const std::string& shownAs) {
    Dump dump(path, shownAs);
    {
        Scene scene;
        ase::Diagnostics diagnostics;
        const int added = ImportASE(scene, path.c_str(), &diagnostics);
        dump.Line("scene import: %d", added);
        dump.Line("material colours: %zu", scene.materialColours.size());
        for (std::size_t k = 0; k < scene.materialColours.size(); ++k) {
            const Colour& c = scene.materialColours[k];
            dump.Line("material colour %zu: %.9g %.9g %.9g %.9g", k, c.red, c.green, c.blue,
                      c.alpha);
        }
        for (std::size_t k = 0; k < scene.meshes.size(); ++k) {
            dump.Line("object %zu", k);
            dump.Geometry(*scene.meshes[k]);
        }
        dump.Messages(diagnostics);
    }
    for (const std::string& name : ObjectNames(ReadAll(path))) {
        Mesh mesh;
        ase::Diagnostics diagnostics;
        const bool imported = ase::ImportMeshFile(mesh, name.c_str(), path.c_str(), &diagnostics);
        dump.Line("mesh import \"%s\": %s", name.c_str(), imported ? "true" : "false");
        dump.Geometry(mesh);
        dump.Messages(diagnostics);
    }
    return dump.Text();
}

// A dump as (section, key) -> line, where a section is an import ("scene import", "mesh import
// \"Box\"") with the object within it, and a key is a line's text before its first ':'.
struct Keyed {
    std::string section;
    std::string key;
    bool operator<(const Keyed& other) const {
        return section != other.section ? section < other.section : key < other.key;
    }
};

std::map<Keyed, std::string> ByKey(const std::string& dump) {
    std::map<Keyed, std::string> lines;
    std::istringstream in(dump);
    std::string import;
    std::string object;
    for (std::string line; std::getline(in, line);) {
        const std::string key = line.substr(0, line.find(':'));
        if (line.rfind("scene import", 0) == 0 || line.rfind("mesh import", 0) == 0) {
            import = key;
            object.clear();
        } else if (line.rfind("object ", 0) == 0) {
            object = line;
            continue;
        }
        lines[Keyed{object.empty() ? import : import + ", " + object, key}] = line;
    }
    return lines;
}

// The kind of a key: its words without the numbers ("vertex 12 normal" -> "vertex normal").
std::string KindOf(const std::string& key) {
    std::istringstream words(key);
    std::string kind;
    for (std::string word; words >> word;) {
        if (word.find_first_not_of("0123456789*") == std::string::npos) {
            continue;
        }
        kind += kind.empty() ? word : " " + word;
    }
    return kind;
}

// A difference a mend intends: lines of this kind ("*" for any), in the sections that begin with
// `section` ("" for all), may differ, appear or go.
struct Allowed {
    int mend;
    std::string section;
    std::string kind;
};

struct Golden {
    std::string file;  // below tests/ (or "generated/..." for a grid made by the tests' generator)
    std::vector<Allowed> allowed;
};

std::string TestsPath(const std::string& file) { return std::string(SV_TESTS_DIR) + "/" + file; }

// Beside the fixtures: golden/ThreeCubesGreen.ASE.txt, golden/written/..., golden/fuzz/...
std::string GoldenPath(const std::string& file) {
    const std::string fixtures = "fixtures/ase/";
    const std::string shown = file.rfind(fixtures, 0) == 0 ? file.substr(fixtures.size()) : file;
    return testsupport::FixturePath("ase/golden/" + shown + ".txt");
}

// Differences between the golden dump and today's that no entry allows, one line each.
std::vector<std::string> Unallowed(const std::string& golden, const std::string& now,
                                   const std::vector<Allowed>& allowed) {
    const std::map<Keyed, std::string> before = ByKey(golden);
    const std::map<Keyed, std::string> after = ByKey(now);
    std::set<Keyed> keys;
    for (const auto& entry : before) keys.insert(entry.first);
    for (const auto& entry : after) keys.insert(entry.first);
    std::vector<std::string> found;
    for (const Keyed& key : keys) {
        const auto was = before.find(key);
        const auto is = after.find(key);
        if (was != before.end() && is != after.end() && was->second == is->second) {
            continue;
        }
        const std::string kind = KindOf(key.key);
        bool ok = false;
        for (const Allowed& a : allowed) {
            ok = ok || ((a.kind == kind || a.kind == "*") && key.section.rfind(a.section, 0) == 0);
        }
        if (!ok) {
            found.push_back(key.section + ": \"" + (was != before.end() ? was->second : "") +
                            "\" became \"" + (is != after.end() ? is->second : "") + "\"");
        }
    }
    return found;
}

void Check(const Golden& golden, const std::string& path) {
    SCOPED_TRACE(golden.file);
    const std::string now = DumpImports(path, golden.file);
    const std::string goldenPath = GoldenPath(golden.file);
    if (!fs::exists(goldenPath)) {
        const char* create = std::getenv("SV_ASE_GOLDEN_CREATE");
        if (create != nullptr && std::string(create) == "1") {
            fs::create_directories(fs::path(goldenPath).parent_path());
            std::ofstream(goldenPath, std::ios::binary) << now;
            return;
        }
        ADD_FAILURE() << "no golden dump " << goldenPath;
        return;
    }
    const std::vector<std::string> differences =
        Unallowed(ReadAll(goldenPath), now, golden.allowed);
    for (std::size_t k = 0; k < differences.size() && k < 20; ++k) {
        ADD_FAILURE() << differences[k];
    }
    EXPECT_TRUE(differences.empty()) << differences.size() << " differences not allowed";
}

// The mends, numbered as in issue 15:
// 3, the material reference at the object's own level, behind nested blocks;
// 6, vertex normals from the faces when the file gives none;
// 7, a text that ends inside an object is reported;
// 8, a name names the geometric object whose *NODE_NAME holds it (before, it matched anywhere:
//    "B" and "C" in "*GEOMOBJECT" itself, "X" in "*MESH_VERTEX");
// 9, faces that no entry sets are dropped, with one warning;
// 10 (issue 19), nothing that is not finite is taken: a position that is not finite sets nothing
//    and drops the faces at its vertex, and such a normal sets nothing, each with a warning.
// (1, 2, 4 and 5 change nothing here: no file below has a tab before a brace or after
// *MATERIAL_REF, a sub-material or face normals listed apart from their vertex normals.)
const Allowed kNormalsFromFaces{6, "", "vertex normal"};
const Allowed kReferenceBehindBlock{3, "", "colour"};
const Allowed kCutObject{7, "scene import", "error"};

// Values that are not finite refused, in every section.
const std::vector<Allowed> kNotFinite = {{10, "", "counts"},        {10, "", "vertex position"},
                                         {10, "", "vertex normal"}, {10, "", "face"},
                                         {10, "", "face normal"},   {10, "", "warning"}};

// Faces without an entry dropped, in the sections beginning with section.
std::vector<Allowed> Dropped(const std::string& section) {
    return {{9, section, "counts"},
            {9, section, "face"},
            {9, section, "face normal"},
            {9, section, "warning"}};
}

std::vector<Allowed> Joined(std::vector<Allowed> a, const std::vector<Allowed>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A name that no geometric object has: "not found" now, where the search went on to the mesh
// block after some later match.
std::vector<Allowed> NoGeometricObject(std::initializer_list<const char*> names) {
    std::vector<Allowed> allowed;
    for (const char* name : names) {
        allowed.push_back({8, std::string("mesh import \"") + name + "\"", "error"});
    }
    return allowed;
}

// The allowed differences of each file, with the mend that intends them. Kinds: "counts",
// "colour", "vertex position", "vertex normal", "vertex texture", "face", "face normal",
// "warning", "warnings unlisted", "error", and the import results "scene import" and
// "mesh import".
const std::vector<Golden>& Files() {
    const std::string written = "fixtures/ase/written/";
    static const std::vector<Golden> files = {
        {"fixtures/ase/ThreeCubesGreen.ASE", {kNormalsFromFaces}},
        // Written after the mends, in the layouts of three kinds of exporter.
        {"fixtures/ase/padded.ase", {}},
        {"fixtures/ase/spaces.ase", {}},
        {"fixtures/ase/tabs.ase", {}},
        {"fixtures/ase/anim2.ASE",
         NoGeometricObject({"Camera01", "Camera01.Target", "FDirect01", "FDirect02", "Sky01"})},
        // The second object gives counts but no lists.
        {written + "AseImport.EmptyNameReadsTheFirstObject.ase", Dropped("")},
        {written + "AseImport.FailedBlockLeavesTheGeometryAsItWas.ase", {}},
        {written + "AseImport.MaterialListShorterThanItsCountHoldsOnlyTheColoursFound.ase", {}},
        {written + "AseImport.MaterialReferenceRules-1.ase", {}},
        {written + "AseImport.MaterialReferenceRules-2.ase", {}},
        {written + "AseImport.MaterialReferenceRules-3.ase", {}},
        {written + "AseImport.MaterialReferenceRules-4.ase", {}},
        // *MATERIAL_REF 1 after a *TM_ANIMATION block: material 1 now, 0 before.
        {written + "AseImport.MaterialReferenceRules-5.ase", {kReferenceBehindBlock}},
        {written + "AseImport.MaterialReferenceRules-6.ase", {}},
        // Three faces announced, two entries, one of them refused.
        {written + "AseImport.NoFaceNamesAVertexOutsideTheVertexArray.ase", Dropped("")},
        {written + "AseImport.ObjectNotFoundFailsAfterTakingMaterialZero.ase", {}},
        // A face count without a face list.
        {written + "AseImport.ReadsNumbersAlikeUnderAnyLocale.ase", Dropped("")},
        {written + "AseImport.ReadsTheNamedObjectAndBuildsItsTopology.ase", {}},
        // "C" took object "A" (same triangle, material 1); now object "C", material 0.
        {written + "AseMeshtool.ConvertSceneWritesEveryUsableObjectWithItsColour.ase",
         {{8, "mesh import \"C\"", "colour"}}},
        {written + "AseMeshtool.FailuresAreOneLineWithANonZeroExit.ase", {}},
        {written + "AseMeshtool.InfoDescribesObjectsAndMaterials.ase", {}},
        // "B" took object "A", now its own object, which gives counts but no lists; "C" as above.
        {written + "AseSceneImport.AddsObjectsInFileOrderWithCarriedOverMaterials.ase",
         Joined(Dropped("scene import"),
                {{8, "mesh import \"B\"", "*"}, {8, "mesh import \"C\"", "colour"}})},
        {written + "AseSceneImport.BlockWithoutCountsIsStillAddedAndCounted.ase", {}},
        {written + "AseSceneImport.MaterialRules-1.ase", {}},
        {written + "AseSceneImport.MaterialRules-2.ase", {}},
        {written + "AseSceneImport.MaterialRules-3.ase", {}},
        {written + "AseSceneImport.MaterialRules-4.ase", {}},
        {written + "AseSceneImport.MaterialRules-5.ase", {}},
        {written + "AseSceneImport.MaterialRules-6.ase", {}},
        {written + "AseSceneImport.MeshesAreReleasedWithTheScene.ase", {}},
        {written + "AseSceneImport.OnlyGeometricObjectsAreImported.ase",
         NoGeometricObject({"Camera01", "Dummy01", "Line01", "Omni01"})},
        // The line of the reason is that of object "X", no longer that of a "*MESH_VERTEX".
        {written + "AseSceneImport.WalkEndsAtAnObjectWithoutAnEndingBlock-1.ase",
         NoGeometricObject({"X"})},
        {written + "AseSceneImport.WalkEndsAtAnObjectWithoutAnEndingBlock-2.ase", {kCutObject}},
        {"fuzz/corpus/fuzz_ase_mesh/box.ase", {kNormalsFromFaces}},
        {"fuzz/corpus/fuzz_ase_mesh/grid.ase", {}},
        {"fuzz/corpus/fuzz_ase_mesh/hostile.ase", {kCutObject}},
        {"fuzz/corpus/fuzz_ase_mesh/nested.ase", {}},  // seeds written after the mends
        {"fuzz/corpus/fuzz_ase_mesh/short-faces.ase", {}},
        {"fuzz/corpus/fuzz_ase_mesh/tabs.ase", {}},
        // Three faces announced, two entries, one refused; *MATERIAL_REF 1 after *TM_ANIMATION.
        {"fuzz/corpus/fuzz_ase_mesh/quirks.ase", Joined(Dropped(""), {kReferenceBehindBlock})},
        {"fuzz/corpus/fuzz_ase_scene/box.ase", {kNormalsFromFaces}},
        {"fuzz/corpus/fuzz_ase_scene/grid.ase", {}},
        {"fuzz/corpus/fuzz_ase_scene/hostile.ase", {kCutObject}},
        {"fuzz/corpus/fuzz_ase_scene/nested.ase", {}},  // seeds written after the mends
        {"fuzz/corpus/fuzz_ase_scene/short-faces.ase", {}},
        {"fuzz/corpus/fuzz_ase_scene/tabs.ase", {}},
        {"fuzz/corpus/fuzz_ase_scene/quirks.ase", Joined(Dropped(""), {kReferenceBehindBlock})},
        // nan, inf, -inf and 1e39 in positions and normals; dumped before mend 10.
        {"fuzz/corpus/fuzz_ase_mesh/non-finite.ase", kNotFinite},
        {"fuzz/corpus/fuzz_ase_scene/non-finite.ase", kNotFinite},
    };
    return files;
}

// The grids of AseCrossCheckTest.cpp and AseMeshTest.cpp, made again by the generator.
struct GeneratedGolden {
    Golden golden;
    asegen::GridShape shape;
};

std::vector<GeneratedGolden> Generated() {
    std::vector<GeneratedGolden> grids;
    for (const asegen::NamedGrid& named : asegen::CrossCheckGrids()) {
        std::vector<Allowed> allowed;
        if (!named.shape.normals) {
            allowed.push_back(kNormalsFromFaces);
        }
        grids.push_back({{std::string("generated/") + named.name, allowed}, named.shape});
    }
    asegen::GridShape large;
    large.columns = 120;
    large.rows = 90;
    grids.push_back({{"generated/large", {}}, large});
    return grids;
}

TEST(AseGolden, EveryFileImportsAsBeforeButForTheMendsNamed) {
    for (const Golden& golden : Files()) {
        Check(golden, TestsPath(golden.file));
    }
    for (const GeneratedGolden& generated : Generated()) {
        const std::string path = asetest::WriteFile(
            "golden-" + fs::path(generated.golden.file).filename().string() + ".ase",
            asegen::Generate(generated.shape));
        Check(generated.golden, path);
    }
}

// A new .ase file under tests/ joins the table above, with a golden dump of its own.
TEST(AseGolden, TheTableNamesEveryAseFile) {
    std::set<std::string> listed;
    for (const Golden& golden : Files()) {
        listed.insert(golden.file);
    }
    const fs::path tests = SV_TESTS_DIR;
    for (const char* folder :
         {"fixtures/ase", "fuzz/corpus/fuzz_ase_mesh", "fuzz/corpus/fuzz_ase_scene"}) {
        for (const auto& entry : fs::recursive_directory_iterator(tests / folder)) {
            std::string extension = entry.path().extension().string();
            for (char& c : extension) c = static_cast<char>(std::tolower(c));
            if (extension == ".ase") {
                const std::string file = fs::relative(entry.path(), tests).generic_string();
                EXPECT_TRUE(listed.count(file) == 1) << file << " is not in the golden table";
            }
        }
    }
}

}  // namespace
