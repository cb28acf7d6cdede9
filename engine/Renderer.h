// What a backend implements to draw the scene graph. Nodes compute geometry in design
// units (origin bottom left); the backend maps design space to its pixels.
#pragma once

#include <string>

#include "engine/Geometry.h"

namespace eng {

class Texture;
class Label;
class Node;

class Renderer {
  public:
    virtual ~Renderer() = default;
    // Draws the part src of a texture (pixels, origin top left) into the local rectangle dst,
    // carried to design space by world, tinted and faded.
    virtual void drawTexture(Texture& tex, const Rect& src, const Rect& dst, const Affine& world,
                             Color4B tint) = 0;
    virtual void fillRect(const Rect& dst, const Affine& world, Color4B color) = 0;
    // A TTF text label; the backend lays the text out in the label's box.
    virtual void drawLabel(const Label& label, const Affine& world, float opacity) = 0;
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
