// The later machines at the real table, headless, with the cards fed: what each hand is called
// and pays, the band's lit row, the achievement it counts, the joker's face, "Super Six" on
// wild cards, and the statistics per machine on the real settings store.
#include <map>

#include "TableFixture.h"
#include "engine/Input.h"
#include "game/achievements/AchievementLayer.h"
#include "game/coach/StatisticsDialog.h"
#include "game/coach/TableCoach.h"
#include "game/table/machines.h"

namespace {

constexpr int kBet = 20;
// Values for the gametype setting. The same number stands in the statistics' keys, as in
// "coach2hands" for kBonusPoker.
constexpr int kBonusPoker = 2, kDoubleDoubleBonus = 3, kDeucesWild = 4, kJokerPoker = 5;
// The targets a hand's rank may count (every one but hands played and gifts opened).
constexpr int kRankTargets[] = {4, 5, 7, 8, 9, 12, 13, 14};

// A target that has no stored text yet counts as zero, and the empty text is never passed to the
// decoder.
int progressOf(int id) {
    auto text = gameData::getData()->getTargetString(id, "");
    return text->str().empty() ? 0 : AchievementLayer::decodeTarget(text->str())->scr;
}

// Looks through the table's direct children and returns the first statistics dialog, or null when
// none is open, so callers check the result before using it.
coach::StatisticsDialog* statisticsOver(const eng::Node& t) {
    for (const auto& child : t.getChildren())
        if (auto* d = dynamic_cast<coach::StatisticsDialog*>(child.get())) return d;
    return nullptr;
}

void press(int key) {
    eng::Director::shared().getTouchDispatcher().keyPressed(key);
    // One frame is run after the key, because callers look for the opened dialog right away.
    testing_support::stepFrames(1);
}

class MachineTableTest : public TableTest {
  protected:
    // Fills the settings before the table is built. The side game is off so that a win is the
    // hand's pay alone, and the bet is overwritten with kBet, so a test that needs another bet
    // must set it after this call.
    gameScene& openMachine(int gametype, bool portrait = true) {
        data().gametype = gametype;
        data().bet = kBet;
        data().sidegame = false;
        return open(portrait);
    }
};

// Five cards kept whole and all that the table must report about them. The name is compared both
// with the hand label and with the text of the band's lit row.
struct KeptHand {
    int gametype;
    const char* cards;
    const char* name;  // the hand-name label
    int multiplier;    // 0: pays nothing
    // Counted from 0 down the band.
    int line;          // the band's lit row; -1 none
    int target;        // the target the hand counts; 0 none
};

// clang-format off
const KeptHand kKeptHands[] = {
    {kDeucesWild, "2c 2h 7s 7d 7c", "Five of a Kind", 15, 3, 5},
    {kDeucesWild, "2c 2h 2s 2d 9c", "Four Deuces", 200, 1, 5},
    {kDeucesWild, "2c Th Jh Qh Kh", "Wild Royal Flush", 25, 2, 9},
    {kDeucesWild, "2c 5h 5s Kd 9c", "Three of a Kind", 1, 9, 0},  // no target counts three
    {kDeucesWild, "3c 5h 5s Kd 9c", "High Card", 0, -1, 0},  // a pair pays nothing here
    {kJokerPoker, "Jk As Ad Ah Ac", "Five of a Kind", 200, 1, 5},
    {kJokerPoker, "Jk 9h Th Jh Qh", "Straight Flush", 50, 3, 9},
    {kJokerPoker, "Kh Jk 3c 7d 9s", "Kings or Better", 1, 10, 14},
    {kJokerPoker, "Qh Jk 3c 7d 9s", "High Card", 0, -1, 0},
    {kBonusPoker, "As Ad Ah Ac 9c", "Four Aces", 80, 2, 5},
    {kBonusPoker, "3s 3d 3h 3c 9c", "Four 2s-4s", 40, 3, 5},
    {kBonusPoker, "Js Jd 4h 8c 9c", "Jacks or Better", 1, 10, 14},
    {kBonusPoker, "Ts Td 4h 8c 9c", "High Card", 0, -1, 0},
    {kDoubleDoubleBonus, "As Ad Ah Ac 2c", "Four Aces with 2, 3 or 4", 400, 2, 5},
    {kDoubleDoubleBonus, "As Ad Ah Ac 9c", "Four Aces", 160, 4, 5},
    {kDoubleDoubleBonus, "4s 4d 4h 4c Ac", "Four 2s-4s with A, 2, 3 or 4", 160, 3, 5},
};
// clang-format on

}  // namespace

TEST_F(MachineTableTest, EachMachinesHandIsNamedPaidLitAndCounted) {
    for (const KeptHand& c : kKeptHands) {
        SCOPED_TRACE(c.cards);
        gameScene& t = openMachine(c.gametype);
        const machines::Machine& m = *machines::machineOf(c.gametype);
        ASSERT_TRUE(t.coachView && t.coachView->band);
        coach::PaytableBand& band = *t.coachView->band;
        // The sizes must agree before the rows are indexed by the case's line further down.
        ASSERT_EQ(band.names.size(), m.hands.size());
        // The score carries on from case to case, so the change is checked and not the total. Five
        // of a Kind at 15 times a bet of 20 adds 300 and costs 20, a change of 280.
        const double before = data().score;
        std::map<int, int> counted;
        // The targets also keep their progress between cases, so each is noted before the hand and
        // only the difference is compared.
        for (int id : kRankTargets) counted[id] = progressOf(id);

        keptHand(c.cards);
        EXPECT_EQ(t.handNameLabel->getString(), c.name);
        EXPECT_TRUE(t.handNameLabel->isVisible());
        EXPECT_EQ(t.statusLabel->getString(), c.multiplier > 0 ? "You Win" : "Try Again");
        EXPECT_EQ(t.winPaidLabel->getString(), eng::format("%d", c.multiplier * kBet));
        EXPECT_DOUBLE_EQ(data().score, before - kBet + c.multiplier * kBet);
        for (std::size_t row = 0; row < band.names.size(); ++row) {
            // For a hand that pays nothing the line is -1, which equals no row, so every row must
            // then have the plain colour.
            const bool lit = static_cast<int>(row) == c.line;
            EXPECT_EQ(band.names[row]->getColor(),
                      lit ? coach::PaytableBand::kLit : coach::PaytableBand::kPlain)
                << row;
        }
        EXPECT_EQ(band.litBar->isVisible(), c.line >= 0);
        if (c.line >= 0) {
            EXPECT_EQ(band.names[c.line]->getString(), c.name);
            EXPECT_EQ(band.pays[c.line]->getString(), eng::format("%d", c.multiplier * kBet));
        }
        // Exactly one target may move, and by one. A case with target 0 matches no id in the list,
        // so none of them may move.
        for (int id : kRankTargets)
            EXPECT_EQ(progressOf(id) - counted[id], id == c.target ? 1 : 0) << id;

        eng::Director::shared().reset();
        // The fixture's hold on the old scene is dropped as well, before the next case opens its
        // table.
        scene.reset();
    }
}

TEST_F(MachineTableTest, JokerPokerDealsTheJokerWithItsFaceAndPaysWhatItMakes) {
    gameScene& t = openMachine(kJokerPoker);
    EXPECT_EQ(t.deck.size(), 53u);
    EXPECT_EQ(t.deck[kJokerIndex]->image->str(), "joker.png");
    EXPECT_EQ(t.coachView->band->returnLabel->getString(), "Return with perfect play 100.65%");

    deal("Kh 3c 7d 9s 4h");
    hold({1});
    // Slot 1 is held, so the four cards fill slots 2 to 5. The joker joins the two kings as a
    // third, and 40 credits at a bet of 20 is twice the bet.
    draw("Jk Kc 8h 2d");
    EXPECT_EQ(t.cardButtons[1]->picture(), "joker.png");
    EXPECT_EQ(t.cardButtons[2]->picture(), "c113.png");  // the King of Clubs
    EXPECT_EQ(t.handNameLabel->getString(), "Three of a Kind");
    EXPECT_EQ(t.winPaidLabel->getString(), "40");

    // A 52-card machine never deals the joker: the same pick is the Deuce of Clubs there.
    gameScene& bonus = openMachine(kBonusPoker);
    EXPECT_EQ(bonus.deck.size(), 52u);
    deal("Jk 3c 7d 9s 4h");
    EXPECT_EQ(bonus.cardButtons[0]->picture(), "c12.png");
}

TEST_F(MachineTableTest, SuperSixCountsTheSixesAsDealtNotWhatAWildCardStandsFor) {
    struct Case {
        int gametype;
        const char* cards;
        const char* name;
        // Sixes among the five cards themselves. In the first case the joker completes three of a
        // kind, yet only the two real sixes count, for 2 * 20 = 40 credits.
        int sixes;
    };
    const Case cases[] = {
        {kJokerPoker, "6h 6c Jk 9s 4d", "Three of a Kind", 2},
        {kDeucesWild, "6h 6c 2s 9s 4d", "Three of a Kind", 2},
        {kDeucesWild, "6h 2c 2s 2d 2h", "Four Deuces", 1},
        {kJokerPoker, "Jk 3c 7d 9s Kh", "Kings or Better", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cards);
        data().gametype = c.gametype;
        data().bet = kBet;
        // Set up by hand because openMachine() switches the side game off. Selection 0 is "Super
        // Six", and a stock of five covers the one hand played.
        data().sidegame = true;
        data().selectedsidegames = 0;
        data().nosidegames = 5;
        gameScene& t = open(true);
        keptHand(c.cards);
        EXPECT_EQ(t.handNameLabel->getString(), c.name);
        EXPECT_EQ(t.sideGameWin, c.sixes * kBet);
        // The label shows only for a win, so the case without a six must leave it hidden.
        EXPECT_EQ(t.sideGameLabel->isVisible(), c.sixes > 0);
        if (c.sixes > 0) {
            EXPECT_EQ(t.sideGameLabel->getString(),
                      eng::format("Side game Win +%d", c.sixes * kBet));
        }
        eng::Director::shared().reset();
        scene.reset();
        restart();
    }
}

TEST_F(MachineTableTest, StatisticsAreKeptPerMachineAndSurviveARestart) {
    gameScene& bonus = openMachine(kBonusPoker);
    keptHand("As Ad Ah Ac 9c");
    keptHand("2c 7d 9h Js 4c");
    // Under the machine's own keys, in the hand's transaction; the first two machines' untouched.
    EXPECT_EQ(store().getDouble("coach2hands", -1), 2);
    EXPECT_EQ(store().getDouble("coach2count2", -1), 1);   // Four Aces
    EXPECT_EQ(store().getDouble("coach2count11", -1), 1);  // paying nothing
    EXPECT_EQ(store().getDouble("coachhands", -1), -1);
    (void)bonus;

    restart();
    gameScene& again = openMachine(kBonusPoker);
    press('s');
    coach::StatisticsDialog* dialog = statisticsOver(again);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->handsLabel->getString(), "Hands 2");
    EXPECT_EQ(dialog->stakedLabel->getString(), "Staked 40");
    EXPECT_EQ(dialog->wonLabel->getString(), "Won 1600");
    ASSERT_EQ(dialog->rows.size(), machines::machineOf(kBonusPoker)->hands.size() + 1);
    // Kept four aces are four aces for sure; each deal's chances sum to one hand.
    EXPECT_EQ(dialog->rows[2]->getString(), "1 / 1.0");
    EXPECT_EQ(dialog->rows.back()->getString().substr(0, 4), "1 / ");
    std::vector<std::string> names;
    for (const auto& child : dialog->getChildren()) names.push_back(child->text());
    for (const char* name : {"Four Aces", "Jacks or Better", "Nothing"})
        EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;
    double expected = 0;
    for (int line = 0; line <= 11; ++line)
        expected += store().getDouble(eng::format("coach2expected%d", line), 0);
    EXPECT_NEAR(expected, 2.0, 1e-9);
    EXPECT_NE(dialog->accuracyLabel->getString(), "Accuracy 100.00%");  // junk kept whole

    // Another machine starts from nothing.
    eng::Director::shared().reset();
    scene.reset();
    gameScene& deuces = openMachine(kDeucesWild);
    press('s');
    ASSERT_NE(statisticsOver(deuces), nullptr);
    EXPECT_EQ(statisticsOver(deuces)->handsLabel->getString(), "Hands 0");
    EXPECT_EQ(statisticsOver(deuces)->rows.size(), 11u);
    // No figure before there is one.
    EXPECT_EQ(statisticsOver(deuces)->returnLabel->getString(), "Return -");
    EXPECT_EQ(statisticsOver(deuces)->accuracyLabel->getString(), "Accuracy -");
    for (const auto& row : statisticsOver(deuces)->rows) EXPECT_EQ(row->getString(), "- / -");
}

TEST_F(MachineTableTest, AStoreFromBeforeTheLaterMachinesReadsUnchanged) {
    // What a store of the two first machines holds: their type and the statistics' keys.
    store().setInt("gametype", 1);
    store().setDouble("coachhands", 7);
    store().setDouble("coachstaked", 140);
    store().setDouble("coachcount2", 3);
    store().setDouble("coachexpected2", 2.5);
    restart();
    EXPECT_EQ(data().gametype, 1);

    gameScene& jacks = open(true);
    // The stored setting and the table's own gameType are numbered differently: 1 in the store
    // becomes 2 here.
    EXPECT_EQ(jacks.gameType, 2);
    ASSERT_EQ(jacks.coachView->band->names.size(), 9u);
    EXPECT_EQ(jacks.coachView->band->names[8]->getString(), "PAIR");
    press('s');
    coach::StatisticsDialog* dialog = statisticsOver(jacks);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->handsLabel->getString(), "Hands 7");
    ASSERT_EQ(dialog->rows.size(), 10u);
    EXPECT_EQ(dialog->rows[8]->getString(), "3 / 2.5");  // PAIR

    // A hand on a later machine leaves them as they were.
    eng::Director::shared().reset();
    scene.reset();
    openMachine(kDoubleDoubleBonus);
    keptHand("As Ad Ah Ac 2c");
    // The new hand goes under the prefix "coach3", so the older keys must still hold exactly the
    // values written above.
    EXPECT_EQ(store().getDouble("coachhands", -1), 7);
    EXPECT_EQ(store().getDouble("coachcount2", -1), 3);
    EXPECT_EQ(store().getDouble("coach3hands", -1), 1);
}

TEST_F(MachineTableTest, EveryMachinesBandFitsAboveTheLowerPanelWithItsTextsApart) {
    for (const machines::Machine& m : machines::allMachines()) {
        SCOPED_TRACE(m.id);
        data().bet = 100;  // the widest pays
        gameScene& t = openMachine(m.gametype);
        // openMachine() has put the bet back to kBet, so it is raised again, and betChanged()
        // makes the band show its pays for 100.
        data().bet = 100;
        t.coachView->betChanged();
        coach::PaytableBand& band = *t.coachView->band;
        std::vector<eng::BMFontLabel*> texts;
        for (std::size_t i = 0; i < band.names.size(); ++i)
            texts.insert(texts.end(), {band.names[i].get(), band.pays[i].get()});
        texts.push_back(band.returnLabel.get());
        // Design y runs down from the top: the lower panel starts at 700.
        const float panelTop = 1280 - 700;
        for (std::size_t i = 0; i < texts.size(); ++i) {
            const eng::Rect a = texts[i]->worldBoundingBox();
            EXPECT_GE(a.minY(), panelTop) << texts[i]->getString();
            // Starting after i compares each pair once and never a text with itself.
            for (std::size_t j = i + 1; j < texts.size(); ++j) {
                const eng::Rect b = texts[j]->worldBoundingBox();
                // Two boxes are apart when a gap separates them along either axis; edges that
                // merely touch are accepted.
                const bool apart = a.maxX() <= b.minX() || b.maxX() <= a.minX() ||
                                   a.maxY() <= b.minY() || b.maxY() <= a.minY();
                EXPECT_TRUE(apart) << texts[i]->getString() << " / " << texts[j]->getString();
            }
        }
        eng::Director::shared().reset();
        scene.reset();
    }
}

TEST_F(MachineTableTest, TheCoachAdvisesOnTheWildMachines) {
    struct Case {
        int gametype;
        const char* cards;
        std::array<bool, 5> best;  // the HOLD marks
        // Counted from 1 and chosen to differ from the best hold, so that the coach has something
        // to say about it.
        int hold;                  // the slot the player holds instead
        const char* advice;        // the start of the word on it
    };
    const Case cases[] = {
        {kDeucesWild,
         "2c 2h 7s 9d Kc",
         {true, true, false, false, false},
         5,
         "Hold the two deuces: "},
        {kJokerPoker,
         "Jk 3c 8d Ts 5h",
         {true, false, false, true, false},
         4,
         "Hold the ten and the joker: "},
        {kJokerPoker, "Jk Ac Kc Qc Tc", {true, true, true, true, true}, 2, "Hold all five: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cards);
        gameScene& t = openMachine(c.gametype);
        // Switched on before the deal, so the HOLD marks are there to be checked while the hand is
        // still open.
        t.coachView->setAdviceOn(true);
        deal(c.cards);
        ASSERT_TRUE(t.coachView->coach.hasValues());
        for (int slot = 0; slot < kHandSize; ++slot)
            EXPECT_EQ(t.coachView->marks[slot]->isVisible(), c.best[slot]) << slot;
        hold({c.hold});
        // One card is held in every case, so four are drawn.
        draw("3d 4d 6d 8h");
        // The advice appears in the label that otherwise carries the machine's return. Only its
        // beginning is compared, which leaves the figures after the colon free.
        EXPECT_EQ(t.coachView->band->returnLabel->getString().rfind(c.advice, 0), 0u)
            << t.coachView->band->returnLabel->getString();
        eng::Director::shared().reset();
        scene.reset();
    }
}
