// Image buttons and the menu that holds them and turns touches into presses.
#pragma once

#include <functional>
#include <string>

#include "engine/Node.h"
#include "engine/Texture.h"

namespace eng {

// A button with a picture for each of three states. Disabled wins over selected, both in
// currentPicture() and in draw(). It handles no touches itself: Menu sets the selected state and
// calls activate().
class MenuItemImage : public Node {
  public:
    using Callback = std::function<void(Ref* sender)>;
    MenuItemImage(const std::string& normal, const std::string& pressed,
                  const std::string& disabled, Callback cb);
    // Pressed defaults to normal, disabled to pressed.
    static RefPtr<MenuItemImage> create(const std::string& normal, const std::string& pressed = {},
                                        const std::string& disabled = {}, Callback cb = {}) {
        return make<MenuItemImage>(normal, pressed, disabled, std::move(cb));
    }
    const char* typeName() const override { return "MenuItemImage"; }
    // Gives the normal picture whatever the state, so it can identify the button; describe()
    // reports the one showing.
    std::string picture() const override { return normal_; }
    void describe(NodeState& out) const override {
        out.showing = currentPicture();
        out.selected = isSelected();
        out.enabled = isEnabled();
    }
    // The picture showing now.
    const std::string& currentPicture() const;

    void setEnabled(bool e) { enabled_ = e; }
    bool isEnabled() const { return enabled_; }
    // Selected shows the pressed picture: while a finger is on it, or when the game marks it.
    void setSelected(bool s) { selected_ = s; }
    bool isSelected() const { return selected_; }
    void setCallback(Callback cb) { callback_ = std::move(cb); }
    // Runs the callback with this button as sender; does nothing when disabled. The selected state
    // plays no part.
    void activate();

    void setNormalImage(const std::string& file);
    void setPressedImage(const std::string& file);
    void setDisabledImage(const std::string& file);
    const std::string& normalImage() const { return normal_; }
    const std::string& pressedImage() const { return pressed_; }
    const std::string& disabledImage() const { return disabled_; }
    void draw(Renderer& r, const Affine& world, float opacity) override;

  private:
    // File names are kept beside the textures so that the current picture can be reported by name.
    std::string normal_, pressed_, disabled_;
    RefPtr<Texture> texNormal_, texPressed_, texDisabled_;
    Callback callback_;
    bool enabled_ = true, selected_ = false;
};

// Holds buttons as ordinary children and hit-tests them itself. Children of other types are drawn
// but ignored by touches.
class Menu : public Node {
  public:
    Menu();
    static RefPtr<Menu> create() { return make<Menu>(); }
    const char* typeName() const override { return "Menu"; }
    void describe(NodeState& out) const override { out.enabled = isEnabled(); }
    // Checked when a touch begins; a press already under way still runs to its end.
    void setEnabled(bool e) { enabled_ = e; }
    bool isEnabled() const { return enabled_; }
    bool onTouchBegan(const Touch& t) override;
    void onTouchMoved(const Touch& t) override;
    void onTouchEnded(const Touch& t) override;
    void onTouchCancelled(const Touch& t) override;
    void onExit() override;

  private:
    // Takes a world point and returns the topmost visible, enabled button there, or nullptr.
    MenuItemImage* itemAt(Vec2 world) const;
    // The button being pressed, null when there is none. The reference keeps it alive if it is
    // removed from the menu during the touch.
    RefPtr<MenuItemImage> active_;
    bool enabled_ = true;
};

}  // namespace eng
