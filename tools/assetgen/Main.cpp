// assetgen [directory]: writes the demonstration's four data files into `directory` (default
// "data"). Exit code 0 on success, 1 with the reason on stderr, 2 for a bad command line.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "mesh/Mesh.h"
#include "platform/Bmp.h"
#include "tools/assetgen/AssetGen.h"

namespace assetgen {

namespace {

// The pixels go out as they lie in memory, three bytes each with no padding between rows. A
// failure is reported here with its path, so WriteAssets only has to stop.
bool WritePicture(const std::string& path, const Picture& picture) {
    if (platform::SaveBmp(path.c_str(), picture.width, picture.height, picture.rgb.data()))
        return true;
    std::fprintf(stderr, "assetgen: %s: cannot write the picture\n", path.c_str());
    return false;
}

bool WriteMesh(const std::string& path, const Mesh& mesh) {
    if (mesh.Save(path.c_str())) return true;
    std::fprintf(stderr, "assetgen: %s: cannot write the mesh\n", path.c_str());
    return false;
}

}  // namespace

// Makes and writes one asset at a time and stops at the first failure, leaving the files finished
// before it on disk. Each false return comes after a message on stderr, so main only has to turn
// it into exit code 1.
bool WriteAssets(const std::string& directory) {
    std::error_code error;
    std::filesystem::create_directories(directory, error);
    // The error code is tested, not the returned bool, which is also false when the directory
    // already exists.
    if (error) {
        std::fprintf(stderr, "assetgen: %s: cannot create the directory: %s\n", directory.c_str(),
                     error.message().c_str());
        return false;
    }
    const std::string prefix = directory + "/";

    if (!WritePicture(prefix + "grass.bmp", MakeGrass(20240611u))) return false;

    // The size given here does not matter, because MakeSplash assigns a whole new picture.
    Picture splash(0, 0);
    if (!MakeSplash(splash)) {
        std::fprintf(stderr, "assetgen: %sintro.bmp: no system font for the title\n",
                     prefix.c_str());
        return false;
    }
    if (!WritePicture(prefix + "intro.bmp", splash)) return false;

    Mesh ground;
    MakeGround(ground);
    if (!WriteMesh(prefix + "ground.sos", ground)) return false;

    Mesh fighter;
    if (!MakeFighter(fighter)) {
        std::fprintf(stderr, "assetgen: %sfighter.sos: a part is not closed\n", prefix.c_str());
        return false;
    }
    return WriteMesh(prefix + "fighter.sos", fighter);
}

}  // namespace assetgen

int main(int argc, char** argv) {
    const char* usage =
        "usage: assetgen [DIRECTORY]\n"
        "Writes grass.bmp, intro.bmp, ground.sos and fighter.sos into DIRECTORY\n"
        "(data by default).\n";
    // Help counts only as the sole argument: "--help" alone ends with 0 and prints to stdout,
    // while "--help data" has argc 3 and falls through to the usage error.
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(usage, stdout);
        return 0;
    }
    // A leading dash is an option, never a folder to fill.
    if (argc > 2 || (argc == 2 && argv[1][0] == '-')) {
        if (argc == 2) std::fprintf(stderr, "assetgen: unknown option \"%s\"\n", argv[1]);
        std::fputs(usage, stderr);
        return 2;
    }
    return assetgen::WriteAssets(argc == 2 ? argv[1] : "data") ? 0 : 1;
}
