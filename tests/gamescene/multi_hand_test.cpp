// Several hands at once through the table's buttons: the held cards in every hand, each hand's
// own draw from the unseen cards, the stake and the sum of the pays, the rows as drawn (readable
// and apart) and what each hand counts; one hand plays as it always has.
#include <functional>
#include <set>

#include "TableFixture.h"
#include "engine/Label.h"
#include "engine/Settings.h"
#include "engine/Sprite.h"
#include "game/achievements/AchievementLayer.h"
#include "game/coach/TableCoach.h"

using HS = gameScene::HandState;

namespace {

const int kHandCounts[] = {3, 5, 10};

// The face a row shows for a card: its small picture, drawn for the rows' size.
std::string faceOf(int deckIndex) {
    return "small/" + card::fromDeckIndex(deckIndex)->image->str();
}
std::string faceOf(const std::string& text) {
    return faceOf(deckIndexOf(text));
}

// The pictures a row shows, slot order.
std::vector<std::string> rowPictures(const gameScene& t, int row) {
    std::vector<std::string> out;
    for (const auto& s : t.extraHands->cards[static_cast<std::size_t>(row)])
        out.push_back(s->picture());
    return out;
}
std::vector<std::string> facesOf(const std::array<int, kHandSize>& cards) {
    std::vector<std::string> out;
    for (int c : cards) out.push_back(faceOf(c));
    return out;
}

// What the machine pays for five cards at this bet, and their hand name.
struct Ranked {
    int pay;
    std::string name;
};
Ranked rank(const std::array<int, kHandSize>& cards, int bet) {
    recordingRules rules;
    rules.initDeck();
    for (int i = 0; i < kHandSize; ++i) rules.hand[i]->deckIndex = cards[i];
    const HandRanking r = rules.rankCurrentHand({kAnyPairGame, bet, false, 0});
    return {r.pays() ? bet * r.row->multiplier : 0, pokerRules::getHandString(r.row->status)};
}

// Closes whatever a hand opened over the table (ten hands offer the bonus games each time)
// until the table takes taps again.
void settleTable(gameScene& t, const std::function<void()>& closeDialogs) {
    for (int i = 0; i < 20 && (t.isDialogOpen() || t.dialogsWaiting() > 0); ++i) {
        closeDialogs();
        testing_support::stepFrames(30);
    }
}

// Drawn on screen: the node and every parent visible.
bool shownOnScreen(const eng::Node* n) {
    for (; n; n = n->getParent())
        if (!n->isVisible()) return false;
    return true;
}

bool overlap(const eng::Rect& a, const eng::Rect& b) {
    return a.minX() < b.maxX() && b.minX() < a.maxX() && a.minY() < b.maxY() && b.minY() < a.maxY();
}

// Every text shown on the table's own layer (not in the dialogs over it), with its box.
void collectTexts(const eng::Node& n, std::vector<const eng::BMFontLabel*>& out) {
    for (const auto& child : n.getChildren()) {
        if (dynamic_cast<const GraphicsBase*>(child.get())) continue;
        if (auto* l = dynamic_cast<const eng::BMFontLabel*>(child.get());
            l && shownOnScreen(l) && !l->getString().empty())
            out.push_back(l);
        collectTexts(*child, out);
    }
}

// The other hands' draws fed after the dealt hand's, for the deal "Ah Ad 7c 9s 2h" with both
// aces held. Hand 1 is first fed a card of the deal, a held card and a repeat, all passed over;
// hand 2 gets the very cards the dealt hand drew (each hand has its own deck).
const char* const kDealt = "Ah Ad 7c 9s 2h";
const char* const kDealtDraw = "Ac Kd 4s";
const char* const kOtherDraws[] = {
    "7c Ah 3d 3d 5s 6s", "Ac Kd 4s", "Qs Qh Qc", "5c 6c 8d", "Tc Jc Kc",
    "2c 3c 4c",          "8s 8h 3s", "Kh Ks 3h", "4d 5d 6d",
};
const char* const kOtherHands[] = {
    "Ah Ad 3d 5s 6s", "Ah Ad Ac Kd 4s", "Ah Ad Qs Qh Qc", "Ah Ad 5c 6c 8d", "Ah Ad Tc Jc Kc",
    "Ah Ad 2c 3c 4c", "Ah Ad 8s 8h 3s", "Ah Ad Kh Ks 3h", "Ah Ad 4d 5d 6d",
};

}  // namespace

TEST_F(TableTest, HeldCardsStandInEveryHandAndEachHandDrawsAndPaysOnItsOwn) {
    for (int hands : kHandCounts) {
        SCOPED_TRACE(eng::format("%d hands", hands));
        data().score = 1000;
        data().bet = 10;
        data().sidegame = false;
        data().games = 0;
        data().hands = hands;
        gameScene& t = open(true);
        ASSERT_TRUE(t.extraHands);
        ASSERT_EQ(t.extraHands->rows(), hands - 1);
        EXPECT_EQ(t.play.hands(), hands);
        EXPECT_EQ(t.betHeading->getString(), eng::format("BET x %d HANDS", hands));

        deal(kDealt);
        EXPECT_EQ(t.state(), HS::Holding);
        // One bet for every hand, taken at the deal.
        EXPECT_EQ(t.creditsLabel->getString(), eng::format("%d", 1000 - 10 * hands));
        for (int row = 0; row < hands - 1; ++row)
            EXPECT_EQ(rowPictures(t, row), std::vector<std::string>(5, "cardback1.png"));

        hold({1, 2});
        const std::vector<std::string> heldRow = {faceOf("Ah"), faceOf("Ad"), "cardback1.png",
                                                  "cardback1.png", "cardback1.png"};
        for (int row = 0; row < hands - 1; ++row) EXPECT_EQ(rowPictures(t, row), heldRow);
        hold({2});  // released: its face leaves every row, and comes back
        EXPECT_EQ(rowPictures(t, 0)[1], "cardback1.png");
        hold({2});

        feed(kDealtDraw);
        for (int h = 1; h < hands; ++h) feed(kOtherDraws[h - 1]);
        draw();
        ASSERT_EQ(t.state(), HS::Ready);
        EXPECT_EQ(eng::queuedRandom()->pending(), 0u) << "every fed value was drawn";
        closeDialogs();

        int total = rank(deckIndexesOf("Ah Ad Ac Kd 4s"), 10).pay;
        EXPECT_EQ(t.handNameLabel->getString(), "3 of A Kind");
        for (int h = 1; h < hands; ++h) {
            SCOPED_TRACE(eng::format("hand %d", h + 1));
            const auto cards = deckIndexesOf(kOtherHands[h - 1]);
            EXPECT_EQ(t.play.cardsOf(h), cards);
            EXPECT_EQ(rowPictures(t, h - 1), facesOf(cards));
            const Ranked r = rank(cards, 10);
            const auto& name = t.extraHands->names[static_cast<std::size_t>(h - 1)];
            // The row says the hand as a player reads it, and what it paid.
            const OtherHand& other = t.play.lastResult().others[static_cast<std::size_t>(h - 1)];
            const std::string read = coach::readingName(t.play.gameType(), r.name);
            EXPECT_EQ(name->getString(),
                      other.win > 0 ? eng::format("%s  %d", read.c_str(), other.win) : read);
            EXPECT_TRUE(shownOnScreen(name.get()));
            total += r.pay;
        }
        EXPECT_EQ(t.play.lastResult().win, total);
        EXPECT_EQ(t.winPaidLabel->getString(), eng::format("%d", total));
        EXPECT_EQ(t.statusLabel->getString(), "You Win");
        EXPECT_DOUBLE_EQ(data().score, 1000 - 10 * hands + total);
        EXPECT_EQ(t.gamesLabel->getString(), eng::format("%d", hands));

        // The next deal turns every row face down and hides the names.
        tap(t.dealButton.get());
        frames(1);
        for (int row = 0; row < hands - 1; ++row) {
            EXPECT_EQ(rowPictures(t, row), std::vector<std::string>(5, "cardback1.png"));
            EXPECT_FALSE(t.extraHands->names[static_cast<std::size_t>(row)]->isVisible());
        }
        eng::Director::shared().reset();
    }
}

// Unfed, the draws come from the engine's random source: every hand keeps the held cards and
// draws distinct cards from the 47 not dealt, and the hands draw apart from each other.
TEST_F(TableTest, EveryHandDrawsItsOwnCardsFromTheUnseenOnes) {
    auto settle = [this](gameScene& t) { settleTable(t, [this] { closeDialogs(); }); };
    data().score = 100000;
    data().bet = 10;
    data().sidegame = false;
    data().hands = 10;
    data().speed = gameData::kSpeedInstant;
    gameScene& t = open(true);
    int apart = 0, replacing = 0;
    for (int deal = 0; deal < 40; ++deal) {
        SCOPED_TRACE(eng::format("deal %d", deal));
        tap(t.dealButton.get());
        frames(1);
        ASSERT_EQ(t.state(), HS::Holding);
        const auto dealt = t.play.dealtCards();
        const int mask = deal % 31;  // never all five: something is always drawn
        for (int slot = 0; slot < kHandSize; ++slot)
            if (mask >> slot & 1) tap(t.cardButtons[slot].get());
        tap(t.dealButton.get());
        frames(1);
        ASSERT_EQ(t.state(), HS::Ready);
        settle(t);

        std::set<std::array<int, kHandSize>> distinctHands;
        for (int h = 0; h < 10; ++h) {
            const auto cards = t.play.cardsOf(h);
            distinctHands.insert(cards);
            std::set<int> seen(cards.begin(), cards.end());
            EXPECT_EQ(seen.size(), 5u) << "hand " << h + 1 << " holds a card twice";
            for (int slot = 0; slot < kHandSize; ++slot) {
                if (mask >> slot & 1) {
                    EXPECT_EQ(cards[slot], dealt[slot]) << "hand " << h + 1;
                } else {
                    EXPECT_EQ(std::count(dealt.begin(), dealt.end(), cards[slot]), 0)
                        << "hand " << h + 1 << " drew a dealt card";
                }
            }
            if (h > 0) {
                EXPECT_EQ(rowPictures(t, h - 1), facesOf(cards));
            }
        }
        ++replacing;
        apart += distinctHands.size() > 1;
    }
    // Ten hands drawing the same cards by chance is far rarer than one in 47^9.
    EXPECT_EQ(apart, replacing);
}

// As drawn at each count: the rows' cards at least about 40 units high, inside the screen and
// apart from each other and from the dealt hand (resting or down), and no two texts overlapping,
// with the status, every hand name and a side-game win all showing.
TEST_F(TableTest, EveryHandStaysReadableAndApartAtEveryCount) {
    for (int hands : kHandCounts) {
        SCOPED_TRACE(eng::format("%d hands", hands));
        data().score = 1000;
        data().bet = 20;
        data().sidegame = true;
        data().selectedsidegames = 0;  // "Super Six"
        data().nosidegames = 20;
        data().hands = hands;
        gameScene& t = open(true);
        const float areaTop = 1280;

        deal("6h 6d 7c 9s 2h");
        // Down, not held: the dealt cards stay clear of the rows and of the hold buttons.
        std::vector<eng::Rect> dealtDown;
        for (const auto& c : t.cardButtons) dealtDown.push_back(c->worldBoundingBox());
        for (const auto& c : t.cardButtons)
            for (const auto& b : t.holdButtons)
                EXPECT_FALSE(overlap(c->worldBoundingBox(), b->worldBoundingBox()));
        // The coach's marks over the dealt cards: readable and clear of the rows.
        t.coachView->setAdviceOn(true);
        int marks = 0;
        for (const auto& mark : t.coachView->marks) {
            if (!shownOnScreen(mark.get())) continue;
            ++marks;
            const eng::Rect box = mark->worldBoundingBox();
            EXPECT_GE(box.size.height, 27.0f);
            for (const auto& row : t.extraHands->cards)
                for (const auto& c : row) EXPECT_FALSE(overlap(box, c->worldBoundingBox()));
        }
        EXPECT_GT(marks, 0);
        t.coachView->setAdviceOn(false);
        hold({1, 2});
        draw();
        ASSERT_EQ(t.state(), HS::Ready);
        closeDialogs();
        frames(12);  // the cards back at rest

        std::vector<eng::Rect> cards;
        for (const auto& c : t.cardButtons) cards.push_back(c->worldBoundingBox());
        for (int row = 0; row < t.extraHands->rows(); ++row) {
            for (const auto& s : t.extraHands->cards[static_cast<std::size_t>(row)]) {
                const eng::Rect box = s->worldBoundingBox();
                EXPECT_TRUE(shownOnScreen(s.get()));
                EXPECT_GE(box.size.height, 40.0f) << "row " << row;
                // faces and backs alike at the layout's height, whatever their picture's size
                EXPECT_NEAR(box.size.height, ExtraHands::layoutOf(hands)->cardHeight, 0.5f)
                    << "row " << row << " " << s->picture();
                EXPECT_GE(box.minX(), 10.0f);
                EXPECT_LE(box.maxX(), 790.0f);
                EXPECT_LE(box.maxY(), areaTop - 160) << "under the banner";
                for (const eng::Rect& other : cards)
                    EXPECT_FALSE(overlap(box, other)) << "row " << row << " meets a card";
                for (const eng::Rect& down : dealtDown)
                    EXPECT_FALSE(overlap(box, down)) << "row " << row << " meets a dealt card";
                cards.push_back(box);
            }
        }

        std::vector<const eng::BMFontLabel*> texts;
        collectTexts(t, texts);
        std::set<std::string> shown;
        for (const auto* l : texts) shown.insert(l->getString());
        EXPECT_TRUE(shown.count("You Win"));
        EXPECT_TRUE(shown.count(t.play.lastResult().sideGameText)) << "the side game's win";
        EXPECT_TRUE(t.sideGameLabel->isVisible());
        for (const auto& name : t.extraHands->names) EXPECT_TRUE(shownOnScreen(name.get()));
        for (std::size_t i = 0; i < texts.size(); ++i) {
            const eng::Rect a = texts[i]->worldBoundingBox();
            EXPECT_GE(a.minX(), 0.0f) << texts[i]->getString();
            EXPECT_LE(a.maxX(), 800.0f) << texts[i]->getString();
            for (std::size_t j = i + 1; j < texts.size(); ++j)
                EXPECT_FALSE(overlap(a, texts[j]->worldBoundingBox()))
                    << "'" << texts[i]->getString() << "' and '" << texts[j]->getString() << "'";
            for (const eng::Rect& c : cards)
                EXPECT_FALSE(overlap(a, c)) << "'" << texts[i]->getString() << "' on a card";
        }
        // The names stand 27 units high, like every text the table adds.
        for (const auto& name : t.extraHands->names)
            EXPECT_GE(name->worldBoundingBox().size.height, 27.0f);
        eng::Director::shared().reset();
    }
}

// The stake and the side games per hand: "Super Six" takes a side game and its fee for each hand
// while the inventory lasts and pays the Sixes of every hand; the double bet is offered only when
// the inventory covers every hand, and doubles every hand's bet.
TEST_F(TableTest, SideGamesAreStakedAndPaidForEachHand) {
    struct Case {
        const char* name;
        int selected;
        int inventory;
        double creditsAfterDeal;
        int inventoryAfter;
        bool doubleOffered;
    } const cases[] = {
        // 3 hands of 20, and a fee of 5 for each of the two hands the inventory covers.
        {"Super Six, two left", 0, 2, 1000 - 60 - 10, 0, false},
        {"Super Six, plenty", 0, 9, 1000 - 60 - 15, 6, false},
        {"Double, two left", 1, 2, 1000 - 60, 2, false},
        {"Double, three left", 1, 3, 1000 - 60, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        data().score = 1000;
        data().bet = 20;
        data().sidegame = true;
        data().selectedsidegames = c.selected;
        data().nosidegames = c.inventory;
        data().hands = 3;
        gameScene& t = open(true);

        deal("6h 6d 7c 9s 2h");
        EXPECT_DOUBLE_EQ(data().score, c.creditsAfterDeal);
        EXPECT_EQ(t.betMaxButton->getTag() == gameScene::kDoubleBetOffered, c.doubleOffered);
        double credits = c.creditsAfterDeal;
        int bet = 20;
        if (c.doubleOffered) {
            tap(t.betMaxButton.get());
            credits -= 60;
            bet = 40;
            EXPECT_DOUBLE_EQ(data().score, credits);
            EXPECT_EQ(t.betLabel->getString(), "40");
        }
        EXPECT_EQ(data().nosidegames, c.inventoryAfter);
        hold({1, 2});
        // Every hand ends with the two Sixes and a pair of them.
        feed("Ks 8d 3c Ks 8d 3c Ks 8d 3c");
        draw();
        ASSERT_EQ(t.state(), HS::Ready);
        const int pair = rank(deckIndexesOf("6h 6d Ks 8d 3c"), bet).pay;
        const int sixes = c.selected == 0 ? 2 * bet : 0;
        EXPECT_EQ(t.play.lastResult().win, 3 * (pair + sixes));
        EXPECT_EQ(t.winPaidLabel->getString(), eng::format("%d", 3 * (pair + sixes)));
        EXPECT_DOUBLE_EQ(data().score, credits + 3 * (pair + sixes));
        if (sixes > 0) {
            EXPECT_EQ(t.sideGameLabel->getString(), eng::format("Side game Win +%d", 3 * sixes));
        }
        EXPECT_EQ(data().bet, 20) << "a doubled bet is the player's own again";
        eng::Director::shared().reset();
    }
}

// Each hand counts as one hand played: "500 Hands Played", `games`, each hand's rank target and
// the coach's statistics; the coach's advice values the hold for all hands together.
TEST_F(TableTest, EachHandCountsAsAHandPlayed) {
    data().score = 1000;
    data().bet = 10;
    data().sidegame = false;
    data().games = 0;
    data().hands = 5;
    gameScene& t = open(true);
    auto target = [](int id) {
        const std::string text =
            eng::SettingsStore::shared().getString(eng::format("target%d", id), "");
        return text.empty() ? 0 : AchievementLayer::decodeTarget(text)->scr;
    };
    const int playedBefore = target(1);
    // Every hand ends as a pair of fours: that rank's target counts five.
    recordingRules rules;
    rules.initDeck();
    rules.deal("4c 4h Ks 8d 3c");
    const int pairTarget = rules.rankCurrentHand({kAnyPairGame, 10, false, 0}).achievement();
    ASSERT_NE(pairTarget, 0);
    const int pairsBefore = target(pairTarget);

    t.coachView->setAdviceOn(true);
    deal("4c 4h 9s 9d 2c");
    hold({1, 2});  // one pair of the two
    feed("Ks 8d 3c Ks 8d 3c Ks 8d 3c Ks 8d 3c Ks 8d 3c");
    tap(t.dealButton.get());
    // The advice names the better hold with its value for all hands together.
    const std::string advice = t.coachView->lastAdvice;
    ASSERT_FALSE(advice.empty()) << "throwing a pair away is worse than keeping both";
    const analysis::HoldValue& best = t.coachView->coach.best();
    EXPECT_NE(advice.find(eng::format("%.2f", best.credits(10) * 5)), std::string::npos) << advice;
    seconds(1.5);
    ASSERT_EQ(t.state(), HS::Ready);
    closeDialogs();
    EXPECT_EQ(target(pairTarget), pairsBefore + 5);

    EXPECT_DOUBLE_EQ(data().games, 5);
    EXPECT_EQ(target(1), playedBefore + 5);
    EXPECT_DOUBLE_EQ(t.coachView->coach.stats().hands, 5);
    double counted = 0;
    for (double n : t.coachView->coach.stats().count) counted += n;
    EXPECT_DOUBLE_EQ(counted, 5) << "a final hand counted for every hand";
}

// One hand is the machine's own game: no rows, the dealt hand where it always stands. The
// landscape table plays one hand whatever the setting says.
TEST_F(TableTest, OneHandAndTheLandscapeTablePlayTheOneHandGame) {
    struct Case {
        const char* name;
        bool portrait;
        int hands;
    } const cases[] = {{"portrait, 1", true, 1}, {"landscape, 10", false, 10}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        data().score = 500;
        data().bet = 20;
        data().sidegame = false;
        data().games = 0;
        data().hands = c.hands;
        gameScene& t = open(c.portrait);
        EXPECT_FALSE(t.extraHands);
        EXPECT_EQ(t.play.hands(), 1);
        if (c.portrait) {
            EXPECT_EQ(t.betHeading->getString(), "BET");
        }
        EXPECT_FLOAT_EQ(t.cardButtons[0]->getScale(), c.portrait ? 1.0f : 0.6f);
        deal("Ah Ad 7c 9s 2h");
        EXPECT_DOUBLE_EQ(data().score, 480);
        hold({1, 2});
        draw("Ac Kd 4s");
        EXPECT_DOUBLE_EQ(data().score, 480 + 6 * 20);
        EXPECT_EQ(t.winPaidLabel->getString(), "120");
        EXPECT_DOUBLE_EQ(data().games, 1);
        eng::Director::shared().reset();
    }
}

// Double Up follows a one-hand deal only: a table dealing several hands offers it after no win,
// even when the stored setting says one hand (as a start that deals several for its run leaves
// it).
TEST_F(TableTest, SeveralHandsOfferNoDoubleUp) {
    for (int stored : {3, 1}) {
        SCOPED_TRACE(eng::format("stored hands %d", stored));
        data().score = 1000;
        data().bet = 10;
        data().sidegame = false;
        data().doubleup = true;
        data().hands = 3;
        gameScene& t = open(true);
        data().hands = stored;
        deal(kDealt);
        hold({1, 2});
        feed("Ac Kd 4s Ac Kd 4s Ac Kd 4s");
        draw();
        ASSERT_EQ(t.state(), HS::Ready);
        ASSERT_GT(t.play.lastResult().win, 0);
        seconds(3);
        EXPECT_EQ(dialogsOver(t, "DoubleUpLayer"), 0);
        eng::Director::shared().reset();
    }
}

// On a later machine every hand ranks and pays by that machine, and every hand's deck holds
// the machine's cards: Joker Poker's other hands can draw the joker too.
TEST_F(TableTest, SeveralHandsOfALaterMachinePlayByItsHands) {
    constexpr int kJokerPoker = 5;
    data().score = 1000;
    data().bet = 10;
    data().sidegame = false;
    data().gametype = kJokerPoker;
    data().hands = 3;
    gameScene& t = open(true);
    ASSERT_TRUE(t.extraHands);
    deal("Kh Ks 7c 9s 2h");
    hold({1, 2});
    feed("3d 5s 6s");  // the dealt hand: kings or better
    feed("Jk Kd 4s");  // four kings with the joker
    feed("Qs Qh 4c");  // two pair
    draw();
    ASSERT_EQ(t.state(), HS::Ready);
    closeDialogs();
    EXPECT_EQ(t.handNameLabel->getString(), "Kings or Better");
    EXPECT_EQ(t.play.cardsOf(1), deckIndexesOf("Kh Ks Jk Kd 4s"));
    EXPECT_EQ(rowPictures(t, 0)[2], "small/joker.png");
    EXPECT_EQ(t.extraHands->names[0]->getString(), "Four of a Kind  200");
    EXPECT_EQ(t.extraHands->names[1]->getString(), "Two Pair  10");
    // 1 + 20 + 1 per credit of the bet.
    EXPECT_EQ(t.play.lastResult().win, 10 * (1 + 20 + 1));
    EXPECT_DOUBLE_EQ(data().score, 1000 - 30 + 220);
    eng::Director::shared().reset();
}
