#include "tests/support/GLTest.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>

namespace testsupport {

void GLTest::SetUp() {
    ASSERT_TRUE(context_.Open(width_, height_)) << "no offscreen GL context";
    glViewport(0, 0, width_, height_);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

void GLTest::TearDown() { context_.Close(); }

std::vector<std::uint8_t> GLTest::ReadRGB() const {
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width_) * height_ * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, width_, height_, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

std::vector<std::uint8_t> GLTest::ReadStencil() const {
    std::vector<std::uint8_t> stencil(static_cast<std::size_t>(width_) * height_);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width_, height_, GL_STENCIL_INDEX, GL_UNSIGNED_BYTE, stencil.data());
    return stencil;
}

std::string FixturePath(const std::string& name) { return std::string(SV_FIXTURE_DIR) + "/" + name; }

std::string TempPath(const std::string& name) {
    static const std::filesystem::path dir = [] {
        std::filesystem::path base = std::filesystem::temp_directory_path() /
                                     ("sv-tests-" + std::to_string(getpid()));
        std::filesystem::create_directories(base);
        return base;
    }();
    return (dir / name).string();
}

}  // namespace testsupport
