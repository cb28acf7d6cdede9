#include "engine/backend/sdl/FrameRecord.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "engine/Node.h"

namespace eng::sdl {

namespace {

// Boxes that don't touch give a zero-size box, not an inverted one: x ranges 0..10 and 20..30 meet
// as 20..20, which contains no pixel and makes loops over it run zero times.
ClipBox meet(const ClipBox& a, const ClipBox& b) {
    ClipBox out{std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1),
                std::min(a.y1, b.y1)};
    if (out.x1 < out.x0) out.x1 = out.x0;
    if (out.y1 < out.y0) out.y1 = out.y0;
    return out;
}

}  // namespace

void FrameRecord::start(const Affine& view, ClipBox area, int outW, int outH) {
    view_ = view;
    area_ = area;
    outW_ = outW;
    outH_ = outH;
    quads_.clear();
    spans_.clear();
    stack_.clear();
}

void FrameRecord::enter(const Node& n, float opacity, ClipBox clip, bool text) {
    // The end is provisional until leave sets it. A parent entered at 3 quads that draws one, then
    // has a child draw two, ends with span 3..6 and the child with 4..6.
    spans_[&n] = Span{quads_.size(), quads_.size(), opacity, clip};
    stack_.push_back({&n, text});
}

void FrameRecord::leave(const Node& n) {
    if (auto it = spans_.find(&n); it != spans_.end()) it->second.end = quads_.size();
    if (!stack_.empty() && stack_.back().node == &n) stack_.pop_back();
}

ClipBox FrameRecord::behind(const Affine& m, const Rect& dst, ClipBox clip) const {
    Rect px = transformRect(dst, m);
    ClipBox own{static_cast<int>(std::floor(px.minX())), static_cast<int>(std::floor(px.minY())),
                static_cast<int>(std::ceil(px.maxX())), static_cast<int>(std::ceil(px.maxY()))};
    return meet(meet(own, clip), meet(area_, ClipBox{0, 0, outW_, outH_}));
}

void FrameRecord::quad(const Affine& m, const Rect& dst, const float uv[4],
                       std::shared_ptr<const AlphaMask> mask, Color4B tint, ClipBox clip,
                       std::vector<std::uint32_t> backdrop) {
    Quad q;
    if (!stack_.empty()) {
        q.node = stack_.back().node;
        q.text = stack_.back().text;
    }
    q.toLocal = m.inverse();
    q.dst = dst;
    std::copy(uv, uv + 4, q.uv);
    q.mask = std::move(mask);
    q.alpha = tint.a;
    q.tint = tint;
    q.clip = clip;
    q.bound = behind(m, dst, clip);
    const auto box = static_cast<std::size_t>(q.bound.x1 - q.bound.x0) *
                     static_cast<std::size_t>(q.bound.y1 - q.bound.y0);
    if (q.text && backdrop.size() == box) q.backdrop = std::move(backdrop);
    quads_.push_back(std::move(q));
}

std::uint8_t FrameRecord::alphaAt(const Quad& q, int x, int y) const {
    if (!q.bound.contains(x, y)) return 0;
    Vec2 local = q.toLocal.apply({static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f});
    const Rect& d = q.dst;
    if (local.x < d.minX() || local.x >= d.maxX() || local.y < d.minY() || local.y >= d.maxY() ||
        d.size.width <= 0 || d.size.height <= 0)
        return 0;
    if (!q.mask) return q.alpha;
    float fx = (local.x - d.minX()) / d.size.width, fy = (local.y - d.minY()) / d.size.height;
    // The local bottom edge shows vBottom (uv[3]).
    float u = q.uv[0] + fx * (q.uv[2] - q.uv[0]);
    // Local y grows upwards while uv[1] is the top: with uv[1] = 0 and uv[3] = 1, a point a
    // quarter of the way up gives v = 0.75.
    float v = q.uv[3] + fy * (q.uv[1] - q.uv[3]);
    int tx = static_cast<int>(std::floor(u * static_cast<float>(q.mask->width)));
    int ty = static_cast<int>(std::floor(v * static_cast<float>(q.mask->height)));
    // Mask and tint multiply: 200 under a tint of 128 gives 100, which is below kOpaqueAlpha and
    // so hides nothing.
    return static_cast<std::uint8_t>(q.mask->at(tx, ty) * q.alpha / 255);
}

const FrameRecord::Span* FrameRecord::span(const Node* n) const {
    auto it = spans_.find(n);
    return it == spans_.end() ? nullptr : &it->second;
}

// The order of the tests decides which reason is reported when several apply.
FrameRecord::Seen FrameRecord::seen(const Node& n) const {
    const Span* s = span(&n);
    if (!s) return {Sight::NotDrawn, nullptr};
    if (s->opacity <= 0) return {Sight::Transparent, nullptr};
    Size size = n.getContentSize();
    Vec2 p = view_.apply(n.convertToWorldSpace({size.width / 2, size.height / 2}));
    int x = static_cast<int>(std::floor(p.x)), y = static_cast<int>(std::floor(p.y));
    // A row scrolled out of its list is clipped, even when that also takes it off the screen.
    if (!(s->clip == area_) && !s->clip.contains(x, y)) return {Sight::Clipped, nullptr};
    if (!meet(area_, ClipBox{0, 0, outW_, outH_}).contains(x, y))
        return {Sight::Offscreen, nullptr};
    // Text never hides: a caption over a button is part of the button; texts over texts are
    // for inkOverlaps to find.
    for (std::size_t i = quads_.size(); i-- > s->end;) {
        const Quad& q = quads_[i];
        if (!q.text && alphaAt(q, x, y) >= kOpaqueAlpha) return {Sight::Covered, q.node};
    }
    return {Sight::Drawn, nullptr};
}

std::vector<FrameRecord::InkOverlap> FrameRecord::inkOverlaps() const {
    std::vector<InkOverlap> out;
    if (outW_ <= 0 || outH_ <= 0) return out;
    // Which text's ink shows at each pixel so far (-1: none, or hidden since).
    std::vector<int> owner(static_cast<std::size_t>(outW_) * static_cast<std::size_t>(outH_), -1);
    std::vector<const Node*> texts;
    std::vector<long> ink, hidden;  // per text: ink pixels put down, and hidden by pictures
    std::unordered_map<const Node*, int> index;
    std::map<std::pair<int, int>, long> shared;
    // (text, picture) → the text's ink pixels the picture hides.
    std::map<std::pair<int, const Node*>, long> under;
    for (const Quad& q : quads_) {
        int me = -1;
        if (q.text) {
            auto [it, added] = index.emplace(q.node, static_cast<int>(texts.size()));
            if (added) {
                texts.push_back(q.node);
                ink.push_back(0);
                hidden.push_back(0);
            }
            me = it->second;
        }
        for (int y = q.bound.y0; y < q.bound.y1; ++y) {
            int* row = owner.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(outW_);
            for (int x = q.bound.x0; x < q.bound.x1; ++x) {
                int& o = row[x];
                if (me < 0 && o < 0) continue;  // only what hides ink matters for pictures
                if (alphaAt(q, x, y) < kOpaqueAlpha) continue;
                if (me >= 0) {
                    if (o >= 0 && o != me) ++shared[{std::min(o, me), std::max(o, me)}];
                    if (o != me) ++ink[static_cast<std::size_t>(me)];
                } else {
                    ++under[{o, q.node}];
                    ++hidden[static_cast<std::size_t>(o)];
                }
                o = me;
            }
        }
    }
    for (const auto& [pair, pixels] : shared)
        out.push_back({texts[static_cast<std::size_t>(pair.first)],
                       texts[static_cast<std::size_t>(pair.second)], pixels, false});
    for (const auto& [pair, pixels] : under) {
        const auto t = static_cast<std::size_t>(pair.first);
        if (hidden[t] >= ink[t]) continue;  // wholly under pictures: hidden, not overlapped
        out.push_back({texts[t], pair.second, pixels, true});
    }
    return out;
}

namespace {

double channel(std::uint8_t c) {
    const double v = c / 255.0;
    return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}

// WCAG relative luminance.
double luminance(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    return 0.2126 * channel(r) + 0.7152 * channel(g) + 0.0722 * channel(b);
}

// A texel this opaque is the glyph's own ink, not its smoothed edge.
constexpr std::uint8_t kFullInk = 224;

}  // namespace

std::vector<FrameRecord::TextContrast> FrameRecord::contrasts() const {
    std::vector<TextContrast> out;
    std::unordered_map<const Node*, std::size_t> index;
    // Per text: the ratio at each ink pixel, the full ink's first.
    std::vector<std::vector<double>> full, edge;
    for (const Quad& q : quads_) {
        if (!q.text || q.backdrop.empty()) continue;
        auto [it, added] = index.emplace(q.node, out.size());
        if (added) {
            out.push_back({q.node, 0, q.tint, 0});
            full.emplace_back();
            edge.emplace_back();
        }
        const double inkL = luminance(q.tint.r, q.tint.g, q.tint.b);
        const int w = q.bound.x1 - q.bound.x0;
        for (int y = q.bound.y0; y < q.bound.y1; ++y) {
            for (int x = q.bound.x0; x < q.bound.x1; ++x) {
                const std::uint8_t a = alphaAt(q, x, y);
                if (a < kOpaqueAlpha) continue;
                const std::uint32_t p = q.backdrop[static_cast<std::size_t>(y - q.bound.y0) *
                                                       static_cast<std::size_t>(w) +
                                                   static_cast<std::size_t>(x - q.bound.x0)];
                const double backL =
                    luminance(static_cast<std::uint8_t>(p >> 16), static_cast<std::uint8_t>(p >> 8),
                              static_cast<std::uint8_t>(p));
                const double ratio =
                    (std::max(inkL, backL) + 0.05) / (std::min(inkL, backL) + 0.05);
                (a >= kFullInk ? full : edge)[it->second].push_back(ratio);
            }
        }
    }
    for (std::size_t i = 0; i < out.size(); ++i) {
        std::vector<double>& r = full[i].empty() ? edge[i] : full[i];
        if (r.empty()) continue;
        std::sort(r.begin(), r.end());
        const std::size_t worst = std::max<std::size_t>(1, r.size() / 10);
        double sum = 0;
        for (std::size_t k = 0; k < worst; ++k) sum += r[k];
        out[i].ratio = sum / static_cast<double>(worst);
        out[i].pixels = static_cast<long>(r.size());
    }
    std::erase_if(out, [](const TextContrast& c) { return c.pixels == 0; });
    return out;
}

}  // namespace eng::sdl
