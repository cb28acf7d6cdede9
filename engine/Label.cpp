/*
 * Turns text into sized, drawable nodes in two ways. Label keeps the string with its settings,
 * asks the current text measurer for a size and hands the plain text to the renderer when drawn.
 * BMFontLabel takes a parsed font from a shared cache and builds the textured quads itself. In
 * both, a changed string runs relayout(), which refreshes contentSize_, and draw() works from what
 * is stored then. The measurer is a replaceable global with a rough estimate behind it, so labels
 * have a size even when no backend is installed.
 */
#include "engine/Label.h"

#include <algorithm>
#include <sstream>
#include <unordered_map>

#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/Renderer.h"
#include "engine/Sprite.h"
#include "engine/Utf8.h"

namespace eng {

// ---- TTF label -------------------------------------------------------------------

Label::Label(std::string text, std::string font, float fontSize, Size dimensions, TextHAlignment h,
             TextVAlignment v)
    : text_(std::move(text)),
      font_(std::move(font)),
      fontSize_(fontSize),
      dims_(dimensions),
      hAlign_(h),
      vAlign_(v) {
    anchor_ = {0.5f, 0.5f};
    // Reads the text, font, size and box, so it has to come after they are all set.
    relayout();
}

void Label::setString(const std::string& s) {
    // An equal string leaves the revision alone, so setting the same text every frame costs no new
    // measuring.
    if (s == text_) return;
    text_ = s;
    relayout();
}

void Label::setFontName(const std::string& f) {
    font_ = f;
    relayout();
}

void Label::setFontSize(float s) {
    fontSize_ = s;
    relayout();
}

void Label::setDimensions(Size d) {
    dims_ = d;
    relayout();
}

// Bumps the revision first, since even a fixed box needs its text rendered again. A box with both
// sides set is taken as it is; otherwise the text is measured, with the box width as the wrapping
// limit.
void Label::relayout() {
    ++revision_;
    if (dims_.width > 0 && dims_.height > 0) {
        contentSize_ = dims_;
        return;
    }
    Size s = textMeasurer().measure(text_, font_, fontSize_, dims_.width);
    // A fixed width wins over the measured one, so short text keeps the whole box to be aligned
    // in.
    if (dims_.width > 0) s.width = dims_.width;
    contentSize_ = s;
}

void Label::draw(Renderer& r, const Affine& world, float opacity) {
    if (text_.empty()) return;
    const Color4B tint = tintOf(getColor(), opacity);
    if (tint.a == 0) return;
    r.drawLabel(TextDraw{text_, font_, fontSize_, dims_.width, getContentSize(),
                         getHorizontalAlignment(), getVerticalAlignment(), tint},
                world);
}

// ---- the estimate used when no backend measures text --------------------------------

namespace {
// Guesses from the character count alone: 0.55 of the font size per character and 1.2 per line. At
// size 20, "hello world" is 11 * 11 = 121 wide and 24 high.
class EstimateMeasurer : public TextMeasurer {
  public:
    Size measure(const std::string& text, const std::string&, float fontSize,
                 float maxWidth) override {
        float charW = fontSize * 0.55f, lineH = fontSize * 1.2f;
        float widest = 0;
        int lines = 0;
        std::stringstream ss(text);
        std::string line;
        while (std::getline(ss, line, '\n')) {
            // Counts code points, not bytes, so accented letters are not measured double.
            float w = charW * static_cast<float>(decodeUtf8(line).size());
            if (maxWidth > 0 && w > maxWidth) {
                // Adds the extra lines that wrapping makes: 121 wide in a limit of 50 gives 2 here
                // and 1 below, 3 lines in all.
                lines += static_cast<int>(w / maxWidth);
                w = maxWidth;
            }
            widest = std::max(widest, w);
            ++lines;
        }
        // getline reports no empty line after a final newline, so it is added here: "a\n" counts
        // as 2 lines.
        if (!text.empty() && text.back() == '\n') ++lines;
        return {widest, lineH * static_cast<float>(std::max(lines, text.empty() ? 0 : 1))};
    }
};
EstimateMeasurer gEstimate;
// Not owned: whoever installs a measurer keeps it alive until it is replaced.
TextMeasurer* gMeasurer = nullptr;
}  // namespace

TextMeasurer& textMeasurer() {
    return gMeasurer ? *gMeasurer : gEstimate;
}
// nullptr goes back to the estimate. Labels already laid out keep their old size until their next
// relayout.
void setTextMeasurer(TextMeasurer* m) {
    gMeasurer = m;
}

// ---- bitmap font -------------------------------------------------------------------

namespace {
// Reads key=value pairs of one .fnt line; values may be quoted.
std::unordered_map<std::string, std::string> fields(const std::string& line) {
    std::unordered_map<std::string, std::string> out;
    // Starts at the first space, which skips the word naming the kind of line; a line without a
    // space gives no pairs.
    std::size_t i = line.find(' ');
    while (i != std::string::npos && i < line.size()) {
        while (i < line.size() && line[i] == ' ') ++i;
        std::size_t eq = line.find('=', i);
        if (eq == std::string::npos) break;
        std::string key = line.substr(i, eq - i);
        std::size_t v = eq + 1;
        std::string value;
        if (v < line.size() && line[v] == '"') {
            std::size_t close = line.find('"', v + 1);
            // An unclosed quote takes the rest of the line; i then lands past the end and stops
            // the loop.
            if (close == std::string::npos) close = line.size();
            value = line.substr(v + 1, close - v - 1);
            i = close + 1;
        } else {
            std::size_t sp = line.find(' ', v);
            value = line.substr(v, sp == std::string::npos ? std::string::npos : sp - v);
            // With no further space this is npos, which ends the loop.
            i = sp;
        }
        out[key] = value;
    }
    return out;
}

// A missing key gives 0 and leaves ok alone, while a value that doesn't start with a number or
// lies beyond 100000 either way clears it. ok is never set back to true, so one flag can collect
// the result of several calls. Text after the digits is ignored: "12px" reads as 12.
int num(const std::unordered_map<std::string, std::string>& f, const char* key, bool& ok) {
    auto it = f.find(key);
    if (it == f.end()) return 0;
    char* end = nullptr;
    long v = std::strtol(it->second.c_str(), &end, 10);
    if (end == it->second.c_str() || v < -100000 || v > 100000) {
        ok = false;
        return 0;
    }
    return static_cast<int>(v);
}
}  // namespace

// Handles each line on its own by its first word; other kinds of line are passed over. A rejected
// line leaves the font as it was, so the result is never null but may lack pages or glyphs.
RefPtr<BMFont> BMFont::parse(const std::string& text, const std::string& fntPath) {
    auto font = make<BMFont>();
    std::stringstream ss(text);
    std::string line;
    int lineNo = 0;
    while (std::getline(ss, line)) {
        ++lineNo;
        // Files with CRLF line ends leave a '\r' that would otherwise stick to the last value.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::string kind = line.substr(0, line.find(' '));
        auto f = fields(line);
        bool ok = true;
        if (kind == "info") {
            font->size = num(f, "size", ok);
        } else if (kind == "common") {
            font->lineHeight = num(f, "lineHeight", ok);
            font->base = num(f, "base", ok);
        } else if (kind == "page") {
            int id = num(f, "id", ok);
            std::string file = f.count("file") ? f["file"] : std::string();
            // The id limit also bounds the resize below, and refusing ".." keeps the picture from
            // being looked up above the font's folder.
            if (!ok || id < 0 || id > 63 || file.empty() || file.find("..") != std::string::npos) {
                log("bmfont: %s:%d: bad page line", fntPath.c_str(), lineNo);
                continue;
            }
            std::string path = joinPath(dirName(fntPath), file);
            auto tex = TextureCache::shared().addImage(path);
            if (!tex->valid())
                log("bmfont: %s: page %d picture missing: %s", fntPath.c_str(), id, path.c_str());
            // Pages may come in any order: page 2 first makes three slots, with 0 and 1 null until
            // their lines arrive. draw() skips null slots.
            if (font->pages.size() <= static_cast<std::size_t>(id))
                font->pages.resize(static_cast<std::size_t>(id) + 1);
            font->pages[static_cast<std::size_t>(id)] = tex;
        } else if (kind == "char") {
            Glyph g;
            int id = num(f, "id", ok);
            g.x = num(f, "x", ok);
            g.y = num(f, "y", ok);
            g.width = num(f, "width", ok);
            g.height = num(f, "height", ok);
            g.xoffset = num(f, "xoffset", ok);
            g.yoffset = num(f, "yoffset", ok);
            g.xadvance = num(f, "xadvance", ok);
            g.page = num(f, "page", ok);
            if (!ok || id < 0 || g.width < 0 || g.height < 0) {
                log("bmfont: %s:%d: bad char line", fntPath.c_str(), lineNo);
                continue;
            }
            // A repeated id replaces the earlier glyph.
            font->glyphs[static_cast<uint32_t>(id)] = g;
        } else if (kind == "kerning") {
            int a = num(f, "first", ok), b = num(f, "second", ok), amount = num(f, "amount", ok);
            if (ok && a >= 0 && b >= 0) font->kerning[{uint32_t(a), uint32_t(b)}] = amount;
        }
    }
    // Lines need a positive height to stack, so the font size stands in, and 32 when that isn't
    // positive either.
    if (font->lineHeight <= 0) font->lineHeight = font->size > 0 ? font->size : 32;
    return font;
}

// The key is the name as passed in, not the resolved path. Labels naming the same file share one
// font, which the cache keeps alive. A failure isn't stored, so the next call looks for the file
// again.
RefPtr<BMFont> BMFont::load(const std::string& file) {
    static std::unordered_map<std::string, RefPtr<BMFont>> cache;
    if (auto it = cache.find(file); it != cache.end()) return it->second;
    std::string full = FileUtils::shared().fullPathForFilename(file);
    auto text = full.empty() ? std::nullopt : FileUtils::shared().readFile(full);
    if (!text) {
        log("bmfont: font file not found: %s", file.c_str());
        return nullptr;
    }
    auto font = parse(*text, full);
    cache[file] = font;
    return font;
}

BMFontLabel::BMFontLabel(std::string text, std::string fntFile, TextHAlignment align)
    : text_(std::move(text)), fnt_(std::move(fntFile)), align_(align) {
    anchor_ = {0.5f, 0.5f};
    // Uses fnt_ because fntFile has been moved from.
    font_ = BMFont::load(fnt_);
    relayout();
}

void BMFontLabel::setString(const std::string& s) {
    if (s == text_) return;
    text_ = s;
    relayout();
}

void BMFontLabel::setAlignment(TextHAlignment a) {
    align_ = a;
    relayout();
}

// Works in two passes: the first places glyphs line by line from x = 0, the second shifts each
// line for alignment and flips y. The second has to wait because the shift needs the widest line
// and the flip needs the total height.
void BMFontLabel::relayout() {
    quads_.clear();
    if (!font_) {
        contentSize_ = {};
        return;
    }
    struct Line {
        std::vector<Quad> quads;
        float width = 0;
    };
    // Starts with one line so that lines.back() is valid before the first character.
    std::vector<Line> lines(1);
    float pen = 0;
    uint32_t prev = 0;
    for (uint32_t cp : decodeUtf8(text_)) {
        if (cp == '\n') {
            lines.back().width = pen;
            lines.emplace_back();
            pen = 0;
            prev = 0;
            continue;
        }
        auto it = font_->glyphs.find(cp);
        if (it == font_->glyphs.end()) {
            // insert() reports true just the first time, and the set belongs to the shared font,
            // so all its labels together log a character once. The character takes no room, and
            // prev stays as it was.
            if (font_->reportedMissing.insert(cp).second)
                log("bmfont: %s has no character U+%04X", fnt_.c_str(), cp);
            continue;
        }
        const BMFont::Glyph& g = it->second;
        // Kerning moves the pen before the glyph is placed, so it shifts this glyph and all that
        // follow on the line.
        if (auto k = font_->kerning.find({prev, cp}); k != font_->kerning.end())
            pen += static_cast<float>(k->second);
        // Glyphs without an area, such as a typical space, make no quad but still advance the pen.
        if (g.width > 0 && g.height > 0)
            lines.back().quads.push_back(Quad{
                Rect(float(g.x), float(g.y), float(g.width), float(g.height)),
                Rect(pen + float(g.xoffset), float(g.yoffset), float(g.width), float(g.height)),
                g.page});
        pen += static_cast<float>(g.xadvance);
        prev = cp;
    }
    // No newline closes the last line, so its width is stored here.
    lines.back().width = pen;
    float widest = 0;
    for (auto& l : lines) widest = std::max(widest, l.width);
    float lh = static_cast<float>(font_->lineHeight);
    float height = lh * static_cast<float>(lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // With the widest line at 100, a line of 60 shifts by 20 when centred and by 40 when
        // right-aligned.
        float shift = align_ == TextHAlignment::Left     ? 0
                      : align_ == TextHAlignment::Center ? (widest - lines[i].width) / 2
                                                         : widest - lines[i].width;
        float top = height - lh * static_cast<float>(i);
        for (auto q : lines[i].quads) {
            // dst.y held the offset from the line's top; turn it into bottom-left local units.
            q.dst.origin = {q.dst.origin.x + shift, top - q.dst.origin.y - q.dst.size.height};
            quads_.push_back(q);
        }
    }
    // Empty text still has one line in the list, so its height is forced to zero.
    contentSize_ = {widest, text_.empty() ? 0 : height};
}

void BMFontLabel::draw(Renderer& r, const Affine& world, float opacity) {
    if (!font_) return;
    Color4B tint = tintOf(color_, opacity);
    for (const auto& q : quads_) {
        // The page number comes straight from the glyph's line and was not checked against the
        // pages when parsed.
        if (q.page < 0 || static_cast<std::size_t>(q.page) >= font_->pages.size()) continue;
        Texture* page = font_->pages[static_cast<std::size_t>(q.page)].get();
        if (!page || !page->valid()) continue;
        r.drawTexture(*page, q.src, q.dst, world, tint);
    }
}

}  // namespace eng
