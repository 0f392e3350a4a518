// fake-model-reader PATH MEMORY_BYTES SECONDS: stands in for sv-model-reader and fails the way
// the first word of the file asks, so that every way a reader can end is tried without waiting
// for Assimp to do it.
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "import/Reply.h"

namespace {

void WriteAll(const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = write(1, bytes.data() + done, bytes.size() - done);
        if (n <= 0) _exit(9);
        done += static_cast<std::size_t>(n);
    }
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

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) return 2;
    std::string word;
    std::ifstream(argv[1]) >> word;
    if (word == "crash") {
        signal(SIGSEGV, SIG_DFL);  // past any sanitizer's handler
        raise(SIGSEGV);
    } else if (word == "abort") {
        signal(SIGABRT, SIG_DFL);
        raise(SIGABRT);
    } else if (word == "hang") {
        for (;;) pause();
    } else if (word == "hog") {
        std::vector<char*> blocks;
        for (int i = 0; i < 4096; ++i) {  // at most 4 GiB, long after the caller's limit
            char* block = static_cast<char*>(std::malloc(1 << 20));
            if (block == nullptr) break;
            std::memset(block, 1, 1 << 20);
            blocks.push_back(block);
        }
        for (;;) pause();
    } else if (word == "silent") {
        _exit(0);
    } else if (word == "garbage") {
        WriteAll("this is not a reply");
    } else if (word == "half") {
        const std::string reply = TriangleReply();
        WriteAll(reply.substr(0, reply.size() / 2));
    } else if (word == "exit") {
        _exit(3);
    } else if (word == "linger") {  // a whole reply, then no end
        WriteAll(TriangleReply());
        close(1);
        for (;;) pause();
    } else if (word == "refuse") {
        WriteAll(import::EncodeRefusal("no\tsuch\nthing\x01here"));
    } else {
        WriteAll(TriangleReply());
    }
    _exit(0);
}
