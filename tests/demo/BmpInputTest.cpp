// Hostile BMP files through Texture::Load: each is refused with a line naming the file and the
// reason, the record is left untouched, and no storage is asked for that the file could not
// fill.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "scene/Texture.h"
#include "tests/support/AllocationProbe.h"
#include "tests/support/GLTest.h"

namespace {

using Bytes = std::vector<unsigned char>;

// Reading a file this small needs its bytes, SDL's bookkeeping and a message; a refused
// picture must not get as far as its pixel storage.
constexpr std::size_t kAllocationBound = 64 * 1024;

void Put16(Bytes& b, std::size_t at, std::uint32_t v) {
    b[at] = v & 0xFF;
    b[at + 1] = (v >> 8) & 0xFF;
}
void Put32(Bytes& b, std::size_t at, std::uint32_t v) {
    Put16(b, at, v & 0xFFFF);
    Put16(b, at + 2, v >> 16);
}

// A BMP with a 40-byte info header whose every field can be set to a lie.
struct BmpFile {
    std::int32_t width = 4;
    std::int32_t height = 4;
    std::uint32_t bits = 24;
    std::uint32_t compression = 0;
    std::uint32_t infoSize = 40;
    std::uint32_t coloursUsed = 0;     // the header's count; 0 means all 2^bits
    std::uint32_t paletteEntries = 0;  // entries really written
    std::int64_t dataOffset = -1;      // -1: right after the palette
    Bytes rows = Bytes(4 * 12, 0x7F);  // 4 x 4 grey, 24-bit rows need no padding

    Bytes Write() const {
        Bytes b(54, 0);
        b[0] = 'B';
        b[1] = 'M';
        Put32(b, 14, infoSize);
        Put32(b, 18, std::uint32_t(width));
        Put32(b, 22, std::uint32_t(height));
        Put16(b, 26, 1);
        Put16(b, 28, bits);
        Put32(b, 30, compression);
        Put32(b, 46, coloursUsed);
        for (std::uint32_t i = 0; i < paletteEntries; ++i) {
            const unsigned char entry[4] = {static_cast<unsigned char>(10 * i), 200, 100, 0};
            b.insert(b.end(), entry, entry + 4);
        }
        Put32(b, 10, dataOffset >= 0 ? std::uint32_t(dataOffset) : std::uint32_t(b.size()));
        b.insert(b.end(), rows.begin(), rows.end());
        Put32(b, 2, std::uint32_t(b.size()));
        return b;
    }
};

// 4 x 4 pixels of 8 bits over a palette of two colours, rows of the given index.
BmpFile Palette8(unsigned char index) {
    BmpFile f;
    f.bits = 8;
    f.coloursUsed = 2;
    f.paletteEntries = 2;
    f.rows = Bytes(16, index);
    return f;
}

// The same run-length coded: per row a run of four, then end of line; end of picture last.
BmpFile Rle8(unsigned char index) {
    BmpFile f = Palette8(index);
    f.compression = 1;
    f.rows = {4, index, 0, 0, 4, index, 0, 0, 4, index, 0, 0, 4, index, 0, 1};
    return f;
}

BmpFile Rle4(unsigned char index) {
    BmpFile f = Rle8(static_cast<unsigned char>(index << 4 | index));
    f.bits = 4;
    f.compression = 2;
    return f;
}

template <typename Change>
BmpFile With(BmpFile f, Change change) {
    change(f);
    return f;
}

struct Outcome {
    bool loaded;
    std::uint32_t name;
    std::string said;
    std::size_t largestAllocation;
};

class BmpInputTest : public testsupport::GLTest {
protected:
    Outcome LoadFile(const Bytes& bytes) {
        const std::string path = testsupport::TempPath("hostile.bmp");
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        Texture texture{};
        testing::internal::CaptureStderr();
        robusttest::ArmAllocationProbe();
        const bool loaded = texture.Load(path.c_str(), true, 3);
        const std::size_t largest = robusttest::DisarmAllocationProbe();
        return {loaded, texture.name, testing::internal::GetCapturedStderr(), largest};
    }

    void ExpectRefused(const std::string& what, const Bytes& bytes, const std::string& reason) {
        const Outcome o = LoadFile(bytes);
        EXPECT_FALSE(o.loaded) << what;
        EXPECT_EQ(o.name, 0u) << what;
        EXPECT_NE(o.said.find("hostile.bmp: " + reason), std::string::npos)
            << what << ": said \"" << o.said << "\"";
        EXPECT_LE(o.largestAllocation, kAllocationBound) << what;
    }
};

// The writer's good files load, so each refusal below is down to its one lie; and the probe
// sees the pixel storage of a picture that is accepted.
TEST_F(BmpInputTest, TheWritersHonestFilesLoad) {
    for (const BmpFile& f : {BmpFile{}, Palette8(1), Rle8(1), Rle4(1)}) {
        const Outcome o = LoadFile(f.Write());
        EXPECT_TRUE(o.loaded) << "bits " << f.bits << " compression " << f.compression << ": "
                              << o.said;
        EXPECT_NE(o.name, 0u);
    }
    BmpFile large;
    large.width = large.height = 128;
    large.rows = Bytes(128 * 128 * 3, 0x40);
    const Outcome o = LoadFile(large.Write());
    EXPECT_TRUE(o.loaded) << o.said;
    EXPECT_GE(o.largestAllocation, std::size_t(128 * 128 * 3));
}

TEST_F(BmpInputTest, EveryTruncationIsRefused) {
    const Bytes whole = BmpFile{}.Write();
    for (std::size_t length = 0; length < whole.size(); ++length) {
        const char* reason = length < 2    ? "not a BMP picture"
                             : length < 54 ? "BMP header is cut short"
                                           : "file ends before the picture's rows";
        ExpectRefused("cut to " + std::to_string(length) + " bytes",
                      Bytes(whole.begin(), whole.begin() + long(length)), reason);
    }
}

TEST_F(BmpInputTest, LyingHeadersAreRefusedBeforeAnyPixelStorage) {
    struct Case {
        const char* what;
        BmpFile file;
        const char* reason;
    };
    const Case cases[] = {
        {"100000 x 100000", With(BmpFile{}, [](BmpFile& f) { f.width = f.height = 100000; }),
         "picture of 100000 x 100000 pixels is too large"},
        {"area beyond 32 bits", With(BmpFile{}, [](BmpFile& f) { f.width = f.height = 65536; }),
         "picture of 65536 x 65536 pixels is too large"},
        {"height -2^31", With(BmpFile{}, [](BmpFile& f) { f.height = INT32_MIN; }),
         "picture of 4 x 2147483648 pixels is too large"},
        {"negative width", With(BmpFile{}, [](BmpFile& f) { f.width = -4; }),
         "picture has no pixels"},
        {"zero width", With(BmpFile{}, [](BmpFile& f) { f.width = 0; }), "picture has no pixels"},
        {"zero height", With(BmpFile{}, [](BmpFile& f) { f.height = 0; }), "picture has no pixels"},
        {"info header of no known size", With(BmpFile{}, [](BmpFile& f) { f.infoSize = 20; }),
         "BMP info header of 20 bytes is of no known kind"},
        {"info header longer than the file",
         With(BmpFile{}, [](BmpFile& f) { f.infoSize = 0x7FFFFFFF; }), "BMP header is cut short"},
        {"13 bits per pixel", With(BmpFile{}, [](BmpFile& f) { f.bits = 13; }),
         "BMP pictures of 13 bits per pixel are not supported"},
        {"JPEG inside", With(BmpFile{}, [](BmpFile& f) { f.compression = 4; }),
         "JPEG-compressed BMP pictures are not supported"},
        {"PNG inside", With(BmpFile{}, [](BmpFile& f) { f.compression = 5; }),
         "PNG-compressed BMP pictures are not supported"},
        {"unknown compression", With(BmpFile{}, [](BmpFile& f) { f.compression = 0x7FFFFFFF; }),
         "unknown BMP compression 2147483647"},
        {"RLE8 of 24-bit pixels", With(BmpFile{}, [](BmpFile& f) { f.compression = 1; }),
         "RLE8 compression with 24-bit pixels"},
        {"plain index past the palette", Palette8(5), "A BMP image contains a pixel with a color"},
        {"RLE8 index past the palette", Rle8(9), "pixel of colour 9, outside the palette of 2"},
        {"RLE4 index past the palette", Rle4(9), "pixel of colour 9, outside the palette of 2"},
        {"palette count larger than the file",
         With(Palette8(1), [](BmpFile& f) { f.coloursUsed = 256; }),
         "palette of 256 colours runs past the end of the file"},
        // SDL reads a count the pixels cannot index as a whole palette of 2^bits.
        {"palette count beyond the pixel size",
         With(Palette8(1), [](BmpFile& f) { f.coloursUsed = 0x10000000; }),
         "palette of 256 colours runs past the end of the file"},
        {"pixel data offset beyond the file",
         With(BmpFile{}, [](BmpFile& f) { f.dataOffset = 1 << 20; }),
         "pixel data would begin at byte 1048576, past the end of the file"},
        {"RLE data offset beyond the file", With(Rle8(1), [](BmpFile& f) { f.dataOffset = 4096; }),
         "pixel data would begin at byte 4096, past the end of the file"},
    };
    for (const Case& c : cases) ExpectRefused(c.what, c.file.Write(), c.reason);
}

}  // namespace
