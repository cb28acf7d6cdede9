#include "engine/backend/sdl/SdlAudio.h"

#include <SDL2/SDL.h>
#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/backend/sdl/SdlLibraries.h"

namespace eng::sdl {

namespace {

constexpr int kChannels = 16;
constexpr int kMaxChannels = 64;

// Maps 0..1 to the mixer's integer scale, where the maximum is 128: 0.5 becomes 64, and values
// outside the range are clamped.
int mixVolume(float v) {
    return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * MIX_MAX_VOLUME));
}

void reportNoDevice(const char* why) {
    static bool reported = false;  // a machine without sound says so once, not on every re-creation
    if (reported) return;
    reported = true;
    log("audio: no sound device (%s); playing silently", why);
}

void silentAlsaHandler(const char*, int, const char*, int, const char*, ...) {}

// With no sound card ALSA prints a screenful of its own lines to standard error; SDL hands
// us the same failure, which is logged once, so ALSA's printing is switched off.
void silenceAlsa() {
    static bool done = false;
    if (done) return;
    done = true;
    void* lib = dlopen("libasound.so.2", RTLD_LAZY | RTLD_LOCAL);  // kept open: SDL loads it too
    if (!lib) return;
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    using SetHandler = int (*)(Handler);
    void* symbol = dlsym(lib, "snd_lib_error_set_handler");
    if (!symbol) return;
    SetHandler set;
    // The bytes are copied because C++ doesn't guarantee a direct cast from an object pointer to a
    // function pointer.
    std::memcpy(&set, &symbol, sizeof set);
    set(&silentAlsaHandler);
}

}  // namespace

MixerAudio::MixerAudio() {
    mix_ = mixerLibrary();
    if (!mix_) {
        reportNoDevice("SDL_mixer cannot be opened");
        return;
    }
    silenceAlsa();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        reportNoDevice(SDL_GetError());
        return;
    }
    subsystem_ = true;
    mix_->Mix_Init(MIX_INIT_MP3 | MIX_INIT_OGG);
    if (mix_->Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        reportNoDevice(Mix_GetError());
        return;
    }
    open_ = true;
    channels_.resize(static_cast<std::size_t>(mix_->Mix_AllocateChannels(kChannels)));
    mix_->Mix_VolumeMusic(mixVolume(musicVolume_));
}

MixerAudio::~MixerAudio() {
    if (open_) {
        mix_->Mix_HaltChannel(-1);
        freeMusic();
        for (auto& [file, c] : chunks_) mix_->Mix_FreeChunk(c);
        mix_->Mix_CloseAudio();
    }
    if (subsystem_) {
        mix_->Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
}

void MixerAudio::reportOnce(const std::string& what) {
    if (reported_.insert(what).second) log("audio: %s", what.c_str());
}

void MixerAudio::freeMusic() {
    if (!music_) return;
    mix_->Mix_HaltMusic();
    mix_->Mix_FreeMusic(music_);
    music_ = nullptr;
}

// ---- music -------------------------------------------------------------------------

void MixerAudio::playBackgroundMusic(const std::string& file, bool loop) {
    if (!open_) return;
    // Asking again for the track that is playing keeps it going instead of restarting it.
    if (music_ && file == musicFile_ && !musicPaused_ && mix_->Mix_PlayingMusic()) return;
    freeMusic();
    musicFile_.clear();
    musicPaused_ = false;
    std::string full = FileUtils::shared().fullPathForFilename(file);
    if (full.empty()) {
        reportOnce(format("music file not found: %s", file.c_str()));
        return;
    }
    music_ = mix_->Mix_LoadMUS(full.c_str());
    if (!music_) {
        reportOnce(format("cannot open music %s: %s", full.c_str(), Mix_GetError()));
        return;
    }
    mix_->Mix_VolumeMusic(mixVolume(musicVolume_));
    if (mix_->Mix_PlayMusic(music_, loop ? -1 : 1) != 0) {
        reportOnce(format("cannot play music %s: %s", full.c_str(), Mix_GetError()));
        freeMusic();
        return;
    }
    musicFile_ = file;
}

void MixerAudio::stopBackgroundMusic() {
    if (!open_) return;
    freeMusic();
    musicFile_.clear();
    musicPaused_ = false;
}

void MixerAudio::pauseBackgroundMusic() {
    if (!open_ || !music_) return;
    mix_->Mix_PauseMusic();
    musicPaused_ = true;
}

void MixerAudio::resumeBackgroundMusic() {
    if (!open_ || !music_ || !musicPaused_) return;
    mix_->Mix_ResumeMusic();
    musicPaused_ = false;
}

bool MixerAudio::isBackgroundMusicPlaying() const {
    return open_ && music_ && !musicPaused_ && mix_->Mix_PlayingMusic();
}

void MixerAudio::setBackgroundMusicVolume(float volume) {
    musicVolume_ = std::clamp(volume, 0.0f, 1.0f);
    if (open_) mix_->Mix_VolumeMusic(mixVolume(musicVolume_));
}

// ---- effects -----------------------------------------------------------------------

Mix_Chunk* MixerAudio::chunk(const std::string& file) {
    if (auto it = chunks_.find(file); it != chunks_.end()) return it->second;
    std::string full = FileUtils::shared().fullPathForFilename(file);
    if (full.empty()) {
        reportOnce(format("effect file not found: %s", file.c_str()));
        return nullptr;  // not remembered: the file may appear later
    }
    Mix_Chunk* c = mix_->Mix_LoadWAV(full.c_str());
    if (!c) {
        reportOnce(format("cannot open effect %s: %s", full.c_str(), Mix_GetError()));
        return nullptr;
    }
    chunks_[file] = c;
    return c;
}

unsigned MixerAudio::playEffect(const std::string& file, bool loop, float /*pitch*/, float pan,
                                float gain) {
    if (!open_) return 0;
    Mix_Chunk* c = chunk(file);
    if (!c) return 0;
    int channel = mix_->Mix_PlayChannel(-1, c, loop ? -1 : 0);
    if (channel < 0 && static_cast<int>(channels_.size()) < kMaxChannels) {
        channels_.resize(static_cast<std::size_t>(mix_->Mix_AllocateChannels(
            std::min(kMaxChannels, static_cast<int>(channels_.size()) * 2))));
        channel = mix_->Mix_PlayChannel(-1, c, loop ? -1 : 0);
    }
    if (channel < 0) return 0;  // every channel busy: the effect is dropped
    auto index = static_cast<std::size_t>(channel);
    if (index >= channels_.size()) channels_.resize(index + 1);
    unsigned id = nextId_++;
    if (nextId_ == 0) nextId_ = 1;
    channels_[index] = Channel{id, std::clamp(gain, 0.0f, 1.0f)};
    applyChannelVolume(channel);
    float p = std::clamp(pan, -1.0f, 1.0f);
    auto left = static_cast<Uint8>(std::lround(255 * (p > 0 ? 1 - p : 1.0f)));
    auto right = static_cast<Uint8>(std::lround(255 * (p < 0 ? 1 + p : 1.0f)));
    mix_->Mix_SetPanning(channel, left,
                         right);  // 255/255 also clears a pan left by the channel's last effect
    return id;
}

int MixerAudio::channelOf(unsigned effectId) const {
    if (!open_ || effectId == 0) return -1;
    for (std::size_t i = 0; i < channels_.size(); ++i)
        if (channels_[i].id == effectId && mix_->Mix_Playing(static_cast<int>(i)))
            return static_cast<int>(i);
    return -1;
}

void MixerAudio::applyChannelVolume(int channel) {
    mix_->Mix_Volume(channel,
                     mixVolume(effectsVolume_ * channels_[static_cast<std::size_t>(channel)].gain));
}

void MixerAudio::pauseAllEffects() {
    if (open_) mix_->Mix_Pause(-1);
}

void MixerAudio::resumeAllEffects() {
    if (open_) mix_->Mix_Resume(-1);
}

void MixerAudio::stopAllEffects() {
    if (open_) mix_->Mix_HaltChannel(-1);
}

void MixerAudio::setEffectsVolume(float volume) {
    effectsVolume_ = std::clamp(volume, 0.0f, 1.0f);
    if (!open_) return;
    // Reaches effects already playing; without a device only the stored value changes.
    for (std::size_t i = 0; i < channels_.size(); ++i) applyChannelVolume(static_cast<int>(i));
}

}  // namespace eng::sdl
