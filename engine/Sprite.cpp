/*
 * Turns each node's texture, content size and tint into one renderer call: a whole picture, a
 * nine-slice grid or a bar cropped by percentage. Textures come from the shared cache when a node
 * is given its file, so sizes are known before any drawing. A texture that is not valid draws
 * nothing.
 */
#include "engine/Sprite.h"

#include <algorithm>
#include <cmath>

#include "engine/Renderer.h"

namespace eng {

// The clamp keeps the cast in range and the added 0.5 rounds to nearest: 0.5 gives 128, 1.0 gives
// 255.
Color4B tintOf(Color3B c, float opacity) {
    return {c.r, c.g, c.b, static_cast<uint8_t>(std::clamp(opacity, 0.0f, 1.0f) * 255.0f + 0.5f)};
}

Sprite::Sprite(const std::string& file) : Sprite() {
    setTexture(file);
}

void Sprite::setTexture(const std::string& file) {
    file_ = file;
    texture_ = TextureCache::shared().addImage(file);
    // A missing picture still gives a texture, of size zero, so the sprite shrinks to zero.
    setContentSize(texture_->size());
}

void Sprite::draw(Renderer& r, const Affine& world, float opacity) {
    if (!texture_ || !texture_->valid()) return;
    Size s = texture_->size();
    Rect dst(0, 0, contentSize_.width, contentSize_.height);
    Affine w = world;
    // Mirrors about x = 0, then shifts back by the width: at width 100, x = 30 lands on 70.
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
    // Source lines on whole pixels: a line inside a pixel would blend two parts' colours.
    auto px = [](float v) { return std::round(v); };
    float sx[4] = {0, px(insets_.minX()), px(insets_.maxX()), s.width};
    float sy[4] = {0, px(insets_.minY()), px(insets_.maxY()), s.height};
    float left = sx[1], right = s.width - sx[2];
    float top = sy[1], bottom = s.height - sy[2];
    float w = contentSize_.width, h = contentSize_.height;
    // Shrinking below the corners squeezes the corners evenly.
    float kx = (left + right) > w && (left + right) > 0 ? w / (left + right) : 1;
    // Corners of 40 in a height of 20 give 0.5, which leaves no centre.
    float ky = (top + bottom) > h && (top + bottom) > 0 ? h / (top + bottom) : 1;
    float dx[4] = {0, left * kx, w - right * kx, w};
    // Runs from h down to 0, as source rows count from the top while node y grows upwards.
    float yTop[4] = {h, h - top * ky, bottom * ky, 0};
    r.drawNineSlice(*texture_, sx, sy, dx, yTop, world, tintOf(color_, opacity));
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
    // Source and target are cut by the same fraction, so the picture is revealed, not squeezed.
    r.drawTexture(*sprite_->getTexture(), Rect(0, 0, s.width * f, s.height),
                  Rect(0, 0, contentSize_.width * f, contentSize_.height), world,
                  tintOf(sprite_->getColor(), opacity * sprite_->getOpacity() / 255.0f));
}

}  // namespace eng
