// A machine's return with perfect play: the folding of the deals, a paytable whose return is
// well known, and the game's own two machines.
#include "common/RapidJson.h"

#include <numeric>

#include "game/analysis/machineReturn.h"
#include "game/analysis/parallel.h"
#include "gtest/gtest.h"

namespace {

TEST(machineReturn, DealsFoldIntoTheirSuitClasses) {
    const auto& deals = analysis::foldedDeals();
    EXPECT_EQ(deals.size(), 134459u);
    int64_t weights = 0;
    for (const auto& d : deals) weights += d.weight;
    EXPECT_EQ(weights, 2598960);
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
    const double sum = std::accumulate(r.chance.begin(), r.chance.end(), 0.0);
    EXPECT_NEAR(sum, 1.0, 1e-12);
    EXPECT_EQ(r.deals, 2598960);

    rapidjson::Document doc;
    doc.Parse(analysis::machineReturnJson(r).c_str());
    ASSERT_TRUE(doc.IsObject());
    EXPECT_EQ(doc["gametype"].GetInt(), 1);
    EXPECT_EQ(doc["paytable"].Size(), 9u);
    EXPECT_EQ(doc["paytable"][0].GetInt(), 800);
    EXPECT_DOUBLE_EQ(doc["return"].GetDouble(), r.returnRate);
    EXPECT_EQ(doc["frequencies"].MemberCount(), 10u);
    EXPECT_STREQ(doc["frequencies"].MemberBegin()->name.GetString(), "Royal Flush");
    EXPECT_TRUE(doc["seconds"].IsNumber());
}

TEST(machineReturn, TheGamesOwnMachinesAndTheirShownReturn) {
    for (int gameType : {kAnyPairGame, kJacksOrBetterGame}) {
        SCOPED_TRACE(gameType);
        const auto r =
            analysis::analyzeMachine(analysis::PayScale::ofGame(gameType), analysis::allCores());
        EXPECT_NEAR(r.returnRate, analysis::ownReturn(gameType), 1e-12);
    }
    // The pair pays twice the bet: the any-pair machine gives back more than it takes.
    EXPECT_GT(analysis::ownReturn(kAnyPairGame), 2.5);
}

TEST(machineReturn, ProgressIsReportedOnTheCallersThread) {
    const auto caller = std::this_thread::get_id();
    bool wrongThread = false;
    double last = -1;
    const auto r = analysis::analyzeMachine(
        analysis::PayScale::ofGame(kAnyPairGame), 2, [&](double fraction, double) {
            wrongThread = wrongThread || std::this_thread::get_id() != caller;
            EXPECT_GE(fraction, last);
            last = fraction;
        });
    EXPECT_FALSE(wrongThread);
    EXPECT_NEAR(r.returnRate, analysis::ownReturn(kAnyPairGame), 1e-12);
}

}  // namespace
