// The counting tables, the 32 hold values by inclusion and exclusion, and paytables as scales.
#include "game/analysis/holdValues.h"

#include <algorithm>
#include <charconv>

namespace analysis {

namespace {

struct ChooseTable {
    int64_t c[kDeckSize + 1][6];
};
constexpr ChooseTable kChoose = [] {
    ChooseTable t{};
    for (int n = 0; n <= kDeckSize; ++n) {
        t.c[n][0] = 1;
        // Pascal's rule for the ways to pick k of n cards: c[5][2] = c[4][1] + c[4][2] = 4 + 6 =
        // 10. Row 0 is zero beyond k = 0, which makes picks of more cards than there are come out
        // as 0.
        for (int k = 1; k < 6; ++k) t.c[n][k] = n == 0 ? 0 : t.c[n - 1][k - 1] + t.c[n - 1][k];
    }
    return t;
}();

constexpr int64_t choose(int n, int k) {
    return kChoose.c[n][k];
}

}  // namespace

PayScale PayScale::ofGame(int gameType) {
    PayScale scale;
    scale.gameType = gameType;
    for (int cls = 0; cls < kPayClassCount; ++cls)
        scale.multiplier[cls] = payRowOf(static_cast<PayClass>(cls), gameType).multiplier;
    return scale;
}

// pays runs from the royal flush down; a short list leaves the lower rows at 0. out is written
// only after every check has passed, so a failed call leaves it as it was.
bool PayScale::fromMultipliers(int gameType, const std::vector<int>& pays, PayScale& out,
                               std::string& error) {
    constexpr std::size_t kRows = handStatus::RoyalFlush - handStatus::Pair + 1;
    if (pays.empty() || pays.size() > kRows) {
        error = "a paytable gives 1 to 9 multipliers, from royal flush down to pair";
        return false;
    }
    for (int pay : pays) {
        if (pay < 0 || pay > kMaxMultiplier) {
            error = "multipliers must be whole numbers from 0 to 1000000";
            return false;
        }
    }
    out = PayScale{};
    out.gameType = gameType;
    for (int cls = 0; cls < kPayClassCount; ++cls) {
        const Status status = statusOf(static_cast<PayClass>(cls), gameType);
        const std::size_t row = static_cast<std::size_t>(handStatus::RoyalFlush - status);
        out.multiplier[cls] = status >= handStatus::Pair && row < pays.size() ? pays[row] : 0;
    }
    return true;
}

bool PayScale::parseList(const std::string& text, std::vector<int>& pays, std::string& error) {
    return machines::Paytable::parseList(text, pays, error);
}

// Gives nine multipliers, royal flush first. Two classes can share a status, such as both kinds of
// pair on a game that pays any pair, and the larger multiplier then stands for the row.
std::vector<int> PayScale::list() const {
    std::vector<int> out;
    for (Status s = handStatus::RoyalFlush; s >= handStatus::Pair; --s) {
        int pay = 0;
        for (int cls = 0; cls < kPayClassCount; ++cls)
            if (statusOf(static_cast<PayClass>(cls), gameType) == s)
                pay = std::max(pay, multiplier[cls]);
        out.push_back(pay);
    }
    return out;
}

const HandCounts& HandCounts::shared() {
    static const HandCounts counts(ValueWalk::shared());
    return counts;
}

HandCounts::HandCounts(const ValueWalk& walk) : walk_(walk) {
    // Two rows a state, for sets of one suit and of mixed suits. Sized in full here because fill
    // holds references into rows_ while it calls itself.
    rows_.assign(walk_.stateCount() * 2, Row{});
    done_.assign(walk_.stateCount() * 2, false);
    int counts[13] = {};
    fill(ValueWalk::kStart, counts, 0, true);
}

// The hands containing a set of k cards are those of each set of k + 1 it grows into, each
// found once through every one of its 5 - k cards beyond the set. The cards that can join are
// grouped by value: how many there are, and how many keep the set all of one suit.
void HandCounts::fill(uint16_t state, int* counts, int k, bool oneSuit) {
    Row& row = rows_[index(state, oneSuit)];
    std::array<int64_t, kPayClassCount> sum{};
    for (int v = 0; v < 13; ++v) {
        const int joining = 4 - counts[v];
        if (joining == 0) continue;
        // The empty set takes any suit; a set of one suit only that suit's card of the value.
        const int keepSuit = k == 0 ? 4 : (oneSuit && counts[v] == 0 ? 1 : 0);
        const uint16_t next = walk_.next(state, v);
        ++counts[v];
        for (const bool suited : {false, true}) {
            // With only the Ace of spades in the set, a King can join in four ways: one keeps the
            // suit, three do not. Another Ace can join in three, none of them suited.
            const int ways = suited ? keepSuit : joining - keepSuit;
            if (ways == 0) continue;
            if (k + 1 == 5) {
                sum[static_cast<int>(payClassOf(walk_.shape(next), suited))] += ways;
                continue;
            }
            if (!done_[index(next, suited)]) fill(next, counts, k + 1, suited);
            const Row& grown = rows_[index(next, suited)];
            for (int cls = 0; cls < kPayClassCount; ++cls) sum[cls] += ways * int64_t{grown[cls]};
        }
        --counts[v];
    }
    // The division leaves no remainder. For three cards, 49 fourth cards times 48 fifth cards make
    // 2352, and each hand was met twice: 1176 hands.
    for (int cls = 0; cls < kPayClassCount; ++cls)
        row[cls] = static_cast<uint32_t>(sum[cls] / (5 - k));
    done_[index(state, oneSuit)] = true;
}

void HandCounts::countsOf(const int* cards, int n, std::array<int64_t, kPayClassCount>& out) const {
    uint16_t state = ValueWalk::kStart;
    unsigned suits = 0;
    for (int i = 0; i < n; ++i) {
        state = walk_.next(state, kDeckTables.valueIndex[cards[i]]);
        suits |= 1u << kDeckTables.suit[cards[i]];
    }
    // No cards at all also count as one suit, matching the row that the constructor fills for the
    // empty set.
    const bool oneSuit = (suits & (suits - 1)) == 0;
    if (n == 5) {
        out.fill(0);
        out[static_cast<int>(payClassOf(walk_.shape(state), oneSuit))] = 1;
        return;
    }
    const Row& row = rows_[index(state, oneSuit)];
    for (int cls = 0; cls < kPayClassCount; ++cls) out[cls] = row[cls];
}

// Needs draws and unseen above 0 on both sides. Whole numbers keep equal holds exactly equal,
// which gives false, and the products can outgrow 64 bits when multipliers are large.
bool worthMore(const HoldValue& a, const HoldValue& b) {
    // a.pay / a.draws + a.six / a.unseen against the same of b, over the common denominator.
    __extension__ using Wide = __int128;
    const Wide left =
        (Wide{a.unseen} * a.payTotal + Wide{a.sixTotal} * a.draws) * b.draws * b.unseen;
    const Wide right =
        (Wide{b.unseen} * b.payTotal + Wide{b.sixTotal} * b.draws) * a.draws * a.unseen;
    return left > right;
}

HandCounts::Subsets HandCounts::subsetsOf(const std::array<int, 5>& deal) const {
    Subsets s;
    s.state[0] = ValueWalk::kStart;
    s.suits[0] = 0;
    for (int mask = 1; mask < 32; ++mask) {
        // The lowest held card is added to the mask without it, a smaller number and therefore
        // already filled: mask 13 (slots 0, 2 and 3) builds on mask 12.
        const int low = __builtin_ctz(static_cast<unsigned>(mask));
        const int rest = mask & (mask - 1);
        s.state[mask] = walk_.next(s.state[rest], kDeckTables.valueIndex[deal[low]]);
        s.suits[mask] = static_cast<uint8_t>(s.suits[rest] | 1u << kDeckTables.suit[deal[low]]);
    }
    return s;
}

// Bit i of a mask stands for deal[i]. pay[mask] first covers the hands containing the held cards,
// even those with discards in them. The loops then remove, one slot at a time, the hands that
// contain a discard; within a pass the entry subtracted has the bit set and is not changed itself,
// so the work can be done in place. Holding slots 0 to 3, 48 hands contain the four cards, and
// taking off pay[31], the deal itself, leaves the 47 real draws.
HoldValues holdValues(const std::array<int, 5>& deal, const PayScale& scale, bool superSix,
                      const HandCounts& counts) {
    // Pays summed over every five-card hand containing each subset of the deal...
    const HandCounts::Subsets subsets = counts.subsetsOf(deal);
    int64_t pay[32];
    for (int mask = 0; mask < 31; ++mask) {
        const auto& row = counts.rowOf(subsets.state[mask], subsets.suits[mask]);
        int64_t sum = 0;
        for (int cls = 0; cls < kPayClassCount; ++cls)
            sum += int64_t{row[cls]} * scale.multiplier[cls];
        pay[mask] = sum;
    }
    const unsigned all = subsets.suits[31];
    // Five held cards have no row in the counts, so the deal's own multiplier goes in directly.
    pay[31] = scale.multiplier[static_cast<int>(
        payClassOf(counts.walk().shape(subsets.state[31]), (all & (all - 1)) == 0))];
    // ...and then, per hold, only the hands that contain none of its discards.
    for (int bit = 1; bit < 32; bit <<= 1)
        for (int mask = 0; mask < 32; ++mask)
            if (!(mask & bit)) pay[mask] -= pay[mask | bit];

    int sixesDealt = 0;
    for (int card : deal) sixesDealt += kDeckTables.valueIndex[card] == cardValue::Six - 1;
    HoldValues values;
    for (int mask = 0; mask < 32; ++mask) {
        HoldValue& v = values[mask];
        v.holdMask = mask;
        const int drawn = 5 - v.heldCount();
        v.draws = choose(kDeckSize - 5, drawn);
        v.payTotal = pay[mask];
        if (superSix) {
            // sixTotal is the expected number of Sixes in 47ths. Holding one of two dealt Sixes
            // and drawing four gives 47 * 1 + 4 * 2 = 55, or about 1.17 Sixes.
            int sixesHeld = 0;
            for (int slot = 0; slot < 5; ++slot)
                sixesHeld +=
                    (mask >> slot & 1) && kDeckTables.valueIndex[deal[slot]] == cardValue::Six - 1;
            // Each drawn card is a Six with chance (4 - Sixes dealt) / 47.
            v.sixTotal = 47 * sixesHeld + drawn * (4 - sixesDealt);
        }
    }
    return values;
}

// Only a strictly better hold replaces the best so far, so among equals the lowest mask wins.
const HoldValue& bestHold(const HoldValues& values) {
    const HoldValue* best = &values[0];
    for (const HoldValue& v : values)
        if (worthMore(v, *best)) best = &v;
    return *best;
}

// The same exclusion as in holdValues for a single hold, kept per class instead of as pay. The
// counts add up to the number of draws.
std::array<int64_t, kPayClassCount> finalHandCounts(const std::array<int, 5>& deal, int holdMask,
                                                    const HandCounts& counts) {
    const HandCounts::Subsets subsets = counts.subsetsOf(deal);
    std::array<int64_t, kPayClassCount> total{};
    // Steps through the masks that contain holdMask: from 5 they are 5, 7, 13, 15, 21, 23, 29 and
    // 31, and the next, 37, ends the loop.
    for (int mask = holdMask; mask < 32; mask = (mask + 1) | holdMask) {
        // Discards are excluded by alternating signs: hands with one given discard are taken off,
        // those with two put back, and so on.
        const int64_t sign =
            __builtin_popcount(static_cast<unsigned>(mask ^ holdMask)) % 2 ? -1 : 1;
        if (mask == 31) {
            const unsigned all = subsets.suits[31];
            total[static_cast<int>(payClassOf(counts.walk().shape(subsets.state[31]),
                                              (all & (all - 1)) == 0))] += sign;
            continue;
        }
        const auto& row = counts.rowOf(subsets.state[mask], subsets.suits[mask]);
        for (int cls = 0; cls < kPayClassCount; ++cls) total[cls] += sign * int64_t{row[cls]};
    }
    return total;
}

std::string cardText(int deckIndex) {
    // The joker's index equals kDeckSize, so it has to be caught before the range test.
    if (deckIndex == kDeckSize) return "Jk";  // the joker of a 53-card deck
    if (deckIndex < 0 || deckIndex >= kDeckSize) return "??";
    return {"23456789TJQKA"[kDeckTables.valueIndex[deckIndex]],
            "chsd"[kDeckTables.suit[deckIndex]]};
}

std::string describeHold(const std::array<int, 5>& deal, int holdMask) {
    std::string text;
    for (int slot = 0; slot < 5; ++slot) {
        if (!(holdMask >> slot & 1)) continue;
        if (!text.empty()) text += ' ';
        text += cardText(deal[slot]);
    }
    return text.empty() ? "nothing" : text;
}

namespace {

constexpr std::array<const char*, 13> kRankWords = {"deuce", "three", "four", "five", "six",
                                                    "seven", "eight", "nine", "ten",  "jack",
                                                    "queen", "king",  "ace"};
constexpr std::array<const char*, 13> kRankPlurals = {"deuces", "threes", "fours", "fives", "sixes",
                                                      "sevens", "eights", "nines", "tens",  "jacks",
                                                      "queens", "kings",  "aces"};
constexpr std::array<const char*, 5> kCountWords = {"", "", "two", "three", "four"};
constexpr std::array<const char*, 4> kSuitWords = {"clubs", "hearts", "spades", "diamonds"};

// "a", "a and b", "a, b and c".
std::string joined(const std::vector<std::string>& parts) {
    std::string out;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) out += i + 1 == parts.size() ? " and " : ", ";
        out += parts[i];
    }
    return out;
}

}  // namespace

std::string holdInWords(const std::array<int, 5>& deal, int holdMask, machines::Wild wild) {
    std::array<int, 13> count{};
    int held = 0, suit = -1, deuces = 0;
    bool oneSuit = true, joker = false;
    for (int slot = 0; slot < 5; ++slot) {
        if (!(holdMask >> slot & 1)) continue;
        held += 1;
        if (deal[slot] == kDeckSize) {
            joker = true;
            continue;
        }
        const int rank = deal[slot] % 13, s = deal[slot] / 13;
        // Wild cards are set aside, so the natural cards' one suit is named.
        if (wild == machines::Wild::Deuces && rank == 0) {
            deuces += 1;
            continue;
        }
        count[rank] += 1;
        oneSuit = oneSuit && (suit < 0 || suit == s);
        suit = s;
    }
    if (held == 0) return "nothing: draw five";
    if (held == 5) return "all five";
    // Sets first (highest count, then rank), then the single cards from the highest.
    std::vector<std::string> sets, singles;
    for (int n = 4; n >= 2; --n)
        for (int rank = 12; rank >= 0; --rank)
            if (count[rank] == n)
                sets.push_back(std::string("the ") + kCountWords[n] + " " + kRankPlurals[rank]);
    for (int rank = 12; rank >= 0; --rank)
        if (count[rank] == 1) singles.push_back(kRankWords[rank]);
    std::vector<std::string> parts;
    if (sets.empty() && oneSuit && singles.size() >= 2) {
        std::reverse(singles.begin(), singles.end());  // a run reads upwards
        parts.push_back("the " + joined(singles) + " of " + kSuitWords[suit]);
    } else {
        parts = sets;
        for (const std::string& single : singles) parts.push_back("the " + single);
    }
    if (deuces == 1) parts.push_back("the deuce");
    if (deuces > 1) parts.push_back(std::string("the ") + kCountWords[deuces] + " deuces");
    if (joker) parts.push_back("the joker");
    return joined(parts);
}

}  // namespace analysis
