// What one drawn frame put where: every quad with the node that drew it, its place in output
// pixels and its picture's alpha, and every node's run of quads in drawing order. It answers
// whether a player can see a node (nothing drawn later hides its centre, no clip cuts it off,
// it is on the screen), which texts put ink on the same pixels or lie partly under a picture,
// and how each text's colour stands against the pixels it was drawn over, from the drawing
// itself.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/Geometry.h"

namespace eng {
class Node;
}

namespace eng::sdl {

// A picture's alpha, one byte a texel; shared by the texture and the quads that drew it.
struct AlphaMask {
    int width = 0, height = 0;
    std::vector<std::uint8_t> alpha;
    std::uint8_t at(int x, int y) const {
        x = x < 0 ? 0 : x >= width ? width - 1 : x;
        y = y < 0 ? 0 : y >= height ? height - 1 : y;
        return alpha[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                     static_cast<std::size_t>(x)];
    }
};

// A texel at or above this alpha hides what lies under it, and a text's texel is ink.
constexpr std::uint8_t kOpaqueAlpha = 128;

struct ClipBox {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // output pixels, x1/y1 exclusive
    bool contains(int x, int y) const { return x >= x0 && x < x1 && y >= y0 && y < y1; }
    bool operator==(const ClipBox&) const = default;
};

class FrameRecord {
  public:
    enum class Sight {
        Drawn,
        NotDrawn,     // the node was not visited this frame (hidden, or outside the scene)
        Transparent,  // its opacity, through its parents, is zero
        Offscreen,    // its centre lies outside the drawn area
        Clipped,      // a clipping parent cuts its centre off
        Covered,      // a picture drawn later puts an opaque pixel on its centre
    };
    struct Seen {
        Sight sight = Sight::NotDrawn;
        const Node* by = nullptr;  // Covered: the node that drew the hiding pixel
    };
    struct InkOverlap {
        const Node* a = nullptr;  // drawn first: a text
        const Node* b = nullptr;  // a text, or with picture a picture or fill drawn over a's ink
        long pixels = 0;
        bool picture = false;
    };
    // A text's colour against the frame's pixels under its ink, as they were just before it
    // was drawn: the WCAG contrast ratio, the mean over the worst tenth of its ink pixels.
    struct TextContrast {
        const Node* text = nullptr;
        double ratio = 0;
        Color4B ink;
        long pixels = 0;  // the ink pixels measured
    };
    struct Span {
        std::size_t begin = 0, end = 0;  // the node's quads and its children's, in drawing order
        float opacity = 1;
        ClipBox clip;
    };

    void start(const Affine& view, ClipBox area, int outW, int outH);
    void enter(const Node& n, float opacity, ClipBox clip, bool text);
    void leave(const Node& n);
    // A quad drawn: local rectangle dst under m (local to output pixels), texture coordinates
    // uv = {u0, vTop, u1, vBottom}, a mask (nullptr: every texel opaque) and a tint. A text's
    // quad brings the output's pixels of behind(m, dst, clip) as they were before it drew.
    void quad(const Affine& m, const Rect& dst, const float uv[4],
              std::shared_ptr<const AlphaMask> mask, Color4B tint, ClipBox clip,
              std::vector<std::uint32_t> backdrop = {});
    // Whether the quads drawn now are a text's, and the pixels such a quad may touch, whose
    // colours (0xAARRGGBB, row by row) its backdrop holds.
    bool drawingText() const { return !stack_.empty() && stack_.back().text; }
    ClipBox behind(const Affine& m, const Rect& dst, ClipBox clip) const;

    bool empty() const { return spans_.empty(); }
    const Span* span(const Node* n) const;
    // Whether the player sees n's centre (its content box's, in design units).
    Seen seen(const Node& n) const;
    // Pairs of text nodes whose ink shares pixels that nothing drawn between hides, and texts
    // with part of their ink under a picture or fill drawn later (a text wholly under opaque
    // pictures is hidden, not overlapped).
    std::vector<InkOverlap> inkOverlaps() const;
    // Every text drawn with ink on the screen, in drawing order.
    std::vector<TextContrast> contrasts() const;

  private:
    struct Quad {
        const Node* node = nullptr;
        bool text = false;
        Affine toLocal;  // output pixels to the quad's local space
        Rect dst;
        float uv[4] = {0, 0, 1, 1};
        std::shared_ptr<const AlphaMask> mask;
        std::uint8_t alpha = 255;
        Color4B tint;
        ClipBox clip;   // with the quad's own pixel bounds
        ClipBox bound;  // the pixels it may touch: its bounds within its clip and the area
        std::vector<std::uint32_t> backdrop;  // a text's: the pixels of bound before it drew
    };
    // The alpha the quad puts at the centre of output pixel (x, y); 0 outside it.
    std::uint8_t alphaAt(const Quad& q, int x, int y) const;

    Affine view_;
    ClipBox area_;
    int outW_ = 0, outH_ = 0;
    std::vector<Quad> quads_;
    std::unordered_map<const Node*, Span> spans_;
    struct Open {
        const Node* node;
        bool text;
    };
    std::vector<Open> stack_;
};

}  // namespace eng::sdl
