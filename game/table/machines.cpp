// The machines' hand tables, and the classifier that reads them row by row.
#include "game/table/machines.h"

#include <algorithm>
#include <bit>
#include <charconv>

#include "engine/Log.h"
#include "game/table/paytable.h"

namespace machines {

namespace {

// Sets of card values, one bit per value index with the Deuce at bit 0 and the Ace at bit 12.
// valuesFrom includes both ends, so kTwosToFours holds bits 0, 1 and 2.
constexpr uint16_t kAces = valuesFrom(kAceIndex, kAceIndex);
constexpr uint16_t kTwosToFours = valuesFrom(0, 2);
// Together the three sets cover the 13 values without overlap (1 + 3 + 9), so a table with a row
// for each set leaves no four of a kind unpaid.
constexpr uint16_t kFivesToKings = valuesFrom(3, kKingIndex);

// For shapes that need no limits: both value sets stay open and the lowest pair value is 0.
constexpr HandRule rule(Shape shape) {
    return {shape, kAllValues, kAllValues, 0};
}
// Without a second argument the fifth card may have any value.
constexpr HandRule fourOf(uint16_t quads, uint16_t kickers = kAllValues) {
    return {Shape::FourOfAKind, quads, kickers, 0};
}
constexpr HandRule pairFrom(int lowest) {
    return {Shape::Pair, kAllValues, kAllValues, lowest};
}

// The kPaytable row of a condition (the two pair rows differ by theirs).
constexpr const PayRow& payRow(PayCondition condition) {
    // Returns the first row with this condition, and the last row of the table if none has it.
    for (const PayRow& row : kPaytable)
        if (row.condition == condition) return row;
    return kPaytable.back();
}
// Copies name, multiplier and achievement from kPaytable, so a change there reaches the first two
// machines without editing their lists.
constexpr MachineHand fromPaytable(PayCondition condition, HandRule r) {
    const PayRow& row = payRow(condition);
    return {row.name, row.multiplier, row.achievement, r};
}

// Row order decides the result in these lists: classifyHand takes the first row that holds, and
// many strong hands also pass weaker tests. Two pair, for instance, would pass as a pair if the
// pair row stood above it.
constexpr std::array<MachineHand, 9> kAnyPairHands = {{
    fromPaytable(PayCondition::RoyalFlush, rule(Shape::RoyalFlush)),
    fromPaytable(PayCondition::StraightFlush, rule(Shape::StraightFlush)),
    fromPaytable(PayCondition::FourOfAKind, fourOf(kAllValues)),
    fromPaytable(PayCondition::FullHouse, rule(Shape::FullHouse)),
    fromPaytable(PayCondition::Flush, rule(Shape::Flush)),
    fromPaytable(PayCondition::Straight, rule(Shape::Straight)),
    fromPaytable(PayCondition::ThreeOfAKind, rule(Shape::ThreeOfAKind)),
    fromPaytable(PayCondition::TwoPair, rule(Shape::TwoPair)),
    fromPaytable(PayCondition::AnyPair, pairFrom(0)),
}};

// Differs from the list above in its last row, where the pair must be Jacks or higher.
constexpr std::array<MachineHand, 9> kJacksOrBetterHands = {{
    fromPaytable(PayCondition::RoyalFlush, rule(Shape::RoyalFlush)),
    fromPaytable(PayCondition::StraightFlush, rule(Shape::StraightFlush)),
    fromPaytable(PayCondition::FourOfAKind, fourOf(kAllValues)),
    fromPaytable(PayCondition::FullHouse, rule(Shape::FullHouse)),
    fromPaytable(PayCondition::Flush, rule(Shape::Flush)),
    fromPaytable(PayCondition::Straight, rule(Shape::Straight)),
    fromPaytable(PayCondition::ThreeOfAKind, rule(Shape::ThreeOfAKind)),
    fromPaytable(PayCondition::TwoPair, rule(Shape::TwoPair)),
    fromPaytable(PayCondition::HighPair, pairFrom(kJackIndex)),
}};

// Fields are name, multiplier, achievement id and rule. The three four-of-a-kind rows cover
// separate values, so a given hand matches just one of them; they share achievement 5.
constexpr std::array<MachineHand, 11> kBonusPokerHands = {{
    {"Royal Flush", 800, 10, rule(Shape::RoyalFlush)},
    {"Straight Flush", 50, 9, rule(Shape::StraightFlush)},
    {"Four Aces", 80, 5, fourOf(kAces)},
    {"Four 2s-4s", 40, 5, fourOf(kTwosToFours)},
    {"Four 5s-Kings", 25, 5, fourOf(kFivesToKings)},
    {"Full House", 8, 12, rule(Shape::FullHouse)},
    {"Flush", 5, 7, rule(Shape::Flush)},
    {"Straight", 4, 8, rule(Shape::Straight)},
    {"Three of a Kind", 3, 6, rule(Shape::ThreeOfAKind)},
    {"Two Pair", 2, 13, rule(Shape::TwoPair)},
    {"Jacks or Better", 1, 14, pairFrom(kJackIndex)},
}};

// Rows that limit the fifth card must stand above the plain rows for the same values. Four Aces
// with a 3 stop at 400, while four Aces with a King pass on to the row paying 160.
constexpr std::array<MachineHand, 13> kDoubleDoubleBonusHands = {{
    {"Royal Flush", 800, 10, rule(Shape::RoyalFlush)},
    {"Straight Flush", 50, 9, rule(Shape::StraightFlush)},
    {"Four Aces with 2, 3 or 4", 400, 5, fourOf(kAces, kTwosToFours)},
    {"Four 2s-4s with A, 2, 3 or 4", 160, 5, fourOf(kTwosToFours, kTwosToFours | kAces)},
    {"Four Aces", 160, 5, fourOf(kAces)},
    {"Four 2s-4s", 80, 5, fourOf(kTwosToFours)},
    {"Four 5s-Kings", 50, 5, fourOf(kFivesToKings)},
    {"Full House", 9, 12, rule(Shape::FullHouse)},
    {"Flush", 6, 7, rule(Shape::Flush)},
    {"Straight", 4, 8, rule(Shape::Straight)},
    {"Three of a Kind", 3, 6, rule(Shape::ThreeOfAKind)},
    {"Two Pair", 1, 13, rule(Shape::TwoPair)},
    {"Jacks or Better", 1, 14, pairFrom(kJackIndex)},
}};

// A wild royal flush counts as a straight flush, five of a kind and four deuces as four of a kind.
constexpr std::array<MachineHand, 10> kDeucesWildHands = {{
    {"Natural Royal Flush", 800, 10, rule(Shape::RoyalFlush)},
    {"Four Deuces", 200, 5, rule(Shape::FourWilds)},
    {"Wild Royal Flush", 25, 9, rule(Shape::WildRoyalFlush)},
    {"Five of a Kind", 15, 5, rule(Shape::FiveOfAKind)},
    {"Straight Flush", 9, 9, rule(Shape::StraightFlush)},
    {"Four of a Kind", 5, 5, fourOf(kAllValues)},
    {"Full House", 3, 12, rule(Shape::FullHouse)},
    {"Flush", 2, 7, rule(Shape::Flush)},
    {"Straight", 2, 8, rule(Shape::Straight)},
    {"Three of a Kind", 1, 6, rule(Shape::ThreeOfAKind)},
}};

// The deck has a single joker, so there is no row for four wild cards. The joker can complete the
// last row: with one King it makes the pair, with a Queen as the highest card it does not.
constexpr std::array<MachineHand, 11> kJokerPokerHands = {{
    {"Natural Royal Flush", 800, 10, rule(Shape::RoyalFlush)},
    {"Five of a Kind", 200, 5, rule(Shape::FiveOfAKind)},
    {"Wild Royal Flush", 100, 9, rule(Shape::WildRoyalFlush)},
    {"Straight Flush", 50, 9, rule(Shape::StraightFlush)},
    {"Four of a Kind", 20, 5, fourOf(kAllValues)},
    {"Full House", 7, 12, rule(Shape::FullHouse)},
    {"Flush", 5, 7, rule(Shape::Flush)},
    {"Straight", 3, 8, rule(Shape::Straight)},
    {"Three of a Kind", 2, 6, rule(Shape::ThreeOfAKind)},
    {"Two Pair", 1, 13, rule(Shape::TwoPair)},
    {"Kings or Better", 1, 14, pairFrom(kKingIndex)},
}};

constexpr std::array<Machine, 6> kMachines = {{
    {0, "any-pair", "Any Pair", kDeckSize, Wild::None, kAnyPairHands},
    {1, "jacks-or-better", "Jacks or Better", kDeckSize, Wild::None, kJacksOrBetterHands},
    {2, "bonus-poker", "Bonus Poker", kDeckSize, Wild::None, kBonusPokerHands},
    {3, "double-double-bonus", "Double Double Bonus", kDeckSize, Wild::None,
     kDoubleDoubleBonusHands},
    {4, "deuces-wild", "Deuces Wild", kDeckSize, Wild::Deuces, kDeucesWildHands},
    {5, "joker-poker", "Joker Poker", kJokerDeckSize, Wild::Joker, kJokerPokerHands},
}};

// machineOf uses the gametype as an index, so a machine out of place would be played under
// another's number. An empty list is refused as well, since fromList reads its first and last
// hand.
constexpr bool machinesInOrder() {
    for (std::size_t i = 0; i < kMachines.size(); ++i)
        if (kMachines[i].gametype != static_cast<int>(i) || kMachines[i].hands.empty())
            return false;
    return true;
}
static_assert(machinesInOrder(), "machines are listed by gametype, each with its hands");

// Five-value windows of the straights: the wheel (Ace low), then Deuce-to-Six up to the royal.
constexpr std::array<uint16_t, 10> kStraights = {
    static_cast<uint16_t>(valuesFrom(0, 3) | kAces),
    valuesFrom(0, 4),
    valuesFrom(1, 5),
    valuesFrom(2, 6),
    valuesFrom(3, 7),
    valuesFrom(4, 8),
    valuesFrom(5, 9),
    valuesFrom(6, 10),
    valuesFrom(7, 11),
    valuesFrom(8, 12),
};
// The last window, Ten to Ace, which serves both the natural and the wild royal flush.
constexpr uint16_t kRoyal = kStraights.back();

// The five cards as counts of the natural (not wild) values and suits, and the wild cards.
struct Facts {
    int count[13] = {};
    int wilds = 0;
    unsigned suits = 0;
    uint16_t values = 0;
    int maxCount = 0;
    int pairs = 0;  // natural values held twice or more

    // Wild cards are counted apart and add no value or suit, so the tests can spend them freely.
    // On Deuces Wild, two Deuces, two Nines and a King give wilds 2, maxCount 2, pairs 1 and two
    // value bits; 2 + 2 then makes four of a kind.
    Facts(const Machine& m, const std::array<int, 5>& cards) {
        for (int c : cards) {
            if (isWild(m, c)) {
                ++wilds;
                continue;
            }
            const int v = kDeckTables.valueIndex[c];
            ++count[v];
            values = static_cast<uint16_t>(values | 1u << v);
            suits |= 1u << kDeckTables.suit[c];
        }
        for (int n : count) {
            maxCount = std::max(maxCount, n);
            if (n >= 2) ++pairs;
        }
    }
    // Removing the lowest set bit leaves zero when at most one suit is present. Wild cards set no
    // bit, so they fit whatever suit the others share.
    bool oneSuit() const { return (suits & (suits - 1)) == 0; }
    // With five cards and a window of five values, natural cards that are distinct and inside the
    // window leave exactly as many gaps as there are wild cards. Five, Six and Eight with two wild
    // cards fit Four to Eight.
    bool within(uint16_t window) const { return maxCount <= 1 && (values & ~window) == 0; }
    bool straight() const {
        return std::any_of(kStraights.begin(), kStraights.end(),
                           [this](uint16_t w) { return within(w); });
    }
    // Four of a value in quads, the fifth card (a natural one, or a wild card left over) of a
    // value in kickers.
    bool fourOf(uint16_t quads, uint16_t kickers) const {
        for (int v = 0; v < 13; ++v) {
            // Wild cards fill up the four: three Aces and a joker count as four Aces. At most one
            // card is then left over.
            if (!(quads & 1u << v) || count[v] + wilds < 4) continue;
            const uint16_t others = static_cast<uint16_t>(values & ~(1u << v));
            // If no other value remains, the fifth card is another of the same value or a spare
            // wild card, which can stand for any kicker. Otherwise the one remaining value has to
            // be in the kicker set.
            if (others == 0 ? kickers != 0 : (others & kickers) != 0) return true;
        }
        return false;
    }
    // One wild card pairs with a single natural card of a high enough value; two wild cards make a
    // pair on their own.
    bool pairFrom(int lowest) const {
        for (int v = lowest; v < 13; ++v)
            if (count[v] + wilds >= 2) return true;
        return false;
    }
};

bool makes(const HandRule& r, const Facts& f) {
    // Several of these tests also accept stronger hands: a straight flush passes as a flush and as
    // a straight. They give the right name only when the machine lists stronger shapes first.
    switch (r.shape) {
        case Shape::RoyalFlush:
            // Five natural cards that cover five values cannot contain a pair, so comparing the
            // value set is enough.
            return f.wilds == 0 && f.oneSuit() && f.values == kRoyal;
        case Shape::WildRoyalFlush:
            return f.wilds > 0 && f.oneSuit() && f.within(kRoyal);
        case Shape::FourWilds:
            return f.wilds == 4;
        case Shape::FiveOfAKind:
            return f.maxCount + f.wilds >= 5;
        case Shape::StraightFlush:
            return f.oneSuit() && f.straight();
        case Shape::FourOfAKind:
            return f.fourOf(r.quads, r.kickers);
        case Shape::FullHouse:
            // Two Kings, two Nines and a joker pass with two values and a highest count of two.
            // Four Kings and a Nine fail on the count. Wild hands that could also be four or five
            // of a kind are caught by higher rows.
            return std::popcount(f.values) <= 2 && f.maxCount <= 3;
        case Shape::Flush:
            return f.oneSuit();
        case Shape::Straight:
            return f.straight();
        case Shape::ThreeOfAKind:
            return f.maxCount + f.wilds >= 3;
        case Shape::TwoPair:
            // A natural pair with one wild card passes too, but that hand is also three of a kind,
            // and the machines with a two pair row list three of a kind above it.
            return f.pairs + f.wilds >= 2;
        case Shape::Pair:
            return f.pairFrom(r.lowest);
    }
    return false;
}

}  // namespace

std::span<const Machine> allMachines() {
    return kMachines;
}

const Machine* machineOf(int gametype) {
    // A stored number outside the list gives nullptr; inside it, the order checked at compile time
    // makes the number a valid index.
    if (gametype < 0 || gametype >= static_cast<int>(kMachines.size())) return nullptr;
    return &kMachines[static_cast<std::size_t>(gametype)];
}

const Machine* machineNamed(std::string_view id) {
    for (const Machine& m : kMachines)
        if (id == m.id) return &m;
    return nullptr;
}

int classifyHand(const Machine& m, const std::array<int, 5>& deckIndexes) {
    // The cards are counted once and the rows are tried from the top. On Jacks or Better, two
    // Kings, two Fours and a Nine fail rows 0 to 6 and return 7, the two pair row; -1 means that
    // no row holds.
    const Facts facts(m, deckIndexes);
    for (std::size_t i = 0; i < m.hands.size(); ++i)
        if (makes(m.hands[i].rule, facts)) return static_cast<int>(i);
    return -1;
}

Paytable Paytable::defaultOf(const Machine& m) {
    Paytable p;
    // Keeps a pointer, not a copy, so the machine must outlive the paytable; the entries of
    // kMachines last for the whole run.
    p.machine = &m;
    for (const MachineHand& h : m.hands) p.multipliers.push_back(h.multiplier);
    return p;
}

bool Paytable::fromList(const Machine& m, const std::vector<int>& pays, Paytable& out,
                        std::string& error) {
    // One multiplier is needed per hand, in the machine's row order, because the position in the
    // list is the only link between the two.
    if (pays.size() != m.hands.size()) {
        error = eng::format("the %s paytable has %d rows, from %s down to %s; %d given", m.id,
                            static_cast<int>(m.hands.size()), m.hands.front().name,
                            m.hands.back().name, static_cast<int>(pays.size()));
        return false;
    }
    for (int pay : pays) {
        // Zero is accepted, so a row can be set to pay nothing.
        if (pay < 0 || pay > kMaxMultiplier) {
            error = eng::format("multipliers must be whole numbers from 0 to %d", kMaxMultiplier);
            return false;
        }
    }
    // Written after both checks have passed, so a refused list leaves out as it was.
    out.machine = &m;
    out.multipliers = pays;
    return true;
}

bool Paytable::parseList(const std::string& text, std::vector<int>& pays, std::string& error) {
    pays.clear();
    const char* p = text.data();
    const char* end = p + text.size();
    // The bound includes end so that an empty last field is still looked at: "9,6," and an empty
    // text are both refused. After the last number p moves to end + 1 and the loop stops.
    while (p <= end) {
        const char* comma = std::find(p, end, ',');
        int value = 0;
        const auto [stop, ec] = std::from_chars(p, comma, value);
        // The number must fill its field up to the comma, so "9, 6" fails on the space and "9x" on
        // the letter; a number too large for int fails through ec. A minus sign is read here and
        // refused later by fromList. On failure, pays keeps the numbers read so far.
        if (p == comma || ec != std::errc() || stop != comma) {
            error = "paytable \"" + text + "\": expected whole numbers separated by commas";
            return false;
        }
        pays.push_back(value);
        p = comma + 1;
    }
    return true;
}

}  // namespace machines
