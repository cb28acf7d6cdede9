// Building helpers of the bonus screens.
#include "game/bonus/bonusLayout.h"

#include "engine/Director.h"

namespace bonusLayout {

// Turns picture-name patterns, text sizes and corner positions into what the bonus screens put on
// display, with no state kept between calls.
std::string withPrefix(const std::string& prefix, const char* pattern) {
    std::string s = pattern;
    if (s.rfind("%s", 0) == 0) s.replace(0, 2, prefix);
    return s;
}

// Text grows in step with the frame's width: a frame 960 wide with factor 1 gives 960 / 480 × 21 =
// 42.
float textSize(float factor) {
    return eng::Director::shared().getFrameSize().width / 480 * 21 * factor;
}

eng::RefPtr<eng::Label> addTextBox(GraphicsBase& screen, float x, float y, const std::string& text,
                                   float size, eng::Size box, eng::Color3B colour) {
    auto label = screen.addLabel(x, y, text, GraphicsBase::fontName, size);
    label->setFontSize(size);  // a text box takes the size as it is, not × 1.1
    label->setDimensions(box);
    label->setHorizontalAlignment(eng::TextHAlignment::Center);
    label->setVerticalAlignment(eng::TextVAlignment::Center);
    label->setColor(colour);
    return label;
}

// The corner is converted with the size already multiplied by scale, so a 100 × 50 item at scale
// 0.5 is placed as 50 × 25.
void placeScaled(const GraphicsBase& screen, eng::Node& item, float x, float y, float scale) {
    item.setScale(scale);
    const eng::Size s = item.getContentSize();
    item.setPosition(screen.cornerToEngine(x, y, s.width * scale, s.height * scale));
}

void setLive(eng::MenuItemImage& button, bool live) {
    constexpr uint8_t kDimmed = 110;
    button.setEnabled(live);
    button.setOpacity(live ? 255 : kDimmed);
}

}  // namespace bonusLayout
