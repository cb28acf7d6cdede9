// The default targets, their stored form, the merge with stored progress and counting.
#include <climits>
#include <string>
#include <vector>

#include "achievements/AchievementFixture.h"

namespace {

// Checks how targets are built, turned to and from JSON, merged with what the store holds, and
// counted up. Each test plants text with store(), calls AchievementLayer, then compares either the
// list that describe() gives or the raw text that stored() reads back, which is "none" for an id
// without an entry. A described line is the id, the msg, scr/target and the bonus, with "tick"
// added once the target is achieved. The list keeps this table order, which is not sorted by id,
// so tests index it by position.
const std::vector<std::string> kFresh = {
    "1 500 Games Played 0/500 2000", "3 300 Gift Opened 0/300 1500",
    "4 300 Pair Hand 0/300 2000",    "8 50 Straight 0/50 2000",
    "7 40 Flush 0/40 3000",          "9 50 Straight Flush 0/50 5000",
    "5 50 4 Of A Kind 0/50 3000",    "12 30 Full House 0/30 5000",
    "13 250 Two Pair 0/250 6000",    "14 100 Jack Or Better 0/100 10000",
    "10 1 Royal Flush 0/1 50000",
};

// Comparisons against this are by text, so spacing, member order and number format all count, not
// just the values.
const char* const kTarget1 =
    R"({"id":1,"target":500,"scr":0,"bonus":2000,"isachieved":false,"msg":"500 Games Played"})";

TEST_F(AchievementTest, NothingStoredGivesElevenTargetsAtZero) {
    EXPECT_EQ(describe(*AchievementLayer::getDefaultTargets()), kFresh);
    EXPECT_EQ(describe(*AchievementLayer::getTargets()), kFresh);
    EXPECT_EQ(stored(1), "none") << "the merged values are not written back";
}

TEST_F(AchievementTest, DefaultTargetsAreFoundByIdAndAreNewEachTime) {
    // 2, 6 and 11 are gaps between the ids in use, while 0, 15 and -1 lie outside them. Each must
    // give a null pointer rather than a neighbouring target.
    for (int id : {0, 2, 6, 11, 15, -1})
        EXPECT_EQ(AchievementLayer::getDefaultTarget(id), nullptr) << id;
    auto defaults = AchievementLayer::getDefaultTargets();
    for (std::size_t i = 0; i < defaults->count(); ++i) {
        const target* d = defaults->get<target>(i);
        auto t = AchievementLayer::getDefaultTarget(d->id);
        ASSERT_TRUE(t);
        // The lookup must hand out an object of its own, so the pointers differ while the encoded
        // texts below are the same.
        EXPECT_NE(t.get(), d);
        EXPECT_EQ(describe(*defaults)[i], kFresh[i]);
        EXPECT_EQ(AchievementLayer::encodeTarget(t.get())->str(),
                  AchievementLayer::encodeTarget(d)->str());
    }
    // Changing one copy must not reach the next lookup. With a shared object the 9 would show up
    // as progress in what should be a fresh default.
    auto a = AchievementLayer::getDefaultTarget(1);
    a->scr = 9;
    EXPECT_EQ(AchievementLayer::getDefaultTarget(1)->scr, 0);
}

TEST_F(AchievementTest, EncodeWritesTheMembersInTheirOrder) {
    EXPECT_EQ(AchievementLayer::encodeTarget(AchievementLayer::getDefaultTarget(1).get())->str(),
              kTarget1);
    // Reaching the goal is set by hand here, since encoding only writes the members and does no
    // counting.
    auto t = AchievementLayer::getDefaultTarget(10);
    t->scr = 1;
    t->isachieved = true;
    EXPECT_EQ(
        AchievementLayer::encodeTarget(t.get())->str(),
        R"({"id":10,"target":1,"scr":1,"bonus":50000,"isachieved":true,"msg":"1 Royal Flush"})");
}

TEST_F(AchievementTest, DecodeReadsBackWhatEncodeWrote) {
    // The values sit at the edges: both int limits, a negative goal, and a msg with quotes, a
    // backslash, a line break and a four-byte UTF-8 character, which need escaping or must pass
    // through unchanged.
    auto t = eng::make<target>();
    t->id = 13;
    t->target = -4;
    t->scr = INT_MAX;
    t->bonus = INT_MIN;
    t->isachieved = true;
    t->msg = eng::makeString("\"Two\" \\ pair\n\xf0\x9f\x82\xa1");
    auto back = AchievementLayer::decodeTarget(AchievementLayer::encodeTarget(t.get())->str());
    EXPECT_EQ(back->id, 13);
    EXPECT_EQ(back->target, -4);
    EXPECT_EQ(back->scr, INT_MAX);
    EXPECT_EQ(back->bonus, INT_MIN);
    EXPECT_TRUE(back->isachieved);
    EXPECT_EQ(back->msg->str(), t->msg->str());
}

TEST_F(AchievementTest, DecodeGivesMemberDefaultsForWhatIsMissingWrongOrBroken) {
    struct Case {
        std::string text;
        const char* expect;  // id target scr bonus achieved msg
    };
    // A member that is missing or of the wrong type falls back alone, so {"id":9,"scr":3} keeps 9
    // and 3 and takes 200, 400 and an empty msg for the rest. Text that does not parse falls back
    // as a whole: without its closing brace the same object yields id 1 and scr 0. The last text
    // is complete JSON, but its msg of 2 << 20 = 2097152 characters is not accepted either.
    const Case cases[] = {
        {"{}", "1 200 0 400 0 ''"},
        {R"({"id":9,"scr":3})", "9 200 3 400 0 ''"},
        {R"({"msg":"x","isachieved":true,"bonus":5})", "1 200 0 5 1 'x'"},
        {R"({"id":"9","target":2.5,"scr":null,"bonus":[1],"isachieved":1,"msg":7})",
         "1 200 0 400 0 ''"},
        {R"({"scr":4294967296})", "1 200 0 400 0 ''"},
        {"", "1 200 0 400 0 ''"},
        {"not json", "1 200 0 400 0 ''"},
        {R"({"id":9,"scr":3)", "1 200 0 400 0 ''"},
        {"[1,2,3]", "1 200 0 400 0 ''"},
        {std::string(100000, '['), "1 200 0 400 0 ''"},
        {R"({"msg":")" + std::string(2 << 20, 'x') + "\"}", "1 200 0 400 0 ''"},
    };
    for (const Case& c : cases) {
        // Even broken text gives an object, never null, so callers may read the members directly.
        auto t = AchievementLayer::decodeTarget(c.text);
        ASSERT_TRUE(t);
        const std::string got = std::to_string(t->id) + " " + std::to_string(t->target) + " " +
                                std::to_string(t->scr) + " " + std::to_string(t->bonus) + " " +
                                (t->isachieved ? "1" : "0") + " '" + t->msg->str() + "'";
        // The message is cut to 60 characters because some inputs run to 100000 characters and
        // more.
        EXPECT_EQ(got, c.expect) << c.text.substr(0, 60);
    }
}

TEST_F(AchievementTest, StoredProgressIsMergedWithTheDefaults) {
    // Same goal: progress and tick kept, text and bonus from the table.
    store(4, R"({"id":4,"target":300,"scr":120,"bonus":1,"isachieved":false,"msg":"old"})");
    store(10,
          R"({"id":10,"target":1,"scr":1,"bonus":50000,"isachieved":true,"msg":"1 Royal Flush"})");
    // Another goal: the tick goes, the default goal shows.
    store(8, R"({"id":8,"target":10,"scr":10,"bonus":99,"isachieved":true,"msg":"old"})");
    // Missing members decode to their defaults, then the table's values are laid over them.
    store(13, R"({"id":13,"scr":7})");
    // Only the four stored targets differ from the fresh list. The indexes are positions in
    // kFresh: 2 is id 4, 10 is id 10, 3 is id 8 and 8 is id 13.
    std::vector<std::string> expect = kFresh;
    expect[2] = "4 300 Pair Hand 120/300 2000";
    expect[10] = "10 1 Royal Flush 1/1 50000 tick";
    expect[3] = "8 50 Straight 10/50 2000";
    // Without a stored goal the text decodes to 200, which is not the table's 250, yet the count
    // of 7 is kept and shown against 250.
    expect[8] = "13 250 Two Pair 7/250 6000";
    EXPECT_EQ(describe(*AchievementLayer::getTargets()), expect);
    // The merge is for display only: the entry keeps its goal of 10 and its tick, although the
    // list shows 10/50 without one.
    EXPECT_EQ(stored(8),
              R"({"id":8,"target":10,"scr":10,"bonus":99,"isachieved":true,"msg":"old"})");
}

TEST_F(AchievementTest, StoredTextThatIsNoJsonObjectCountsAsNeverStored) {
    // The last text needs its explicit length of 11: nine characters of valid object, a NUL and an
    // x. Built from the literal alone it would end at the NUL and be a good object with scr 5,
    // whereas the whole text must be refused.
    const std::string hostile[] = {"garbage",
                                   "[1,2]",
                                   "42",
                                   "{\"scr\":",
                                   std::string(100000, '['),
                                   std::string("{\"scr\":5}\0x", 11)};
    for (const std::string& text : hostile) {
        store(1, text);
        EXPECT_EQ(describe(*AchievementLayer::getTargets()), kFresh) << text.substr(0, 20);
        // Starting from true shows that the call itself clears the flag.
        bool unlocked = true;
        auto t = AchievementLayer::advanceTarget(1, unlocked);
        ASSERT_TRUE(t);
        EXPECT_FALSE(unlocked);
        // Counting starts again from the table's entry, so the first step gives 1 of 500 and
        // replaces the unreadable text.
        EXPECT_EQ(
            stored(1),
            R"({"id":1,"target":500,"scr":1,"bonus":2000,"isachieved":false,"msg":"500 Games Played"})");
    }
}

TEST_F(AchievementTest, AdvancingCountsAndStoresEveryStep) {
    bool unlocked = true;
    auto t = AchievementLayer::advanceTarget(1, unlocked);
    ASSERT_TRUE(t);
    EXPECT_FALSE(unlocked);
    EXPECT_EQ(t->scr, 1);
    EXPECT_EQ(
        stored(1),
        R"({"id":1,"target":500,"scr":1,"bonus":2000,"isachieved":false,"msg":"500 Games Played"})");
    AchievementLayer::advanceTarget(1, unlocked);
    // Position 0 is id 1. Reading the count through the list shows that the second call went on
    // from the stored 1.
    EXPECT_EQ(AchievementLayer::getTargets()->get<target>(0)->scr, 2);
    EXPECT_EQ(stored(3), "none") << "other targets untouched";
}

TEST_F(AchievementTest, UnknownTargetsCountNothing) {
    // For an id without a default the call returns null, clears the flag and leaves no entry
    // behind, so a wrong id cannot create a target.
    for (int id : {2, 6, 11, 0, 99}) {
        bool unlocked = true;
        EXPECT_EQ(AchievementLayer::advanceTarget(id, unlocked), nullptr);
        EXPECT_FALSE(unlocked);
        EXPECT_EQ(stored(id), "none");
    }
}

TEST_F(AchievementTest, The500thHandUnlocksAndThe501stChangesNothing) {
    // Starting at 498 puts one step on each side of the goal: 499 stays locked and 500 unlocks.
    store(
        1,
        R"({"id":1,"target":500,"scr":498,"bonus":2000,"isachieved":false,"msg":"500 Games Played"})");
    bool unlocked = true;
    auto t = AchievementLayer::advanceTarget(1, unlocked);
    EXPECT_FALSE(unlocked);
    EXPECT_EQ(t->scr, 499);
    t = AchievementLayer::advanceTarget(1, unlocked);
    ASSERT_TRUE(t);
    EXPECT_TRUE(unlocked);
    EXPECT_TRUE(t->isachieved);
    EXPECT_EQ(t->scr, 500);
    EXPECT_EQ(t->bonus, 2000);
    EXPECT_EQ(t->msg->str(), "500 Games Played");
    const std::string unlockedText =
        R"({"id":1,"target":500,"scr":500,"bonus":2000,"isachieved":true,"msg":"500 Games Played"})";
    EXPECT_EQ(stored(1), unlockedText);
    // An achieved target returns null with the flag false and its entry untouched, so the unlock
    // is reported once and the count stays at 500. Callers must therefore expect null for a valid
    // id too.
    EXPECT_EQ(AchievementLayer::advanceTarget(1, unlocked), nullptr);
    EXPECT_FALSE(unlocked);
    EXPECT_EQ(stored(1), unlockedText);
    // The tick shows because the stored goal equals the table's 500.
    EXPECT_EQ(describe(*AchievementLayer::getTargets())[0], "1 500 Games Played 500/500 2000 tick");
}

TEST_F(AchievementTest, ARoyalFlushUnlocksOnItsFirstOccurrence) {
    bool unlocked = false;
    // Nothing is stored, so the count goes from 0 to 1, which already equals the goal of 1.
    auto t = AchievementLayer::advanceTarget(10, unlocked);
    ASSERT_TRUE(t);
    EXPECT_TRUE(unlocked);
    EXPECT_EQ(t->bonus, 50000);
    EXPECT_EQ(AchievementLayer::advanceTarget(10, unlocked), nullptr);
}

TEST_F(AchievementTest, ACountAlreadyPastTheGoalNeverUnlocks) {
    store(
        5,
        R"({"id":5,"target":50,"scr":60,"bonus":3000,"isachieved":false,"msg":"50 4 Of A Kind"})");
    bool unlocked = true;
    // The unlock comes when the count lands on the goal, not when it is beyond it: 61, 62 and 63
    // of 50 stay locked. The rising numbers also show that each step is stored.
    for (int i = 0; i < 3; ++i) {
        auto t = AchievementLayer::advanceTarget(5, unlocked);
        ASSERT_TRUE(t);
        EXPECT_FALSE(unlocked);
        EXPECT_EQ(t->scr, 61 + i);
    }
    // 2147483647 is INT_MAX, and adding one to it would be signed overflow, so the count has to
    // stay where it is.
    store(5, R"({"id":5,"target":50,"scr":2147483647,"bonus":3000,"isachieved":false,"msg":""})");
    auto t = AchievementLayer::advanceTarget(5, unlocked);
    EXPECT_FALSE(unlocked);
    EXPECT_EQ(t->scr, INT_MAX) << "no overflow";
}

TEST_F(AchievementTest, TheStoredGoalAndBonusAreUsedForCounting) {
    // The stored goal of 3 and bonus of 77 differ from the table's 40 and 3000. Counting works on
    // the stored entry as it stands, so 2 + 1 = 3 unlocks, while getTargets() lays the table's
    // values over it.
    store(7, R"({"id":7,"target":3,"scr":2,"bonus":77,"isachieved":false,"msg":"old flush"})");
    bool unlocked = false;
    auto t = AchievementLayer::advanceTarget(7, unlocked);
    ASSERT_TRUE(t);
    EXPECT_TRUE(unlocked);
    EXPECT_EQ(t->target, 3);
    EXPECT_EQ(t->bonus, 77);
    EXPECT_EQ(t->msg->str(), "old flush");
    EXPECT_EQ(stored(7),
              R"({"id":7,"target":3,"scr":3,"bonus":77,"isachieved":true,"msg":"old flush"})");
    // The list shows the default goal and no tick.
    EXPECT_EQ(describe(*AchievementLayer::getTargets())[4], "7 40 Flush 3/40 3000");
}

}  // namespace
