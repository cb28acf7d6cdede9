// Text buttons: hit-tested on their drawn box.
#include "game/coach/TextButton.h"

#include "engine/Input.h"

namespace coach {

// Makes a text label tappable by checking each touch against its drawn box, at the start and again
// at the end.
TextButton::TextButton(GraphicsBase& screen, const std::string& text, std::function<void()> tap)
    : eng::BMFontLabel(text, GraphicsBase::fontName), screen_(screen), tap_(std::move(tap)) {
    setTouchEnabled(true);
}

bool TextButton::hit(const eng::Touch& t) const {
    // The touch location and the box are both in world coordinates, so no conversion is needed.
    return isVisible() && worldBoundingBox().contains(t.location);
}

bool TextButton::onTouchBegan(const eng::Touch& t) {
    return hit(t) && !screen_.isDialogOpen();
}

void TextButton::onTouchEnded(const eng::Touch& t) {
    // Checked again because the finger may have slid off or a dialog may have opened since the
    // touch began.
    if (hit(t) && !screen_.isDialogOpen() && tap_) tap_();
}

eng::RefPtr<TextButton> addTextButton(GraphicsBase& screen, float x, float y,
                                      const std::string& text, float size,
                                      std::function<void()> tap) {
    auto button = eng::make<TextButton>(screen, text, std::move(tap));
    button->setScale(size / 35);
    button->setPosition(screen.pointToEngine(x, y));
    // An order above the number of children tends to draw later additions in front.
    screen.addChild(button, static_cast<int>(screen.getChildrenCount()) + 1);
    return button;
}

}  // namespace coach
