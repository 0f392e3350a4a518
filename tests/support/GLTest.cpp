#include "tests/support/GLTest.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "tests/support/Portable.h"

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

std::string FixturePath(const std::string& name) {
    return std::string(SV_FIXTURE_DIR) + "/" + name;
}

namespace {

// The process' own folder under the system's temporary folder ($TMPDIR, else /tmp; the user's
// temporary folder on Windows), made on first use and removed with everything in it when the
// process ends, failed tests or not.
class TempFolder {
public:
    TempFolder()
        : path_(std::filesystem::temp_directory_path() /
                ("sv-tests-" + std::to_string(ProcessId()))) {
        std::filesystem::create_directories(path_);
    }
    ~TempFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
};

}  // namespace

std::string TempPath(const std::string& name) {
    static const TempFolder folder;
    return (folder.Path() / name).string();
}

}  // namespace testsupport
