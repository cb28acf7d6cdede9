// A machine's return with perfect play: the folding of the deals, a paytable whose return is
// well known, and the game's own two machines.
#include "common/RapidJson.h"

#include <numeric>

#include "game/analysis/machineReturn.h"
#include "game/analysis/parallel.h"
#include "gtest/gtest.h"

namespace {

// A fold keeps one deal for each class of deals that differ only by a renaming of suits, and its
// weight counts the deals it stands for. The weights must therefore add up to C(52,5) = 2598960
// although only 134459 deals are kept.
TEST(machineReturn, DealsFoldIntoTheirSuitClasses) {
    const auto& deals = analysis::foldedDeals();
    EXPECT_EQ(deals.size(), 134459u);
    int64_t weights = 0;
    for (const auto& d : deals) weights += d.weight;
    EXPECT_EQ(weights, 2598960);
}

TEST(machineReturn, TheFoldIsTheSameOnAnyThreadCount) {
    const auto& shared = analysis::foldedDeals();
    for (int threads : {1, 3, 16}) {
        SCOPED_TRACE(threads);
        // A default DeckShape has to describe the same deck that foldedDeals() uses, or the
        // comparison below means nothing.
        const auto deals = analysis::foldDeals(analysis::DeckShape{}, threads);
        // The size must match before the loop, since i also indexes shared. The loop compares
        // position by position, so the order of the classes has to be independent of the thread
        // count too.
        ASSERT_EQ(deals.size(), shared.size());
        for (std::size_t i = 0; i < deals.size(); ++i) {
            ASSERT_EQ(deals[i].cards, shared[i].cards) << i;
            ASSERT_EQ(deals[i].weight, shared[i].weight) << i;
        }
    }
}

// Other decks fold too: each deal of the deck is counted exactly once.
TEST(machineReturn, OtherDecksFoldIntoAllTheirDeals) {
    struct Case {
        // The three numbers are values per suit, suits and jokers, so {13, 4, 1} is 13 * 4 + 1 =
        // 53 cards and C(53,5) = 2869685.
        analysis::DeckShape deck;
        int64_t deals;  // C(cards, 5)
    };
    const Case cases[] = {
        {{13, 4, 1}, 2869685},  // one joker
        {{13, 4, 2}, 3162510},  // two jokers
        {{13, 2, 0}, 65780},    // 26 cards
        {{6, 5, 0}, 142506},    // five suits of six values
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.deals);
        const auto deals = analysis::foldDeals(c.deck, 4);
        int64_t weights = 0;
        // Gathered in one flag, so a broken fold gives a single failure for the deck and not one
        // for each bad card.
        bool distinct = true;
        const int cards = c.deck.values * c.deck.suits + c.deck.jokers;
        for (const auto& d : deals) {
            weights += d.weight;
            for (int i = 0; i < 5; ++i) {
                distinct = distinct && d.cards[i] >= 0 && d.cards[i] < cards;
                for (int j = 0; j < i; ++j) distinct = distinct && d.cards[i] != d.cards[j];
            }
        }
        EXPECT_EQ(weights, c.deals);
        EXPECT_TRUE(distinct);
    }
}

// Sums of whole numbers: the printed report is the same on any number of threads.
TEST(machineReturn, TheReportIsTheSameOnAnyThreadCount) {
    std::vector<int> pays;
    std::string error;
    analysis::PayScale scale;
    ASSERT_TRUE(analysis::PayScale::parseList("800,50,25,9,6,4,3,2,1", pays, error));
    ASSERT_TRUE(analysis::PayScale::fromMultipliers(kJacksOrBetterGame, pays, scale, error));
    // Time and thread count differ from run to run, so they are zeroed before printing. The result
    // is taken by value, which leaves the caller's copy as it was.
    auto withoutTime = [](analysis::MachineReturn r) {
        r.seconds = 0;
        r.threads = 0;
        return analysis::machineReturnJson(r);
    };
    const std::string one = withoutTime(analysis::analyzeMachine(scale, 1));
    for (int threads : {2, 7}) {
        SCOPED_TRACE(threads);
        EXPECT_EQ(withoutTime(analysis::analyzeMachine(scale, threads)), one);
    }
}

TEST(machineReturn, NineSixJacksOrBetterReturnsItsKnownFigure) {
    std::vector<int> pays;
    std::string error;
    analysis::PayScale scale;
    ASSERT_TRUE(analysis::PayScale::parseList("800,50,25,9,6,4,3,2,1", pays, error));
    ASSERT_TRUE(analysis::PayScale::fromMultipliers(kJacksOrBetterGame, pays, scale, error));
    const auto r = analysis::analyzeMachine(scale, analysis::allCores());
    EXPECT_NEAR(r.returnRate, 0.995439043695, 1e-11);
    EXPECT_NEAR(r.chance[handStatus::RoyalFlush], 0.0000247583, 1e-10);
    EXPECT_NEAR(r.chance[handStatus::Pair], 0.2145850311, 1e-10);
    // The chances cover the losing hand as well as the paid ones, so they add up to 1 apart from
    // rounding.
    const double sum = std::accumulate(r.chance.begin(), r.chance.end(), 0.0);
    EXPECT_NEAR(sum, 1.0, 1e-12);
    EXPECT_EQ(r.deals, 2598960);

    rapidjson::Document doc;
    doc.Parse(analysis::machineReturnJson(r).c_str());
    // A text that fails to parse leaves no object, and looking up a member by name needs one, so
    // the test stops here in that case.
    ASSERT_TRUE(doc.IsObject());
    EXPECT_EQ(doc["gametype"].GetInt(), 1);
    EXPECT_EQ(doc["paytable"].Size(), 9u);
    EXPECT_EQ(doc["paytable"][0].GetInt(), 800);
    EXPECT_DOUBLE_EQ(doc["return"].GetDouble(), r.returnRate);
    // One more than the nine pays, because the hand that pays nothing has a frequency too.
    EXPECT_EQ(doc["frequencies"].MemberCount(), 10u);
    EXPECT_STREQ(doc["frequencies"].MemberBegin()->name.GetString(), "Royal Flush");
    EXPECT_TRUE(doc["seconds"].IsNumber());
}

TEST(machineReturn, TheGamesOwnMachinesAndTheirShownReturn) {
    for (int gameType : {kAnyPairGame, kJacksOrBetterGame}) {
        SCOPED_TRACE(gameType);
        const auto r =
            analysis::analyzeMachine(analysis::PayScale::ofGame(gameType), analysis::allCores());
        // Compared exactly, with no tolerance: ownReturn must give the very same double as a full
        // analysis.
        EXPECT_EQ(r.returnRate, analysis::ownReturn(gameType));
    }
    // The pair pays twice the bet: the any-pair machine gives back more than it takes.
    EXPECT_GT(analysis::ownReturn(kAnyPairGame), 2.5);
}

TEST(machineReturn, ProgressIsReportedOnTheCallersThread) {
    const auto caller = std::this_thread::get_id();
    bool wrongThread = false;
    // Starts below zero so that a first report of 0 passes; after that a fraction may repeat but
    // not fall.
    double last = -1;
    const auto r = analysis::analyzeMachine(
        analysis::PayScale::ofGame(kAnyPairGame), 2, [&](double fraction, double) {
            // These captured variables are written without a lock, which is sound only while the
            // reports come on the calling thread, the very rule tested here.
            wrongThread = wrongThread || std::this_thread::get_id() != caller;
            EXPECT_GE(fraction, last);
            last = fraction;
        });
    EXPECT_FALSE(wrongThread);
    EXPECT_NEAR(r.returnRate, analysis::ownReturn(kAnyPairGame), 1e-12);
}

}  // namespace
