// Grass: periodic value noise for patches of colour, then many short wrapped blade strokes.
// Every lattice period divides the picture's side and every stroke wraps round the edges, so
// the texture repeats without a seam under GL_REPEAT.
#include <algorithm>
#include <cassert>
#include <cmath>
#include <vector>

#include "tools/assetgen/AssetGen.h"

namespace assetgen {

std::uint8_t* Picture::At(int x, int y) {
    assert(x >= 0 && x < width && y >= 0 && y < height);
    return rgb.data() + (static_cast<std::size_t>(y) * width + x) * 3;
}

Random::Random(std::uint64_t seed) : state(0) {
    Next();
    state += seed;
    Next();
}

std::uint32_t Random::Next() {
    const std::uint64_t old = state;
    state = old * 6364136223846793005ull + 1442695040888963407ull;
    const auto xorshifted = static_cast<std::uint32_t>(((old >> 18u) ^ old) >> 27u);
    const auto rotation = static_cast<std::uint32_t>(old >> 59u);
    return (xorshifted >> rotation) | (xorshifted << ((32u - rotation) & 31u));
}

float Random::Uniform() { return static_cast<float>(Next() >> 8) * (1.0f / 16777216.0f); }

float Random::Range(float low, float high) { return low + (high - low) * Uniform(); }

namespace {

constexpr int kSide = 256;

// Value noise on a periodic lattice of `cells` x `cells` across the picture, smooth between
// lattice points; values in [0, 1).
class PeriodicNoise {
public:
    PeriodicNoise(int cells_, Random& random)
        : cells(cells_), values(std::size_t(cells_) * cells_) {
        assert(kSide % cells == 0);
        for (float& v : values) v = random.Uniform();
    }

    float At(float x, float y) const {
        const float scale = static_cast<float>(cells) / kSide;
        const float gx = x * scale;
        const float gy = y * scale;
        const int x0 = static_cast<int>(std::floor(gx));
        const int y0 = static_cast<int>(std::floor(gy));
        const float fx = Fade(gx - static_cast<float>(x0));
        const float fy = Fade(gy - static_cast<float>(y0));
        const float top = Lerp(Lattice(x0, y0), Lattice(x0 + 1, y0), fx);
        const float bottom = Lerp(Lattice(x0, y0 + 1), Lattice(x0 + 1, y0 + 1), fx);
        return Lerp(top, bottom, fy);
    }

private:
    static float Fade(float t) { return t * t * t * (t * (t * 6.0f - 15.0f) + 10.0f); }
    static float Lerp(float a, float b, float t) { return a + (b - a) * t; }
    float Lattice(int x, int y) const {
        const int wx = ((x % cells) + cells) % cells;
        const int wy = ((y % cells) + cells) % cells;
        return values[static_cast<std::size_t>(wy) * cells + wx];
    }

    int cells;
    std::vector<float> values;
};

float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

}  // namespace

Picture MakeGrass(std::uint32_t seed) {
    Random random(seed);
    const PeriodicNoise coarse(4, random);
    const PeriodicNoise medium(8, random);
    const PeriodicNoise small(32, random);
    const PeriodicNoise fine(128, random);
    const PeriodicNoise dryness(8, random);

    // Base colour per pixel, kept as floats until the strokes are laid on.
    std::vector<float> colour(static_cast<std::size_t>(kSide) * kSide * 3);
    for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x) {
            const float fx = static_cast<float>(x);
            const float fy = static_cast<float>(y);
            const float light = 0.30f * coarse.At(fx, fy) + 0.25f * medium.At(fx, fy) +
                                0.25f * small.At(fx, fy) + 0.20f * fine.At(fx, fy) +
                                random.Range(-0.10f, 0.10f);
            const float dry =
                Clamp01((0.6f * dryness.At(fx, fy) + 0.4f * small.At(fx, fy) - 0.55f) * 2.0f);
            float* c = &colour[(static_cast<std::size_t>(y) * kSide + x) * 3];
            c[0] = (0.10f + 0.18f * light) + 0.16f * dry;
            c[1] = (0.24f + 0.30f * light) + 0.06f * dry;
            c[2] = (0.06f + 0.10f * light) + 0.02f * dry;
        }
    }

    // Blades: short, slightly leaning strokes, lighter or darker than the ground under them.
    const int blades = 7000;
    for (int b = 0; b < blades; ++b) {
        const float x0 = random.Range(0.0f, kSide);
        const float y0 = random.Range(0.0f, kSide);
        const float length = random.Range(3.0f, 9.0f);
        const float lean = random.Range(-0.45f, 0.45f);
        const float shade = random.Range(-0.10f, 0.14f);
        const float yellow = random.Range(0.0f, 0.05f);
        const int steps = static_cast<int>(length * 2.0f);
        for (int s = 0; s <= steps; ++s) {
            const float t = static_cast<float>(s) / static_cast<float>(steps);
            const int x = static_cast<int>(std::floor(x0 + lean * length * t * t));
            const int y = static_cast<int>(std::floor(y0 + length * t));
            const int wx = ((x % kSide) + kSide) % kSide;
            const int wy = ((y % kSide) + kSide) % kSide;
            float* c = &colour[(static_cast<std::size_t>(wy) * kSide + wx) * 3];
            // Tips fade into the ground so the strokes do not look drawn.
            const float weight = 0.9f * (1.0f - t);
            c[0] += weight * (shade * 0.6f + yellow);
            c[1] += weight * shade;
            c[2] += weight * shade * 0.3f;
        }
    }

    Picture picture(kSide, kSide);
    for (std::size_t i = 0; i < colour.size(); ++i)
        picture.rgb[i] = static_cast<std::uint8_t>(std::lround(Clamp01(colour[i]) * 255.0f));
    return picture;
}

}  // namespace assetgen
