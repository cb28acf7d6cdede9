// Sound through SDL_mixer: one music track and short effects on mixer channels, with
// separate volumes. Without a sound device it plays nothing, says so in one log line per
// process, and keeps its volumes. Owns its decoded sounds. Main thread only.
#pragma once

#include <SDL2/SDL_mixer.h>

#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/Audio.h"

namespace eng::sdl {

struct MixerLibrary;

class MixerAudio : public AudioEngine {
  public:
    MixerAudio();
    ~MixerAudio() override;
    MixerAudio(const MixerAudio&) = delete;
    MixerAudio& operator=(const MixerAudio&) = delete;

    // A sound device is open (false: every call is silent).
    bool hasDevice() const { return open_; }

    void playBackgroundMusic(const std::string& file, bool loop) override;
    void stopBackgroundMusic() override;
    void pauseBackgroundMusic() override;
    void resumeBackgroundMusic() override;
    bool isBackgroundMusicPlaying() const override;
    void setBackgroundMusicVolume(float volume) override;
    float backgroundMusicVolume() const override { return musicVolume_; }

    // Pitch is ignored; pan runs from -1 (left) to 1 (right); gain scales the effects volume.
    unsigned playEffect(const std::string& file, bool loop, float pitch, float pan,
                        float gain) override;
    void pauseAllEffects() override;
    void resumeAllEffects() override;
    void stopAllEffects() override;
    void setEffectsVolume(float volume) override;
    float effectsVolume() const override { return effectsVolume_; }

    // The mixer channel an effect plays on, or -1 once it has finished or been replaced.
    int channelOf(unsigned effectId) const;

  private:
    Mix_Chunk* chunk(const std::string& file);
    void applyChannelVolume(int channel);
    void freeMusic();
    void reportOnce(const std::string& what);

    const MixerLibrary* mix_ = nullptr;  // set while the mixer's library is open
    bool subsystem_ = false, open_ = false;
    Mix_Music* music_ = nullptr;
    std::string musicFile_;
    bool musicPaused_ = false;
    float musicVolume_ = 1, effectsVolume_ = 1;
    std::unordered_map<std::string, Mix_Chunk*> chunks_;
    struct Channel {
        unsigned id = 0;
        float gain = 1;
    };
    std::vector<Channel> channels_;
    unsigned nextId_ = 1;
    std::set<std::string> reported_;
};

}  // namespace eng::sdl
