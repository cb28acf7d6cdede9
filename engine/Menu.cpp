/*
 * Shows image buttons and turns one touch into at most one press. The menu claims a touch that
 * begins on a usable button, moves the pressed look along as the finger slides between buttons,
 * and activates the one under it on release. active_ carries that state from one touch callback to
 * the next and is emptied on release, on cancel and when the menu leaves the scene.
 */
#include "engine/Menu.h"

#include "engine/Director.h"
#include "engine/Renderer.h"
#include "engine/Sprite.h"

namespace eng {

MenuItemImage::MenuItemImage(const std::string& normal, const std::string& pressed,
                             const std::string& disabled, Callback cb)
    : callback_(std::move(cb)) {
    anchor_ = {0.5f, 0.5f};
    setNormalImage(normal);
    setPressedImage(pressed.empty() ? normal : pressed);
    // Falls back to pressed_, not the parameter, so it must follow setPressedImage(), which has
    // already put the normal picture there if needed.
    setDisabledImage(disabled.empty() ? pressed_ : disabled);
}

void MenuItemImage::setNormalImage(const std::string& file) {
    normal_ = file;
    texNormal_ = TextureCache::shared().addImage(file);
    // The normal picture alone sets the size; draw() stretches the others to it, so the touch area
    // stays put when the state changes.
    setContentSize(texNormal_->size());
}

void MenuItemImage::setPressedImage(const std::string& file) {
    pressed_ = file;
    texPressed_ = TextureCache::shared().addImage(file);
}

void MenuItemImage::setDisabledImage(const std::string& file) {
    disabled_ = file;
    texDisabled_ = TextureCache::shared().addImage(file);
}

const std::string& MenuItemImage::currentPicture() const {
    if (!enabled_) return disabled_;
    return selected_ ? pressed_ : normal_;
}

void MenuItemImage::activate() {
    if (!enabled_) return;
    RefPtr<Node> keep(this);  // the callback may remove the button
    if (callback_) {
        // Runs a copy, since the callback may call setCallback() and would otherwise destroy the
        // function being run.
        Callback cb = callback_;
        cb(this);
    }
}

void MenuItemImage::draw(Renderer& r, const Affine& world, float opacity) {
    Texture* t = !enabled_ ? texDisabled_.get() : selected_ ? texPressed_.get() : texNormal_.get();
    if (!t || !t->valid()) return;
    Size s = t->size();
    r.drawTexture(*t, Rect(0, 0, s.width, s.height),
                  Rect(0, 0, contentSize_.width, contentSize_.height), world,
                  tintOf(color_, opacity));
}

Menu::Menu() {
    ignoreAnchor_ = true;
    anchor_ = {0.5f, 0.5f};
    contentSize_ = Director::shared().getVisibleSize();
    touchEnabled_ = true;
    swallowTouches_ = true;
}

MenuItemImage* Menu::itemAt(Vec2 world) const {
    const auto& kids = getChildren();
    // Children are sorted bottom to top, so walking backwards finds the topmost button where two
    // overlap.
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
        auto* item = dynamic_cast<MenuItemImage*>(it->get());
        if (!item || !item->isVisible() || !item->isEnabled()) continue;
        Vec2 local = item->convertToNodeSpace(world);
        Size s = item->getContentSize();
        if (Rect(0, 0, s.width, s.height).contains(local)) return item;
    }
    return nullptr;
}

bool Menu::onTouchBegan(const Touch& t) {
    // A second finger is refused while a button is held down.
    if (!enabled_ || active_) return false;
    MenuItemImage* item = itemAt(t.location);
    if (!item) return false;
    active_ = item;
    item->setSelected(true);
    return true;
}

void Menu::onTouchMoved(const Touch& t) {
    MenuItemImage* item = itemAt(t.location);
    // Sliding off leaves active_ null, but the touch goes on, so sliding back presses a button
    // again.
    if (item == active_.get()) return;
    if (active_) active_->setSelected(false);
    active_ = item;
    if (active_) active_->setSelected(true);
}

void Menu::onTouchEnded(const Touch&) {
    RefPtr<MenuItemImage> item = active_;
    // Cleared before activating, so the callback finds the menu with no press in progress.
    active_.reset();
    if (!item) return;
    item->setSelected(false);
    // The button may have been removed or disabled while it was held down.
    if (item->getParent() == this && item->isEnabled()) item->activate();
}

void Menu::onTouchCancelled(const Touch&) {
    if (active_) active_->setSelected(false);
    active_.reset();
}

void Menu::onExit() {
    // Otherwise the button would still look pressed when the menu enters again.
    if (active_) active_->setSelected(false);
    active_.reset();
    Node::onExit();
}

}  // namespace eng
