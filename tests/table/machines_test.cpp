// The machines' hand tables and classifier: the two stored machines rank every hand as
// determineWin does, and the new machines' hands (wild cards, four-of-a-kind splits) by cases.
#include <algorithm>
#include <string_view>

#include "game/table/machines.h"
#include "tableTestSupport.h"

namespace {

// Checks machines::classifyHand against two independent rankings and a table of chosen hands, then
// the machine list and the paytable parsing. The stored machines are compared with determineWin
// over the full deck, and the wild machines with a brute-force search that tries substitutes for
// each wild card. In these comparisons a hand is five deck indexes, a result is a row number in
// the machine's hands, and -1 means it pays nothing. Rows run from best to worst, so the lowest
// matching row number wins. The long enumerations are split by this shard count or by the shards
// of a WildCase.
constexpr int kShards = 8;

std::string handText(const std::array<int, 5>& idx) {
    static const char* ranks = "23456789TJQKA";
    static const char* suits = "chsd";
    std::string out;
    for (int c : idx) {
        if (!out.empty()) out += ' ';
        // The joker has no rank or suit, so it has to be caught before the index is split; index
        // 25, for example, gives rank 12 and suit 1, printed as Ah.
        if (c == machines::kJoker) {
            out += "Jk";
            continue;
        }
        out += ranks[c % 13];
        out += suits[c / 13];
    }
    return out;
}

// Joins the table fixture with a parameter pair of gametype and shard, so each test gets its own
// rules object.
class storedMachineTest : public rulesTest,
                          public ::testing::WithParamInterface<std::tuple<int, int>> {};

TEST_P(storedMachineTest, ClassifiesEveryHandAsDetermineWin) {
    const auto [gametype, shard] = GetParam();
    const machines::Machine& m = *machines::machineOf(gametype);
    achievementLog posted;
    int64_t compared = 0, combination = 0;
    forEachFive(52, [&](const std::array<int, 5>& idx) {
        // The counter moves on for skipped hands too, so each shard numbers the hands alike and
        // the eight shards split them without overlap.
        if (combination++ % kShards != shard) return;
        rules.dealShuffled(idx);
        // Machines count gametypes from 0, while determineWin expects 1 or 2.
        const bool pays = rules.determineWin({gametype + 1});
        const int hand = machines::classifyHand(m, idx);
        // determineWin sets lastRanking, so this must be read after the call above and before the
        // next hand is dealt.
        const PayRow& row = *rules.lastRanking.row;
        // When the classifier finds no row, the table must not pay either. Otherwise name,
        // multiplier and achievement must all match; string_view makes the name check compare text
        // and not pointers.
        const bool same = hand < 0 ? !pays
                                   : pays && row.name == std::string_view(m.hands[hand].name) &&
                                         row.multiplier == m.hands[hand].multiplier &&
                                         row.achievement == m.hands[hand].achievement;
        // FAIL returns from the lambda only, so the enumeration goes on and the test checks for
        // the failure after the loop.
        if (!same)
            FAIL() << handText(idx) << ": table " << rules.handName << ", machine "
                   << (hand < 0 ? "nothing" : m.hands[hand].name);
        ++compared;
        // Clearing the log keeps it from growing over the hundreds of thousands of hands in a
        // shard.
        posted.codes.clear();
    });
    if (HasFatalFailure()) return;
    // This is the number of hands whose position leaves this shard as remainder, rounded up for
    // the early shards. With 10 hands and 8 shards, shard 1 gets (10 + 7 - 1) / 8 = 2 (positions 1
    // and 9) and shard 2 gets 15 / 8 = 1. It catches an enumeration that skips hands.
    EXPECT_EQ(compared, (2598960 + kShards - 1 - shard) / kShards);
}

INSTANTIATE_TEST_SUITE_P(AllHands, storedMachineTest,
                         ::testing::Combine(::testing::Values(0, 1), ::testing::Range(0, kShards)));

// The slow way to a wild hand's row: put every value into every wild slot (a suit equal to the
// first natural card's or not: only a flush asks), rank the cards that come out as plain cards,
// and keep the best row.
struct Concrete {
    // Values here run from 0 for the Deuce to 12 for the Ace, one less than the value in the card
    // records.
    int value[5];
    int suit[5];
};

// Tests one row against five plain cards; wilds tells how many of them stand for wild cards. A
// test may also accept better hands, as Flush accepts a straight flush, because the caller tries
// the rows from the best down and stops at the first match.
bool concreteMakes(const machines::HandRule& r, const Concrete& c, int wilds) {
    int count[13] = {};
    for (int v : c.value) ++count[v];
    bool flush = true, distinct = true;
    for (int i = 1; i < 5; ++i) flush = flush && c.suit[i] == c.suit[0];
    uint16_t mask = 0;
    for (int v = 0; v < 13; ++v) {
        if (count[v] > 1) distinct = false;
        // One bit per value present, so a straight can be recognised by comparing the mask with a
        // run of five bits.
        if (count[v]) mask = static_cast<uint16_t>(mask | 1u << v);
    }
    bool straight = false;
    if (distinct) {
        // The lowest card runs from the Deuce (0) to the Ten (8), whose run ends at the Ace (12).
        for (int low = 0; low <= 8; ++low)
            straight = straight || mask == machines::valuesFrom(low, low + 4);
        // The wheel is the Deuce to Five, bits 0 to 3, together with the Ace at bit 12.
        straight = straight || mask == (machines::valuesFrom(0, 3) | 1u << 12);
    }
    const bool royal = flush && mask == machines::valuesFrom(8, 12);
    int most = 0, pairs = 0;
    for (int n : count) {
        most = std::max(most, n);
        // A three also counts as a pair here, so a full house shows as most 3 with pairs 2.
        if (n >= 2) ++pairs;
    }
    using machines::Shape;
    switch (r.shape) {
        // The two royal rows differ just in whether a wild card took part, which the substituted
        // cards can no longer show.
        case Shape::RoyalFlush:
            return wilds == 0 && royal;
        case Shape::WildRoyalFlush:
            return wilds > 0 && royal;
        // Looks at the wild cards alone, whatever values they were given.
        case Shape::FourWilds:
            return wilds == 4;
        case Shape::FiveOfAKind:
            return most == 5;
        case Shape::StraightFlush:
            return straight && flush;
        case Shape::FourOfAKind:
            for (int v = 0; v < 13; ++v) {
                // The count must be exactly 4, and quads has one bit for each value the row
                // accepts. The shift binds tighter than the &, so this tests bit v.
                if (count[v] != 4 || !(r.quads & 1u << v)) continue;
                // The fifth card must be allowed by kickers. For four Aces and a Deuce, count[12]
                // is 4 and count[0] is 1, so bit 12 of quads and bit 0 of kickers must be set.
                for (int k = 0; k < 13; ++k)
                    if (count[k] == 1 && (r.kickers & 1u << k)) return true;
            }
            return false;
        case Shape::FullHouse:
            return most == 3 && pairs == 2;
        case Shape::Flush:
            return flush;
        case Shape::Straight:
            return straight;
        case Shape::ThreeOfAKind:
            return most >= 3;
        case Shape::TwoPair:
            return pairs == 2;
        case Shape::Pair:
            // Pairs below the row's lowest value do not count; Jacks have value 9 and Kings 11 on
            // this scale.
            for (int v = r.lowest; v < 13; ++v)
                if (count[v] >= 2) return true;
            return false;
    }
    return false;
}

// Returns the best row number, or -1 for none, in the same form as classifyHand so the two can be
// compared directly.
int bestBySubstitution(const machines::Machine& m, const std::array<int, 5>& cards) {
    Concrete c{};
    int wildSlots[5], wilds = 0, firstSuit = -1;
    for (int i = 0; i < 5; ++i) {
        if (machines::isWild(m, cards[i])) {
            wildSlots[wilds++] = i;
            continue;
        }
        c.value[i] = cards[i] % 13;
        c.suit[i] = cards[i] / 13;
        if (firstSuit < 0) firstSuit = c.suit[i];
    }
    // Gives the substitutes a valid suit if a hand has no natural card to take it from.
    if (firstSuit < 0) firstSuit = 0;
    // One past the last row stands for no match yet, and it makes the first search below cover all
    // rows.
    int best = static_cast<int>(m.hands.size());
    int choices = 1;
    // Each wild card has 26 choices, 13 values in two suits, so two wild cards give 676
    // combinations and four give 456976.
    for (int w = 0; w < wilds; ++w) choices *= 26;
    for (int pick = 0; pick < choices; ++pick) {
        int rest = pick;
        for (int w = 0; w < wilds; ++w) {
            // pick is read as a base 26 number with one digit per wild card. With two wild cards,
            // pick 46 gives digit 20 for the first, value 7 in the other suit, and digit 1 for the
            // second, value 1 in the first suit.
            const int choice = rest % 26;
            rest /= 26;
            c.value[wildSlots[w]] = choice % 13;
            // It does not matter which other suit is used, since one differing card is enough to
            // break a flush.
            c.suit[wildSlots[w]] = choice < 13 ? firstSuit : (firstSuit + 1) % 4;
        }
        // Only rows better than the best so far are tried, so best can only go down, and setting
        // it to row also ends this loop.
        for (int row = 0; row < best; ++row)
            if (concreteMakes(m.hands[row].rule, c, wilds)) best = row;
    }
    return best == static_cast<int>(m.hands.size()) ? -1 : best;
}

// Every hand holding the joker, and every seventh hand holding a deuce, against the slow way;
// the deuces' hands in shards, which keep each test short.
struct WildCase {
    const char* id;
    int shard;
    int shards;
};

// GoogleTest finds this function through the namespace of WildCase and uses it to print the
// parameter in its messages.
void PrintTo(const WildCase& c, std::ostream* out) {
    *out << c.id << " shard " << c.shard << " of " << c.shards;
}

class wildMachineTest : public ::testing::TestWithParam<WildCase> {};

TEST_P(wildMachineTest, WildCardsMakeTheBestRowTheyCan) {
    const WildCase& c = GetParam();
    const machines::Machine& m = *machines::machineNamed(c.id);
    const int every = m.wild == machines::Wild::Deuces ? 7 : 1;
    int64_t compared = 0, withWild = 0;
    forEachFive(m.deckCards, [&](const std::array<int, 5>& idx) {
        const bool wild = std::any_of(idx.begin(), idx.end(),
                                      [&m](int card) { return machines::isWild(m, card); });
        // withWild goes up only for hands with a wild card, because || skips the right side for
        // the others. For the deuces with 3 shards the step is 21: shard 0 takes hands 0, 21 and
        // so on, shard 1 starts at 7 and shard 2 at 14, which together is every seventh hand.
        if (!wild || withWild++ % (every * c.shards) != every * c.shard) return;
        const int fast = machines::classifyHand(m, idx);
        const int slow = bestBySubstitution(m, idx);
        if (fast != slow)
            FAIL() << handText(idx) << ": classifier "
                   << (fast < 0 ? "nothing" : m.hands[fast].name) << ", substitution "
                   << (slow < 0 ? "nothing" : m.hands[slow].name);
        ++compared;
    });
    if (HasFatalFailure()) return;
    // Guards against a filter that lets almost nothing through. There are 886656 hands with a
    // deuce, and a 21st of them is about 42222, just above this floor.
    EXPECT_GT(compared, 40000);
}

INSTANTIATE_TEST_SUITE_P(Machines, wildMachineTest,
                         ::testing::Values(WildCase{"joker-poker", 0, 1},
                                           WildCase{"deuces-wild", 0, 3},
                                           WildCase{"deuces-wild", 1, 3},
                                           WildCase{"deuces-wild", 2, 3}),
                         [](const auto& info) {
                             std::string name = info.param.id;
                             // GoogleTest names may not contain hyphens, so deuces-wild with shard
                             // 1 becomes deuces_wild_1; the shard number keeps the names unique.
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name + "_" + std::to_string(info.param.shard);
                         });

TEST(machines, ListedByGametypeAndId) {
    struct Expected {
        const char* id;
        const char* title;
        int deck;
        int rows;
        const char* lowest;
    };
    // The position in this table is the gametype, so the order of the entries is part of what is
    // checked.
    const Expected expected[] = {
        {"any-pair", "Any Pair", 52, 9, "PAIR"},
        {"jacks-or-better", "Jacks or Better", 52, 9, "PAIR"},
        {"bonus-poker", "Bonus Poker", 52, 11, "Jacks or Better"},
        {"double-double-bonus", "Double Double Bonus", 52, 13, "Jacks or Better"},
        {"deuces-wild", "Deuces Wild", 52, 10, "Three of a Kind"},
        {"joker-poker", "Joker Poker", 53, 11, "Kings or Better"},
    };
    // Has to hold before the loop, which asks for a machine at each position of the table.
    ASSERT_EQ(machines::allMachines().size(), std::size(expected));
    for (int g = 0; g < static_cast<int>(std::size(expected)); ++g) {
        const Expected& e = expected[g];
        const machines::Machine* m = machines::machineOf(g);
        ASSERT_NE(m, nullptr);
        // Both lookups must return the same object, not just equal ones.
        EXPECT_EQ(machines::machineNamed(e.id), m);
        EXPECT_EQ(m->gametype, g);
        EXPECT_STREQ(m->title, e.title);
        EXPECT_EQ(m->deckCards, e.deck);
        EXPECT_EQ(static_cast<int>(m->hands.size()), e.rows);
        // The last row is the lowest paying hand; a hand that pays nothing has no row of its own.
        EXPECT_STREQ(m->hands.back().name, e.lowest);
        EXPECT_EQ(m->hands.front().achievement, 10) << "the royal flush row first";
    }
    EXPECT_EQ(machines::machineOf(6), nullptr);
    EXPECT_EQ(machines::machineOf(-1), nullptr);
    // An id must match as a whole, so the start of jacks-or-better is not enough.
    EXPECT_EQ(machines::machineNamed("jacks"), nullptr);
    EXPECT_EQ(machines::machineNamed(""), nullptr);
}

TEST(machines, NewMachinesHandsByCase) {
    struct Case {
        const char* machine;
        const char* cards;
        const char* hand;  // nullptr: pays nothing
        int achievement;
    };
    // With wild cards the best row wins, not the most obvious one: 2c 2h 2s 9d 9c is five Nines,
    // and 2c 2h 9h Th Kh becomes a straight flush with the Jack and Queen filled in. Rows with
    // different names can share an achievement, as the wild royal and the straight flush do with
    // 9.
    const Case cases[] = {
        {"bonus-poker", "Ac Ah As Ad 7c", "Four Aces", 5},
        {"bonus-poker", "3c 3h 3s 3d Kc", "Four 2s-4s", 5},
        {"bonus-poker", "5c 5h 5s 5d 2c", "Four 5s-Kings", 5},
        {"bonus-poker", "Kc Kh Ks Kd Ac", "Four 5s-Kings", 5},
        {"bonus-poker", "Jc Jh 3s 7d 9c", "Jacks or Better", 14},
        {"bonus-poker", "Tc Th 3s 7d 9c", nullptr, 0},
        {"bonus-poker", "Ah 2h 3h 4h 5h", "Straight Flush", 9},
        {"double-double-bonus", "Ac Ah As Ad 2c", "Four Aces with 2, 3 or 4", 5},
        {"double-double-bonus", "Ac Ah As Ad 4d", "Four Aces with 2, 3 or 4", 5},
        {"double-double-bonus", "Ac Ah As Ad 5c", "Four Aces", 5},
        {"double-double-bonus", "2c 2h 2s 2d Ac", "Four 2s-4s with A, 2, 3 or 4", 5},
        {"double-double-bonus", "4c 4h 4s 4d 3c", "Four 2s-4s with A, 2, 3 or 4", 5},
        {"double-double-bonus", "4c 4h 4s 4d 5c", "Four 2s-4s", 5},
        {"double-double-bonus", "9c 9h 9s 9d 2c", "Four 5s-Kings", 5},
        {"double-double-bonus", "9c 9h 2s 2d 5c", "Two Pair", 13},
        {"deuces-wild", "Ts Js Qs Ks As", "Natural Royal Flush", 10},
        {"deuces-wild", "2c 2h 2s 2d 7c", "Four Deuces", 5},
        {"deuces-wild", "2c Js Qs Ks As", "Wild Royal Flush", 9},
        {"deuces-wild", "2c 2h Ts Qs As", "Wild Royal Flush", 9},
        {"deuces-wild", "2c 2h 2s Qs As", "Wild Royal Flush", 9},
        {"deuces-wild", "2c 2h 2s 9d 9c", "Five of a Kind", 5},
        {"deuces-wild", "2c 7h 7s 7d 7c", "Five of a Kind", 5},
        {"deuces-wild", "2c 2h 2s 9d Kc", "Four of a Kind", 5},
        {"deuces-wild", "2c 5h 6h 7h 8h", "Straight Flush", 9},
        {"deuces-wild", "2c 2h Ah 3h 5h", "Straight Flush", 9},  // the wheel
        {"deuces-wild", "2c 2h 9h Th Kh", "Straight Flush", 9},
        {"deuces-wild", "2c 9h 9s Kd Kc", "Full House", 12},
        {"deuces-wild", "2c 4h 9h Jh Kh", "Flush", 7},
        {"deuces-wild", "2c 4h 5s 7d 8c", "Straight", 8},
        {"deuces-wild", "2c 2h As 7d 9c", "Three of a Kind", 6},
        {"deuces-wild", "2c Ah As 7d 9c", "Three of a Kind", 6},
        {"deuces-wild", "Ah As 7d 7c 9c", nullptr, 0},  // two pair pays nothing
        {"deuces-wild", "2c 4h 6s 8d Tc", nullptr, 0},
        {"deuces-wild", "2c 3h 4s 5d Ac", "Straight", 8},
        {"joker-poker", "Ts Js Qs Ks As", "Natural Royal Flush", 10},
        {"joker-poker", "Jk 7h 7s 7d 7c", "Five of a Kind", 5},
        {"joker-poker", "Jk Ts Qs Ks As", "Wild Royal Flush", 9},
        {"joker-poker", "Jk 2s 3s 4s 5s", "Straight Flush", 9},
        {"joker-poker", "Jk 9d 9c 9s 3h", "Four of a Kind", 5},
        {"joker-poker", "Jk 9d 9c 3s 3h", "Full House", 12},
        {"joker-poker", "Jk 3d 9d Qd Kd", "Flush", 7},
        {"joker-poker", "Jk 8d 9c Js Qh", "Straight", 8},
        {"joker-poker", "Jk 8d 8c 3s Qh", "Three of a Kind", 6},
        {"joker-poker", "4d 4c 8s 8h Qh", "Two Pair", 13},
        {"joker-poker", "Jk Kd 4c 8s Th", "Kings or Better", 14},
        {"joker-poker", "Jk Ad 4c 8s Th", "Kings or Better", 14},
        {"joker-poker", "Kh Kd 4c 8s Th", "Kings or Better", 14},
        {"joker-poker", "Jk Qd 4c 8s Th", nullptr, 0},
        {"joker-poker", "Qh Qd 4c 8s Th", nullptr, 0},
        {"joker-poker", "2h 2d 4c 8s Th", nullptr, 0},  // deuces are plain cards here
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.machine) + ": " + c.cards);
        const machines::Machine* m = machines::machineNamed(c.machine);
        ASSERT_NE(m, nullptr);
        const int hand = machines::classifyHand(*m, deckIndexesOf(c.cards));
        if (!c.hand) {
            // The message is evaluated only when the check fails, so hands is not indexed with -1
            // on the passing path.
            EXPECT_EQ(hand, -1) << m->hands[hand].name;
            continue;
        }
        // Stops the test before a negative row number is used as an index below.
        ASSERT_GE(hand, 0);
        EXPECT_STREQ(m->hands[hand].name, c.hand);
        EXPECT_EQ(m->hands[hand].achievement, c.achievement);
    }
}

TEST(machines, PaytablesTakeOneMultiplierPerRow) {
    const machines::Machine& dw = *machines::machineNamed("deuces-wild");
    const machines::Paytable own = machines::Paytable::defaultOf(dw);
    // The ten multipliers stand in row order, from the natural royal flush at 800 down to three of
    // a kind at 1.
    EXPECT_EQ(own.multipliers, (std::vector<int>{800, 200, 25, 15, 9, 5, 3, 2, 2, 1}));
    // Row -1 is classifyHand's result for a losing hand, so it can be passed on directly and gives
    // 0.
    EXPECT_EQ(own.multiplierOf(-1), 0);
    EXPECT_EQ(own.multiplierOf(1), 200);

    struct Case {
        const char* text;
        bool ok;
    };
    // All of these are well-formed lists that parseList accepts. The number of entries and their
    // range are judged by fromList, which knows the machine and its ten rows.
    const Case cases[] = {
        {"800,200,25,15,10,4,4,3,2,1", true},
        {"800,200,25,15,10,4,4,3,2", false},      // a row short
        {"800,200,25,15,10,4,4,3,2,1,1", false},  // a row too many
        {"800,200,25,15,10,4,4,3,2,-1", false},
        {"800,200,25,15,10,4,4,3,2,1000001", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::vector<int> pays;
        std::string error;
        ASSERT_TRUE(machines::Paytable::parseList(c.text, pays, error)) << error;
        machines::Paytable p;
        EXPECT_EQ(machines::Paytable::fromList(dw, pays, p, error), c.ok);
        // An accepted list is taken over unchanged and in order, while a rejected one must leave
        // an error that fits on one line.
        if (c.ok)
            EXPECT_EQ(p.multipliers, pays);
        else
            EXPECT_EQ(error.find('\n'), std::string::npos);
    }
    std::vector<int> pays;
    std::string error;
    // These fail on form alone: no entries, an empty entry in the middle, an entry that is not a
    // number, and a trailing comma.
    for (const char* bad : {"", "800,,1", "800,x", "800,50,"})
        EXPECT_FALSE(machines::Paytable::parseList(bad, pays, error)) << bad;
}

}  // namespace
