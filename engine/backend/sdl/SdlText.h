// TTF text for labels: which file a font name means, open fonts by pixel size, lines broken
// at "\n" and wrapped in a box, and the measurer the engine lays labels out with.
#pragma once

#include <SDL2/SDL_ttf.h>

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/Label.h"
#include "engine/Renderer.h"

namespace eng::sdl {

// Lines of one text, in pixels of the font they were laid out with.
struct TextLines {
    std::vector<std::string> lines;
    std::vector<int> widths;
    int widest = 0;
    int lineSkip = 0;
    int height() const { return lineSkip * static_cast<int>(lines.size()); }
};

// Owns every font it opens, and starts SDL_ttf (opening its library) at the first one.
class FontLibrary : public TextMeasurer {
  public:
    FontLibrary() = default;
    ~FontLibrary() override;
    FontLibrary(const FontLibrary&) = delete;
    FontLibrary& operator=(const FontLibrary&) = delete;

    // The TTF file for a label's font name: the named file when it is a TTF that exists,
    // else the fallback font (logged once per name). Empty when no font exists at all.
    std::string resolve(const std::string& fontName);
    // The fallback: the pack's "fonts/advertregular.ttf", else a system DejaVu font.
    std::string fallbackPath() const;
    // An open font at a pixel size, falling back when the file cannot be opened; nullptr
    // when no font opens at all. Owned here and valid until the next call.
    TTF_Font* font(const std::string& path, int pixelSize);
    // Breaks at "\n", then wraps each paragraph at maxWidth pixels (0 = no wrapping).
    static TextLines layout(TTF_Font* font, const std::string& text, int maxWidth);
    // The lines in white with their alpha, each aligned inside boxWidth pixels; the caller
    // frees the surface. nullptr when nothing is visible.
    static SDL_Surface* render(TTF_Font* font, const TextLines& lines, int boxWidth,
                               TextHAlignment align);

    Size measure(const std::string& text, const std::string& font, float fontSize,
                 float maxWidth) override;

  private:
    bool start();

    bool started_ = false, triedToStart_ = false;
    std::map<std::pair<std::string, int>, TTF_Font*> fonts_;
    std::set<std::string> reported_;
};

int fontPixelSize(float fontSize);

}  // namespace eng::sdl
