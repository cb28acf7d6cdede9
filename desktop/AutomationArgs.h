// The arguments of an automation command and their strict parsers: a number is read once,
// from the whole word, in range, or the command answers an error.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace desktop {

struct Args {
    std::vector<std::string> words;  // the line after the command name, split at spaces
    std::string rest;                // the same, unsplit (texts, selectors, file names)
};

// Splits at spaces, tabs and line ends; every other byte (NUL too) belongs to a word.
std::vector<std::string> splitWords(std::string_view text);

// A finite decimal number in [min, max]: no sign but '-', no spaces, no hex, no inf or nan.
std::optional<double> parseDecimal(std::string_view text, double min, double max);
// A decimal integer that fits an int.
std::optional<int> parseInt(std::string_view text);
// A 32-bit value, decimal or hexadecimal with 0x.
std::optional<uint32_t> parseUint32(std::string_view text);

}  // namespace desktop
