/*
 * Keeps one drawn frame as a flat list of quads in drawing order and answers visibility questions
 * by sampling that list on the CPU. A frame begins with start, then enter and leave bracket each
 * node while quad appends whatever the innermost open node draws. Each node's span is a range of
 * indexes into the list, so quads past its end were drawn later and may hide it. Both queries go
 * through alphaAt, which maps an output pixel back into a quad's local space and reads the mask
 * there.
 */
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

void FrameRecord::quad(const Affine& m, const Rect& dst, const float uv[4],
                       std::shared_ptr<const AlphaMask> mask, std::uint8_t alpha, ClipBox clip) {
    Quad q;
    if (!stack_.empty()) {
        q.node = stack_.back().node;
        q.text = stack_.back().text;
    }
    // The inverse is kept because lookups go from pixel to picture.
    q.toLocal = m.inverse();
    q.dst = dst;
    std::copy(uv, uv + 4, q.uv);
    q.mask = std::move(mask);
    q.alpha = alpha;
    Rect px = transformRect(dst, m);
    // Rounded outwards, so a partly covered edge pixel stays in the bound; alphaAt then decides by
    // the pixel's centre.
    ClipBox own{static_cast<int>(std::floor(px.minX())), static_cast<int>(std::floor(px.minY())),
                static_cast<int>(std::ceil(px.maxX())), static_cast<int>(std::ceil(px.maxY()))};
    q.clip = clip;
    // Staying within the output size is what lets inkOverlaps index its pixel buffer without
    // further checks.
    q.bound = meet(meet(own, clip), meet(area_, ClipBox{0, 0, outW_, outH_}));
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
    std::unordered_map<const Node*, int> index;
    // Ordered by index pair, so the result doesn't depend on hash order.
    std::map<std::pair<int, int>, long> shared;
    for (const Quad& q : quads_) {
        int me = -1;
        if (q.text) {
            auto [it, added] = index.emplace(q.node, static_cast<int>(texts.size()));
            if (added) texts.push_back(q.node);
            me = it->second;
        }
        for (int y = q.bound.y0; y < q.bound.y1; ++y) {
            int* row = owner.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(outW_);
            for (int x = q.bound.x0; x < q.bound.x1; ++x) {
                int& o = row[x];
                if (me < 0 && o < 0) continue;  // only what hides ink matters for pictures
                if (alphaAt(q, x, y) < kOpaqueAlpha) continue;
                // Indexes follow first drawing, so the smaller one is the text drawn first.
                if (me >= 0 && o >= 0 && o != me) ++shared[{std::min(o, me), std::max(o, me)}];
                // An opaque picture writes -1 here, so ink it covers can't overlap with later
                // text.
                o = me;
            }
        }
    }
    for (const auto& [pair, pixels] : shared)
        out.push_back({texts[static_cast<std::size_t>(pair.first)],
                       texts[static_cast<std::size_t>(pair.second)], pixels});
    return out;
}

}  // namespace eng::sdl
