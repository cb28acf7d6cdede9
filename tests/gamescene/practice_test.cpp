// Practice mode at the table, headless: the question before a draw with a hold worth less than
// the best, its two answers, what it leaves alone (the draw, the pay, the best hold, practice
// off), several hands, and its counts in the statistics, stored with the hand.
#include "TableFixture.h"
#include "engine/Settings.h"
#include "game/analysis/coachStats.h"
#include "game/analysis/strategyCache.h"
#include "game/coach/PracticeDialog.h"
#include "game/coach/StatisticsDialog.h"
#include "game/coach/TableCoach.h"
#include "game/play/machineStats.h"
#include "support/PackWithoutCharts.h"

namespace {

coach::PracticeDialog* questionOver(const gameScene& t) {
    coach::PracticeDialog* found = nullptr;
    for (const auto& child : t.getChildren())
        if (auto* d = dynamic_cast<coach::PracticeDialog*>(child.get());
            d && d->getDialogParent() == &t && t.isDialogOpen())
            found = d;
    return found;
}

class PracticeTest : public TableTest {
  protected:
    gameScene& openPractising(bool on, int hands = 1) {
        data().hands = hands;
        data().sidegame = false;
        analysis::setPracticeOn(eng::SettingsStore::shared(), on);
        return open(true);
    }
    struct Hand {
        std::array<int, kHandSize> cards;
        double score;
        std::string handName;
        std::vector<std::array<int, kHandSize>> others;
    };
    static Hand handOf(gameScene& t) {
        Hand h{t.play.cardsOf(0), gameData::getData()->score, t.handName, {}};
        for (int i = 1; i < t.play.hands(); ++i) h.others.push_back(t.play.cardsOf(i));
        return h;
    }
};

// Four cards drawn for each hand.
const char* const kDraws[] = {"Kd Qs 3c 4d", "Kd Qs 3c 4d 8h 5s Ts 2s Jd 3h 4h 9c"};

// A pair of sixes dealt; the player keeps one six: the question first, the draw only on
// "Draw anyway", and then exactly the draw and the pay of a table without practice.
TEST_F(PracticeTest, AWorseHoldIsQuestionedAndDrawAnywayDrawsAsWithoutPractice) {
    for (int hands : {1, 3}) {
        SCOPED_TRACE(hands);
        Hand plain;
        {
            gameScene& t = openPractising(false, hands);
            deal("6c 6h 7c 9s 2h");
            hold({1});
            draw(kDraws[hands == 1 ? 0 : 1]);
            EXPECT_EQ(questionOver(t), nullptr) << "practice off: no question";
            EXPECT_EQ(t.state(), gameScene::HandState::Ready);
            plain = handOf(t);
            eng::Director::shared().reset();
        }
        data().score = 500;
        gameScene& t = openPractising(true, hands);
        deal("6c 6h 7c 9s 2h");
        hold({1});
        tap(t.dealButton.get());
        frames(30);
        coach::PracticeDialog* q = questionOver(t);
        ASSERT_NE(q, nullptr);
        EXPECT_EQ(t.state(), gameScene::HandState::Holding) << "nothing is drawn yet";
        EXPECT_EQ(q->bestLabel->getString(), "Best: hold the two sixes");
        EXPECT_EQ(q->givenUpLabel->getString().rfind("Your hold gives up ", 0), 0u);
        // The table is inert under it.
        tap(t.dealButton.get());
        tap(t.cardButtons[1].get());
        EXPECT_EQ(t.state(), gameScene::HandState::Holding);
        EXPECT_EQ(t.play.holds(), (std::array<bool, kHandSize>{true, false, false, false, false}));

        feed(kDraws[hands == 1 ? 0 : 1]);
        tap(q->drawButton.get());
        seconds(1.5);
        EXPECT_EQ(t.state(), gameScene::HandState::Ready);
        EXPECT_FALSE(t.isDialogOpen());
        const Hand practised = handOf(t);
        EXPECT_EQ(practised.cards, plain.cards);
        EXPECT_EQ(practised.others, plain.others);
        EXPECT_EQ(practised.handName, plain.handName);
        EXPECT_DOUBLE_EQ(practised.score, plain.score);
        eng::Director::shared().reset();
        data().score = 500;
    }
}

// "Change holds" goes back to holding with nothing changed; holding the best then draws with
// no question. Holding all five of a worse hold and drawing anyway ends the hand at once.
TEST_F(PracticeTest, ChangeHoldsGoesBackAndTheBestHoldIsNotQuestioned) {
    gameScene& t = openPractising(true);
    deal("6c 6h 7c 9s 2h");
    hold({1, 3});
    const double credits = gameData::getData()->score;
    tap(t.dealButton.get());
    frames(30);
    ASSERT_NE(questionOver(t), nullptr);
    tap(questionOver(t)->changeButton.get());
    frames(30);
    EXPECT_EQ(questionOver(t), nullptr);
    EXPECT_FALSE(t.isDialogOpen());
    EXPECT_EQ(t.state(), gameScene::HandState::Holding);
    EXPECT_EQ(t.play.holds(), (std::array<bool, kHandSize>{true, false, true, false, false}));
    EXPECT_DOUBLE_EQ(gameData::getData()->score, credits);
    EXPECT_EQ(gameData::getData()->games, 0);

    hold({3, 2});  // the two sixes
    EXPECT_EQ(t.play.holds(), (std::array<bool, kHandSize>{true, true, false, false, false}));
    draw("Kd Qs 3c");
    EXPECT_EQ(t.handName, "PAIR");
    EXPECT_EQ(dialogsOver(t, "PracticeDialog"), 0);
    EXPECT_EQ(t.state(), gameScene::HandState::Ready);

    // Five held, worth less than the pair alone: drawing anyway ends the hand as it would.
    // (A deal never gives back the cards the last hand ended with.)
    deal("6d 6s 7h 9c 2d");
    hold({1, 2, 3, 4, 5});
    tap(t.dealButton.get());
    frames(30);
    ASSERT_NE(questionOver(t), nullptr);
    tap(questionOver(t)->drawButton.get());
    frames(1);
    EXPECT_EQ(t.state(), gameScene::HandState::Ready);
    EXPECT_EQ(t.handName, "PAIR");

    const analysis::MachineStats stats =
        analysis::MachineStats::load(eng::SettingsStore::shared(), 0);
    EXPECT_EQ(stats.asked, 2);
    EXPECT_GT(stats.givenUp, 0) << "the five held gave up against the pair";
}

// The question names the chart's rule for the best hold, from the content pack's chart.
TEST_F(PracticeTest, TheQuestionNamesTheRuleThatGivesTheBestHold) {
    data().gametype = 1;  // jacks or better
    ASSERT_NE(analysis::chartOf(*machines::machineOf(1)), nullptr);
    gameScene& t = openPractising(true);
    deal("Jc Qc Kc Ac 2h");  // four to a royal flush
    hold({1, 2, 3, 4, 5});   // keeps the ace-high hand whole
    tap(t.dealButton.get());
    frames(30);
    coach::PracticeDialog* q = questionOver(t);
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(q->bestLabel->getString(), "Best: hold the jack, queen, king and ace of\nclubs");
    const analysis::StrategyChart& chart = *analysis::chartOf(*machines::machineOf(1));
    const int rule = chart.ruleOf(t.play.dealtCards(), 0b01111);
    ASSERT_GE(rule, 0);
    EXPECT_EQ(chart.rules[rule].words, "Four to a royal flush");
    EXPECT_NE(
        q->ruleLabel->getString().find(eng::format("Rule %d: Four to a royal flush", rule + 1)),
        std::string::npos)
        << q->ruleLabel->getString();
}

// A content pack made before the charts: the question asks all the same, with the best hold
// and what the hold gives up but no rule, and drawing anyway draws.
TEST_F(PracticeTest, WithoutTheChartTheQuestionAsksWithNoRule) {
    testing_support::PackWithoutCharts older;
    data().gametype = 1;
    gameScene& t = openPractising(true);
    deal("Jc Qc Kc Ac 2h");
    hold({1, 2, 3, 4, 5});
    tap(t.dealButton.get());
    frames(30);
    coach::PracticeDialog* q = questionOver(t);
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(q->bestLabel->getString(), "Best: hold the jack, queen, king and ace of\nclubs");
    EXPECT_EQ(q->ruleLabel->getString(), "");
    EXPECT_EQ(q->givenUpLabel->getString().rfind("Your hold gives up ", 0), 0u);
    tap(q->drawButton.get());
    frames(1);
    EXPECT_EQ(t.state(), gameScene::HandState::Ready) << "five held: the hand ends";
    EXPECT_FALSE(t.isDialogOpen());
}

// The third switch turns practice on and off, and the dialog shows the counts; a store
// written before practice existed reads as none asked and nothing given up.
TEST_F(PracticeTest, TheStatisticsSwitchTurnsPracticeOnAndShowsItsCounts) {
    gameScene& t = openPractising(false);
    EXPECT_EQ(analysis::MachineStats::load(eng::SettingsStore::shared(), 0).asked, 0);
    t.coachView->openStatistics();
    seconds(0.4);
    coach::StatisticsDialog* dialog = nullptr;
    for (const auto& child : t.getChildren())
        if (auto* d = dynamic_cast<coach::StatisticsDialog*>(child.get())) dialog = d;
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->askedLabel->getString(), "Questions 0");
    EXPECT_EQ(dialog->givenUpLabel->getString(), "Given up 0.00");
    EXPECT_FALSE(coach::StatisticsDialog::switchShowsOn(*dialog->practiceSwitch));
    tap(dialog->practiceSwitch.get());
    EXPECT_TRUE(coach::StatisticsDialog::switchShowsOn(*dialog->practiceSwitch));
    EXPECT_TRUE(analysis::practiceOn(eng::SettingsStore::shared()));
    EXPECT_TRUE(t.coachView->practiceOn());
    tap(dialog->closeButton.get());
    seconds(0.4);

    deal("6c 6h 7c 9s 2h");
    hold({1});
    tap(t.dealButton.get());
    frames(30);
    ASSERT_NE(questionOver(t), nullptr);
    feed("Kd Qs 3c 4d");
    tap(questionOver(t)->drawButton.get());
    seconds(1.5);
    t.coachView->openStatistics();
    seconds(0.4);
    for (const auto& child : t.getChildren())
        if (auto* d = dynamic_cast<coach::StatisticsDialog*>(child.get()); d && d != dialog)
            dialog = d;
    EXPECT_EQ(dialog->askedLabel->getString(), "Questions 1");
    EXPECT_NE(dialog->givenUpLabel->getString(), "Given up 0.00");
}

}  // namespace
