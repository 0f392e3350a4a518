// The reply from the reader process: what a whole reply gives back, and every way a cut or
// corrupted one is turned away before anything reaches a mesh.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>

#include "import/Reply.h"
#include "tests/mesh/MeshTestUtil.h"

namespace {

using import::DecodeReply;
using import::ReplyKind;

// 0 - 2   two triangles, the second on vertices 1, 3, 2
// | / |
// 1 - 3
import::FlatModel TwoTriangles(){import::FlatModel model;
// Only the positions and one texture coordinate are set by hand; the other vertex fields keep what
// Vertex starts with.
model.vertices.resize(4);
model.vertices[1].position.Set(0, -1, 0);
model.vertices[2].position.Set(1, 0, 0);
model.vertices[3].position.Set(1, -1, 0);
// A value other than zero, so a texture coordinate lost on the way shows in the comparison.
model.vertices[3].texCoord[0] = 0.5f;
model.faces = {{0, 1, 2}, {2, 1, 3}};
model.colour = Colour{0.25f, 0.5f, 0.75f, 1.0f};
model.ownColour = true;
// 2 and 7 differ from each other and from zero, so counts that are swapped or left out cannot
// pass.
model.meshes = 2;
model.skippedFaces = 7;
return model;
}  // namespace

TEST(ReplyTest, WholeReplyGivesTheModelBack) {
    const import::FlatModel sent = TwoTriangles();
    import::FlatModel got;
    std::string reason;
    // An assertion, because comparing the fields means nothing once decoding has failed; the
    // reason is printed with it.
    ASSERT_EQ(DecodeReply(import::EncodeModel(sent), got, reason), ReplyKind::kModel) << reason;
    EXPECT_TRUE(meshtest::SameArray(got.vertices, sent.vertices));
    EXPECT_TRUE(meshtest::SameArray(got.faces, sent.faces));
    EXPECT_TRUE(meshtest::SameBytes(&got.colour, &sent.colour, sizeof(Colour)));
    EXPECT_TRUE(got.ownColour);
    EXPECT_EQ(got.meshes, 2u);
    EXPECT_EQ(got.skippedFaces, 7u);
}

TEST(ReplyTest, CutOrLongerRepliesAreBroken) {
    const std::string reply = import::EncodeModel(TwoTriangles());
    // Runs over every proper prefix, from the empty string to the reply short of its last byte;
    // the whole reply is left out because it decodes.
    for (std::size_t n = 0; n < reply.size(); ++n) {
        import::FlatModel got;
        std::string reason;
        EXPECT_EQ(DecodeReply(reply.substr(0, n), got, reason), ReplyKind::kBroken) << n;
        // rfind with position 0 can match only at the start, so this tests for a prefix. What
        // follows it depends on where the cut fell.
        EXPECT_EQ(reason.rfind("the reader sent a broken reply: ", 0), 0u) << reason;
        EXPECT_TRUE(got.vertices.empty() && got.faces.empty());
    }
    import::FlatModel got;
    std::string reason;
    // One byte too many is refused like one too few: the length has to match the counts exactly.
    EXPECT_EQ(DecodeReply(reply + '\0', got, reason), ReplyKind::kBroken);
}

TEST(ReplyTest, CorruptedFieldsAreBroken) {
    // Offsets after the 8-byte magic and the 4-byte kind: counts of vertices, faces, meshes,
    // the colour flag, skipped faces (8 bytes), the colour, then the records.
    constexpr std::size_t kHeader = 12;
    // 12 + 16 + 8 + 16 = 52, where the first vertex record starts.
    constexpr std::size_t kRecords = kHeader + 4 * 4 + 8 + 16;
    // The type of the value decides how many bytes are overwritten, so counts are passed as 3u and
    // colours as 1.5f, four bytes each. memcpy also works at offsets that are not aligned.
    auto put = [](std::string& reply, std::size_t at, auto value) {
        std::memcpy(reply.data() + at, &value, sizeof value);
    };
    const float nan = std::nanf("");
    struct Case {
        const char* name;
        std::function<void(std::string&)> corrupt;
        const char* reason;
    };
    // Each entry breaks one field of a good reply and names the reason expected. 800,000,000 faces
    // disagree with the length too, yet the bound is the reason given, so it is checked first. In
    // a vertex record the texture coordinate is at offset 0 and the position at 20; the bad index
    // is the third of the second face.
    const Case cases[] = {
        {"face count beyond the records", [&](std::string& r) { put(r, kHeader + 4, 3u); },
         "length differs from its counts"},
        {"face count past the matcher's bound",
         [&](std::string& r) { put(r, kHeader + 4, 800'000'000u); },
         "more faces than a mesh can hold"},
        {"colour flag 2", [&](std::string& r) { put(r, kHeader + 12, 2u); }, "bad colour flag"},
        {"colour above 1", [&](std::string& r) { put(r, kHeader + 24, 1.5f); },
         "colour outside 0 to 1"},
        {"colour not a number", [&](std::string& r) { put(r, kHeader + 28, nan); },
         "colour outside 0 to 1"},
        {"position not a number",
         [&](std::string& r) { put(r, kRecords + sizeof(Vertex) + 20, nan); },
         "a number that is not finite"},
        {"infinite texture coordinate", [&](std::string& r) { put(r, kRecords, INFINITY); },
         "a number that is not finite"},
        {"face on vertex 4 of 4",
         [&](std::string& r) { put(r, kRecords + 4 * sizeof(Vertex) + 12 + 8, 4u); },
         "a face names a vertex it did not send"},
        {"unknown kind", [&](std::string& r) { put(r, 8, 3u); }, "unknown reply kind"},
        {"wrong magic", [&](std::string& r) { r[0] = 's'; }, "no reply header"},
    };
    for (const Case& c : cases) {
        // Encoded afresh, so one case's damage never carries into the next.
        std::string reply = import::EncodeModel(TwoTriangles());
        c.corrupt(reply);
        import::FlatModel got;
        std::string reason;
        EXPECT_EQ(DecodeReply(reply, got, reason), ReplyKind::kBroken) << c.name;
        EXPECT_EQ(reason, std::string("the reader sent a broken reply: ") + c.reason) << c.name;
    }
}

TEST(ReplyTest, RefusalIsOnePrintableLine) {
    import::FlatModel got;
    std::string reason;
    const std::string longReason(1000, 'x');
    // Tab, carriage return and line feed each become a space, which leaves two before "here"; the
    // delete character and the space at the end are gone.
    ASSERT_EQ(DecodeReply(import::EncodeRefusal("bad\tfile\r\nhere\x7f "), got, reason),
              ReplyKind::kRefusal);
    EXPECT_EQ(reason, "bad file  here");
    ASSERT_EQ(DecodeReply(import::EncodeRefusal(longReason), got, reason), ReplyKind::kRefusal);
    // The 1,000 characters are cut to kMaxReason, and the earlier reason is replaced, not added
    // to.
    EXPECT_EQ(reason, std::string(import::kMaxReason, 'x'));

    std::string cut = import::EncodeRefusal("no triangles");
    // A refusal short of one byte must count as broken, not as a refusal with a shorter text.
    cut.pop_back();
    EXPECT_EQ(DecodeReply(cut, got, reason), ReplyKind::kBroken);
}

}  // namespace
