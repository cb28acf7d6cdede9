// The game's sound player: effects by name and the background music, through the engine's
// audio engine, gated by the class-wide switches that gameData keeps equal to its fields.
#pragma once

#include <string>

#include "engine/Ref.h"

class gameSound {
  public:
    // Copies of gameData's `sound`, `music` and `soundeffect`.
    static inline bool bSound = true;
    static inline bool bMusic = true;
    static inline bool bEffect = true;

    // The effect dictionary the menus create on entering; held here for the run.
    static inline eng::RefPtr<eng::Dictionary> dict;
    static void newDict();

    // Puts the class-wide values above back at what a new process starts with (for tests).
    static void resetClassValues();

    // Plays the effect's file once, when effects and sound are both on.
    static void playEffect(const std::string& name);
    // Starts the track as looping background music, when music and sound are both on.
    static void playMusic(int track);

    // "sfx/<file>" for an effect name (unknown names get the hold sound) and a track number.
    static std::string effectFile(const std::string& name);
    static std::string musicFile(int track);
};
