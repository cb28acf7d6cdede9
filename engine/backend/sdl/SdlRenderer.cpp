#include "engine/backend/sdl/SdlRenderer.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>

#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/Log.h"
#include "engine/Sprite.h"
#include "engine/Texture.h"

namespace eng::sdl {

namespace {

// Text textures not drawn for this many frames are dropped.
constexpr unsigned long kTextKeepFrames = 120;

unsigned nextSerial() {
    static unsigned serial = 0;
    return ++serial;
}

}  // namespace

// The pixels of one picture for one SDL renderer. A renderer destroys its textures itself,
// so a slot that outlives its renderer must not touch the pointer.
class TextureSlot : public BackendTexture {
  public:
    ~TextureSlot() override {
        if (texture && !owner.expired()) SDL_DestroyTexture(texture);
    }
    SDL_Texture* texture = nullptr;
    bool opaque = false;  // every pixel has full alpha: drawn without blending when not faded
    SDL_BlendMode blend = SDL_BLENDMODE_BLEND;
    std::shared_ptr<const AlphaMask> mask;  // nullptr when opaque
    unsigned serial = 0;
    std::weak_ptr<int> owner;
};

namespace {

SDL_Rect intersect(const SDL_Rect& a, const SDL_Rect& b) {
    SDL_Rect out{};
    if (!SDL_IntersectRect(&a, &b, &out)) return SDL_Rect{a.x, a.y, 0, 0};
    return out;
}

}  // namespace

SdlRenderer::SdlRenderer(SDL_Renderer* renderer, FontLibrary& fonts, bool smooth, bool keepAlpha)
    : renderer_(renderer),
      fonts_(fonts),
      smooth_(smooth),
      keepAlpha_(keepAlpha),
      serial_(nextSerial()),
      life_(std::make_shared<int>(0)),
      decoder_(keepAlpha) {
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    beginFrame();
}

SdlRenderer::~SdlRenderer() {
    for (auto& [key, entry] : texts_)
        if (entry.texture) SDL_DestroyTexture(entry.texture);
}

void SdlRenderer::beginFrame() {
    if (SDL_GetRendererOutputSize(renderer_, &outW_, &outH_) != 0) outW_ = outH_ = 0;
    Size design = Director::shared().getDesignResolutionSize();
    area_ = letterbox_ ? letterbox(outW_, outH_, design.width, design.height)
                       : PixelRect{0, 0, outW_, outH_};
    float sx = design.width > 0 ? static_cast<float>(area_.w) / design.width : 1;
    float sy = design.height > 0 ? static_cast<float>(area_.h) / design.height : 1;
    // Exact fit: each axis stretched on its own; design y grows up, pixel y down.
    view_ =
        Affine{sx, 0, 0, -sy, static_cast<float>(area_.x), static_cast<float>(area_.y + area_.h)};
    float scale = std::max(sx, sy);
    rasterScale_ = scale > 1.01f ? scale : 1.0f;
    clips_.clear();
    clippedOut_ = false;
    SDL_RenderSetClipRect(renderer_, nullptr);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    applyClip();
    if (recording_)
        record_.start(view_, ClipBox{area_.x, area_.y, area_.x + area_.w, area_.y + area_.h}, outW_,
                      outH_);
}

void SdlRenderer::endFrame() {
    if (!clips_.empty()) {
        if (!reportedUnbalanced_)
            log("render: %zu clip(s) left open at the end of a frame", clips_.size());
        reportedUnbalanced_ = true;
        clips_.clear();
        applyClip();
    }
    ++frame_;
    decoder_.dropAll();
    std::erase_if(texts_, [this](auto& kv) {
        if (frame_ - kv.second.lastFrame <= kTextKeepFrames) return false;
        if (kv.second.texture) SDL_DestroyTexture(kv.second.texture);
        return true;
    });
}

void SdlRenderer::preload(const std::string& fullPath) {
    if (fullPath.empty() || decoder_.asked(fullPath)) return;
    // Said now, as a decoding on this thread would; the draw then shows nothing, quietly.
    const bool missing = ::access(fullPath.c_str(), R_OK) != 0;
    if (missing) log("texture: cannot decode %s: cannot read the file", fullPath.c_str());
    decoder_.ask(fullPath, missing);
    ++stats_.textureLoads;
}

std::size_t SdlRenderer::preloadsHeld() const {
    return decoder_.pending();
}

SDL_Texture* SdlRenderer::textureOf(Texture& tex, bool faded) {
    auto* slot = dynamic_cast<TextureSlot*>(tex.backend.get());
    if (!slot || slot->serial != serial_) {
        auto fresh = std::make_unique<TextureSlot>();
        fresh->serial = serial_;
        fresh->owner = life_;
        if (decoder_.asked(tex.fullPath())) {
            upload(tex.fullPath(), decoder_.take(tex.fullPath()), *fresh);
            ++stats_.preloadsTaken;
        } else {
            load(tex.fullPath(), *fresh);
        }
        slot = fresh.get();
        tex.backend = std::move(fresh);  // a failed picture keeps its empty slot: logged once
    }
    if (!slot->texture) return nullptr;
    // Blending costs the software renderer most of a frame for a full-screen picture.
    SDL_BlendMode blend = slot->opaque && !faded ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND;
    if (blend != slot->blend) {
        SDL_SetTextureBlendMode(slot->texture, blend);
        slot->blend = blend;
    }
    return slot->texture;
}

void SdlRenderer::load(const std::string& path, TextureSlot& slot) {
    ++stats_.textureLoads;
    upload(path, decodePicture(path, keepAlpha_), slot);
}

void SdlRenderer::upload(const std::string& path, DecodedPicture picture, TextureSlot& slot) {
    if (!picture.pixels) {
        if (!picture.error.empty()) log("texture: %s", picture.error.c_str());
        return;
    }
    slot.opaque = picture.opaque;
    slot.mask = std::move(picture.mask);
    slot.texture = SDL_CreateTextureFromSurface(renderer_, picture.pixels.get());
    if (!slot.texture) {
        log("texture: cannot upload %s: %s", path.c_str(), SDL_GetError());
        return;
    }
    SDL_SetTextureBlendMode(slot.texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(slot.texture, smooth_ ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
}

void SdlRenderer::quad(SDL_Texture* texture, const float uv[4], const Rect& dst,
                       const Affine& world, Color4B color, std::shared_ptr<const AlphaMask> mask) {
    quadAt(texture, uv, dst, view_ * world, color, std::move(mask));
}

void SdlRenderer::quadAt(SDL_Texture* texture, const float uv[4], const Rect& dst, const Affine& m,
                         Color4B color, std::shared_ptr<const AlphaMask> mask) {
    if (clippedOut_ || color.a == 0) return;
    Vec2 p[4] = {m.apply({dst.minX(), dst.minY()}), m.apply({dst.maxX(), dst.minY()}),
                 m.apply({dst.maxX(), dst.maxY()}), m.apply({dst.minX(), dst.maxY()})};
    float x0 = p[0].x, x1 = p[0].x, y0 = p[0].y, y1 = p[0].y;
    for (const Vec2& q : p) {
        x0 = std::min(x0, q.x);
        x1 = std::max(x1, q.x);
        y0 = std::min(y0, q.y);
        y1 = std::max(y1, q.y);
    }
    if (x1 <= 0 || y1 <= 0 || x0 >= static_cast<float>(outW_) || y0 >= static_cast<float>(outH_))
        return;
    // uv = {u0, vTop, u1, vBottom}; the local bottom edge shows the picture's bottom row.
    const float tc[4][2] = {{uv[0], uv[3]}, {uv[2], uv[3]}, {uv[2], uv[1]}, {uv[0], uv[1]}};
    SDL_Vertex v[4];
    for (int i = 0; i < 4; ++i) {
        v[i].position = SDL_FPoint{p[i].x, p[i].y};
        v[i].color = SDL_Color{color.r, color.g, color.b, color.a};
        v[i].tex_coord = SDL_FPoint{tc[i][0], tc[i][1]};
    }
    // SDL's software renderer copies two triangles that form an upright rectangle split along
    // its top-left to bottom-right diagonal as a plain (fast) blit, taking the picture's
    // corners from that diagonal alone. So upright quads are split that way, and quads turned
    // a quarter are sent one triangle at a time: as a blit they would lose the turn.
    bool upright = m.b == 0 && m.c == 0;
    bool quarterTurn = std::fabs(m.a) < 1e-4f && std::fabs(m.d) < 1e-4f;
    int tl = 0;
    if (upright)
        for (int i = 1; i < 4; ++i)
            if (p[i].x + p[i].y < p[tl].x + p[tl].y) tl = i;
    const int idx[6] = {tl, (tl + 1) % 4, (tl + 2) % 4, tl, (tl + 2) % 4, (tl + 3) % 4};
    std::vector<std::uint32_t> backdrop;
    if (recording_ && record_.drawingText())
        backdrop = pixelsOf(record_.behind(m, dst, currentClip()));
    if (quarterTurn && texture) {
        SDL_RenderGeometry(renderer_, texture, v, 4, idx, 3);
        SDL_RenderGeometry(renderer_, texture, v, 4, idx + 3, 3);
    } else {
        SDL_RenderGeometry(renderer_, texture, v, 4, idx, 6);
    }
    ++stats_.quads;
    if (recording_)
        record_.quad(m, dst, uv, std::move(mask), color, currentClip(), std::move(backdrop));
}

// What the output holds in box now, 0xAARRGGBB row by row; empty when it cannot be read.
std::vector<std::uint32_t> SdlRenderer::pixelsOf(const ClipBox& box) {
    const int w = box.x1 - box.x0, h = box.y1 - box.y0;
    if (w <= 0 || h <= 0) return {};
    std::vector<std::uint32_t> out(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
    const SDL_Rect r{box.x0, box.y0, w, h};
    if (SDL_RenderReadPixels(renderer_, &r, SDL_PIXELFORMAT_ARGB8888, out.data(), w * 4) != 0)
        return {};
    return out;
}

void SdlRenderer::drawTexture(Texture& tex, const Rect& src, const Rect& dst, const Affine& world,
                              Color4B tint) {
    if (!tex.valid() || clippedOut_ || tint.a == 0) return;
    SDL_Texture* texture = textureOf(tex, tint.a < 255);
    if (!texture) return;
    Size size = tex.size();
    const float uv[4] = {src.minX() / size.width, src.minY() / size.height, src.maxX() / size.width,
                         src.maxY() / size.height};
    auto* slot = static_cast<TextureSlot*>(tex.backend.get());
    quad(texture, uv, dst, world, tint, slot->mask);
}

void SdlRenderer::drawNineSlice(Texture& tex, const float sx[4], const float sy[4],
                                const float dx[4], const float yTop[4], const Affine& world,
                                Color4B tint) {
    Affine m = view_ * world;
    // Turned or mirrored: no pixel grid to snap to.
    if (m.b != 0 || m.c != 0 || m.a <= 0 || m.d >= 0) {
        Renderer::drawNineSlice(tex, sx, sy, dx, yTop, world, tint);
        return;
    }
    if (!tex.valid() || clippedOut_ || tint.a == 0) return;
    SDL_Texture* texture = textureOf(tex, tint.a < 255);
    if (!texture) return;
    auto* slot = static_cast<TextureSlot*>(tex.backend.get());
    Size size = tex.size();
    // Each edge lands on one whole pixel, shared by the parts on either side of it.
    float px[4], py[4];
    for (int i = 0; i < 4; ++i) {
        px[i] = std::round(m.a * dx[i] + m.tx);
        py[i] = std::round(m.d * yTop[i] + m.ty);
    }
    // Smoothed sampling keeps half a texel inside each part, so no part takes colour from
    // the next part's texels.
    float inset = smooth_ ? 0.5f : 0.0f;
    const Affine down{1, 0, 0, -1, 0, 0};  // output pixels with y negated, so y still grows up
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            float srcW = sx[col + 1] - sx[col], srcH = sy[row + 1] - sy[row];
            float w = px[col + 1] - px[col], h = py[row + 1] - py[row];
            if (srcW <= 0 || srcH <= 0 || w <= 0 || h <= 0) continue;
            float ix = std::min(inset, srcW / 2), iy = std::min(inset, srcH / 2);
            const float uv[4] = {(sx[col] + ix) / size.width, (sy[row] + iy) / size.height,
                                 (sx[col + 1] - ix) / size.width, (sy[row + 1] - iy) / size.height};
            quadAt(texture, uv, Rect(px[col], -py[row + 1], w, h), down, tint, slot->mask);
        }
    }
}

void SdlRenderer::fillRect(const Rect& dst, const Affine& world, Color4B color) {
    const float uv[4] = {0, 0, 1, 1};
    quad(nullptr, uv, dst, world, color);
}

SdlRenderer::TextEntry* SdlRenderer::textFor(const TextDraw& text) {
    std::string path = fonts_.resolve(text.font);
    int pixels = fontPixelSize(text.fontSize * rasterScale_);
    int box = text.wrapWidth > 0 ? std::max(1, static_cast<int>(text.wrapWidth * rasterScale_)) : 0;
    auto align = text.hAlign;
    // Colour and opacity are applied when drawing, so they are not part of the key.
    std::string key =
        format("%s\x1f%d\x1f%d\x1f%d\x1f", path.c_str(), pixels, box, static_cast<int>(align)) +
        text.text;
    auto it = texts_.find(key);
    if (it == texts_.end()) {
        TextEntry entry;
        if (TTF_Font* font = fonts_.font(path, pixels)) {
            TextLines lines = FontLibrary::layout(font, text.text, box);
            if (SDL_Surface* s = FontLibrary::render(font, lines, box, align)) {
                entry.texture = SDL_CreateTextureFromSurface(renderer_, s);
                if (keepAlpha_) {
                    if (SDL_Surface* argb =
                            SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0)) {
                        entry.mask = alphaOf(argb);
                        SDL_FreeSurface(argb);
                    }
                }
                entry.width = s->w;
                entry.height = s->h;
                SDL_FreeSurface(s);
            }
        }
        if (entry.texture) {
            SDL_SetTextureBlendMode(entry.texture, SDL_BLENDMODE_BLEND);
            SDL_SetTextureScaleMode(entry.texture,
                                    smooth_ ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
        }
        ++stats_.textRenders;
        it = texts_.emplace(std::move(key), entry).first;
    }
    it->second.lastFrame = frame_;
    return &it->second;
}

void SdlRenderer::drawLabel(const TextDraw& draw, const Affine& world) {
    if (clippedOut_ || draw.text.empty() || draw.tint.a == 0) return;
    TextEntry* text = textFor(draw);
    if (!text->texture) return;
    const Size box = draw.box;
    float w = static_cast<float>(text->width) / rasterScale_;
    float h = static_cast<float>(text->height) / rasterScale_;
    float x = 0;
    switch (draw.hAlign) {
        case TextHAlignment::Left:
            break;
        case TextHAlignment::Center:
            x = (box.width - w) / 2;
            break;
        case TextHAlignment::Right:
            x = box.width - w;
            break;
    }
    float top = box.height;
    switch (draw.vAlign) {
        case TextVAlignment::Top:
            break;
        case TextVAlignment::Center:
            top = (box.height + h) / 2;
            break;
        case TextVAlignment::Bottom:
            top = h;
            break;
    }
    const float uv[4] = {0, 0, 1, 1};
    quad(text->texture, uv, Rect(x, top - h, w, h), world, draw.tint, text->mask);
}

SDL_Rect SdlRenderer::toPixels(const Rect& r) const {
    Vec2 a = view_.apply({r.minX(), r.maxY()});  // top left in pixels
    Vec2 b = view_.apply({r.maxX(), r.minY()});
    int x0 = static_cast<int>(std::lround(std::min(a.x, b.x))),
        x1 = static_cast<int>(std::lround(std::max(a.x, b.x)));
    int y0 = static_cast<int>(std::lround(std::min(a.y, b.y))),
        y1 = static_cast<int>(std::lround(std::max(a.y, b.y)));
    return SDL_Rect{x0, y0, x1 - x0, y1 - y0};
}

void SdlRenderer::pushClip(const Rect& designRect) {
    SDL_Rect r = toPixels(designRect);
    r = intersect(r, clips_.empty() ? SDL_Rect{area_.x, area_.y, area_.w, area_.h} : clips_.back());
    clips_.push_back(r);
    applyClip();
}

void SdlRenderer::popClip() {
    if (clips_.empty()) return;
    clips_.pop_back();
    applyClip();
}

ClipBox SdlRenderer::currentClip() const {
    if (clippedOut_) return {};
    if (clips_.empty()) return {area_.x, area_.y, area_.x + area_.w, area_.y + area_.h};
    const SDL_Rect& r = clips_.back();
    return {r.x, r.y, r.x + r.w, r.y + r.h};
}

void SdlRenderer::enterNode(const Node& node, float opacity) {
    if (!recording_) return;
    bool text = dynamic_cast<const Label*>(&node) || dynamic_cast<const BMFontLabel*>(&node);
    record_.enter(node, opacity, currentClip(), text);
}

void SdlRenderer::leaveNode(const Node& node) {
    if (recording_) record_.leave(node);
}

void SdlRenderer::applyClip() {
    if (clips_.empty()) {
        clippedOut_ = false;
        // Nothing draws into the bars around a letterboxed area.
        SDL_Rect bounds{area_.x, area_.y, area_.w, area_.h};
        bool whole = area_ == PixelRect{0, 0, outW_, outH_};
        SDL_RenderSetClipRect(renderer_, whole ? nullptr : &bounds);
        return;
    }
    const SDL_Rect& r = clips_.back();
    // Not every SDL renderer takes an empty clip rectangle as "draw nothing"; skip instead.
    clippedOut_ = r.w <= 0 || r.h <= 0;
    if (!clippedOut_) SDL_RenderSetClipRect(renderer_, &r);
}

}  // namespace eng::sdl
