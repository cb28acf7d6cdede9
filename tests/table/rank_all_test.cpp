// Every five-card hand ranked once: the well-known counts, and agreement with the table's
// own determineWin on a spread of hands.
#include "common/RapidJson.h"

#include "game/analysis/rankAll.h"
#include "tableTestSupport.h"

namespace {

struct Expected {
    const char* name;
    int64_t count;
    int multiplier;
};

void expectCounts(int gametype, const std::vector<Expected>& expected) {
    const std::string json = rankAllJson(gametype);
    rapidjson::Document doc;
    doc.Parse(json.c_str());
    ASSERT_FALSE(doc.HasParseError()) << json;
    ASSERT_TRUE(doc.IsObject());
    EXPECT_EQ(doc["gametype"].GetInt(), gametype);
    EXPECT_EQ(doc["hands"].GetInt64(), 2598960);
    EXPECT_TRUE(doc["seconds"].IsNumber());

    const auto& counts = doc["counts"];
    ASSERT_EQ(counts.MemberCount(), expected.size());
    int64_t paying = 0, total = 0;
    auto member = counts.MemberBegin();
    for (const Expected& e : expected) {
        EXPECT_STREQ(member->name.GetString(), e.name) << "ranks listed from the best down";
        EXPECT_EQ(member->value.GetInt64(), e.count) << e.name;
        if (e.multiplier > 0) {
            paying += e.count;
            total += e.count * e.multiplier;
        }
        ++member;
    }
    EXPECT_EQ(doc["paying"].GetInt64(), paying);
    EXPECT_EQ(doc["totalMultiplier"].GetInt64(), total);
}

TEST(rankAll, AnyPairGameCounts) {
    expectCounts(0, {{"Royal Flush", 4, 250},
                     {"Straight Flush", 36, 50},
                     {"4 of A Kind", 624, 20},
                     {"Full House", 3744, 15},
                     {"Flush", 5108, 8},
                     {"Straight", 10200, 7},
                     {"3 of A Kind", 54912, 6},
                     {"Two PAIR", 123552, 5},
                     {"PAIR", 1098240, 2},
                     {"High Card", 1302540, 0}});
}

TEST(rankAll, JacksOrBetterGameCounts) {
    // Pairs of Jacks, Queens, Kings or Aces: 4 x 84480; the lower pairs pay nothing.
    expectCounts(1, {{"Royal Flush", 4, 250},
                     {"Straight Flush", 36, 50},
                     {"4 of A Kind", 624, 20},
                     {"Full House", 3744, 15},
                     {"Flush", 5108, 8},
                     {"Straight", 10200, 7},
                     {"3 of A Kind", 54912, 6},
                     {"Two PAIR", 123552, 5},
                     {"PAIR", 337920, 2},
                     {"High Card", 2062860, 0}});
}

// The tool's plain-value ranking and determineWin on card records must never disagree.
TEST_F(rulesTest, RankAllAgreesWithDetermineWin) {
    achievementLog posted;  // keeps the posts observed, as at the table
    long compared = 0, combination = 0;
    std::array<int, 5> idx{};
    for (idx[0] = 0; idx[0] < 52; ++idx[0])
        for (idx[1] = idx[0] + 1; idx[1] < 52; ++idx[1])
            for (idx[2] = idx[1] + 1; idx[2] < 52; ++idx[2])
                for (idx[3] = idx[2] + 1; idx[3] < 52; ++idx[3])
                    for (idx[4] = idx[3] + 1; idx[4] < 52; ++idx[4]) {
                        if (combination++ % 331 != 0) continue;
                        // Deal in a shuffled slot order so the sort has work to do.
                        const int order[5] = {3, 0, 4, 1, 2};
                        for (int s = 0; s < 5; ++s) rules.hand[s]->deckIndex = idx[order[s]];
                        for (int gameType : {1, 2}) {
                            const PayRow& row = ranking::rankPlainHand(
                                ranking::PlainHand::fromDeckIndexes(idx), gameType);
                            const bool pays = rules.determineWin({gameType});
                            ASSERT_EQ(rules.handName, row.name) << combination;
                            ASSERT_EQ(pays, row.multiplier > 0) << combination;
                            ++compared;
                        }
                    }
    EXPECT_GT(compared, 15000);
}

}  // namespace
