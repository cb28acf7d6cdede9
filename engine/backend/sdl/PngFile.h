// Writing a screenshot as a PNG file, quickly and safely: fast deflate, every write checked,
// and the picture renamed into place so a full disk or a crash never leaves half a file and a
// symlink at the name is replaced, never written through.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace eng::sdl {

// rgb: height rows of width × 3 bytes, each row pitch bytes apart. False, with the reason in
// error, when the name holds a NUL byte or any step of the write fails; the name is then left
// as it was.
bool writePngFile(const std::string& path, const std::uint8_t* rgb, int width, int height,
                  int pitch, std::string& error);

}  // namespace eng::sdl

namespace eng::sdl {

// The whole PNG file in memory (what writePngFile writes); false for an empty picture.
bool encodePng(const std::uint8_t* rgb, int width, int height, int pitch,
               std::vector<std::uint8_t>& png);

}  // namespace eng::sdl
