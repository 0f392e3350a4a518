// The asset generator: every data file of the demonstration is made here from code, so the
// bytes are the same on every run and nothing is taken from elsewhere.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class Mesh;

namespace assetgen {

// A 24-bit picture in the layout of the BMP loader and writer: width * height * 3 bytes of red,
// green, blue, bottom row first, no row padding.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb;

    Picture(int width_, int height_)
        : width(width_), height(height_), rgb(static_cast<std::size_t>(width_) * height_ * 3) {}
    // Pixel (x, y) with y = 0 the bottom row; precondition 0 <= x < width, 0 <= y < height.
    std::uint8_t* At(int x, int y);
};

// Small, fast and the same everywhere (unlike rand()): PCG32, O'Neill's permuted congruential
// generator.
class Random {
public:
    explicit Random(std::uint64_t seed);
    std::uint32_t Next();
    float Uniform();                     // [0, 1)
    float Range(float low, float high);  // [low, high)

private:
    std::uint64_t state;
};

// A 256 x 256 grass texture that tiles without seams: every noise lattice is periodic across
// the picture and every stroke wraps round its edges.
Picture MakeGrass(std::uint32_t seed);

// The 512 x 512 splash: sky and horizon with the title and a "loading..." line in the system
// font. False, with the reason on stderr, when no system font can be opened.
bool MakeSplash(Picture& picture);

// The ground in file units: 1000 x 1000 centred on the origin, y up, 64 x 64 quads with gentle
// relief, texture coordinates repeating 8 times each way, faces counter-clockwise from above.
// Fills vertices, faces and faceNormals and builds the topology.
void MakeGround(Mesh& mesh);

// The fighter in file units: 600 long, nose towards +x, bounding box centred on the origin.
// Closed parts on shared vertices, wound counter-clockwise from outside; topology built.
// False, with the reason on stderr, if a part failed its closedness check (a generator bug).
bool MakeFighter(Mesh& mesh);

// Writes grass.bmp, intro.bmp, ground.sos and fighter.sos into `directory` (created if missing).
// False, with the file and the reason on stderr, on any failure.
bool WriteAssets(const std::string& directory);

}  // namespace assetgen
