// Test entry point: selects SDL's offscreen driver before anything touches SDL, so GL tests
// never open a window on a desktop and need no display.
#include <gtest/gtest.h>

#include "platform/OffscreenContext.h"

int main(int argc, char** argv) {
    platform::UseOffscreenDriver();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
