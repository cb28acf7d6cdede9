// Stored achievement records come back from the settings store, which a player can edit: no
// text may crash the decoder, and a decoded record must survive its own encoding unchanged.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/Log.h"
#include "game/achievements/AchievementLayer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = (eng::setLogQuiet(true), true);
    (void)quiet;
    std::string text(reinterpret_cast<const char*>(data), size);
    auto t = AchievementLayer::decodeTarget(text);
    auto again = AchievementLayer::decodeTarget(AchievementLayer::encodeTarget(t.get())->str());
    if (again->id != t->id || again->target != t->target || again->scr != t->scr ||
        again->bonus != t->bonus || again->isachieved != t->isachieved ||
        again->msg->str() != t->msg->str())
        __builtin_trap();
    return 0;
}
