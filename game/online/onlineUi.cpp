/*
 * Builds the labels, captioned buttons, edit boxes and stretched pictures of the online screens. A
 * widget is created and set up, its corner position converted by the screen's cornerToEngine, and
 * then handed to the screen's place; a captioned button goes through the screen's addButton
 * instead. The widget is returned for the caller to keep, and captionOf later finds the label
 * inside a button.
 */
#include "game/online/onlineUi.h"

#include "engine/Director.h"
#include "engine/Sprite.h"

namespace onlineUi {

namespace {
// Set on the caption by addCaptionButton and looked up by captionOf, so no other child of such a
// button may carry it.
constexpr int kCaptionTag = 9001;

// By the screen's own rules, as its buttons and labels are placed: in the order of building,
// so a background added first stays under the controls added after it.
void put(GraphicsBase& screen, const eng::RefPtr<eng::Node>& node, eng::Node* target) {
    screen.place(node, target);
}
}  // namespace

float textSize(float factor) {
    // Text grows with the frame width: at factor 1 a frame 480 wide gives 21, one 960 wide gives
    // 42.
    return eng::Director::shared().getFrameSize().width / 480 * 21 * factor;
}

eng::RefPtr<eng::Label> addText(GraphicsBase& screen, float x, float y, float w, float h,
                                const std::string& text, float size, eng::Color3B color,
                                eng::TextHAlignment align, eng::Node* target) {
    auto label = eng::Label::create(text, kFont, size, eng::Size(w, h), align,
                                    eng::TextVAlignment::Center);
    label->setColor(color);
    label->setPosition(screen.cornerToEngine(x, y, w, h));
    put(screen, label, target);
    return label;
}

eng::RefPtr<eng::MenuItemImage> addCaptionButton(GraphicsBase& screen, float x, float y,
                                                 const ButtonPictures& pictures,
                                                 const std::string& caption, float size,
                                                 GraphicsBase::ButtonCallback callback,
                                                 eng::Node* target) {
    auto button = screen.addButton(x, y, pictures.normal, pictures.pressed, pictures.disabled,
                                   std::move(callback), target);
    eng::Size s = button->getContentSize();
    auto label = eng::Label::create(caption, kFont, size, s,
                                    eng::TextHAlignment::Center, eng::TextVAlignment::Center);
    label->setColor(eng::Color3B::black());
    // The caption is the button's child, so this position is in the button's own space, not the
    // screen's: a 200 by 60 button puts it at 100, 30.
    label->setPosition(s.width / 2, s.height / 2);
    label->setTag(kCaptionTag);
    button->addChild(label, 1);
    return button;
}

// Null for a null button, for one without a tagged child, and for a tagged child that is not a
// Label, so callers must check.
eng::Label* captionOf(eng::MenuItemImage* button) {
    return button ? dynamic_cast<eng::Label*>(button->getChildByTag(kCaptionTag)) : nullptr;
}

eng::RefPtr<eng::EditBox> addEditBox(GraphicsBase& screen, const EditBoxLayout& layout,
                                     eng::EditBoxDelegate* delegate, eng::Node* target) {
    auto box = eng::EditBox::create({layout.width, layout.height}, layout.picture);
    box->setFont(kFont, layout.fontSize);
    box->setFontColor(eng::Color3B::black());
    box->setPlaceholderFontColor(eng::Color3B::black());
    box->setPlaceHolder(layout.placeholder);
    box->setMaxLength(layout.maxLength);
    box->setReturnType(eng::KeyboardReturnType::Done);
    box->setInputFlag(layout.password ? eng::EditBoxInputFlag::Password
                                      : eng::EditBoxInputFlag::InitialCapsSentence);
    box->setDelegate(delegate);
    box->setPosition(screen.cornerToEngine(layout.x, layout.y, layout.width, layout.height));
    put(screen, box, target);
    return box;
}

eng::RefPtr<eng::Scale9Sprite> addScaled(GraphicsBase& screen, float x, float y, float w, float h,
                                         const std::string& picture, eng::Node* target) {
    auto s = eng::Scale9Sprite::create(picture);
    // The corners of a nine-part picture keep their size while the parts between them stretch to
    // fill w by h.
    s->setPreferredSize({w, h});
    s->setPosition(screen.cornerToEngine(x, y, w, h));
    put(screen, s, target);
    return s;
}

}  // namespace onlineUi
