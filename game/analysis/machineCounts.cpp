// The walk over a machine's card values, its counting tables, and the 32 holds of a deal.
#include "game/analysis/machineCounts.h"

#include <mutex>

namespace analysis {

namespace {

constexpr int64_t choose(int n, int k) {
    int64_t c = 1;
    for (int i = 0; i < k; ++i) c = c * (n - i) / (i + 1);
    return c;
}

constexpr int kSixValueIndex = cardValue::Six - 1;

bool isRealSix(int deckIndex) {
    return deckIndex < kDeckSize && kDeckTables.valueIndex[deckIndex] == kSixValueIndex;
}

}  // namespace

const MachineCounts& MachineCounts::of(const machines::Machine& m) {
    static std::array<std::once_flag, 8> once;
    static std::array<std::unique_ptr<MachineCounts>, 8> built;
    const auto all = machines::allMachines();
    std::size_t i = 0;
    while (i < all.size() && &all[i] != &m) ++i;
    if (i >= all.size() || i >= built.size()) {
        // A machine from outside the list: its own tables, kept for the process.
        static std::mutex mutex;
        static std::vector<std::unique_ptr<MachineCounts>> others;
        const std::lock_guard lock(mutex);
        for (const auto& c : others)
            if (&c->machine() == &m) return *c;
        others.push_back(build(m));
        return *others.back();
    }
    std::call_once(once[i], [&] { built[i] = build(m); });
    return *built[i];
}

std::unique_ptr<MachineCounts> MachineCounts::build(const machines::Machine& m) {
    return std::unique_ptr<MachineCounts>(new MachineCounts(m));
}

MachineCounts::MachineCounts(const machines::Machine& m)
    : machine_(m),
      classes_(static_cast<int>(m.hands.size()) + 1),
      symbols_(m.wild == machines::Wild::Joker ? 14 : 13),
      wildSymbol_(m.wild == machines::Wild::Joker    ? 13
                  : m.wild == machines::Wild::Deuces ? 0
                                                     : -1) {
    for (int v = 0; v < 13; ++v) copies_[v] = 4;
    if (m.wild == machines::Wild::Joker) copies_[13] = 1;
    for (int c = 0; c < m.deckCards; ++c) {
        const bool wild = machines::isWild(m, c);
        symbol_[c] = c == machines::kJoker ? 13 : kDeckTables.valueIndex[c];
        suitBit_[c] = wild ? 0 : static_cast<uint8_t>(1u << kDeckTables.suit[c]);
    }
    buildWalk();
    rows_.assign(size_.size() * 2, {});
    done_.assign(size_.size() * 2, false);
    classOf_.assign(size_.size() * 2, static_cast<uint8_t>(nothingClass()));
    uint8_t counts[kMaxSymbols] = {};
    fill(0, counts, 0, 0, true);
}

// Breadth first from the empty multiset, as the value walk of fastRank.h, over this deck's
// symbols and copies. A multiset's key packs its counts three bits a symbol.
void MachineCounts::buildWalk() {
    std::vector<uint64_t> keys{0};
    size_.assign(1, 0);
    std::vector<uint64_t> slotKey(1 << 15, ~uint64_t{0});
    std::vector<uint16_t> slotId(1 << 15, 0);
    auto slotOf = [&](uint64_t key) {
        std::size_t i = static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> 49);
        while (slotKey[i] != key && slotKey[i] != ~uint64_t{0}) i = (i + 1) & (slotKey.size() - 1);
        return i;
    };
    slotKey[slotOf(0)] = 0;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        next_.resize((i + 1) * symbols_, 0);
        if (size_[i] == 5) continue;
        for (int s = 0; s < symbols_; ++s) {
            if ((keys[i] >> (3 * s) & 7) == copies_[s]) continue;
            const uint64_t key = keys[i] + (uint64_t{1} << (3 * s));
            const std::size_t slot = slotOf(key);
            if (slotKey[slot] != key) {
                slotKey[slot] = key;
                slotId[slot] = static_cast<uint16_t>(keys.size());
                keys.push_back(key);
                size_.push_back(static_cast<uint8_t>(size_[i] + 1));
            }
            next_[i * symbols_ + s] = slotId[slot];
        }
    }
    next_.resize(keys.size() * symbols_, 0);
}

// Five cards of these symbol counts, their natural cards of one suit or not, as real cards for
// the machine's classifier; nothing for a combination no deal makes (its counts stay zero).
int MachineCounts::classOfFive(const uint8_t* counts, bool oneSuit) const {
    std::array<int, 5> cards{};
    int n = 0, naturals = 0;
    bool distinct = true;
    for (int s = 0; s < symbols_; ++s) {
        for (int copy = 0; copy < counts[s]; ++copy) {
            if (s == 13) {
                cards[n++] = machines::kJoker;
                continue;
            }
            // A one-suit hand's natural cards all in the first suit; otherwise suits in turn,
            // so two copies of a value never share a suit and two cards differ in suit.
            const bool wild = s == wildSymbol_;
            const int suit = wild ? copy : oneSuit ? 0 : naturals % 4;
            cards[n++] = suit * 13 + s;
            if (!wild) ++naturals;
        }
        if (s != wildSymbol_ && counts[s] > 1) distinct = false;
    }
    if (oneSuit ? !distinct : naturals < 2) return nothingClass();
    const int hand = machines::classifyHand(machine_, cards);
    return hand < 0 ? nothingClass() : hand;
}

// The hands containing a set of k cards are those of each set of k + 1 it grows into, each
// found once through every one of its 5 - k cards beyond the set. Cards that can join are
// grouped by symbol: how many there are, and how many keep the natural cards of one suit.
void MachineCounts::fill(uint16_t state, uint8_t* counts, int k, int naturals, bool oneSuit) {
    auto& row = rows_[state * 2u + oneSuit];
    done_[state * 2u + oneSuit] = true;
    if (k == 5) {
        const int cls = classOfFive(counts, oneSuit);
        row[static_cast<std::size_t>(cls)] = 1;
        classOf_[state * 2u + oneSuit] = static_cast<uint8_t>(cls);
        return;
    }
    std::array<int64_t, kMaxHandClasses> sum{};
    for (int s = 0; s < symbols_; ++s) {
        const int joining = copies_[s] - counts[s];
        if (joining == 0) continue;
        const bool wild = s == wildSymbol_;
        // A wild card keeps the flag; a natural card keeps one suit only as the set's suit's
        // card of a value the set lacks, or as any card when the set has no natural card.
        const int keepSuit = wild ? (oneSuit ? joining : 0)
                                  : (naturals == 0 ? joining : (oneSuit && counts[s] == 0 ? 1 : 0));
        const uint16_t grown = next(state, s);
        ++counts[s];
        for (const bool suited : {false, true}) {
            const int ways = suited ? keepSuit : joining - keepSuit;
            if (ways == 0) continue;
            const uint32_t index = grown * 2u + suited;
            if (!done_[index]) fill(grown, counts, k + 1, naturals + !wild, suited);
            const auto& grownRow = rows_[index];
            for (int c = 0; c < classes_; ++c) sum[c] += ways * int64_t{grownRow[c]};
        }
        --counts[s];
    }
    for (int c = 0; c < classes_; ++c) row[c] = static_cast<uint32_t>(sum[c] / (5 - k));
}

MachineCounts::Subsets MachineCounts::subsetsOf(const std::array<int, 5>& deal) const {
    Subsets s;
    s.state[0] = 0;
    s.suits[0] = 0;
    for (int mask = 1; mask < 32; ++mask) {
        const int low = __builtin_ctz(static_cast<unsigned>(mask));
        const int rest = mask & (mask - 1);
        const int card = deal[low];
        s.state[mask] = next(s.state[rest], symbol_[card]);
        s.suits[mask] = static_cast<uint8_t>(s.suits[rest] | suitBit_[card]);
    }
    return s;
}

ClassCounts MachineCounts::countsOf(const int* cards, int n) const {
    uint16_t state = 0;
    unsigned suits = 0;
    for (int i = 0; i < n; ++i) {
        const int card = cards[i];
        state = next(state, symbol_[card]);
        suits |= suitBit_[card];
    }
    ClassCounts out{};
    const auto& r = rows_[rowIndex(state, suits)];
    for (int c = 0; c < classes_; ++c) out[c] = r[c];
    return out;
}

MachineScale::MachineScale(const machines::Paytable& paytable)
    : paytable_(paytable), counts_(&MachineCounts::of(*paytable.machine)) {
    auto sums = std::make_shared<std::vector<int64_t>>(counts_->rowCount(), 0);
    const int classes = counts_->classCount();
    for (std::size_t r = 0; r < sums->size(); ++r) {
        const auto& row = counts_->row(static_cast<uint32_t>(r));
        int64_t sum = 0;
        for (int c = 0; c < classes; ++c) sum += int64_t{row[c]} * multiplierOfClass(c);
        (*sums)[r] = sum;
    }
    paySums_ = std::move(sums);
}

int MachineScale::multiplierOfClass(int cls) const {
    return cls == counts_->nothingClass() ? 0 : paytable_.multiplierOf(cls);
}

HoldValues holdValues(const std::array<int, 5>& deal, const MachineScale& scale, bool superSix) {
    const MachineCounts& counts = scale.counts();
    // Pays summed over every five-card hand containing each subset of the deal...
    const MachineCounts::Subsets subsets = counts.subsetsOf(deal);
    int64_t pay[32];
    for (int mask = 0; mask < 32; ++mask)
        pay[mask] = scale.paySum(counts.rowIndex(subsets.state[mask], subsets.suits[mask]));
    // ...and then, per hold, only the hands that contain none of its discards.
    for (int bit = 1; bit < 32; bit <<= 1)
        for (int mask = 0; mask < 32; ++mask)
            if (!(mask & bit)) pay[mask] -= pay[mask | bit];

    const int unseen = counts.unseen();
    int sixesDealt = 0;
    for (int card : deal) sixesDealt += isRealSix(card);
    HoldValues values;
    for (int mask = 0; mask < 32; ++mask) {
        HoldValue& v = values[mask];
        v.holdMask = mask;
        v.unseen = unseen;
        const int drawn = 5 - v.heldCount();
        v.draws = choose(unseen, drawn);
        v.payTotal = pay[mask];
        if (superSix) {
            int sixesHeld = 0;
            for (int slot = 0; slot < 5; ++slot)
                sixesHeld += (mask >> slot & 1) && isRealSix(deal[slot]);
            // Each drawn card is a Six with chance (4 - Sixes dealt) / unseen.
            v.sixTotal = unseen * sixesHeld + drawn * (4 - sixesDealt);
        }
    }
    return values;
}

ClassCounts finalHandCounts(const std::array<int, 5>& deal, int holdMask,
                            const MachineCounts& counts) {
    const MachineCounts::Subsets subsets = counts.subsetsOf(deal);
    ClassCounts total{};
    const int classes = counts.classCount();
    for (int mask = holdMask; mask < 32; mask = (mask + 1) | holdMask) {
        const int64_t sign =
            __builtin_popcount(static_cast<unsigned>(mask ^ holdMask)) % 2 ? -1 : 1;
        const auto& row = counts.row(counts.rowIndex(subsets.state[mask], subsets.suits[mask]));
        for (int c = 0; c < classes; ++c) total[c] += sign * int64_t{row[c]};
    }
    return total;
}

}  // namespace analysis
