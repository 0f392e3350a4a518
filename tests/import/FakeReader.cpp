// fake-model-reader PATH MEMORY_BYTES SECONDS PARENT_ID: stands in for sv-model-reader and
// fails the way the first word of the file asks, so that every way a reader can end is tried
// without waiting for Assimp to do it.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "import/ReaderProcess.h"
#include "import/Reply.h"
#include "tests/support/Portable.h"

namespace {

void WriteAll(const std::string& bytes) {
    if (std::fwrite(bytes.data(), 1, bytes.size(), stdout) != bytes.size() ||
        std::fflush(stdout) != 0) {
        std::_Exit(9);
    }
}

[[noreturn]] void Wait() {
    for (;;) std::this_thread::sleep_for(std::chrono::hours(1));
}

std::string TriangleReply() {
    import::FlatModel model;
    model.vertices.resize(3);
    model.vertices[1].position.Set(1, 0, 0);
    model.vertices[2].position.Set(0, 1, 0);
    model.faces = {{0, 1, 2}};
    model.meshes = 1;
    return import::EncodeModel(model);
}

// A model header that announces the most vertices and faces a reply can count, some 190 GB.
std::string HugeAnnouncement() {
    std::string reply = TriangleReply();
    const char counts[] = {3, 0, 0, 0, 1, 0, 0, 0};  // the triangle's vertices, then faces
    const std::size_t at = reply.find(std::string(counts, sizeof counts));
    if (at == std::string::npos) std::_Exit(8);
    reply.replace(at, sizeof counts, std::string(sizeof counts, '\xff'));
    return reply.substr(0, at + sizeof counts);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != import::kReaderArguments) return 2;
    testsupport::BinaryStdout();
    std::string word;
    std::ifstream(argv[1]) >> word;
    if (word == "crash") {
        testsupport::CrashNow();
    } else if (word == "abort") {
        testsupport::AbortNow();
    } else if (word == "hang") {
        Wait();
    } else if (word == "announce") {  // a reply too large to take room for, then no end
        WriteAll(HugeAnnouncement());
        Wait();
    } else if (word == "hog") {
        std::vector<char*> blocks;
        for (int i = 0; i < 4096; ++i) {  // at most 4 GiB, long after the caller's limit
            char* block = static_cast<char*>(std::malloc(1 << 20));
            if (block == nullptr) break;
            std::memset(block, 1, 1 << 20);
            blocks.push_back(block);
        }
        Wait();
    } else if (word == "silent") {
        std::_Exit(0);
    } else if (word == "garbage") {
        WriteAll("this is not a reply");
    } else if (word == "half") {
        const std::string reply = TriangleReply();
        WriteAll(reply.substr(0, reply.size() / 2));
    } else if (word == "exit") {
        std::_Exit(3);
    } else if (word == "linger") {  // a whole reply, then no end
        WriteAll(TriangleReply());
        std::fclose(stdout);
        Wait();
    } else if (word == "refuse") {
        WriteAll(import::EncodeRefusal("no\tsuch\nthing\x01here"));
    } else {
        WriteAll(TriangleReply());
    }
    std::_Exit(0);
}
