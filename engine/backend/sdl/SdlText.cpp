#include "engine/backend/sdl/SdlText.h"

#include <algorithm>
#include <cmath>

#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/backend/sdl/SdlLibraries.h"

namespace eng::sdl {

namespace {

constexpr std::size_t kMaxOpenFonts = 48;
constexpr const char* kPackFallback = "fonts/advertregular.ttf";
// Tried in order when the pack's face is not found; the first file that exists wins.
constexpr const char* kSystemFallbacks[] = {
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
    "/usr/share/fonts/dejavu/DejaVuSans.ttf",
    "/usr/share/fonts/TTF/DejaVuSans.ttf",
    "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf",
};

// System faces the screens ask for by name, as on the phone, and the pack's face that stands in
// for each (Liberation Sans Bold is metric-compatible with Arial Bold).
struct SystemFace {
    const char* name;
    const char* file;
};
constexpr SystemFace kSystemFaces[] = {{"Arial Bold", "fonts/sansbold.ttf"}};

bool isTtfName(const std::string& name) {
    // Without this check size() - 4 would wrap round for shorter names and substr would throw.
    if (name.size() < 4) return false;
    std::string ext = name.substr(name.size() - 4);
    // The unsigned char parameter matters: tolower is undefined for negative values, which bytes
    // of a UTF-8 name can be where char is signed.
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    return ext == ".ttf" || ext == ".otf";
}

int textWidth(TTF_Font* font, const std::string& s) {
    int w = 0, h = 0;
    if (s.empty() || ttfLibrary()->TTF_SizeUTF8(font, s.c_str(), &w, &h) != 0) return 0;
    return w;
}

// Length in bytes of the UTF-8 sequence starting with c (1 for stray bytes).
std::size_t utf8Length(unsigned char c) {
    if (c >= 0xF0) return 4;
    if (c >= 0xE0) return 3;
    if (c >= 0xC0) return 2;
    return 1;
}

// Cuts off the longest head of word that fits maxWidth (at least one character).
std::string fittingHead(TTF_Font* font, const std::string& word, int maxWidth) {
    std::size_t end = 0, best = 0;
    while (end < word.size()) {
        // The min keeps a sequence cut short at the end of the word from reaching past it.
        std::size_t next =
            std::min(word.size(), end + utf8Length(static_cast<unsigned char>(word[end])));
        // The best > 0 test lets the first character through even if it is too wide; the caller's
        // loop relies on a non-empty head to make progress. With 10-pixel characters and maxWidth
        // 35, the head is three characters.
        if (best > 0 && textWidth(font, word.substr(0, next)) > maxWidth) break;
        best = next;
        end = next;
    }
    return word.substr(0, best);
}

// Greedy wrap: words join the line while it still fits. With 10-pixel characters and maxWidth 50,
// "aa bb cc" becomes "aa bb" and "cc". The space at a break is dropped, but repeated spaces inside
// a line survive as empty words.
void wrapParagraph(TTF_Font* font, const std::string& para, int maxWidth,
                   std::vector<std::string>& out) {
    if (maxWidth <= 0 || textWidth(font, para) <= maxWidth) {
        out.push_back(para);
        return;
    }
    std::vector<std::string> words;
    std::size_t start = 0;
    for (std::size_t sp; (sp = para.find(' ', start)) != std::string::npos; start = sp + 1)
        words.push_back(para.substr(start, sp - start));
    words.push_back(para.substr(start));

    std::string line;
    // Tells a line not yet begun from one holding only an empty word, so a leading space is kept.
    bool lineStarted = false;
    for (std::string word : words) {
        std::string candidate = lineStarted ? line + " " + word : word;
        if (textWidth(font, candidate) <= maxWidth) {
            line = candidate;
            lineStarted = true;
            continue;
        }
        if (lineStarted) out.push_back(line);
        // A word wider than the box is broken between characters.
        while (textWidth(font, word) > maxWidth) {
            std::string head = fittingHead(font, word, maxWidth);
            out.push_back(head);
            word.erase(0, head.size());
        }
        // The rest of a broken word opens the next line, and following words may still join it.
        line = word;
        lineStarted = true;
    }
    if (lineStarted) out.push_back(line);
}

}  // namespace

// Rounds to the nearest whole size and keeps it in 1 to 1024: 12.5 gives 13, 0.3 gives 1.
int fontPixelSize(float fontSize) {
    return std::clamp(static_cast<int>(std::lround(fontSize)), 1, 1024);
}

FontLibrary::~FontLibrary() {
    if (!started_) return;
    for (auto& [key, font] : fonts_) ttfLibrary()->TTF_CloseFont(font);
    ttfLibrary()->TTF_Quit();
}

// SDL_ttf is opened and started at the first font a label asks for, not with the platform.
bool FontLibrary::start() {
    if (started_) return true;
    if (triedToStart_) return false;
    triedToStart_ = true;
    const TtfLibrary* ttf = ttfLibrary();
    if (!ttf) {
        log("font: without SDL_ttf no text is drawn");
        return false;
    }
    if (ttf->TTF_Init() != 0) {
        log("font: cannot start SDL_ttf: %s; no text is drawn", TTF_GetError());
        return false;
    }
    started_ = true;
    return true;
}

std::string FontLibrary::fallbackPath() const {
    std::string pack = FileUtils::shared().fullPathForFilename(kPackFallback);
    if (!pack.empty()) return pack;
    for (const char* path : kSystemFallbacks)
        if (fileExists(path)) return path;
    return {};
}

std::string FontLibrary::resolve(const std::string& fontName) {
    for (const SystemFace& face : kSystemFaces) {
        if (fontName != face.name) continue;
        std::string full = FileUtils::shared().fullPathForFilename(face.file);
        if (!full.empty()) return full;
    }
    if (isTtfName(fontName)) {
        std::string full = FileUtils::shared().fullPathForFilename(fontName);
        if (!full.empty()) return full;
    }
    std::string fallback = fallbackPath();
    // An empty name asks for the default font; anything else that misses is worth a line.
    if (!fontName.empty() && reported_.insert(fontName).second) {
        const char* why = isTtfName(fontName) ? "not found" : "is not a TTF font";
        log("font: %s %s, drawing with %s", fontName.c_str(), why,
            fallback.empty() ? "nothing (no fallback font)" : fallback.c_str());
    }
    return fallback;
}

TTF_Font* FontLibrary::font(const std::string& path, int pixelSize) {
    if (path.empty() || !start()) return nullptr;
    auto key = std::make_pair(path, pixelSize);
    if (auto it = fonts_.find(key); it != fonts_.end()) return it->second;
    // Every window size can ask for new pixel sizes; start over rather than grow for ever.
    if (fonts_.size() >= kMaxOpenFonts) {
        for (auto& [k, open] : fonts_) ttfLibrary()->TTF_CloseFont(open);
        fonts_.clear();
    }
    TTF_Font* f = ttfLibrary()->TTF_OpenFont(path.c_str(), pixelSize);
    if (!f) {
        std::string fallback = fallbackPath();
        if (reported_.insert("open:" + path).second)
            log("font: cannot open %s (%s), drawing with %s", path.c_str(), TTF_GetError(),
                fallback.c_str());
        if (fallback.empty() || fallback == path) return nullptr;
        return font(fallback, pixelSize);
    }
    fonts_[key] = f;
    return f;
}

TextLines FontLibrary::layout(TTF_Font* font, const std::string& text, int maxWidth) {
    TextLines out;
    if (!font || text.empty()) return out;
    out.lineSkip = ttfLibrary()->TTF_FontLineSkip(font);
    std::size_t start = 0;
    while (true) {
        std::size_t nl = text.find('\n', start);
        std::string para =
            text.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
        if (!para.empty() && para.back() == '\r') para.pop_back();
        wrapParagraph(font, para, maxWidth, out.lines);
        if (nl == std::string::npos) break;
        start = nl + 1;
    }
    for (const auto& line : out.lines) {
        out.widths.push_back(textWidth(font, line));
        out.widest = std::max(out.widest, out.widths.back());
    }
    return out;
}

SDL_Surface* FontLibrary::render(TTF_Font* font, const TextLines& lines, int boxWidth,
                                 TextHAlignment align) {
    int width = std::max(boxWidth, lines.widest);
    if (!font || width <= 0 || lines.height() <= 0) return nullptr;
    SDL_Surface* out =
        SDL_CreateRGBSurfaceWithFormat(0, width, lines.height(), 32, SDL_PIXELFORMAT_ARGB8888);
    if (!out) return nullptr;
    // Transparent white underneath keeps the glyph edges white when they are blended on.
    SDL_FillRect(out, nullptr, SDL_MapRGBA(out->format, 255, 255, 255, 0));
    const SDL_Color white{255, 255, 255, 255};
    for (std::size_t i = 0; i < lines.lines.size(); ++i) {
        if (lines.widths[i] <= 0) continue;
        SDL_Surface* line =
            ttfLibrary()->TTF_RenderUTF8_Blended(font, lines.lines[i].c_str(), white);
        if (!line) continue;
        int x = align == TextHAlignment::Left     ? 0
                : align == TextHAlignment::Center ? (width - lines.widths[i]) / 2
                                                  : width - lines.widths[i];
        SDL_Rect dst{x, static_cast<int>(i) * lines.lineSkip, line->w, line->h};
        SDL_SetSurfaceBlendMode(line, SDL_BLENDMODE_BLEND);
        SDL_BlitSurface(line, nullptr, out, &dst);
        SDL_FreeSurface(line);
    }
    return out;
}

Size FontLibrary::measure(const std::string& text, const std::string& fontName, float fontSize,
                          float maxWidth) {
    if (text.empty()) return {};
    TTF_Font* f = font(resolve(fontName), fontPixelSize(fontSize));
    if (!f) return {};
    // A positive width below one pixel must not truncate to 0, which layout takes as no wrapping.
    int wrap = maxWidth > 0 ? std::max(1, static_cast<int>(maxWidth)) : 0;
    TextLines lines = layout(f, text, wrap);
    return {static_cast<float>(lines.widest), static_cast<float>(lines.height())};
}

}  // namespace eng::sdl
