// The subset tables, the 32 hold values by inclusion and exclusion, and paytables as scales.
#include "game/analysis/holdValues.h"

#include <algorithm>
#include <charconv>

#include "game/analysis/parallel.h"

namespace analysis {

namespace {

struct ChooseTable {
    int64_t c[kDeckSize + 1][6];
};
constexpr ChooseTable kChoose = [] {
    ChooseTable t{};
    for (int n = 0; n <= kDeckSize; ++n) {
        t.c[n][0] = 1;
        for (int k = 1; k < 6; ++k) t.c[n][k] = n == 0 ? 0 : t.c[n - 1][k - 1] + t.c[n - 1][k];
    }
    return t;
}();

constexpr int64_t choose(int n, int k) {
    return kChoose.c[n][k];
}

// Position of an ascending set of cards among all sets of its size (colexicographic order).
inline int64_t subsetIndex(const int* ascending, int n) {
    int64_t index = 0;
    for (int i = 0; i < n; ++i) index += choose(ascending[i], i + 1);
    return index;
}

// The ascending set of k cards at a colexicographic position.
void subsetAt(int64_t index, int k, int* out) {
    for (int i = k; i >= 1; --i) {
        int x = i - 1;
        while (x + 1 < kDeckSize && choose(x + 1, i) <= index) ++x;
        out[i - 1] = x;
        index -= choose(x, i);
    }
}

// Steps an ascending set to the next one in colexicographic order.
void nextSubset(int* c, int k) {
    for (int i = 0; i < k; ++i) {
        const int limit = i + 1 < k ? c[i + 1] : kDeckSize;
        if (c[i] + 1 < limit) {
            ++c[i];
            for (int j = 0; j < i; ++j) c[j] = j;
            return;
        }
    }
}

// Counts for the sets of four cards: the 48 fifth cards grouped by value, thirteen lookups.
void countFours(int64_t begin, int64_t end, std::vector<uint8_t>& four) {
    const ValueWalk& walk = ValueWalk::shared();
    int c[4];
    subsetAt(begin, 4, c);
    for (int64_t index = begin; index < end; ++index, nextSubset(c, 4)) {
        uint16_t state = ValueWalk::kStart;
        unsigned suits = 0;
        int perValue[13] = {};
        for (int card : c) {
            state = walk.next(state, kDeckIndex.valueIndex[card]);
            suits |= 1u << kDeckIndex.suit[card];
            ++perValue[kDeckIndex.valueIndex[card]];
        }
        const bool oneSuit = (suits & (suits - 1)) == 0;
        uint8_t* out = &four[static_cast<std::size_t>(index) * kPayClassCount];
        for (int v = 0; v < 13; ++v) {
            int left = 4 - perValue[v];
            if (left == 0) continue;
            const ValueShape shape = walk.shape(walk.next(state, v));
            // Four of one suit: the fifth card of that suit (never one of the four's values)
            // makes a flush.
            if (oneSuit && perValue[v] == 0) {
                ++out[static_cast<int>(payClassOf(shape, true))];
                --left;
            }
            out[static_cast<int>(payClassOf(shape, false))] += static_cast<uint8_t>(left);
        }
    }
}

// Counts for sets of k cards from those of k + 1: every hand containing a k-set is found
// once through each of its 5 - k cards outside the set.
template <class Small, class Big>
void deriveLevel(int k, const std::vector<Big>& bigger, std::vector<Small>& out, int threads) {
    out.assign(static_cast<std::size_t>(choose(kDeckSize, k)) * kPayClassCount, 0);
    parallelFor(choose(kDeckSize, k), threads, [&](int64_t begin, int64_t end) {
        int c[5] = {};
        if (k > 0) subsetAt(begin, k, c);
        for (int64_t index = begin; index < end; ++index, nextSubset(c, k)) {
            int64_t sum[kPayClassCount] = {};
            for (int x = 0; x < kDeckSize; ++x) {
                int with[5], n = 0;
                bool member = false;
                for (int i = 0; i < k; ++i) {
                    if (c[i] == x) member = true;
                    if (c[i] < x) with[n++] = c[i];
                }
                if (member) continue;
                with[n++] = x;
                for (int i = 0; i < k; ++i)
                    if (c[i] > x) with[n++] = c[i];
                const Big* row =
                    &bigger[static_cast<std::size_t>(subsetIndex(with, k + 1)) * kPayClassCount];
                for (int cls = 0; cls < kPayClassCount; ++cls) sum[cls] += row[cls];
            }
            Small* row = &out[static_cast<std::size_t>(index) * kPayClassCount];
            for (int cls = 0; cls < kPayClassCount; ++cls)
                row[cls] = static_cast<Small>(sum[cls] / (5 - k));
        }
    });
}

template <class T>
void readRow(const std::vector<T>& table, int64_t index, std::array<int64_t, kPayClassCount>& out) {
    const T* row = &table[static_cast<std::size_t>(index) * kPayClassCount];
    for (int cls = 0; cls < kPayClassCount; ++cls) out[cls] = row[cls];
}

// Slots 0 to 4 in ascending order of their deck index.
std::array<int, 5> slotsByCard(const std::array<int, 5>& deal) {
    std::array<int, 5> order = {0, 1, 2, 3, 4};
    std::sort(order.begin(), order.end(), [&deal](int a, int b) { return deal[a] < deal[b]; });
    return order;
}

int subsetCards(const std::array<int, 5>& deal, const std::array<int, 5>& order, int mask,
                int* out) {
    int n = 0;
    for (int slot : order)
        if (mask >> slot & 1) out[n++] = deal[slot];
    return n;
}

}  // namespace

PayScale PayScale::ofGame(int gameType) {
    PayScale scale;
    scale.gameType = gameType;
    for (int cls = 0; cls < kPayClassCount; ++cls)
        scale.multiplier[cls] = payRowOf(static_cast<PayClass>(cls), gameType).multiplier;
    return scale;
}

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
    pays.clear();
    const char* p = text.data();
    const char* end = p + text.size();
    while (p <= end) {
        const char* comma = std::find(p, end, ',');
        int value = 0;
        const auto [stop, ec] = std::from_chars(p, comma, value);
        if (p == comma || ec != std::errc() || stop != comma) {
            error = "paytable \"" + text + "\": expected whole numbers separated by commas";
            return false;
        }
        pays.push_back(value);
        p = comma + 1;
    }
    return true;
}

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

const HandCounts& HandCounts::shared(int threads) {
    static const HandCounts counts(threads);
    return counts;
}

HandCounts::HandCounts(int threads) {
    four_.assign(static_cast<std::size_t>(choose(kDeckSize, 4)) * kPayClassCount, 0);
    parallelFor(choose(kDeckSize, 4), threads,
                [this](int64_t begin, int64_t end) { countFours(begin, end, four_); });
    deriveLevel(3, four_, three_, threads);
    deriveLevel(2, three_, two_, threads);
    deriveLevel(1, two_, one_, 1);
    deriveLevel(0, one_, none_, 1);
}

void HandCounts::countsOf(const int* ascending, int n,
                          std::array<int64_t, kPayClassCount>& out) const {
    const int64_t index = subsetIndex(ascending, n);
    switch (n) {
        case 0:
            return readRow(none_, 0, out);
        case 1:
            return readRow(one_, index, out);
        case 2:
            return readRow(two_, index, out);
        case 3:
            return readRow(three_, index, out);
        case 4:
            return readRow(four_, index, out);
        default:
            out.fill(0);
            out[static_cast<int>(rankFive(ValueWalk::shared(), ascending))] = 1;
    }
}

bool worthMore(const HoldValue& a, const HoldValue& b) {
    // a.pay / a.draws + a.six / 47 against the same of b, over the common denominator.
    __extension__ using Wide = __int128;
    const Wide left = (Wide{47} * a.payTotal + Wide{a.sixTotal} * a.draws) * b.draws;
    const Wide right = (Wide{47} * b.payTotal + Wide{b.sixTotal} * b.draws) * a.draws;
    return left > right;
}

HoldValues holdValues(const std::array<int, 5>& deal, const PayScale& scale, bool superSix,
                      const HandCounts& counts) {
    const std::array<int, 5> order = slotsByCard(deal);
    // Pays summed over every five-card hand containing each subset of the deal...
    int64_t pay[32];
    std::array<int64_t, kPayClassCount> row;
    for (int mask = 0; mask < 32; ++mask) {
        int cards[5];
        counts.countsOf(cards, subsetCards(deal, order, mask, cards), row);
        int64_t sum = 0;
        for (int cls = 0; cls < kPayClassCount; ++cls) sum += row[cls] * scale.multiplier[cls];
        pay[mask] = sum;
    }
    // ...and then, per hold, only the hands that contain none of its discards.
    for (int bit = 1; bit < 32; bit <<= 1)
        for (int mask = 0; mask < 32; ++mask)
            if (!(mask & bit)) pay[mask] -= pay[mask | bit];

    int sixesDealt = 0;
    for (int card : deal) sixesDealt += kDeckIndex.valueIndex[card] == cardValue::Six - 1;
    HoldValues values;
    for (int mask = 0; mask < 32; ++mask) {
        HoldValue& v = values[mask];
        v.holdMask = mask;
        const int drawn = 5 - v.heldCount();
        v.draws = choose(kDeckSize - 5, drawn);
        v.payTotal = pay[mask];
        if (superSix) {
            int sixesHeld = 0;
            for (int slot = 0; slot < 5; ++slot)
                sixesHeld +=
                    (mask >> slot & 1) && kDeckIndex.valueIndex[deal[slot]] == cardValue::Six - 1;
            // Each drawn card is a Six with chance (4 - Sixes dealt) / 47.
            v.sixTotal = 47 * sixesHeld + drawn * (4 - sixesDealt);
        }
    }
    return values;
}

const HoldValue& bestHold(const HoldValues& values) {
    const HoldValue* best = &values[0];
    for (const HoldValue& v : values)
        if (worthMore(v, *best)) best = &v;
    return *best;
}

std::array<int64_t, kPayClassCount> finalHandCounts(const std::array<int, 5>& deal, int holdMask,
                                                    const HandCounts& counts) {
    const std::array<int, 5> order = slotsByCard(deal);
    std::array<int64_t, kPayClassCount> total{}, row;
    for (int mask = holdMask; mask < 32; mask = (mask + 1) | holdMask) {
        int cards[5];
        counts.countsOf(cards, subsetCards(deal, order, mask, cards), row);
        const int64_t sign =
            __builtin_popcount(static_cast<unsigned>(mask ^ holdMask)) % 2 ? -1 : 1;
        for (int cls = 0; cls < kPayClassCount; ++cls) total[cls] += sign * row[cls];
    }
    return total;
}

std::string cardText(int deckIndex) {
    if (deckIndex < 0 || deckIndex >= kDeckSize) return "??";
    return {"23456789TJQKA"[kDeckIndex.valueIndex[deckIndex]], "chsd"[kDeckIndex.suit[deckIndex]]};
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

}  // namespace analysis
