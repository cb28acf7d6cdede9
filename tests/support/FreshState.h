// A fresh run of the game for a test: no game state object, and every class-wide value the
// screens share back at what a new process starts with. Each class that owns class-wide values
// resets its own; freshRun() calls every one, and the class values test (tests/ui) fails when a
// class-wide value of game/ is missing here or is not back at its start value afterwards.
#pragma once

#include "engine/Random.h"
#include "game/core/gameData.h"
#include "game/core/gameSound.h"
#include "game/host/javaInvoke.h"
#include "game/menus/OptionsScene.h"
#include "game/menus/SplashScene.h"
#include "game/online/LeaderboardScene.h"
#include "game/online/SupportScene.h"
#include "game/promo/GamesLayer.h"
#include "game/table/cardOperations.h"
#include "game/tablescreen/gameScene.h"
#include "game/ui/GraphicsBase.h"

namespace testing_support {

// Drops the game state and its observers; the next gameData::getData() loads afresh.
inline void dropGameState() {
    if (!gameData::mydata) return;
    eng::NotificationCenter::shared().removeAllObservers(gameData::mydata.get());
    gameData::mydata.reset();
}

// As a new process finds them: every class's class-wide values at their start, and nothing
// queued for the random source.
inline void freshRun() {
    gameData::resetClassValues();
    gameSound::resetClassValues();
    javaInvoke::resetClassValues();
    GraphicsBase::resetClassValues();
    cardOperations::resetClassValues();
    gameScene::resetClassValues();
    OptionsScene::resetClassValues();
    SplashScene::resetClassValues();
    LeaderboardScene::resetClassValues();
    SupportScene::resetClassValues();
    GamesLayer::resetClassValues();
    eng::queuedRandom()->clear();
}

}  // namespace testing_support
