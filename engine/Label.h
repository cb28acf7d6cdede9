// Text labels: TTF text laid out by the backend, and bitmap-font text laid out here
// from a text-format .fnt file and its page pictures.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/Node.h"
#include "engine/Renderer.h"
#include "engine/Texture.h"
#include "engine/Utf8.h"

namespace eng {

class Label : public Node {
  public:
    Label(std::string text, std::string font, float fontSize, Size dimensions = {},
          TextHAlignment h = TextHAlignment::Left, TextVAlignment v = TextVAlignment::Top);
    static RefPtr<Label> create(std::string text, std::string font, float fontSize,
                                Size dimensions = {}, TextHAlignment h = TextHAlignment::Left,
                                TextVAlignment v = TextVAlignment::Top) {
        return make<Label>(std::move(text), std::move(font), fontSize, dimensions, h, v);
    }
    const char* typeName() const override { return "Label"; }
    std::string text() const override { return text_; }
    void describe(NodeState& out) const override { out.hasText = true; }

    void setString(const std::string& s);
    const std::string& getString() const { return text_; }
    void setFontName(const std::string& f);
    const std::string& getFontName() const { return font_; }
    void setFontSize(float s);
    float getFontSize() const { return fontSize_; }
    // A fixed text box; zero means the box follows the text.
    void setDimensions(Size d);
    Size getDimensions() const { return dims_; }
    void setHorizontalAlignment(TextHAlignment a) { hAlign_ = a; }
    void setVerticalAlignment(TextVAlignment a) { vAlign_ = a; }
    TextHAlignment getHorizontalAlignment() const { return hAlign_; }
    TextVAlignment getVerticalAlignment() const { return vAlign_; }
    // Bumped on every change of what the backend must render again.
    unsigned revision() const { return revision_; }
    void draw(Renderer& r, const Affine& world, float opacity) override;

  private:
    void relayout();
    std::string text_, font_;
    float fontSize_;
    Size dims_;
    TextHAlignment hAlign_;
    TextVAlignment vAlign_;
    unsigned revision_ = 0;
};

// A parsed bitmap font.
struct BMFont : public Ref {
    struct Glyph {
        int x = 0, y = 0, width = 0, height = 0, xoffset = 0, yoffset = 0, xadvance = 0, page = 0;
    };
    int size = 0, lineHeight = 0, base = 0;
    std::vector<RefPtr<Texture>> pages;
    std::map<uint32_t, Glyph> glyphs;
    std::map<std::pair<uint32_t, uint32_t>, int> kerning;
    std::set<uint32_t> reportedMissing;  // each missing character is logged once

    // Parses the text format; a broken line or page is logged and skipped.
    static RefPtr<BMFont> parse(const std::string& text, const std::string& fntPath);
    // Cached by file name; nullptr when the file is missing.
    static RefPtr<BMFont> load(const std::string& file);
};

class BMFontLabel : public Node {
  public:
    BMFontLabel(std::string text, std::string fntFile, TextHAlignment align = TextHAlignment::Left);
    static RefPtr<BMFontLabel> create(std::string text, std::string fntFile,
                                      TextHAlignment align = TextHAlignment::Left) {
        return make<BMFontLabel>(std::move(text), std::move(fntFile), align);
    }
    const char* typeName() const override { return "BMFontLabel"; }
    std::string text() const override { return text_; }
    void describe(NodeState& out) const override { out.hasText = true; }
    void setString(const std::string& s);
    const std::string& getString() const { return text_; }
    void setAlignment(TextHAlignment a);
    const std::string& getFntFile() const { return fnt_; }
    BMFont* font() const { return font_.get(); }
    void draw(Renderer& r, const Affine& world, float opacity) override;

    struct Quad {
        Rect src;  // pixels in the page
        Rect dst;  // local units
        int page;
    };
    const std::vector<Quad>& quads() const { return quads_; }

  private:
    void relayout();
    std::string text_, fnt_;
    TextHAlignment align_;
    RefPtr<BMFont> font_;
    std::vector<Quad> quads_;
};

}  // namespace eng
