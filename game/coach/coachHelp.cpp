// The coach's part of the help dialog.
#include "game/coach/coachHelp.h"

namespace coach {

namespace {
constexpr float kLineHeight = 30, kTextSize = PaytableBand::kTextSize;
// Under the keys: the tallest machine's rows and its return line at their least height.
constexpr float kPaytableHeight = 265;
}  // namespace

std::unique_ptr<PaytableBand> addCoachHelp(GraphicsBase& dialog, eng::Node& page, float x, float y,
                                           float width, int gameType, int bet, bool withPaytable) {
    for (const KeyHelp& k : kKeyboardHelp) {
        dialog.addBMLabel(x, y + kLineHeight / 2, k.keys, kTextSize, &page)
            ->setAnchorPoint({0, 0.5f});
        dialog.addBMLabel(x + width * 0.35f, y + kLineHeight / 2, k.action, kTextSize, &page)
            ->setAnchorPoint({0, 0.5f});
        y += kLineHeight;
    }
    if (!withPaytable) return nullptr;
    return std::make_unique<PaytableBand>(
        dialog, eng::Rect(x, y + kLineHeight / 2, width, kPaytableHeight), gameType, bet,
        static_cast<int>(page.getChildrenCount()) + 1, &page);
}

}  // namespace coach
