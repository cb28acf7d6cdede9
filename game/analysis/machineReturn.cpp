// Folding the deals by suits, playing each class with its best hold, and the report.
#include "game/analysis/machineReturn.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <numeric>
#include <thread>

#include "game/analysis/parallel.h"
#include "game/analysis/report.h"

namespace analysis {

namespace {

// Deals as one mask of values per suit, m0 >= m1 >= ... (renaming suits only reorders them),
// and the number of jokers. Work is split by the first suit's mask; each part folds into its
// own list and the lists are joined in order, so the result never depends on the threads.
class DealFolder {
  public:
    // Suits are held to 1 to 8 because a walk keeps its masks in an array of kMaxSuits, and values
    // to 1 to 16, which bounds the scan over every mask below to 65536 steps.
    explicit DealFolder(const DeckShape& deck) : deck_(deck) {
        deck_.suits = std::clamp(deck_.suits, 1, kMaxSuits);
        deck_.values = std::clamp(deck_.values, 1, 16);
        // Masks are visited in rising order, so each byCount_ list is sorted; pick() relies on
        // that to stop at the first mask too large. With 13 values, 2380 of the 8192 masks have
        // five cards or fewer and are kept.
        for (int m = 0; m < 1 << deck_.values; ++m) {
            const int n = __builtin_popcount(static_cast<unsigned>(m));
            if (n <= 5) byCount_[n].push_back(m);
        }
        // One part per joker count and first mask, with the cards the other suits must still
        // supply. Some parts yield nothing: an empty first mask with five cards left allows only
        // empty masks after it, so no deal is emitted.
        for (int jokers = 0; jokers <= std::min(deck_.jokers, 5); ++jokers)
            for (int n = 0; n <= 5 - jokers; ++n)
                for (int m : byCount_[n]) parts_.push_back({jokers, m, 5 - jokers - n});
    }

    std::vector<FoldedDeal> fold(int threads) const {
        // One list per chunk of parts, kept at the chunk's first part; one thread makes one list.
        std::vector<std::vector<FoldedDeal>> lists(parts_.size());
        // About 1.24 classes a full set of suit orders on the 52 cards: reserved (not touched)
        // with room to spare, the one list never grows by copying.
        if (threads <= 1) lists[0].reserve(static_cast<std::size_t>(2 * dealsOverSuitOrders()));
        parallelFor(static_cast<int64_t>(parts_.size()), threads, [&](int64_t begin, int64_t end) {
            std::vector<FoldedDeal>& list = lists[static_cast<std::size_t>(begin)];
            for (int64_t i = begin; i < end; ++i) {
                const Part& part = parts_[static_cast<std::size_t>(i)];
                Walk walk{this, &list, {}, part.jokers};
                walk.masks[0] = part.firstMask;
                if (deck_.suits == 1) {
                    if (part.left == 0) walk.emit();
                } else {
                    walk.pick(1, part.firstMask, part.left);
                }
            }
        });
        if (threads <= 1) return std::move(lists[0]);
        std::size_t total = 0;
        for (const auto& list : lists) total += list.size();
        std::vector<FoldedDeal> out;
        out.reserve(total);
        for (const auto& list : lists) out.insert(out.end(), list.begin(), list.end());
        return out;
    }

  private:
    static constexpr int kMaxSuits = 8;
    // C(cards, 5) / suits!.
    int64_t dealsOverSuitOrders() const {
        const int64_t cards = int64_t{deck_.suits} * deck_.values + deck_.jokers;
        int64_t c = 1;
        for (int i = 0; i < 5; ++i) c = c * (cards - i) / (i + 1);
        for (int f = 2; f <= deck_.suits; ++f) c /= f;
        return c + 64;
    }
    struct Part {
        int jokers;
        int firstMask;
        int left;  // cards still to place in the other suits
    };
    struct Walk {
        const DealFolder* folder;
        std::vector<FoldedDeal>* out;
        int masks[kMaxSuits];
        int jokers;

        void pick(int suit, int atMost, int left) {
            const int last = folder->deck_.suits - 1;
            if (suit >= kMaxSuits) return;
            for (int n = suit == last ? left : 0; n <= left; ++n) {
                for (int m : folder->byCount_[n]) {
                    if (m > atMost) break;
                    masks[suit] = m;
                    if (suit == last)
                        emit();
                    else
                        pick(suit + 1, m, left - n);
                }
            }
        }
        void emit() {
            const DeckShape& deck = folder->deck_;
            FoldedDeal deal{};
            int n = 0;
            for (int suit = 0; suit < deck.suits; ++suit)
                for (unsigned m = static_cast<unsigned>(masks[suit]); m; m &= m - 1)
                    deal.cards[n++] = suit * deck.values + __builtin_ctz(m);
            for (int j = 0; j < jokers; ++j) deal.cards[n++] = deck.suits * deck.values + j;
            // The orders of the suits, less those that swap equal masks; the choice of jokers.
            int64_t weight = 1;
            for (int f = 2; f <= deck.suits; ++f) weight *= f;
            for (int i = 0, run = 1; i < deck.suits; ++i, ++run) {
                if (i + 1 < deck.suits && masks[i + 1] == masks[i]) continue;
                for (int f = 2; f <= run; ++f) weight /= f;
                run = 0;
            }
            for (int j = 0; j < jokers; ++j) weight = weight * (deck.jokers - j) / (j + 1);
            deal.weight = static_cast<int>(weight);
            out->push_back(deal);
        }
    };

    DeckShape deck_;
    // Masks by number of cards, 0 to 5, each list in rising order.
    std::vector<int> byCount_[6];
    std::vector<Part> parts_;
};

// The draws of a hold, C(unseen, k) for k = 0 to 5, all divide this; a deal's share of the
// return is then a whole number of its parts.
constexpr int64_t commonDraws(int unseen) {
    // Least common multiple of the six draw counts. For 47 unseen cards the largest, C(47,5) =
    // 1533939, does not cover C(47,4) = 178365, and five times it, 7669695, covers all six.
    int64_t l = 1;
    for (int k = 0; k <= 5; ++k) {
        int64_t c = 1;
        for (int i = 0; i < k; ++i) c = c * (unseen - i) / (i + 1);
        l = std::lcm(l, c);
    }
    return l;
}
constexpr int64_t kCommonDraws = commonDraws(47);
static_assert(kCommonDraws == 7669695);

// Bit m set: m has an odd number of bits (below 32).
constexpr uint32_t kOddDiscards = [] {
    uint32_t bits = 0;
    for (int m = 0; m < 32; ++m) {
        int n = 0;
        for (int b = 0; b < 5; ++b) n += m >> b & 1;
        if (n % 2) bits |= 1u << m;
    }
    return bits;
}();

// Exact sums: every deal adds weight × (common draws / draws) × its count of draws.
struct Totals {
    // `__int128` is a compiler extension; `__extension__` keeps pedantic builds from warning about
    // it.
    __extension__ using Wide = __int128;
    Wide returned = 0;  // up to 2.9e6 deals × 1e6 × 1e8: beyond 64 bits
    std::array<int64_t, kMaxHandClasses> byClass{};

    Totals& operator+=(const Totals& o) {
        returned += o.returned;
        for (std::size_t c = 0; c < byClass.size(); ++c) byClass[c] += o.byClass[c];
        return *this;
    }
    // The sum divided once by the whole, so the printed return is the same on every run.
    double rate(int64_t whole) const {
        // Quotient and remainder are converted separately because each fits 64 bits where the sum
        // may not. The remainder is below `whole`, about 2e13 for a 52-card deck, so a double
        // holds it exactly. `whole` must not be zero.
        return static_cast<double>(static_cast<int64_t>(returned / whole)) +
               static_cast<double>(static_cast<int64_t>(returned % whole)) /
                   static_cast<double>(whole);
    }
};

// kCommonDraws / C(47, cards drawn) by hold mask: a hold's pay over its draws as a whole number
// of parts, so holds compare exactly in 64 bits (at most 1e6 × 7.7e6).
struct DrawScales {
    int64_t byMask[32];
};
constexpr DrawScales kDrawScales = [] {
    DrawScales s{};
    for (int mask = 0; mask < 32; ++mask) {
        int drawn = 5;
        for (int bit = 0; bit < 5; ++bit) drawn -= mask >> bit & 1;
        int64_t draws = 1;
        for (int i = 0; i < drawn; ++i) draws = draws * (47 - i) / (i + 1);
        s.byMask[mask] = kCommonDraws / draws;
    }
    return s;
}();

// What holdValues, bestHold and finalHandCounts give a deal, from one walk of its subsets and
// with whole-number comparisons: the best hold (the lowest mask among equals) is the one of the
// largest pay × scale. The final hands are summed per row into byRow. Built for the CPU it runs
// on (the class sums vectorise); it makes no container, which clang's clones cannot link.
__attribute__((target_clones("avx2", "default"))) void playDealsByRow(
    const FoldedDeal* deals, int64_t n, const PayScale& scale, const HandCounts& counts,
    Totals& totals, int64_t* byRow) {
    for (int64_t i = 0; i < n; ++i) {
        const FoldedDeal& deal = deals[i];
        const HandCounts::Subsets subsets = counts.subsetsOf(deal.cards);
        const unsigned all = subsets.suits[31];
        const int dealtClass = static_cast<int>(
            payClassOf(counts.walk().shape(subsets.state[31]), (all & (all - 1)) == 0));
        int64_t pay[32];
        for (int mask = 0; mask < 31; ++mask) {
            const auto& row = counts.rowOf(subsets.state[mask], subsets.suits[mask]);
            int64_t sum = 0;
            for (int cls = 0; cls < kPayClassCount; ++cls)
                sum += int64_t{row[cls]} * scale.multiplier[cls];
            pay[mask] = sum;
        }
        pay[31] = scale.multiplier[dealtClass];
        for (int bit = 1; bit < 32; bit <<= 1)
            for (int mask = 0; mask < 32; ++mask)
                if (!(mask & bit)) pay[mask] -= pay[mask | bit];
        int bestMask = 0;
        int64_t best = pay[0] * kDrawScales.byMask[0];
        for (int mask = 1; mask < 32; ++mask) {
            const int64_t v = pay[mask] * kDrawScales.byMask[mask];
            if (v > best) {
                best = v;
                bestMask = mask;
            }
        }
        const int64_t share = deal.weight * kDrawScales.byMask[bestMask];
        totals.returned += Totals::Wide{deal.weight} * best;
        // The final hands of the best hold: every superset of it, signed by the discards it
        // takes, summed per row and multiplied out after the last deal.
        for (int mask = bestMask; mask < 31; mask = (mask + 1) | bestMask) {
            const int64_t sign = kOddDiscards >> (mask ^ bestMask) & 1 ? -1 : 1;
            byRow[counts.rowNumber(subsets.state[mask], subsets.suits[mask])] += sign * share;
        }
        totals.byClass[dealtClass] += kOddDiscards >> (31 ^ bestMask) & 1 ? -share : share;
    }
}

void playDeals(const std::vector<FoldedDeal>& deals, int64_t begin, int64_t end,
               const PayScale& scale, const HandCounts& counts, Totals& totals) {
    std::vector<int64_t> byRow(counts.rowCount());
    playDealsByRow(deals.data() + begin, end - begin, scale, counts, totals, byRow.data());
    for (std::size_t r = 0; r < byRow.size(); ++r) {
        if (byRow[r] == 0) continue;
        const auto& row = counts.row(r);
        for (int cls = 0; cls < kPayClassCount; ++cls) totals.byClass[cls] += byRow[r] * row[cls];
    }
}

// As playDeals, but `common` must come from the same number of unseen cards as the scale's
// machine; otherwise common / draws could leave a remainder and the totals would no longer be
// exact.
void playMachineDeals(const std::vector<FoldedDeal>& deals, int64_t begin, int64_t end,
                      const MachineScale& scale, int64_t common, Totals& totals) {
    const MachineCounts& counts = scale.counts();
    const int classes = counts.classCount();
    for (int64_t i = begin; i < end; ++i) {
        const FoldedDeal& deal = deals[static_cast<std::size_t>(i)];
        const HoldValues values = holdValues(deal.cards, scale);
        const HoldValue& best = bestHold(values);
        const int64_t share = deal.weight * (common / best.draws);
        totals.returned += Totals::Wide{share} * best.payTotal;
        const ClassCounts finals = finalHandCounts(deal.cards, best.holdMask, counts);
        for (int c = 0; c < classes; ++c) totals.byClass[c] += share * finals[c];
    }
}

// Plays every deal of the list fold() gives on `threads` threads, tables() building beside the
// folding; with progress, the caller's thread only reports while the work runs beside it.
template <class Fold, class Tables, class Play>
Totals runDeals(int threads, const AnalysisProgress& progress, const Fold& fold,
                const Tables& tables, const Play& play, double& seconds) {
    using clock = std::chrono::steady_clock;
    const auto start = clock::now();
    auto elapsed = [&start] { return std::chrono::duration<double>(clock::now() - start).count(); };

    Totals totals;
    std::mutex mutex;
    std::condition_variable finished;
    std::atomic<int64_t> dealsDone{0};
    bool done = false;
    std::atomic<int64_t> total{0};
    auto work = [&] {
        // The fold runs on this thread into one list, the tables beside it: folded in parts
        // over every core, the lists cost more in page faults and copying than they save.
        const std::vector<FoldedDeal>* folded = nullptr;
        {
            std::jthread beside;
            if (threads > 1) beside = std::jthread(tables);
            folded = &fold(1);
        }
        tables();
        const std::vector<FoldedDeal>& deals = *folded;
        total = static_cast<int64_t>(deals.size());
        parallelFor(total.load(), threads, [&](int64_t begin, int64_t end) {
            Totals part;
            play(deals, begin, end, part);
            dealsDone += end - begin;
            // Whole numbers: the order the parts arrive in changes nothing.
            const std::lock_guard lock(mutex);
            totals += part;
        });
    };

    if (!progress) {
        work();
    } else {
        std::jthread runner([&] {
            work();
            const std::lock_guard lock(mutex);
            done = true;
            finished.notify_all();
        });
        std::unique_lock lock(mutex);
        while (!finished.wait_for(lock, std::chrono::milliseconds(100), [&] { return done; })) {
            const int64_t all = total.load();
            lock.unlock();
            progress(all > 0 ? static_cast<double>(dealsDone.load()) / all : 0.0, elapsed());
            lock.lock();
        }
    }
    seconds = elapsed();
    return totals;
}

// Number of real deals the folded list stands for, the denominator of every rate: 2869685, or
// C(53,5), for 13 values in four suits and one joker.
int64_t weightOf(const std::vector<FoldedDeal>& deals) {
    int64_t n = 0;
    for (const FoldedDeal& deal : deals) n += deal.weight;
    return n;
}

}  // namespace

std::vector<FoldedDeal> foldDeals(const DeckShape& deck, int threads) {
    return DealFolder(deck).fold(threads);
}

const std::vector<FoldedDeal>& foldedDeals(int threads) {
    // Folded once, on the first call, and kept for the process; `threads` matters only to that
    // call.
    static const std::vector<FoldedDeal> deals = foldDeals(DeckShape{}, threads);
    return deals;
}

const std::vector<FoldedDeal>& foldedDeals(const machines::Machine& m, int threads) {
    // Wild deuces need no list of their own, since renaming suits leaves a hand's worth unchanged
    // there too. Every other deck size shares the one-joker list.
    if (m.deckCards == kDeckSize) return foldedDeals(threads);
    static const std::vector<FoldedDeal> withJoker = foldDeals(DeckShape{13, 4, 1}, threads);
    return withJoker;
}

MachineReturn analyzeMachine(const PayScale& scale, int threads, const AnalysisProgress& progress) {
    threads = std::max(1, threads);
    MachineReturn result;
    const Totals totals = runDeals(
        threads, progress, [](int t) -> const std::vector<FoldedDeal>& { return foldedDeals(t); },
        [] { HandCounts::shared(); },
        [&scale](const std::vector<FoldedDeal>& deals, int64_t begin, int64_t end, Totals& part) {
            playDeals(deals, begin, end, scale, HandCounts::shared(), part);
        },
        result.seconds);

    result.scale = scale;
    result.threads = threads;
    result.deals = weightOf(foldedDeals());
    result.classes = static_cast<int64_t>(foldedDeals().size());
    // Common draws times deals: the total that the class counts add up to, so the chances below
    // sum to 1.
    const int64_t whole = kCommonDraws * result.deals;
    result.returnRate = totals.rate(whole);
    std::array<int64_t, 11> byStatus{};
    // Several classes can share a status under this game type; their whole counts are added first
    // and divided once. statusOf must return an index below 11.
    for (int cls = 0; cls < kPayClassCount; ++cls)
        byStatus[statusOf(static_cast<PayClass>(cls), scale.gameType)] += totals.byClass[cls];
    for (std::size_t s = 0; s < byStatus.size(); ++s)
        result.chance[s] = static_cast<double>(byStatus[s]) / static_cast<double>(whole);
    return result;
}

MachineAnalysis analyzeMachine(const MachineScale& scale, int threads,
                               const AnalysisProgress& progress) {
    threads = std::max(1, threads);
    const machines::Machine& m = scale.machine();
    const int64_t common = commonDraws(m.deckCards - 5);
    MachineAnalysis result;
    // The scale's constructor already built or fetched the counting tables, so the tables step
    // here only returns a reference and `seconds` leaves their building out.
    const Totals totals = runDeals(
        threads, progress,
        [&m](int t) -> const std::vector<FoldedDeal>& { return foldedDeals(m, t); },
        [&scale] { scale.counts(); },
        [&](const std::vector<FoldedDeal>& deals, int64_t begin, int64_t end, Totals& part) {
            playMachineDeals(deals, begin, end, scale, common, part);
        },
        result.seconds);

    const std::vector<FoldedDeal>& deals = foldedDeals(m);
    // Only a pointer is kept, so the machine must outlive the result; machineAnalysisJson reads
    // its hands through it.
    result.machine = &m;
    result.paytable = scale.paytable().multipliers;
    result.threads = threads;
    result.deals = weightOf(deals);
    result.classes = static_cast<int64_t>(deals.size());
    const int64_t whole = common * result.deals;
    result.returnRate = totals.rate(whole);
    // Pushed in class order, hand rows first and "pays nothing" last, the same order in which
    // machineAnalysisJson lists the names.
    for (int c = 0; c < scale.counts().classCount(); ++c)
        result.chance.push_back(static_cast<double>(totals.byClass[c]) /
                                static_cast<double>(whole));
    return result;
}

const char* nothingName(const machines::Machine& m) {
    return m.gametype <= 1 ? kPaytable.back().name : "Nothing";
}

std::string machineAnalysisJson(const MachineAnalysis& result) {
    const machines::Machine& m = *result.machine;
    std::vector<const char*> names;
    for (const machines::MachineHand& hand : m.hands) names.push_back(hand.name);
    names.push_back(nothingName(m));
    return Report()
        .field("game", m.id)
        .field("gametype", m.gametype)
        .field("paytable", result.paytable)
        .field("return", result.returnRate)
        .field("returnPercent", result.returnRate * 100)
        .named("frequencies", names, result.chance)
        .field("deals", result.deals)
        .field("classes", result.classes)
        .field("threads", result.threads)
        .field("seconds", result.seconds)
        .text();
}

// PayScale numbers its games from 1 and the report from 0, so jacks or better, 2 in the scale, is
// written as 1.
std::string machineReturnJson(const MachineReturn& result) {
    return Report()
        .field("gametype", result.scale.gameType - 1)
        .field("paytable", result.scale.list())
        .field("return", result.returnRate)
        .field("returnPercent", result.returnRate * 100)
        .byStatus("frequencies", result.chance)
        .field("deals", result.deals)
        .field("classes", result.classes)
        .field("threads", result.threads)
        .field("seconds", result.seconds)
        .text();
}

}  // namespace analysis
