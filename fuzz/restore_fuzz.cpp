// The restore record arrives from the web service as Base64 text: any text must decode without
// a crash, a record that restores must restore the same again from the backup it makes, and a
// refused one must change nothing.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/Log.h"
#include "engine/Settings.h"
#include "game/core/gameData.h"
#include "game/formats/base64.h"
#include "game/online/LeaderboardScene.h"

namespace {

// The game state on a store kept in memory (its folder cannot exist), so a run writes no file.
LeaderboardScene& screen() {
    static LeaderboardScene* s = [] {
        eng::setLogQuiet(true);
        eng::SettingsStore::setShared(
            std::make_unique<eng::SettingsStore>("/nonexistent-zendrel-fuzz/settings.db"));
        static eng::RefPtr<LeaderboardScene> kept = eng::make<LeaderboardScene>();
        return kept.get();
    }();
    return *s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    LeaderboardScene& s = screen();
    gameData* state = gameData::getData();
    const std::string text(reinterpret_cast<const char*>(data), size);
    for (const std::string& record : {base64::base64_decode(text), text}) {
        state->score = 123;
        state->games = 4;
        if (!s.restoreData(record)) {
            if (state->score != 123 || state->games != 4) __builtin_trap();
            continue;
        }
        const double score = state->score, games = state->games;
        if (!s.restoreData(s.getBackupData()) || state->score != score || state->games != games)
            __builtin_trap();
    }
    return 0;
}
