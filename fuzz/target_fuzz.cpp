// Service replies and stored achievement records come from outside: no input may crash
// the reader, the typed reads, or the target decoder.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/Log.h"
#include "game/achievements/AchievementLayer.h"
#include "game/online/JsonReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = (eng::setLogQuiet(true), true);
    (void)quiet;
    std::string text(reinterpret_cast<const char*>(data), size);
    JsonReader reader(text);
    (void)reader.readInt("id", 1);
    (void)reader.readString("status");
    (void)reader.readBool("isachieved", false);
    (void)reader.readFloat("score", 0);
    (void)reader.readDouble("gamecount", 0);
    if (const rapidjson::Value* list = JsonReader::member(reader.root(), "data");
        list && list->IsArray())
        for (const auto& item : list->GetArray()) (void)JsonReader::readString(item, "name", "");
    auto t = AchievementLayer::decodeTarget(text);
    (void)AchievementLayer::encodeTarget(t.get());
    return 0;
}
