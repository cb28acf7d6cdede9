// What a backend implements to draw the scene graph. Nodes compute geometry in design
// units (origin bottom left); the backend maps design space to its pixels.
#pragma once

#include <string>

#include "engine/Geometry.h"

namespace eng {

class Texture;
class Node;

enum class TextHAlignment { Left, Center, Right };
enum class TextVAlignment { Top, Center, Bottom };

// What a backend needs to draw a text label, and no more: the text, its font and size, the
// wrap width it was given, the box it is aligned in, and its colour with the opacity applied.
struct TextDraw {
    const std::string& text;
    const std::string& font;
    float fontSize = 0;
    float wrapWidth = 0;  // 0: one line per line of the text
    Size box;
    TextHAlignment hAlign = TextHAlignment::Left;
    TextVAlignment vAlign = TextVAlignment::Top;
    Color4B tint;
};

class Renderer {
  public:
    virtual ~Renderer() = default;
    // Draws the part src of a texture (pixels, origin top left) into the local rectangle dst,
    // carried to design space by world, tinted and faded.
    virtual void drawTexture(Texture& tex, const Rect& src, const Rect& dst, const Affine& world,
                             Color4B tint) = 0;
    // A picture cut by the source lines sx × sy (pixels, top-left origin, four each) into nine
    // parts, each drawn between the local columns dx and the local rows yTop (four each, yTop
    // from the top down). Neighbouring parts share their edges; a backend snaps those edges to
    // its pixels so that the parts meet without a gap or an overlap.
    virtual void drawNineSlice(Texture& tex, const float sx[4], const float sy[4],
                               const float dx[4], const float yTop[4], const Affine& world,
                               Color4B tint) {
        for (int row = 0; row < 3; ++row)
            for (int col = 0; col < 3; ++col) {
                Rect src(sx[col], sy[row], sx[col + 1] - sx[col], sy[row + 1] - sy[row]);
                Rect dst(dx[col], yTop[row + 1], dx[col + 1] - dx[col], yTop[row] - yTop[row + 1]);
                if (src.size.width <= 0 || src.size.height <= 0 || dst.size.width <= 0 ||
                    dst.size.height <= 0)
                    continue;
                drawTexture(tex, src, dst, world, tint);
            }
    }
    virtual void fillRect(const Rect& dst, const Affine& world, Color4B color) = 0;
    // A TTF text; the backend lays it out in its box.
    virtual void drawLabel(const TextDraw& text, const Affine& world) = 0;
    // Clips later drawing to a design-space rectangle, nested.
    virtual void pushClip(const Rect& designRect) = 0;
    virtual void popClip() = 0;
    // A node's visit begins and ends: its own drawing and its children's come in between, so
    // a backend can tell which node put which pixels (opacity is the node's, through its
    // parents).
    virtual void enterNode(const Node& /*node*/, float /*opacity*/) {}
    virtual void leaveNode(const Node& /*node*/) {}
};

// Measures text for TTF labels, so layout works with or without a display.
class TextMeasurer {
  public:
    virtual ~TextMeasurer() = default;
    // Size of the text at fontSize; maxWidth > 0 wraps lines at that width.
    virtual Size measure(const std::string& text, const std::string& font, float fontSize,
                         float maxWidth) = 0;
};

TextMeasurer& textMeasurer();
void setTextMeasurer(TextMeasurer* m);  // not owned; nullptr restores the estimate

}  // namespace eng
