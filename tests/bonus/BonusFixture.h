// The bonus games over a real portrait table: a fresh settings store and the content pack,
// stepped headless at 60 frames a second, tapped through the touch dispatch, with the random
// source fed and the wall clock set by hand.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/CoreFixture.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Notification.h"
#include "engine/Random.h"
#include "game/bonus/BonusScene.h"
#include "game/bonus/FortuneWheelScene.h"
#include "game/bonus/GiftScene.h"
#include "game/bonus/MatakaScene.h"
#include "game/table/gameScene.h"
#include "support/Stepping.h"
#include "table/tableTestSupport.h"

class BonusTest : public CoreTest {
  protected:
    static constexpr double kEpoch = 1'700'000'000;

    void SetUp() override {
        CoreTest::SetUp();
        auto& d = eng::Director::shared();
        d.reset();
        d.setDesignResolutionSize(800, 1280, eng::ResolutionPolicy::ExactFit);
        eng::FileUtils::shared().setSearchPaths({"ads1", "gfx", "fonts"});
        eng::queuedRandom()->clear();
        eng::setWallClock(std::make_unique<eng::ManualClock>(kEpoch));
        gameScene::isFirst = true;
        gameScene::strRank.clear();
        GraphicsBase::scoreCallBack = nullptr;
        scoreUpdates = 0;
        eng::NotificationCenter::shared().addObserver(this, "scoreupdate",
                                                      [this](eng::Ref*) { ++scoreUpdates; });
    }
    void TearDown() override {
        eng::NotificationCenter::shared().removeAllObservers(this);
        eng::Director::shared().reset();
        table = nullptr;
        scene.reset();
        eng::FileUtils::shared().setSearchPaths({});
        eng::queuedRandom()->clear();
        eng::setWallClock(std::make_unique<eng::SystemClock>());
        CoreTest::TearDown();
    }

    static gameData& data() { return *gameData::getData(); }

    // Opens the table as the game does: theme 0 portrait, any other landscape.
    gameScene& openTable(bool portrait = true) {
        data().theme = portrait ? 0 : 1;
        scene = gameScene::scene();
        eng::Director::shared().runWithScene(scene);
        table = dynamic_cast<gameScene*>(scene->getChildren().at(0).get());
        frames(6);
        return *table;
    }

    // Pushes a bonus game over the table, as the chooser does, and returns its screen.
    template <class Screen>
    Screen& push(const eng::RefPtr<eng::Scene>& game) {
        eng::Director::shared().pushScene(game);
        frames(1);
        return *dynamic_cast<Screen*>(running()->getChildren().at(0).get());
    }

    static eng::Scene* running() { return eng::Director::shared().getRunningScene(); }

    static void frames(int n) { testing_support::stepFrames(n); }
    static void seconds(double s) { testing_support::stepSeconds(s); }
    static void tap(eng::Node* node) { testing_support::tapNode(node); }
    // A tap at a design point from the top left.
    static void touchAt(float x, float y) { testing_support::tapAt({x, 1280 - y}); }

    static void feed(std::initializer_list<uint32_t> values) {
        for (uint32_t v : values) eng::queuedRandom()->push(v);
    }
    // The next picks as cards ("As Td 6h").
    static void feedCards(const std::string& cards) {
        std::istringstream in(cards);
        for (std::string c; in >> c;)
            eng::queuedRandom()->push(static_cast<uint32_t>(deckIndexOf(c)));
    }

    // A whole hand at the table kept as dealt: deal, hold all five, deal again.
    void keptHand(const std::string& cards) {
        feedCards(cards);
        tap(table->dealButton.get());
        seconds(1.5);
        for (auto& b : table->cardButtons) tap(b.get());
        tap(table->dealButton.get());
        frames(1);
    }

    // The dialogs of a type standing over the table, in drawing order.
    template <class Dialog>
    std::vector<Dialog*> over(const gameScene& t) const {
        std::vector<Dialog*> out;
        for (const auto& child : t.getChildren())
            if (auto* d = dynamic_cast<Dialog*>(child.get())) out.push_back(d);
        return out;
    }

    // Whether a tap on the table's bet button reaches it (it raises the bet by 20, or to 20).
    bool tableAnswers() {
        const int before = data().bet;
        tap(table->betButton.get());
        const bool answered = data().bet != before;
        data().bet = before;
        table->betLabel->setString(eng::format("%d", before));
        return answered;
    }

    static void advanceClock(double s) { eng::wallClock().advance(s); }

    eng::RefPtr<eng::Scene> scene;
    gameScene* table = nullptr;
    int scoreUpdates = 0;
};

// Two high-card hands with no card in common, for hands that only need counting.
inline const char* const kLosingA = "2c 7d 9h Js 4c";
inline const char* const kLosingB = "3c 8d Th Qs 5h";
