// The process's audio engine slot and the recording engine.
#include "engine/Audio.h"

#include <algorithm>

#include "engine/Log.h"

namespace eng {

AudioEngine::~AudioEngine() = default;

namespace {

// The factory sits beside the engine and outlives it: endAudio() resets only the engine, so the
// next audio() call builds from the same factory.
struct AudioSlot {
    std::unique_ptr<AudioEngine> engine;
    std::function<std::unique_ptr<AudioEngine>()> factory;
};

AudioSlot& slot() {
    static AudioSlot s;
    return s;
}

// Returns a reference to the pointer itself, so the constructor and destructor below can assign
// through it.
RecordingAudio*& currentRecording() {
    static RecordingAudio* r = nullptr;
    return r;
}

float clampVolume(float v) {
    return std::clamp(v, 0.0f, 1.0f);
}

std::string flag(bool b) {
    return b ? "1" : "0";
}

}  // namespace

AudioEngine& audio() {
    AudioSlot& s = slot();
    if (!s.engine) {
        // An unset factory and a factory that returns null both end in a RecordingAudio, so the
        // dereference below always has an engine.
        if (s.factory) s.engine = s.factory();
        if (!s.engine) s.engine = std::make_unique<RecordingAudio>();
    }
    return *s.engine;
}

void endAudio() {
    AudioSlot& s = slot();
    if (!s.engine) return;
    // The stops go to the engine while it still exists. References obtained from audio() dangle
    // after the reset.
    s.engine->stopBackgroundMusic();
    s.engine->stopAllEffects();
    s.engine.reset();
}

// Only looks at the slot; unlike audio(), asking does not create an engine.
bool audioRunning() {
    return slot().engine != nullptr;
}

void setAudioFactory(std::function<std::unique_ptr<AudioEngine>()> factory) {
    // An engine that already exists stays in use; the new factory counts once endAudio() has
    // emptied the slot.
    slot().factory = std::move(factory);
}

// ---- RecordingAudio ---------------------------------------------------------------------

RecordingAudio::RecordingAudio() {
    currentRecording() = this;
}

RecordingAudio::~RecordingAudio() {
    // A newer recording may have registered itself since, and its pointer must survive the
    // destruction of an older one.
    if (currentRecording() == this) currentRecording() = nullptr;
}

RecordingAudio* RecordingAudio::current() {
    return currentRecording();
}

void RecordingAudio::playBackgroundMusic(const std::string& file, bool loop) {
    calls.push_back(format("playBackgroundMusic %s loop=%s", file.c_str(), flag(loop).c_str()));
    musicFile = file;
    musicLoop = loop;
    musicPlaying = true;
    musicPaused = false;
}

void RecordingAudio::stopBackgroundMusic() {
    calls.push_back("stopBackgroundMusic");
    musicFile.clear();
    musicPlaying = false;
    musicPaused = false;
}

void RecordingAudio::pauseBackgroundMusic() {
    calls.push_back("pauseBackgroundMusic");
    // Pausing with no music started is recorded but leaves the flag false.
    if (musicPlaying) musicPaused = true;
}

void RecordingAudio::resumeBackgroundMusic() {
    calls.push_back("resumeBackgroundMusic");
    musicPaused = false;
}

bool RecordingAudio::isBackgroundMusicPlaying() const {
    return musicPlaying && !musicPaused;
}

void RecordingAudio::setBackgroundMusicVolume(float volume) {
    // The line keeps the volume as requested and the field keeps it clamped: 1.5 is recorded as
    // 1.5 and stored as 1.
    calls.push_back(format("setBackgroundMusicVolume %g", static_cast<double>(volume)));
    musicVolume = clampVolume(volume);
}

unsigned RecordingAudio::playEffect(const std::string& file, bool loop, float pitch, float pan,
                                    float gain) {
    calls.push_back(format("playEffect %s loop=%s pitch=%g pan=%g gain=%g", file.c_str(),
                           flag(loop).c_str(), static_cast<double>(pitch), static_cast<double>(pan),
                           static_cast<double>(gain)));
    // Ids count from 1, which keeps 0 free for "could not start". They stay distinct because
    // stopAllEffects() leaves the list of effects untouched.
    unsigned id = static_cast<unsigned>(effects.size()) + 1;
    effects.push_back(Effect{id, file, loop, pitch, pan, gain});
    return id;
}

void RecordingAudio::pauseAllEffects() {
    calls.push_back("pauseAllEffects");
    effectsPaused = true;
}

void RecordingAudio::resumeAllEffects() {
    calls.push_back("resumeAllEffects");
    effectsPaused = false;
}

void RecordingAudio::stopAllEffects() {
    calls.push_back("stopAllEffects");
    effectsPaused = false;
    ++effectsStopped;
}

void RecordingAudio::setEffectsVolume(float volume) {
    calls.push_back(format("setEffectsVolume %g", static_cast<double>(volume)));
    effectVolume = clampVolume(volume);
}

}  // namespace eng
