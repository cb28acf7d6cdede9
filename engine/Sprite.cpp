#include "engine/Sprite.h"

#include <algorithm>

#include "engine/Renderer.h"

namespace eng {

Color4B tintOf(Color3B c, float opacity) {
    return {c.r, c.g, c.b, static_cast<uint8_t>(std::clamp(opacity, 0.0f, 1.0f) * 255.0f + 0.5f)};
}

Sprite::Sprite(const std::string& file) : Sprite() {
    setTexture(file);
}

void Sprite::setTexture(const std::string& file) {
    file_ = file;
    texture_ = TextureCache::shared().addImage(file);
    setContentSize(texture_->size());
}

void Sprite::draw(Renderer& r, const Affine& world, float opacity) {
    if (!texture_ || !texture_->valid()) return;
    Size s = texture_->size();
    Rect dst(0, 0, contentSize_.width, contentSize_.height);
    Affine w = world;
    if (flipX_) w = world * Affine::translate(contentSize_.width, 0) * Affine::scale(-1, 1);
    r.drawTexture(*texture_, Rect(0, 0, s.width, s.height), dst, w, tintOf(color_, opacity));
}

Scale9Sprite::Scale9Sprite(const std::string& file) : file_(file) {
    anchor_ = {0.5f, 0.5f};
    texture_ = TextureCache::shared().addImage(file);
    Size s = texture_->size();
    contentSize_ = s;
    insets_ = Rect(s.width / 3, s.height / 3, s.width / 3, s.height / 3);
}

void Scale9Sprite::draw(Renderer& r, const Affine& world, float opacity) {
    if (!texture_->valid()) return;
    Size s = texture_->size();
    Color4B tint = tintOf(color_, opacity);
    // Source columns/rows in pixels (top-left origin) and destination in local units.
    float sx[4] = {0, insets_.minX(), insets_.maxX(), s.width};
    float sy[4] = {0, insets_.minY(), insets_.maxY(), s.height};
    float left = insets_.minX(), right = s.width - insets_.maxX();
    float top = insets_.minY(), bottom = s.height - insets_.maxY();
    float w = contentSize_.width, h = contentSize_.height;
    // Shrinking below the corners squeezes the corners evenly.
    float kx = (left + right) > w && (left + right) > 0 ? w / (left + right) : 1;
    float ky = (top + bottom) > h && (top + bottom) > 0 ? h / (top + bottom) : 1;
    float dx[4] = {0, left * kx, w - right * kx, w};
    float dyTop[4] = {0, top * ky, h - bottom * ky, h};  // measured from the top
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            Rect src(sx[col], sy[row], sx[col + 1] - sx[col], sy[row + 1] - sy[row]);
            float dw = dx[col + 1] - dx[col], dh = dyTop[row + 1] - dyTop[row];
            if (src.size.width <= 0 || src.size.height <= 0 || dw <= 0 || dh <= 0) continue;
            Rect dst(dx[col], h - dyTop[row + 1], dw, dh);
            r.drawTexture(*texture_, src, dst, world, tint);
        }
    }
}

ProgressTimer::ProgressTimer(RefPtr<Sprite> sprite) : sprite_(std::move(sprite)) {
    anchor_ = {0.5f, 0.5f};
    if (sprite_) contentSize_ = sprite_->getContentSize();
}

void ProgressTimer::setPercentage(float p) {
    percentage_ = std::clamp(p, 0.0f, 100.0f);
}

void ProgressTimer::draw(Renderer& r, const Affine& world, float opacity) {
    if (!sprite_ || !sprite_->getTexture() || !sprite_->getTexture()->valid()) return;
    Size s = sprite_->getTexture()->size();
    float f = percentage_ / 100.0f;
    if (f <= 0) return;
    r.drawTexture(*sprite_->getTexture(), Rect(0, 0, s.width * f, s.height),
                  Rect(0, 0, contentSize_.width * f, contentSize_.height), world,
                  tintOf(sprite_->getColor(), opacity * sprite_->getOpacity() / 255.0f));
}

}  // namespace eng
