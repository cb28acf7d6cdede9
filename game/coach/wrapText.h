// Text broken into lines that fit a width when drawn in the game's bitmap font at a size
// (35 draws the font at its own size), for the coach's longer texts.
#pragma once

#include <string>

namespace coach {

// The text with a line break before each word that would run past width; a word longer than
// the width stands on a line of its own.
std::string wrapText(const std::string& text, float size, float width);

}  // namespace coach
