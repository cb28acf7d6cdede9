// A fresh run of the game for a test: no game state object, and the class-wide values the
// screens share back at what a new process starts with. Tests use this in place of reaching
// into each class by hand.
#pragma once

#include "engine/Notification.h"
#include "engine/Random.h"
#include "game/core/gameData.h"
#include "game/core/gameSound.h"
#include "game/tablescreen/gameScene.h"
#include "game/ui/GraphicsBase.h"

namespace testing_support {

// Drops the game state and its observers; the next gameData::getData() loads afresh.
inline void dropGameState() {
    if (!gameData::mydata) return;
    eng::NotificationCenter::shared().removeAllObservers(gameData::mydata.get());
    gameData::mydata.reset();
}

// As a new process finds them: no game state, sound switched on, the advert-supported edition,
// the first table still to ask for the rank, no rank, no score receiver and nothing queued for
// the random source.
inline void freshRun() {
    dropGameState();
    gameSound::bSound = gameSound::bMusic = gameSound::bEffect = true;
    gameData::bAdSupported = true;
    gameScene::isFirst = true;
    gameScene::strRank.clear();
    gameScene::gameType = kAnyPairGame;
    GraphicsBase::scoreCallBack = nullptr;
    eng::queuedRandom()->clear();
}

}  // namespace testing_support
