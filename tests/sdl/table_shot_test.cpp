// The poker table as the software renderer draws it: the dealt cards where the table puts
// them, and the counters' texts drawn in their boxes.
#include "core/CoreFixture.h"
#include "engine/Random.h"
#include "game/tablescreen/gameScene.h"
#include "support/Stepping.h"
#include "sdl/SdlTestSupport.h"

using namespace eng;
using namespace sdltest;

namespace {

bool light(Color4B p) {
    return p.r > 200 && p.g > 200 && p.b > 200;
}
bool red(Color4B p) {
    return p.r > 150 && p.g < 90 && p.b < 90;
}
bool gold(Color4B p) {
    return p.r > 180 && p.g > 120 && p.b < 120;
}

class TableShotTest : public SdlFixture {
  protected:
    void SetUp() override {
        SdlFixture::SetUp();
        if (!FileUtils::shared().isFileExist("deal.png") ||
            !FileUtils::shared().isFileExist("fonts/font1.fnt"))
            GTEST_SKIP() << "no content pack at " << FileUtils::shared().resourceRoot();
        setDataDirectory(data.path());
        SettingsStore::setShared(nullptr);
        ProtectedStore::setShared(nullptr);
        testing_support::freshRun();
        gameData::getData()->theme = 0;
        auto scene = gameScene::scene();
        Director::shared().runWithScene(scene);
        table = dynamic_cast<gameScene*>(scene->getChildren().at(0).get());
        ASSERT_NE(table, nullptr);
        testing_support::stepSeconds(0.2);
    }
    void TearDown() override {
        Director::shared().reset();
        testing_support::freshRun();
        SettingsStore::setShared(nullptr);
        ProtectedStore::setShared(nullptr);
        setDataDirectory("");
        queuedRandom()->clear();
        SdlFixture::TearDown();
    }
    TempDir data;
    gameScene* table = nullptr;
};

TEST_F(TableShotTest, DealtCardsShowTheirFacesWhereTheTablePutsThemAndTheCountersAreDrawn) {
    auto before = shoot("before.png");
    // Deck indexes 13 + n are the Hearts: Ten to Ace of Hearts, one per slot.
    for (uint32_t v : {21u, 22u, 23u, 24u, 25u}) queuedRandom()->push(v);
    testing_support::tapNode(table->dealButton.get());
    testing_support::stepSeconds(1.5);
    auto after = shoot("after.png");

    for (int slot = 0; slot < 5; ++slot) {
        Box card = pixelsOf(table->cardButtons[static_cast<std::size_t>(slot)]->worldBoundingBox());
        ASSERT_FALSE(card.empty());
        int area = card.width() * card.height();
        // A back is dark red all over; a face is white with red hearts.
        EXPECT_LT(before->count(light, card), area / 4) << "slot " << slot;
        EXPECT_GT(after->count(light, card), area / 2) << "slot " << slot;
        EXPECT_GT(after->count(red, card), area / 50) << "slot " << slot;
    }
    // The counters: gold digits inside each box, and the credits redrawn after the stake.
    for (auto* label :
         {table->creditsLabel.get(), table->betLabel.get(), table->gamesLabel.get()}) {
        Box box = pixelsOf(label->worldBoundingBox());
        ASSERT_FALSE(box.empty()) << label->getString();
        EXPECT_GT(after->count(gold, box), box.width() * box.height() / 20) << label->getString();
    }
    EXPECT_EQ(table->creditsLabel->getString(), "499");
    Box credits = pixelsOf(table->creditsLabel->worldBoundingBox());
    int differ = 0;
    for (int y = credits.y0; y < credits.y1; ++y)
        for (int x = credits.x0; x < credits.x1; ++x)
            differ += !near(before->at(x, y), after->at(x, y), 8);
    EXPECT_GT(differ, 50) << "500 became 499 on screen";
}

// The joker's face is cream inside its gold frame, where every other face is white or tinted.
bool cream(Color4B p) {
    return p.r > 230 && p.g > 200 && p.b > 120 && p.b < 200;
}

TEST_F(TableShotTest, JokerPokerDrawsTheJokerWithItsOwnFace) {
    gameData::getData()->gametype = 5;
    auto scene = gameScene::scene();
    Director::shared().runWithScene(scene);
    table = dynamic_cast<gameScene*>(scene->getChildren().at(0).get());
    ASSERT_NE(table, nullptr);
    testing_support::stepSeconds(0.2);
    // The joker (deck index 52), then the four Aces.
    for (uint32_t v : {52u, 12u, 25u, 38u, 51u}) queuedRandom()->push(v);
    testing_support::tapNode(table->dealButton.get());
    testing_support::stepSeconds(1.5);
    auto shot = shoot("joker.png");
    for (int slot = 0; slot < 5; ++slot) {
        Box card = pixelsOf(table->cardButtons[static_cast<std::size_t>(slot)]->worldBoundingBox());
        ASSERT_FALSE(card.empty());
        const int area = card.width() * card.height();
        if (slot == 0)
            EXPECT_GT(shot->count(cream, card), area / 8);
        else
            EXPECT_LT(shot->count(cream, card), area / 20) << "slot " << slot;
    }
}

}  // namespace
