// Cross-promotion: the start-up advert screen and the more-games list, which is also the
// exit screen.
#include <filesystem>

#include "MenuFixture.h"
#include "game/menus/SplashScene.h"
#include "game/promo/CrossAds.h"

namespace {

// The icons of a list cell, left to right.
std::vector<eng::MenuItemImage*> iconsOf(eng::TableViewCell* cell) {
    // Walks the whole tree below the cell with an explicit stack, so icons are found at any depth.
    // The walk visits siblings from last to first, which is why the result is sorted afterwards.
    std::vector<eng::MenuItemImage*> out;
    std::vector<eng::Node*> stack{cell};
    while (!stack.empty()) {
        eng::Node* n = stack.back();
        stack.pop_back();
        if (auto* b = dynamic_cast<eng::MenuItemImage*>(n)) out.push_back(b);
        for (const auto& c : n->getChildren()) stack.push_back(c.get());
    }
    // Tags rise from left to right within a cell, so sorting by tag gives the order on screen
    // whatever the tree looks like.
    std::sort(out.begin(), out.end(), [](auto* a, auto* b) { return a->getTag() < b->getTag(); });
    return out;
}

// Reads the shuffled array itself, not the drawn label. i must be below the number of games.
std::string titleAt(const GamesLayer& list, std::size_t i) {
    return list.games->get<gameItem>(i)->title->str();
}

}  // namespace

class CrossAdsTest : public MenuHostTest {
  protected:
    CrossAds& open(uint32_t random = 0) {
        // Queued before the scene is made, because the screen draws the number that picks the
        // pulsing advert while it is being built. The default 0 picks slot 1.
        eng::queuedRandom()->push(random);
        run(CrossAds::scene());
        return *running<CrossAds>();
    }
};

TEST_F(CrossAdsTest, AdsReadyOnlyWithAllFourPictures) {
    // With the usual search paths all four pictures are found.
    EXPECT_TRUE(CrossAds::isAdready());
    testing_support::TempDir files;
    const std::string pack = eng::FileUtils::shared().resourceRoot() + "/ads1/";
    // From here on, pictures are looked up in the empty temporary folder and "gfx" instead of the
    // usual paths, so the test decides which adverts exist. The copies below use full paths and
    // are not affected.
    eng::FileUtils::shared().setSearchPaths({files.path(), "gfx"});
    // The third picture is left out rather than the last, so a check of only the first and last,
    // or a count up to the highest number, would be caught.
    for (const char* name : {"crossad1.png", "crossad2.png", "crossad4.png"})
        std::filesystem::copy_file(pack + name, files.file(name));
    EXPECT_FALSE(CrossAds::isAdready());
    // The same call now answers differently, so the result must be worked out anew each time and
    // not remembered.
    std::filesystem::copy_file(pack + "crossad3.png", files.file("crossad3.png"));
    EXPECT_TRUE(CrossAds::isAdready());
}

TEST_F(CrossAdsTest, AdvertsGlideInAndTheChosenOnePulses) {
    // Read as a signed number this draw is -10, whose remainder by 4 is -2. The slot comes out
    // right only if the draw is treated as unsigned or its low bits are taken.
    CrossAds& ads = open(0xFFFFFFF6u);  // lowest two bits 2: slot 3 pulses
    EXPECT_EQ(ads.pulsingAd, ads.adButtons[2].get());
    for (int i = 0; i < CrossAds::kSlots; ++i) {
        // Tags count from 1 while the array counts from 0; the tag is the slot number the host is
        // given.
        EXPECT_EQ(ads.adButtons[i]->getTag(), i + 1);
        EXPECT_FLOAT_EQ(ads.adButtons[i]->getRotation(), 90);
        EXPECT_FLOAT_EQ(ads.adButtons[i]->getScale(), 0.98f);
    }
    // Slot 1 starts 400 to the left, slot 4 400 to the right and 300 lower.
    EXPECT_NEAR(ads.adButtons[0]->getPositionX(), ads.adPlaces[0].x - 400, 8);
    // The tolerance of 8 leaves room for a little movement already made when open() returns.
    EXPECT_NEAR(ads.adButtons[3]->getPositionX(), ads.adPlaces[3].x + 400, 8);
    EXPECT_NEAR(ads.adButtons[3]->getPositionY(), ads.adPlaces[3].y - 300, 8);
    // One second is enough for the glide, after which the adverts stand exactly on their places.
    seconds(1.0);
    for (int i = 0; i < CrossAds::kSlots; ++i) {
        EXPECT_FLOAT_EQ(ads.adButtons[i]->getPositionX(), ads.adPlaces[i].x);
        EXPECT_FLOAT_EQ(ads.adButtons[i]->getPositionY(), ads.adPlaces[i].y);
    }
    seconds(0.1);  // the pulse starts at 1.2 s
    // 1.1 s after opening, the chosen advert is still at its resting size.
    EXPECT_FLOAT_EQ(ads.pulsingAd->getScale(), 0.98f);
    seconds(1.1);
    // Now at 2.2 s, one second into the pulse and at its peak: 0.98 * 1.08 is about 1.058. A
    // further second brings it back to 0.98.
    EXPECT_NEAR(ads.pulsingAd->getScale(), 0.98f * 1.08f, 0.01);
    EXPECT_FLOAT_EQ(ads.adButtons[0]->getScale(), 0.98f);
    seconds(1.0);
    EXPECT_NEAR(ads.pulsingAd->getScale(), 0.98f, 0.01);
}

// The "More Games" bar lies under the main picture's card fan and "TAP TO PLAY" (which end at
// 49 % of its height) and its title stays clear of the adverts, which stay on the screen.
TEST_F(CrossAdsTest, TheBarStandsClearOfTheCardFanAndTheAdverts) {
    CrossAds& ads = open();
    // 1.1 s lies between the end of the glide and the start of the pulse at 1.2 s, so the boxes
    // are measured at rest and at normal size.
    seconds(1.1);
    const eng::Node* bar = nullptr;
    for (const auto& child : ads.getChildren())
        if (child->picture() == "adbar1.png") bar = child.get();
    ASSERT_NE(bar, nullptr);
    // Heights run upwards from the bottom, so 49 % from the top is 1280 * 0.51 = 652.8. The top
    // edge of the bar may not rise above that.
    const float tapToPlayEnds = 1280 * (1 - 0.49f);
    EXPECT_LE(bar->worldBoundingBox().maxY(), tapToPlayEnds);
    const eng::Rect title = ads.titleLabel->worldBoundingBox();
    // Only the middle of the title has to lie on the bar.
    EXPECT_TRUE(bar->worldBoundingBox().contains({title.midX(), title.midY()}));
    for (int i = 0; i < CrossAds::kSlots; ++i) {
        SCOPED_TRACE(i + 1);
        const eng::Rect ad = ads.adButtons[i]->worldBoundingBox();
        // The adverts stand below the title, with no touching edge allowed.
        EXPECT_LT(ad.maxY(), title.minY());
        EXPECT_GE(ad.minY(), 0);
        EXPECT_LE(ad.maxX(), 800);
        EXPECT_GE(ad.minX(), 0);
    }
}

TEST_F(CrossAdsTest, TappingAnAdvertAsksTheHostToOpenItsSlot) {
    CrossAds& ads = open();
    // Waits until the advert has stopped moving, so the tap lands on it.
    seconds(1.0);
    tap(ads.adButtons[1].get());
    EXPECT_EQ(menuhost::takeCalls(), std::vector<std::string>{"showCrossAd(2,1)"});
    EXPECT_EQ(runningType(), "CrossAds");
}

TEST_F(CrossAdsTest, ClosingLeadsOnAndTheBackKeyAlwaysGoesToTheLoadingScreen) {
    // Only closing with app-open adverts on leads straight to the menu. The other three rows end
    // at the loading screen, for the back key whatever the setting.
    struct Case {
        bool appOpenAds;
        bool backKey;
        const char* expected;
    } cases[] = {
        {true, false, "MenuScene"},
        {false, false, "SplashScene"},
        {true, true, "SplashScene"},
        {false, true, "SplashScene"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.appOpenAds ? "app-open on" : "app-open off") +
                     (c.backKey ? ", back key" : ", close"));
        director().reset();
        // Set after the reset and before the screen is built, so each case starts with its own
        // value.
        data().bAppOpenAd = c.appOpenAds;
        CrossAds& ads = open();
        if (c.backKey)
            back();
        else
            tap(ads.closeButton.get());
        frames(1);
        EXPECT_EQ(runningType(), c.expected);
        // The next screen takes the place of the advert screen instead of being pushed on top of
        // it, so there is no way back to the adverts.
        EXPECT_EQ(director().sceneStackSize(), 1u);
    }
    // The main picture closes too.
    director().reset();
    data().bAppOpenAd = true;
    open();
    seconds(1.0);
    // The middle of the 800 by 1280 screen, which the main picture covers once the glide is over.
    testing_support::tapAt({400, 640});
    frames(1);
    EXPECT_EQ(runningType(), "MenuScene");
}

class GamesListTest : public MenuHostTest {
  protected:
    // The list pushed over a menu, as the menu opens it.
    GamesLayer& open(bool exitScreen, uint32_t random = 0) {
        director().reset();
        // A menu has to lie underneath, since closing or cancelling the list returns to the scene
        // below it.
        run(MenuScene::scene());
        // One draw for each of the 20 games, queued before the list is built because the shuffle
        // happens then. Equal draws make the resulting order predictable.
        for (int i = 0; i < 20; ++i) eng::queuedRandom()->push(random);
        // The layer takes its mode from this static flag, so the flag must be set before scene()
        // is called.
        GamesLayer::bExitAd = exitScreen;
        director().pushScene(GamesLayer::scene());
        frames(1);
        // Drops what the menu and the opening of the list recorded, so tests see only their own
        // calls and effects.
        menuhost::takeCalls();
        recorder().effects.clear();
        return *running<GamesLayer>();
    }
};

TEST_F(GamesListTest, TwentyGamesInSevenCellsOfThreeTaggedByTheirShuffledIndex) {
    GamesLayer& list = open(false, 7);
    ASSERT_EQ(list.games->count(), 20u);
    // A third of the 800-unit width in whole numbers: 800 / 3 gives 266, and the remainder is
    // dropped.
    EXPECT_EQ(list.columnWidth, 266);
    EXPECT_EQ(list.rowHeight, 250);
    ASSERT_EQ(list.tableView->cellCount(), 7u);
    for (std::size_t i = 0; i < 7; ++i) {
        auto icons = iconsOf(list.tableView->cellAtIndex(i));
        // Six full cells hold 18 games, which leaves two for the seventh.
        ASSERT_EQ(icons.size(), i < 6 ? 3u : 2u) << i;
        for (std::size_t c = 0; c < icons.size(); ++c) {
            // Row times three plus column: the third icon of the fifth cell is 4 * 3 + 2 = 14.
            const std::size_t index = i * 3 + c;
            EXPECT_EQ(icons[c]->getTag(), static_cast<int>(index));
            // The tag must lead to the same entry the icon was drawn from, because a tap uses it
            // to find the game.
            EXPECT_EQ(icons[c]->picture(), list.games->get<gameItem>(index)->icon->str());
            EXPECT_FLOAT_EQ(icons[c]->getScale(), 1.6f);
        }
    }
    EXPECT_EQ(iconsOf(list.tableView->cellAtIndex(6))[1]->getTag(), 19);
}

TEST_F(GamesListTest, ShuffleExchangesEachEntryWithOneTakenModuloTheLastIndex) {
    // Every draw 0: each entry k trades with the first, so the list turns by one and the
    // first game ends last.
    GamesLayer& turned = open(false, 0);
    // These titles come out only if the entries are taken from the last to the first. The last
    // swaps with the first, then the one before it, and so on, so each game moves up one place and
    // Zendrel lands at 19. Going upwards instead, Zendrel would end at index 1.
    EXPECT_EQ(titleAt(turned, 0), "Blackjack 21");
    EXPECT_EQ(titleAt(turned, 18), "Pachinko");
    EXPECT_EQ(titleAt(turned, 19), "Zendrel");
    // Every draw 20, which is 1 modulo 19: each entry trades with the second.
    GamesLayer& list = open(false, 20);
    // Down to entry 2, the trades with index 1 shift the later games up by one and put Blackjack
    // 21 last. Entry 1 trades with itself, and entry 0 then swaps Lucky Slots for Zendrel. With
    // modulo 20 the draw would count as 0 and give the order above.
    EXPECT_EQ(titleAt(list, 0), "Lucky Slots");
    EXPECT_EQ(titleAt(list, 1), "Zendrel");
    EXPECT_EQ(titleAt(list, 2), "Roulette Royale");
    EXPECT_EQ(titleAt(list, 18), "Pachinko");
    EXPECT_EQ(titleAt(list, 19), "Blackjack 21");
}

TEST_F(GamesListTest, TappingAGameOpensItsStorePageAndTheListStays) {
    GamesLayer& list = open(false, 3);
    auto icons = iconsOf(list.tableView->cellAtIndex(0));
    tap(icons[1]);
    // The expected id is read from the shuffled list at the index of the tapped icon, so the test
    // does not depend on the order of the games.
    const std::string storeId = list.games->get<gameItem>(1)->storeId->str();
    EXPECT_EQ(menuhost::takeCalls(),
              std::vector<std::string>{"showAppDownload(\"" + storeId + "\",1)"});
    EXPECT_EQ(effectsPlayed().size(), 1u);
    EXPECT_EQ(runningType(), "GamesLayer");
}

TEST_F(GamesListTest, TheListScrolls) {
    GamesLayer& list = open(false);
    // Seven rows of 250 make 1750 units, more than the whole 1280-unit screen, so there must be
    // something to scroll.
    EXPECT_GT(list.tableView->maxScrollOffset(), 0);
    auto& touches = director().getTouchDispatcher();
    // A drag on the left margin, between no icons, up by 400 units.
    touches.touchBegan(1, {4, 200});
    touches.touchMoved(1, {4, 400});
    touches.touchMoved(1, {4, 600});
    touches.touchEnded(1, {4, 600});
    // The finger went from 200 to 600, and the offset follows it one for one. Moving up increases
    // the offset.
    EXPECT_NEAR(list.tableView->getScrollOffset(), 400, 1);
    EXPECT_TRUE(menuhost::takeCalls().empty());
}

// A drag that starts on an icon scrolls the list and opens nothing; the wheel scrolls it too.
TEST_F(GamesListTest, ADragFromAnIconScrollsAndTheWheelScrolls) {
    for (bool exitScreen : {false, true}) {
        SCOPED_TRACE(exitScreen ? "exit screen" : "list");
        GamesLayer& list = open(exitScreen);
        eng::MenuItemImage* icon = iconsOf(list.tableView->cellAtIndex(1))[1];
        // The box is taken before the drag, so the touch points stay fixed on the screen while the
        // icon moves away with the list.
        const eng::Rect box = icon->worldBoundingBox();
        auto& touches = director().getTouchDispatcher();
        touches.touchBegan(1, {box.midX(), box.midY()});
        touches.touchMoved(1, {box.midX(), box.midY() + 150});
        touches.touchMoved(1, {box.midX(), box.midY() + 300});
        touches.touchEnded(1, {box.midX(), box.midY() + 300});
        EXPECT_NEAR(list.tableView->getScrollOffset(), 300, 1);
        EXPECT_TRUE(menuhost::takeCalls().empty()) << "a drag opens no store page";
        // The touch began on the icon and pressed it; once it turns into a drag, the icon must not
        // stay pressed.
        EXPECT_FALSE(icon->isSelected());
        // The wheel, over an icon: towards the player shows the rows below, away the rows above.
        EXPECT_TRUE(touches.mouseWheel({box.midX(), box.midY()}, {0, -2}));
        EXPECT_NEAR(list.tableView->getScrollOffset(), 300 + 2 * eng::TableView::kWheelStep, 1);
        // Twenty steps back are more than the list has scrolled, so the offset stops at 0 instead
        // of going negative. This also brings the icon back to where the touch began, ready for
        // the tap below.
        EXPECT_TRUE(touches.mouseWheel({box.midX(), box.midY()}, {0, 20}));
        EXPECT_FLOAT_EQ(list.tableView->getScrollOffset(), 0);
        // A tap on the icon still opens its store page.
        tap(icon);
        EXPECT_EQ(menuhost::takeCalls().size(), 1u);
        EXPECT_EQ(runningType(), "GamesLayer");
    }
}

// Every title is drawn inside its tile's frame, and the last row can be scrolled fully into view.
TEST_F(GamesListTest, TitlesStayInsideTheirTilesAndTheLastRowComesIntoView) {
    GamesLayer& list = open(false, 3);
    for (std::size_t i = 0; i < list.tableView->cellCount(); ++i) {
        eng::TableViewCell* cell = list.tableView->cellAtIndex(i);
        std::vector<const eng::Node*> frames, titles;
        std::vector<const eng::Node*> stack{cell};
        while (!stack.empty()) {
            const eng::Node* n = stack.back();
            stack.pop_back();
            if (n->picture() == "games/gamebase.png") frames.push_back(n);
            if (dynamic_cast<const eng::Label*>(n)) titles.push_back(n);
            for (const auto& c : n->getChildren()) stack.push_back(c.get());
        }
        // One title for each frame; a missing or doubled one would make the comparison below
        // misleading.
        ASSERT_EQ(frames.size(), titles.size());
        for (const eng::Node* title : titles) {
            const eng::Rect t = title->worldBoundingBox();
            // All four edges of the title must lie within one and the same frame. Reaching over
            // into a neighbour fails, even if the two frames together would cover it.
            const bool inOne = std::any_of(frames.begin(), frames.end(), [&](const eng::Node* f) {
                const eng::Rect r = f->worldBoundingBox();
                return t.minX() >= r.minX() && t.maxX() <= r.maxX() && t.minY() >= r.minY() &&
                       t.maxY() <= r.maxY();
            });
            EXPECT_TRUE(inOne) << title->text() << " " << t.minX() << ".." << t.maxX();
        }
    }
    list.tableView->setScrollOffset(list.tableView->maxScrollOffset());
    const eng::Rect view = list.tableView->worldBoundingBox();
    const eng::Rect last = list.tableView->cellAtIndex(6)->worldBoundingBox();
    // Half a unit is allowed for rounding.
    EXPECT_GE(last.minY(), view.minY() - 0.5f);
    // The view itself must not reach below the screen, or the last row could be inside the view
    // and still be out of sight.
    EXPECT_GE(view.minY(), 0);
}

// The back key on the list closes it and on the exit screen cancels: both return to the menu,
// and neither ends the program.
TEST_F(GamesListTest, TheBackKeyClosesTheListAndCancelsTheExitScreen) {
    for (bool exitScreen : {false, true}) {
        SCOPED_TRACE(exitScreen ? "exit screen" : "list");
        // open() has emptied the effects, so the single effect counted below belongs to the back
        // key.
        open(exitScreen);
        back();
        frames(1);
        EXPECT_EQ(runningType(), "MenuScene");
        EXPECT_EQ(director().sceneStackSize(), 1u);
        EXPECT_FALSE(director().isEnded());
        EXPECT_EQ(effectsPlayed().size(), 1u) << "the button's own effect";
    }
}

TEST_F(GamesListTest, IconsScrolledOutOfSightTakeNoTaps) {
    GamesLayer& exit = open(true);
    // The first row is 250 high, so at this offset its lower edge is 150 above the top of the
    // view.
    exit.tableView->setScrollOffset(400);  // the first row now lies behind the titles
    eng::MenuItemImage* hidden = iconsOf(exit.tableView->cellAtIndex(0))[2];
    const eng::Rect box = hidden->worldBoundingBox();
    // Makes sure the icon really is outside the view; otherwise the tap would prove nothing.
    ASSERT_GT(box.midY(), exit.tableView->worldBoundingBox().maxY());
    tap(hidden);
    EXPECT_TRUE(menuhost::takeCalls().empty());
    EXPECT_TRUE(effectsPlayed().empty());
    // Exit stays on top of the list.
    tap(exit.closeButton.get());
    EXPECT_TRUE(director().isEnded());
}

TEST_F(GamesListTest, ListModeHasOnlyACloseButtonThatReturnsToTheMenu) {
    GamesLayer& list = open(false);
    EXPECT_EQ(list.titleLabel->text(), "More Games from same Developer");
    EXPECT_EQ(list.subtitleLabel->text(), "Tap icon to download game");
    EXPECT_EQ(list.closeButton->picture(), "leaderboard/btclose.png");
    // In this mode the cancel button is never made, so the pointer stays null and must not be
    // used.
    EXPECT_FALSE(list.cancelButton);
    tap(list.closeButton.get());
    frames(1);
    EXPECT_EQ(runningType(), "MenuScene");
    EXPECT_FALSE(director().isEnded());
}

TEST_F(GamesListTest, ExitScreenEndsTheProgramOrCancelsBackToTheMenu) {
    GamesLayer& exit = open(true);
    EXPECT_EQ(exit.titleLabel->text(), "Exit Game");
    EXPECT_EQ(exit.subtitleLabel->text(), "More games from same developer, tap icon to download");
    EXPECT_EQ(exit.closeButton->picture(), "leaderboard/btexit.png");
    ASSERT_TRUE(exit.cancelButton);
    tap(exit.cancelButton.get());
    frames(1);
    EXPECT_EQ(runningType(), "MenuScene");
    EXPECT_FALSE(director().isEnded());

    // Cancel has removed the first exit screen, so the closing button is tried on a new one.
    GamesLayer& again = open(true);
    tap(again.closeButton.get());
    EXPECT_TRUE(director().isEnded());
}

// Goes the whole way without the fixture's open(), so the menu itself has to choose the exit mode
// when the back key is pressed.
TEST_F(GamesListTest, FromTheMenuBackKeyToTheEndOfTheProgram) {
    run(MenuScene::scene());
    seconds(5.5);
    back();
    auto* exit = running<GamesLayer>();
    ASSERT_NE(exit, nullptr);
    tap(exit->closeButton.get());
    EXPECT_TRUE(director().isEnded());
}
