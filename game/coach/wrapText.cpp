// Breaking lines by the font's own advances.
#include "game/coach/wrapText.h"

#include <sstream>

#include "engine/Label.h"
#include "game/ui/GraphicsBase.h"

namespace coach {

std::string wrapText(const std::string& text, float size, float width) {
    auto measure = eng::BMFontLabel::create("", GraphicsBase::fontName);
    auto widthOf = [&](const std::string& s) {
        measure->setString(s);
        return measure->getContentSize().width * size / 35;
    };
    std::istringstream words(text);
    std::string out, line, word;
    while (words >> word) {
        const std::string longer = line.empty() ? word : line + " " + word;
        if (!line.empty() && widthOf(longer) > width) {
            out += line + "\n";
            line = word;
        } else {
            line = longer;
        }
    }
    return out + line;
}

}  // namespace coach
