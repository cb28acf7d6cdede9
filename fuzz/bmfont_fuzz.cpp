// Bitmap-font files are parsed from the content pack and the host's download folder: a
// damaged one must never crash the parser or the layout of a label.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/Label.h"
#include "engine/Log.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = (eng::setLogQuiet(true), true);
    (void)quiet;
    std::string text(reinterpret_cast<const char*>(data), size);
    auto font = eng::BMFont::parse(text, "/nonexistent/fuzz.fnt");
    (void)font->glyphs.size();
    return 0;
}
