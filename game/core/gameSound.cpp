// Effect and music files as data; playback through eng::audio().
#include "game/core/gameSound.h"

#include <string_view>

#include "engine/Audio.h"
#include "engine/Log.h"

namespace {

constexpr const char* kFolder = "sfx/";

struct EffectFile {
    std::string_view name;
    const char* file;
};

// An effect is looked up by its exact, case-sensitive name, so "coinfall" gives "sfx/coinso2.wav"
// while "Coinfall" matches no row.
constexpr EffectFile kEffects[] = {
    {"hold", "hold.wav"},        {"menu", "menu_option.wav"}, {"coinfall", "coinso2.wav"},
    {"bonus", "bonus_hole.wav"}, {"cashreg", "cashreg.wav"},
};
constexpr const char* kUnknownEffect = "hold.wav";

constexpr const char* kTitleTrack = "bggame.mp3";  // track 1
constexpr const char* kOtherTrack = "gamescreen.mp3";

}  // namespace

// Each call puts a new, empty dictionary in place of the last one and drops this class's reference
// to the old.
void gameSound::newDict() {
    dict = eng::make<eng::Dictionary>();
}

void gameSound::resetClassValues() {
    bSound = bMusic = bEffect = true;
    dict = nullptr;
}

std::string gameSound::effectFile(const std::string& name) {
    const char* file = kUnknownEffect;
    // The scan runs to the end without stopping at a match, so if a name stood in two rows the
    // later one would win.
    for (const EffectFile& e : kEffects)
        if (e.name == name) file = e.file;
    return eng::format("%s%s", kFolder, file);
}

// Track 1 gives "sfx/bggame.mp3"; any other number, zero and negatives included, gives
// "sfx/gamescreen.mp3".
std::string gameSound::musicFile(int track) {
    return eng::format("%s%s", kFolder, track == 1 ? kTitleTrack : kOtherTrack);
}

void gameSound::playEffect(const std::string& name) {
    if (!(bEffect && bSound)) return;
    eng::audio().playEffect(effectFile(name), false, 1.0f, 0.0f, 1.0f);
}

void gameSound::playMusic(int track) {
    // The switches are read only at the start, so gameData::setSound() sets bSound before it calls
    // this.
    if (!(bMusic && bSound)) return;
    eng::audio().playBackgroundMusic(musicFile(track), true);
}
