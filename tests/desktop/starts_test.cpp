// The desktop program's start names (--start NAME), in-process: each opens its screen, over the
// launch's screens, the table and the bonus games.
#include <sstream>

#include "bonus/BonusFixture.h"
#include "desktop/Starts.h"
#include "game/tablescreen/gameScene.h"
#include "menus/MenuFixture.h"

TEST_F(MenuTest, EveryStartNameOpensItsScreen) {
    EXPECT_EQ(desktop::defaultStart(), "launch");
    const struct {
        const char* name;
        const char* screen;
        std::size_t stack;
    } cases[] = {
        {"launch", "SplashScene", 1}, {"loading", "SplashScene", 1}, {"menu", "MenuScene", 1},
        {"crossads", "CrossAds", 1},  {"games", "GamesLayer", 2},    {"exit", "GamesLayer", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        director().reset();
        ASSERT_TRUE(desktop::startScene(c.name, desktop::Options{}));
        frames(1);
        EXPECT_EQ(runningType(), c.screen);
        EXPECT_EQ(director().sceneStackSize(), c.stack);
        EXPECT_NE(desktop::startNames().find(c.name), std::string::npos);
    }
    EXPECT_TRUE(running<GamesLayer>()->exitMode);
    EXPECT_FALSE(desktop::startScene("no-such-screen", desktop::Options{}));
}

// The landscape start plays that table for this run only: the stored theme stays, and the
// table's saves keep it, so the options screen still opens the table its list offers.
TEST_F(MenuTest, TheLandscapeStartDoesNotStoreItsTheme) {
    for (const char* name : {"table-landscape", "table"}) {
        SCOPED_TRACE(name);
        director().reset();
        data().theme = 0;
        data().save();
        ASSERT_TRUE(desktop::startScene(name, desktop::Options{}));
        frames(1);
        EXPECT_EQ(runningType(), "gameScene");
        EXPECT_EQ(gameScene::portrait, std::string(name) == "table");
        EXPECT_EQ(data().theme, 0);
        data().save();  // as the first hand does
        EXPECT_EQ(store().getInt("theme", -1), 0);
    }
    gameScene::portrait = true;
}

// The hands starts deal their count at the portrait table for this run only: the stored
// setting stays, and the table's saves keep it.
TEST_F(MenuTest, TheHandsStartsDealTheirCountWithoutStoringIt) {
    const struct {
        const char* name;
        int hands;
    } cases[] = {{"table-hands", 10}, {"table-hands5", 5}, {"table-hands3", 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        director().reset();
        data().theme = 1;
        data().hands = 1;
        data().save();
        ASSERT_TRUE(desktop::startScene(c.name, desktop::Options{}));
        frames(1);
        auto* t = running<gameScene>();
        ASSERT_NE(t, nullptr);
        EXPECT_TRUE(gameScene::portrait);
        EXPECT_EQ(t->play.hands(), c.hands);
        ASSERT_TRUE(t->extraHands);
        EXPECT_EQ(t->extraHands->rows(), c.hands - 1);
        EXPECT_NE(desktop::startNames().find(c.name), std::string::npos);
        EXPECT_EQ(data().hands, 1);
        data().save();
        EXPECT_EQ(store().getInt("hands", -1), 1);
    }
    gameScene::portrait = true;
}

// The speed starts show each hand at their speed for this run only: a fast deal is held in a
// third of the normal time, an instant one at once, and the stored setting stays normal.
TEST_F(MenuTest, TheSpeedStartsShowTheirSpeedWithoutStoringIt) {
    const struct {
        const char* name;
        int framesToHold;  // at most, from the tap on Deal
    } cases[] = {{"table-instant", 2}, {"table-fast", 35}, {"table", 95}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        director().reset();
        data().speed = gameData::kSpeedNormal;
        data().handinplay.clear();  // the case before left its hand in flight
        data().save();
        ASSERT_TRUE(desktop::startScene(c.name, desktop::Options{}));
        frames(6);
        auto* t = running<gameScene>();
        ASSERT_NE(t, nullptr);
        tap(t->dealButton.get());
        int waited = 0;
        while (t->state() != gameScene::HandState::Holding && waited < 200) {
            frames(1);
            ++waited;
        }
        EXPECT_LE(waited, c.framesToHold);
        // Every slower start is still turning cards when the faster one holds.
        EXPECT_GT(waited, c.framesToHold / 3 - 2);
        EXPECT_NE(desktop::startNames().find(c.name), std::string::npos);
        data().save();
        EXPECT_EQ(store().getInt("speed", -1), gameData::kSpeedNormal);
    }
}

class ChooserTest : public BonusTest {};

TEST_F(ChooserTest, TheWheelAndBigBetStartsOpenEachGameOverThePortraitTable) {
    struct Case {
        const char* name;
        const char* screen;
    };
    for (const Case& c : {Case{"wheel", "FortuneWheelScene"}, Case{"bigbet", "MatakaScene"}}) {
        SCOPED_TRACE(c.name);
        eng::Director::shared().reset();
        data().theme = 1;  // the start plays the portrait table whatever the theme
        ASSERT_TRUE(desktop::startScene(c.name, desktop::Options{}));
        frames(1);
        EXPECT_EQ(eng::Director::shared().sceneStackSize(), 2u);
        EXPECT_STREQ(running()->getChildren().at(0)->typeName(), c.screen);
        EXPECT_NE(desktop::startNames().find(c.name), std::string::npos);
        eng::Director::shared().getTouchDispatcher().keyBack();  // Big Bet leaves on it
        if (auto* w = dynamic_cast<FortuneWheelScene*>(running()->getChildren().at(0).get()))
            tap(w->closeButton.get());
        frames(1);
        ASSERT_EQ(eng::Director::shared().sceneStackSize(), 1u);
        auto* t = dynamic_cast<gameScene*>(running()->getChildren().at(0).get());
        ASSERT_NE(t, nullptr);
        EXPECT_TRUE(gameScene::portrait);
    }
}

// Every start name is documented where players and packagers look: the README's list of
// screens, the table of start names in docs/command-line.md and the manual page.
TEST(StartNames, TheReadmeTheGuideAndTheManualPageListEveryStart) {
    const std::string root = std::string(ZENDREL_TEST_DIR) + "/../";
    const std::string readme = testing_support::readFile(root + "README.md");
    // The first column of every table row of the guide: the start names it describes.
    std::string guideNames;
    {
        std::stringstream guide(testing_support::readFile(root + "docs/command-line.md"));
        for (std::string line; std::getline(guide, line);)
            if (line.rfind("| `", 0) == 0) guideNames += line.substr(0, line.find(" |", 1)) + " ";
    }
    std::string manual = testing_support::readFile(root + "packaging/zendrel.6");
    // The manual page writes a hyphen as "\-".
    for (std::size_t at; (at = manual.find("\\-")) != std::string::npos;) manual.erase(at, 1);
    std::stringstream names(desktop::startNames());
    for (std::string name; std::getline(names >> std::ws, name, ',');) {
        SCOPED_TRACE(name);
        EXPECT_NE(readme.find("`" + name + "`"), std::string::npos);
        EXPECT_NE(guideNames.find("`" + name + "`"), std::string::npos);
        EXPECT_NE(manual.find(" " + name + " "), std::string::npos);
    }
}
