// The key table against what the controls really handle, the README's controls table against
// the key table, and the help panel that lists it.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "demo/Composition.h"
#include "demo/GLWindow.h"
#include "demo/HelpPanel.h"
#include "demo/KeyTable.h"
#include "demo/Overlay.h"
#include "demo/RenderOptions.h"
#include "platform/Keys.h"
#include "platform/SystemFont.h"
#include "tests/demo/DemoFixture.h"

namespace {

namespace keys = platform::keys;
using demotest::DemoTest;

// The help panel needs the demonstration's own window to fit.
class KeyTableTest : public DemoTest {
protected:
    KeyTableTest() : DemoTest(700, 500) {}
};

struct CameraState {
    Matrix4 free, top;
    float freePitch, topPitch;
    bool operator==(const CameraState& o) const {
        return std::memcmp(free.m, o.free.m, sizeof free.m) == 0 &&
               std::memcmp(top.m, o.top.m, sizeof top.m) == 0 && freePitch == o.freePitch &&
               topPitch == o.topPitch;
    }
};
CameraState Cameras() {
    return {freeCamera.matrix, topCamera.matrix, freeCamera.pitch, topCamera.pitch};
}

std::set<int> TableCodes() {
    std::set<int> codes;
    for (const KeyBinding& binding : KeyBindings()) {
        for (int code : binding.codes) {
            if (code != 0) codes.insert(code);
        }
    }
    return codes;
}

// Every virtual key pressed in turn through the window procedure: the controls handle it when
// the frame consumes it (a toggle) or it moves or turns a camera (a held key; the cameras are
// tilted first so that levelling shows).
TEST_F(KeyTableTest, EveryKeyTheControlsHandleIsInTheTable) {
    std::set<int> handled;
    for (int key = 1; key < 256; ++key) {
        if (key == keys::Escape) continue;  // the window procedure quits on it
        freeCamera.pitch = 5.0f;
        topCamera.pitch = 5.0f;
        const CameraState before = Cameras();
        PressKey(key);
        Frame();
        const bool consumed = keyStates[key] == 0;
        ReleaseKey(key);
        if (consumed || !(Cameras() == before)) handled.insert(key);
    }
    if (!renderOptions.mouseLook) {  // M was among them: hide the cursor again
        PressKey('M');
        Frame();
    }
    std::set<int> table = TableCodes();
    EXPECT_EQ(table.erase(keys::Escape), 1u);
    EXPECT_EQ(handled, table);
}

std::vector<std::string> SplitKeys(const std::string& cell) {
    std::vector<std::string> names;
    std::size_t start = 0;
    for (;;) {
        const std::size_t slash = cell.find(" / ", start);
        names.push_back(cell.substr(start, slash - start));
        if (slash == std::string::npos) return names;
        start = slash + 3;
    }
}

std::string Trim(const std::string& s) {
    const std::size_t first = s.find_first_not_of(' ');
    if (first == std::string::npos) return "";
    return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

TEST(ReadmeTest, ControlsTableListsTheKeysOfTheKeyTable) {
    std::ifstream readme(std::string(SV_SOURCE_DIR) + "/README.md");
    ASSERT_TRUE(readme) << SV_SOURCE_DIR;
    std::string line;
    while (std::getline(readme, line) && line != "## Controls") {
    }
    ASSERT_EQ(line, "## Controls");
    std::multiset<std::string> listed;
    bool inTable = false;
    while (std::getline(readme, line)) {
        if (line.rfind("|", 0) != 0) {
            if (inTable) break;
            continue;
        }
        inTable = true;
        const std::string cell = Trim(line.substr(1, line.find('|', 1) - 1));
        if (cell == "Key" || cell.rfind("---", 0) == 0) continue;
        for (const std::string& name : SplitKeys(cell)) listed.insert(name);
    }
    std::multiset<std::string> table;
    for (const KeyBinding& binding : KeyBindings()) {
        for (const std::string& name : SplitKeys(binding.keys)) table.insert(name);
    }
    EXPECT_EQ(listed, table);
}

// Rows of the panel: runs of pixel rows holding the text colour between its edges.
struct Band {
    int top = 0;
    int bottom = 0;
    std::vector<int> inkColumns;
};

TEST_F(KeyTableTest, HelpPanelShowsATitleAndOneRowPerEntryInTwoColumns) {
    platform::BitmapFont font;
    ASSERT_TRUE(platform::LoadBitmapFont(platform::kOverlayFontPixelSize, font));
    overlayVisible = false;
    PressKey(keys::F1);
    Frame();
    ASSERT_TRUE(helpVisible);
    DrawHelpPanel();
    const std::vector<std::uint8_t> rgb = ReadRGB();

    std::vector<Band> bands;
    bool inBand = false;
    for (int y = height_ - 1; y >= 0; --y) {
        std::vector<int> ink;
        for (int x = 20; x < width_ - 20; ++x) {
            const std::uint8_t* p = &rgb[(std::size_t(y) * width_ + x) * 3];
            if (p[0] >= 225 && p[1] >= 225 && p[2] >= 225) ink.push_back(x);
        }
        if (ink.empty()) {
            inBand = false;
            continue;
        }
        if (!inBand) bands.push_back(Band{y, y, {}});
        inBand = true;
        bands.back().bottom = y;
        bands.back().inkColumns.insert(bands.back().inkColumns.end(), ink.begin(), ink.end());
    }
    ASSERT_EQ(bands.size(), KeyBindings().size() + 1);

    // The actions stand right of the widest key names, in every row.
    float widest = 0;
    for (const KeyBinding& binding : KeyBindings()) {
        float width = 0;
        for (const char* c = binding.keys; *c != '\0'; ++c) width += font.Glyph(*c).advance;
        widest = std::max(widest, width);
    }
    int left = width_;
    for (std::size_t row = 1; row < bands.size(); ++row) {
        left = std::min(
            left, *std::min_element(bands[row].inkColumns.begin(), bands[row].inkColumns.end()));
    }
    for (std::size_t row = 1; row < bands.size(); ++row) {
        SCOPED_TRACE(KeyBindings()[row - 1].keys);
        int keysInk = 0, actionInk = 0;
        for (int x : bands[row].inkColumns) {
            keysInk += x < left + widest;
            actionInk += x > left + widest + 4;
        }
        EXPECT_GT(keysInk, 0);
        EXPECT_GT(actionInk, 0);
    }

    PressKey(keys::F1);
    Frame();
    const std::vector<std::uint8_t> scene = ReadRGB();
    DrawHelpPanel();
    EXPECT_EQ(ReadRGB(), scene) << "F1 again hides it";
}

}  // namespace
