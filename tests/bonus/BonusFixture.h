// The bonus games over a real portrait table: a fresh settings store and the content pack,
// stepped headless at 60 frames a second, tapped through the touch dispatch, with the random
// source fed and the wall clock set by hand.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/Notification.h"
#include "game/bonus/BonusScene.h"
#include "game/bonus/FortuneWheelScene.h"
#include "game/bonus/GiftScene.h"
#include "game/bonus/MatakaScene.h"
#include "gamescene/TableFixture.h"

class BonusTest : public TableTest {
  protected:
    static constexpr double kEpoch = 1'700'000'000;

    void SetUp() override {
        TableTest::SetUp();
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
        TableTest::TearDown();
        eng::setWallClock(std::make_unique<eng::SystemClock>());
    }

    // Opens the table as the game does: theme 0 portrait, any other landscape.
    gameScene& openTable(bool portrait = true) { return open(portrait); }

    // Pushes a bonus game over the table, as the chooser does, and returns its screen.
    template <class Screen>
    Screen& push(const eng::RefPtr<eng::Scene>& game) {
        eng::Director::shared().pushScene(game);
        frames(1);
        return *dynamic_cast<Screen*>(running()->getChildren().at(0).get());
    }

    static eng::Scene* running() { return eng::Director::shared().getRunningScene(); }

    // A tap at a design point from the top left.
    static void touchAt(float x, float y) { testing_support::tapAt({x, 1280 - y}); }

    // The next raw values of the random source (the wheel's segment, the gift's prize).
    static void feed(std::initializer_list<uint32_t> values) {
        for (uint32_t v : values) eng::queuedRandom()->push(v);
    }
    // The next picks as cards ("As Td 6h").
    static void feedCards(const std::string& cards) { TableTest::feed(cards); }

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

    int scoreUpdates = 0;
};
