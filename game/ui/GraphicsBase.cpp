#include "game/ui/GraphicsBase.h"

#include <algorithm>
#include <cmath>

#include "engine/Action.h"
#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/Texture.h"

using namespace eng;

std::string GraphicsBase::fontName = "fonts/font.fnt";
std::string GraphicsBase::digitFontName = "fonts/font1.fnt";
// A plain pointer that owns nothing; the destructor clears it if it still points at the screen
// being destroyed.
GraphicsBase* GraphicsBase::scoreCallBack = nullptr;

void GraphicsBase::resetClassValues() {
    fontName = "fonts/font.fnt";
    digitFontName = "fonts/font1.fnt";
    scoreCallBack = nullptr;
}

namespace {
// The font names a text label takes as they are given, and the pack's file each one draws
// with; any other name draws with fontName.
struct LabelFont {
    const char* name;
    const char* file;
};
// Names must match exactly: "Arial Bold" draws with fonts/sansbold.ttf, while "Arial" falls back
// to fontName.
constexpr LabelFont kLabelFonts[] = {
    {"fonts/advertregular.ttf", "fonts/advertregular.ttf"},
    {"Arial Bold", "fonts/sansbold.ttf"},
};
// A size of 35 draws a bitmap font at its own size (800 / 480 × 21).
constexpr float kBMFontUnit = 35.0f;
// Names the per-frame timer, so that countStep can stop it from inside its own call.
const char* const kCountKey = "updateLabelText";
}  // namespace

GraphicsBase::GraphicsBase() = default;

GraphicsBase::~GraphicsBase() {
    // A destroyed screen must not stay the receiver of score updates.
    if (scoreCallBack == this) scoreCallBack = nullptr;
    // Let go before the unused textures are dropped, so that this handle does not keep a label
    // alive through the clean-up.
    countingLabel.reset();
    TextureCache::shared().removeUnusedTextures();
}

// Also resets the dialog state and the drawing order, so it belongs before the first widget and
// before openDialog; run later, it would cut a dialog's link to its screen.
bool GraphicsBase::initBase() {
    if (!Layer::init()) return false;
    setKeypadEnabled(true);
    zCounter = 0;
    dialogsOver.clear();
    flagSetByHand = false;
    parent = nullptr;
    Director& d = Director::shared();
    visibleSize = d.getVisibleSize();
    origin = d.getVisibleOrigin();
    areaWidthExact = visibleSize.width;
    areaHeightExact = visibleSize.height;
    areaWidth = static_cast<int>(areaWidthExact);
    areaHeight = static_cast<int>(areaHeightExact);
    // The whole-number size over the exact one, so at most a hair below 1: a width of 800.5 gives
    // 800 / 800.5, about 0.9994.
    scaleXFactor = static_cast<float>(areaWidth) / areaWidthExact;
    scaleYFactor = static_cast<float>(areaHeight) / areaHeightExact;
    return true;
}

// Runs the screen version first for the origin, the key input and the reset, then replaces the
// area with the dialog's own size.
bool GraphicsBase::initBase(float width, float height) {
    if (!initBase()) return false;
    areaWidthExact = width;
    areaHeightExact = height;
    areaWidth = static_cast<int>(width);
    areaHeight = static_cast<int>(height);
    // An area of zero width or height keeps a factor of 1 instead of dividing by zero.
    scaleXFactor = width > 0 ? static_cast<float>(areaWidth) / width : 1;
    scaleYFactor = height > 0 ? static_cast<float>(areaHeight) / height : 1;
    setContentSize({width, height});
    setAnchorPoint({0, 0});
    return true;
}

// Engine positions name an item's centre and count y upwards, so half the size is added and y is
// taken from the area's height. With origin 0, factors of 1 and a height of 1280, a 130 × 190 card
// at (55, 280) lands at (120, 905).
Vec2 GraphicsBase::cornerToEngine(float x, float y, float w, float h) const {
    return {origin.x + (x + w / 2) * scaleXFactor,
            origin.y + areaHeightExact - (y + h / 2) * scaleYFactor};
}

Vec2 GraphicsBase::pointToEngine(float x, float y) const {
    return {origin.x + x * scaleXFactor, origin.y + areaHeightExact - y * scaleYFactor};
}

void GraphicsBase::place(const RefPtr<Node>& item, Node* target) {
    if (target) {
        // The target's own child count sets the order here, so zCounter does not advance and this
        // layer's stacking is unaffected.
        target->addChild(item, static_cast<int>(target->getChildrenCount()) + 1);
    } else {
        addChild(item, zCounter++);
    }
}

RefPtr<Sprite> GraphicsBase::addGraphics(float x, float y, const std::string& picture,
                                         Node* target) {
    auto s = Sprite::create(picture);
    s->setScaleX(scaleXFactor);
    s->setScaleY(scaleYFactor);
    // The size before scaling is what cornerToEngine expects, since it applies the factors itself.
    Size size = s->getContentSize();
    s->setPosition(cornerToEngine(x, y, size.width, size.height));
    place(s, target);
    return s;
}

RefPtr<MenuItemImage> GraphicsBase::addButton(float x, float y, const std::string& normal,
                                              const std::string& pressed,
                                              const std::string& disabled, ButtonCallback callback,
                                              Node* target) {
    // Missing pictures fall back in a chain: pressed to normal, then disabled to whatever pressed
    // became. With only "star.png" given, all three are "star.png".
    std::string p = pressed.empty() ? normal : pressed;
    std::string dis = disabled.empty() ? p : disabled;
    // The guard reads this screen's flag when pressed, not when built.
    auto guarded = [this, cb = std::move(callback)](Ref* sender) {
        // The test for an empty callback matters because calling an empty std::function throws.
        if (isDialogOpen() || !cb) return;
        cb(sender);
    };
    auto button = MenuItemImage::create(normal, p, dis, guarded);
    Size size = button->getContentSize();
    button->setScaleX(scaleXFactor);
    button->setScaleY(scaleYFactor);
    button->setPosition(cornerToEngine(x, y, size.width, size.height));
    auto menu = Menu::create();
    // With the menu at (0, 0), the button's position inside it is also its position on the layer.
    menu->setPosition(0, 0);
    menu->addChild(button);
    place(menu, target);
    return button;
}

RefPtr<Label> GraphicsBase::addLabel(float x, float y, const std::string& text,
                                     const std::string& font, float size, Node* target) {
    std::string chosen = fontName;
    for (const LabelFont& f : kLabelFonts)
        if (font == f.name) chosen = f.file;
    // Text labels are drawn a tenth larger than asked: a size of 20 becomes 22.
    auto label = Label::create(text, chosen, size * 1.1f, Size(), TextHAlignment::Center,
                               TextVAlignment::Top);
    label->setPosition(pointToEngine(x, y));
    place(label, target);
    return label;
}

RefPtr<Label> GraphicsBase::addLabel(float x, float y, const std::string& text, float size,
                                     Node* target) {
    return addLabel(x, y, text, fontName, size, target);
}

RefPtr<BMFontLabel> GraphicsBase::makeBMLabel(float x, float y, const std::string& text, float size,
                                              const std::string& font, Node* target) {
    auto label = BMFontLabel::create(text, font, TextHAlignment::Left);
    // Bitmap fonts are sized by scaling, so 49 gives a scale of 1.4 and 17 gives about 0.49.
    label->setScale(size / kBMFontUnit);
    label->setPosition(pointToEngine(x, y));
    place(label, target);
    return label;
}

RefPtr<BMFontLabel> GraphicsBase::addBMLabel(float x, float y, const std::string& text, float size,
                                             Node* target) {
    return makeBMLabel(x, y, text, size, fontName, target);
}

RefPtr<BMFontLabel> GraphicsBase::addBMDigitLabel(float x, float y, const std::string& text,
                                                  float size, Node* target) {
    return makeBMLabel(x, y, text, size, digitFontName, target);
}

void GraphicsBase::floatAway(const RefPtr<Node>& item, float rise, float seconds) {
    // The removal is the last step of the sequence, so stopping the item's actions midway would
    // leave it on the screen.
    item->runAction(Sequence::create({MoveBy::create(seconds, {0, rise}), RemoveSelf::create()}));
}

RefPtr<Label> GraphicsBase::showMessageBubble(float x, float y, const std::string& text, float size,
                                              float rise) {
    auto label = addLabel(x, y, text, fontName, size);
    label->setColor(Color3B::white());
    // This variant travels 50 further than asked: a rise of 100 moves the text up by 150 in three
    // seconds. The bitmap-font variants use the rise as given.
    floatAway(label, rise + 50, 3.0f);
    return label;
}

void GraphicsBase::showMessageBubbleBM(float x, float y, const std::string& text, float size,
                                       float rise) {
    floatAway(addBMLabel(x, y, text, size), rise, 1.4f);
}

void GraphicsBase::showMessageBubbleBMLong(float x, float y, const std::string& text, float size,
                                           float rise) {
    floatAway(addBMLabel(x, y, text, size), rise, 5.0f);
}

void GraphicsBase::openDialog(GraphicsBase* dialog) {
    if (!dialog) return;
    RefPtr<GraphicsBase> keep(dialog);
    dialog->setAnchorPoint({0.5f, 0.5f});
    int halfW = areaWidth / 2, halfH = areaHeight / 2;
    int dialogHalfW = dialog->areaWidth / 2, dialogHalfH = dialog->areaHeight / 2;
    // Halves are taken in whole numbers: a 601-wide dialog on an 800-wide screen is placed at 400
    // - 300 = 100.
    dialog->setPosition(static_cast<float>(halfW - dialogHalfW),
                        static_cast<float>(halfH - dialogHalfH));
    dialog->parent = this;
    // The list alone does not block the screen; isDialogOpen also wants the dialog to be a child,
    // which the next call makes it.
    dialogsOver.push_back(keep);
    addChild(keep, static_cast<int>(getChildrenCount()) + 1);
    dialog->setScale(0.1f);
    // Grows past full size to 1.2 and settles back to 1, in 0.3 seconds altogether.
    dialog->runAction(Sequence::create({ScaleTo::create(0.2f, 1.2f), ScaleTo::create(0.1f, 1.0f)}));
}

void GraphicsBase::removeDialogZoomed(GraphicsBase* dialog) {
    if (!dialog) return;
    // Done before the zoom starts, so the screen below takes presses again while the dialog is
    // still shrinking.
    dialog->releaseParent();
    // A dialog closed while still zooming in would otherwise have two actions setting its scale.
    dialog->stopAllActions();
    dialog->runAction(Sequence::create({ScaleTo::create(0.3f, 0.1f), RemoveSelf::create()}));
}

bool GraphicsBase::isDialogOpen() const {
    if (flagSetByHand) return true;
    // A dialog removed from the tree without releasing the screen no longer stands over it.
    return std::any_of(dialogsOver.begin(), dialogsOver.end(),
                       [this](const RefPtr<GraphicsBase>& d) { return d->getParent() == this; });
}

void GraphicsBase::setDialogOpen(bool open) {
    flagSetByHand = open;
    // Setting true leaves the list alone; only false empties it, and a dialog still visible then
    // no longer blocks the buttons.
    if (!open) dialogsOver.clear();
}

// Takes the dialog off its screen's list but keeps parent, so getDialogParent still answers
// afterwards. A second call finds no entry of its own to remove.
void GraphicsBase::releaseParent() {
    if (!parent) return;
    auto& held = parent->dialogsOver;
    // Dialogs that left the tree go too, so the list stays as short as the dialogs shown.
    std::erase_if(held, [this, p = parent](const RefPtr<GraphicsBase>& d) {
        return d.get() == this || d->getParent() != p;
    });
}

void GraphicsBase::buttonElasticEffect(const std::vector<Node*>& nodes) {
    // Half the window plus 50: a window 800 wide gives 450. Entries at even positions start that
    // far to the right of their place, those at odd positions to the left.
    int d = static_cast<int>(Director::shared().getWinSize().width * 0.5f + 50);
    for (std::size_t i = 0; i < nodes.size() && nodes[i]; ++i) {
        Node* n = nodes[i];
        // The current position is taken as the destination, so the nodes must already stand in
        // their final places; a call during a running fly-in would make a halfway point their
        // home.
        Vec2 home = n->getPosition();
        float shift = (i % 2 == 0) ? static_cast<float>(d) : -static_cast<float>(d);
        n->setPosition(home.x + shift, home.y);
        n->runAction(EaseElasticOut::create(MoveTo::create(5.0f, home), 0.35f));
    }
}

void GraphicsBase::updateLabelText(BMFontLabel* label, double target, int steps) {
    if (!label || steps <= 0) return;
    // A new count takes over from one still running; the earlier label stays at the number it had
    // reached.
    countingLabel = label;
    countTarget = target;
    countStepsLeft = steps;
    double start = std::trunc(String(label->getString()).doubleValue());
    countStepSize = (target - start) / steps;
    // Equal numbers leave the text as it is and start no timer.
    if (target == start) return;
    // The first step is taken at once. From 100 to 200 in 3 steps the label shows 133 now, then
    // 167 and 200 on later frames; with 1 step it shows the target immediately.
    countStep();
    // The last step clears countingLabel, so no timer is started for a count that is already
    // finished.
    if (countingLabel) schedule([this](float) { countStep(); }, kCountKey, 0);
}

void GraphicsBase::countStep() {
    if (!countingLabel) {
        unschedule(kCountKey);
        return;
    }
    countStepsLeft -= 1;
    if (countStepsLeft > 0) {
        // Worked out backwards from the target instead of adding to the shown text, so rounding to
        // whole numbers does not build up from frame to frame.
        countingLabel->setString(format("%.0f", countTarget - countStepSize * countStepsLeft));
        return;
    }
    unschedule(kCountKey);
    // Writes the target itself, so the final number does not depend on the division that gave the
    // step size.
    countingLabel->setString(format("%.0f", countTarget));
    countingLabel.reset();
}
