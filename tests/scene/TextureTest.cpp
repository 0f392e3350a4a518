// The texture size rule and the scaling of pictures whose sides are not powers of two.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "scene/Texture.h"
#include "tests/support/Pictures.h"

namespace {

using Bytes = std::vector<unsigned char>;
using testsupport::RandomPicture;

TEST(TextureSizeTest, LargestPowerOfTwoNotGreater) {
    const std::pair<int, int> cases[] = {{1, 1},     {2, 2},      {3, 2},       {255, 128},
                                         {256, 256}, {1000, 512}, {1024, 1024}, {1025, 1024}};
    for (auto [side, expected] : cases) EXPECT_EQ(Texture::PowerOfTwoBelow(side), expected) << side;
}

TEST(TextureSizeTest, ScalingAveragesTheCoveredPixels) {
    // 3 x 1 to 2 x 1: the first target pixel covers source pixel 0, the second pixels 1 and 2.
    const Bytes row = {10, 20, 30, 100, 0, 50, 200, 0, 51};
    EXPECT_EQ(Texture::ScalePicture(row.data(), 3, 1, 2, 1), (Bytes{10, 20, 30, 150, 0, 51}));
    const Bytes same = RandomPicture(4, 2, 7);
    EXPECT_EQ(Texture::ScalePicture(same.data(), 4, 2, 4, 2), same);
}

}  // namespace
