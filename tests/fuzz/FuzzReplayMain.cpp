// Runs a fuzz target's checks over every file of its seed corpus, so that the ordinary build
// and test run (and the sanitizer build) exercise the readers on them without libFuzzer.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

int main(int argc, char** argv) {
    int files = 0;
    for (int a = 1; a < argc; ++a) {
        for (const auto& entry : std::filesystem::directory_iterator(argv[a])) {
            std::ifstream in(entry.path(), std::ios::binary);
            const std::vector<std::uint8_t> bytes(std::istreambuf_iterator<char>(in), {});
            // Every prefix too: truncation is the commonest damage.
            for (std::size_t n = 0; n <= bytes.size(); ++n) LLVMFuzzerTestOneInput(bytes.data(), n);
            ++files;
        }
    }
    std::printf("replayed %d files and their prefixes\n", files);
    return files > 0 ? 0 : 1;
}
