// The splash picture: a dusk sky over a dark meadow, the title in the system font with a soft
// cast shadow, and a small "loading..." line.
#include <algorithm>
#include <cmath>

#include "platform/SystemFont.h"
#include "tools/assetgen/AssetGen.h"

namespace assetgen {

namespace {

constexpr int kSide = 512;
// The picture is stretched over the whole window, which is wider than tall (700 x 500 windowed,
// 4:3 fullscreen); the text is drawn narrower by this ratio so it looks right once stretched.
constexpr float kWindowAspect = 1.37f;

std::uint8_t Mix(float a, float b, float t) {
    return static_cast<std::uint8_t>(std::lround(std::clamp(a + (b - a) * t, 0.0f, 255.0f)));
}

void Paint(Picture& picture, int horizon) {
    Random random(0x5eed5a1ull);
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            std::uint8_t* p = picture.At(x, y);
            // Tiny dither so the gradients do not band.
            const float grain = random.Range(-1.5f, 1.5f);
            if (y >= horizon) {
                const float t = static_cast<float>(y - horizon) /
                                static_cast<float>(picture.height - 1 - horizon);
                const float glow = std::pow(1.0f - t, 6.0f);  // warm light at the horizon
                p[0] = Mix(18 + grain, 250 + grain, glow * 0.8f);
                p[1] = Mix(30 + 40 * (1 - t) + grain, 180 + grain, glow * 0.7f);
                p[2] = Mix(70 + 80 * (1 - t) + grain, 140 + grain, glow * 0.6f);
            } else {
                const float t = static_cast<float>(y) / static_cast<float>(horizon);
                p[0] = Mix(10 + grain, 28 + grain, t);
                p[1] = Mix(30 + grain, 70 + grain, t);
                p[2] = Mix(8 + grain, 24 + grain, t);
            }
        }
    }
}

void Centred(const platform::TextRenderer& font, Picture& picture, int baselineFromTop,
             const char* text, const std::array<std::uint8_t, 3>& colour, int shadow) {
    const platform::RgbView view{picture.rgb.data(), picture.width, picture.height, true};
    const int x = (picture.width - font.MeasureText(text)) / 2;
    if (shadow > 0) font.DrawText(view, x + shadow, baselineFromTop + shadow, text, {0, 0, 0});
    font.DrawText(view, x, baselineFromTop, text, colour);
}

}  // namespace

bool MakeSplash(Picture& picture) {
    picture = Picture(kSide, kSide);
    const int horizon = kSide * 3 / 10;  // rows from the bottom
    Paint(picture, horizon);

    const char* title = "Stencil Shadow Volumes";
    platform::TextRenderer titleFont;
    // Pick the largest size at which the title fills no more than 88% of the width.
    int size = 60;
    if (!titleFont.Open(size, static_cast<int>(std::lround(size / kWindowAspect)))) return false;
    while (size > 16 && titleFont.MeasureText(title) > kSide * 88 / 100) {
        size -= 2;
        if (!titleFont.Open(size, static_cast<int>(std::lround(size / kWindowAspect))))
            return false;
    }
    Centred(titleFont, picture, kSide * 2 / 5, title, {250, 246, 232}, 3);

    platform::TextRenderer smallFont;
    if (!smallFont.Open(22, static_cast<int>(std::lround(22 / kWindowAspect)))) return false;
    Centred(smallFont, picture, kSide * 2 / 5 + 50, "a real-time demonstration", {200, 210, 230},
            0);
    Centred(smallFont, picture, kSide - horizon + 64, "loading...", {235, 235, 220}, 2);
    return true;
}

}  // namespace assetgen
