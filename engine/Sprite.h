// Sprites: a picture, a nine-slice picture stretched to a size, and a progress bar.
#pragma once

#include <string>

#include "engine/Node.h"
#include "engine/Texture.h"

namespace eng {

class Sprite : public Node {
  public:
    Sprite() { anchor_ = {0.5f, 0.5f}; }
    explicit Sprite(const std::string& file);
    static RefPtr<Sprite> create(const std::string& file) { return make<Sprite>(file); }
    static RefPtr<Sprite> create() { return make<Sprite>(); }
    const char* typeName() const override { return "Sprite"; }
    std::string picture() const override { return file_; }

    // Shows another picture; the content size follows it.
    void setTexture(const std::string& file);
    Texture* getTexture() const { return texture_.get(); }
    void setFlippedX(bool f) { flipX_ = f; }
    bool isFlippedX() const { return flipX_; }
    void draw(Renderer& r, const Affine& world, float opacity) override;

  protected:
    std::string file_;
    RefPtr<Texture> texture_;
    bool flipX_ = false;
};

// A picture cut into nine parts whose corners keep their size when it is stretched.
class Scale9Sprite : public Node {
  public:
    explicit Scale9Sprite(const std::string& file);
    static RefPtr<Scale9Sprite> create(const std::string& file) { return make<Scale9Sprite>(file); }
    const char* typeName() const override { return "Scale9Sprite"; }
    std::string picture() const override { return file_; }
    void setPreferredSize(Size s) { setContentSize(s); }
    Size getPreferredSize() const { return contentSize_; }
    // The centre part, in picture pixels; by default the middle third.
    void setCapInsets(Rect insets) { insets_ = insets; }
    Rect getCapInsets() const { return insets_; }
    Size originalSize() const { return texture_ ? texture_->size() : Size(); }
    void draw(Renderer& r, const Affine& world, float opacity) override;

  private:
    std::string file_;
    RefPtr<Texture> texture_;
    Rect insets_;
};

// A horizontal bar that fills from the left by a percentage of its picture.
class ProgressTimer : public Node {
  public:
    explicit ProgressTimer(RefPtr<Sprite> sprite);
    static RefPtr<ProgressTimer> create(RefPtr<Sprite> sprite) {
        return make<ProgressTimer>(std::move(sprite));
    }
    const char* typeName() const override { return "ProgressTimer"; }
    std::string picture() const override { return sprite_ ? sprite_->picture() : std::string(); }
    void setPercentage(float p);
    float getPercentage() const { return percentage_; }
    Sprite* getSprite() const { return sprite_.get(); }
    void draw(Renderer& r, const Affine& world, float opacity) override;

  private:
    RefPtr<Sprite> sprite_;
    float percentage_ = 0;
};

Color4B tintOf(Color3B c, float opacity);

}  // namespace eng
