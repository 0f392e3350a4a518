#include "demo/HelpPanel.h"

#include <algorithm>

#include "demo/GLWindow.h"
#include "demo/KeyTable.h"
#include "demo/Overlay.h"
#include "demo/OverlayPass.h"
#include "platform/SystemFont.h"

bool helpVisible = false;

namespace {

constexpr int kMargin = 20;   // between the window's edges and the panel
constexpr int kPadding = 12;  // between the panel's edges and the text
constexpr int kGap = 16;      // between the key column and the action column
constexpr int kRowHeight = platform::kOverlayFontPixelSize + 4;
constexpr std::size_t kMaxText = 63;
constexpr const char* kTitle = "Keys (F1 hides this help)";

}  // namespace

void DrawHelpPanel() {
    if (!helpVisible) return;
    const GLint w = mainWindow.width;
    const GLint h = mainWindow.height;
    int keyWidth = 0;
    for (const KeyBinding& binding : KeyBindings()) {
        keyWidth = std::max(keyWidth, OverlayTextWidth(binding.keys, kMaxText));
    }
    const int rows = static_cast<int>(KeyBindings().size()) + 1;  // and the title
    const int panelHeight = rows * kRowHeight + 2 * kPadding;
    // Centred when it fits, from the top otherwise.
    const int top = h - std::max(kMargin, (h - panelHeight) / 2);
    const int bottom = std::max(0, top - panelHeight);

    const OverlayPass pass(w, h);
    pass.Panel(kMargin, bottom, w - kMargin, top, 0.75f);
    const GLfloat left = static_cast<GLfloat>(kMargin + kPadding);
    const GLfloat actions = left + static_cast<GLfloat>(keyWidth + kGap);
    int row = 1;
    auto baseline = [&](int r) {
        return static_cast<GLfloat>(top - kPadding - r * kRowHeight + 4);
    };
    pass.Text(left, baseline(row++), kTitle, kMaxText);
    for (const KeyBinding& binding : KeyBindings()) {
        const GLfloat y = baseline(row++);
        // A raster position outside the window would drop the whole row anyway.
        if (y < 0.0f) break;
        pass.Text(left, y, binding.keys, kMaxText);
        pass.Text(actions, y, binding.action, kMaxText);
    }
}
