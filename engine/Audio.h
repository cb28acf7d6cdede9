// The audio engine: one looping music track and short effects, with separate volumes.
// The process holds one engine, made by a replaceable factory on first use and destroyed
// by endAudio(). Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace eng {

class AudioEngine {
  public:
    virtual ~AudioEngine();

    // File names as the game gives them ("sfx/hold.wav"); the implementation resolves them.
    virtual void playBackgroundMusic(const std::string& file, bool loop) = 0;
    virtual void stopBackgroundMusic() = 0;
    virtual void pauseBackgroundMusic() = 0;
    virtual void resumeBackgroundMusic() = 0;
    virtual bool isBackgroundMusicPlaying() const = 0;
    virtual void setBackgroundMusicVolume(float volume) = 0;
    virtual float backgroundMusicVolume() const = 0;

    // Returns an id for the effect; 0 when it could not start.
    virtual unsigned playEffect(const std::string& file, bool loop, float pitch, float pan,
                                float gain) = 0;
    virtual void pauseAllEffects() = 0;
    virtual void resumeAllEffects() = 0;
    virtual void stopAllEffects() = 0;
    virtual void setEffectsVolume(float volume) = 0;
    virtual float effectsVolume() const = 0;
};

// The process's engine, created by the factory on first use.
AudioEngine& audio();
// Stops everything and destroys the engine; the next audio() creates a new one.
void endAudio();
// An engine currently exists.
bool audioRunning();
// Used for the next engine created; nullptr restores the default (RecordingAudio).
void setAudioFactory(std::function<std::unique_ptr<AudioEngine>()> factory);

// Plays nothing: records every call as a line in `calls` and keeps the state a real
// engine would have. For tests and headless runs; endAudio() destroys it with its record.
class RecordingAudio : public AudioEngine {
  public:
    struct Effect {
        unsigned id;
        std::string file;
        bool loop;
        float pitch, pan, gain;
    };

    RecordingAudio();
    ~RecordingAudio() override;
    // The live recording engine, or nullptr when none exists.
    static RecordingAudio* current();

    void playBackgroundMusic(const std::string& file, bool loop) override;
    void stopBackgroundMusic() override;
    void pauseBackgroundMusic() override;
    void resumeBackgroundMusic() override;
    bool isBackgroundMusicPlaying() const override;
    void setBackgroundMusicVolume(float volume) override;
    float backgroundMusicVolume() const override { return musicVolume; }

    unsigned playEffect(const std::string& file, bool loop, float pitch, float pan,
                        float gain) override;
    void pauseAllEffects() override;
    void resumeAllEffects() override;
    void stopAllEffects() override;
    void setEffectsVolume(float volume) override;
    float effectsVolume() const override { return effectVolume; }

    std::vector<std::string> calls;  // e.g. "playEffect sfx/hold.wav loop=0 pitch=1 pan=0 gain=1"
    std::string musicFile;           // the track playing or paused; empty once stopped
    bool musicLoop = false;
    bool musicPlaying = false;  // started and not stopped (paused counts as playing)
    bool musicPaused = false;
    float musicVolume = 1.0f;
    float effectVolume = 1.0f;
    std::vector<Effect> effects;  // every effect played, in order
    bool effectsPaused = false;
    unsigned effectsStopped = 0;  // how often stopAllEffects ran
};

}  // namespace eng
