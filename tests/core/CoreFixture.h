// A fresh data directory, fresh stores, no game state and a recording audio engine per test.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "engine/Audio.h"
#include "engine/Paths.h"
#include "engine/ProtectedStore.h"
#include "engine/Settings.h"
#include "game/core/gameData.h"
#include "game/core/gameSound.h"
#include "support/FreshState.h"
#include "support/TestSupport.h"

// Runs each test against its own data directory with the shared stores dropped, so whatever a test
// stores is opened there. Within a test, restart() drops the game state and the stores but keeps
// the directory, so the next getData() loads what was really saved. TearDown() undoes the setup
// before the directory goes.
class CoreTest : public ::testing::Test {
  protected:
    void SetUp() override {
        eng::setDataDirectory(dir.path());
        reopenStores();
        testing_support::freshRun();
        eng::endAudio();
        eng::setAudioFactory(nullptr);
    }
    void TearDown() override {
        testing_support::dropGameState();
        eng::endAudio();
        eng::SettingsStore::setShared(nullptr);
        eng::ProtectedStore::setShared(nullptr);
        eng::setDataDirectory("");
        testing_support::freshRun();
    }

    // As a new run of the program would find them.
    static void reopenStores() {
        eng::SettingsStore::setShared(nullptr);
        eng::ProtectedStore::setShared(nullptr);
    }
    static void restart() {
        testing_support::dropGameState();
        reopenStores();
    }

    static eng::SettingsStore& store() { return eng::SettingsStore::shared(); }
    static eng::RecordingAudio& recorder() {
        // Starts the engine if none is running, so current() is not null. Use current() alone to
        // check that audio is off.
        eng::audio();
        return *eng::RecordingAudio::current();
    }

    testing_support::TempDir dir;
    testing_support::LogCapture logs;
};
