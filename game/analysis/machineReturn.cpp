// Folding the deals by suits, playing each class with its best hold, and the JSON report.
#include "game/analysis/machineReturn.h"

#include "common/RapidJson.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <numeric>
#include <thread>

#include "game/analysis/parallel.h"

namespace analysis {

namespace {

// Deals as one mask of values per suit, m0 >= m1 >= ... (renaming suits only reorders them),
// and the number of jokers. Work is split by the first suit's mask; each part folds into its
// own list and the lists are joined in order, so the result never depends on the threads.
class DealFolder {
  public:
    explicit DealFolder(const DeckShape& deck) : deck_(deck) {
        deck_.suits = std::clamp(deck_.suits, 1, kMaxSuits);
        deck_.values = std::clamp(deck_.values, 1, 16);
        for (int m = 0; m < 1 << deck_.values; ++m) {
            const int n = __builtin_popcount(static_cast<unsigned>(m));
            if (n <= 5) byCount_[n].push_back(m);
        }
        for (int jokers = 0; jokers <= std::min(deck_.jokers, 5); ++jokers)
            for (int n = 0; n <= 5 - jokers; ++n)
                for (int m : byCount_[n]) parts_.push_back({jokers, m, 5 - jokers - n});
    }

    std::vector<FoldedDeal> fold(int threads) const {
        std::vector<std::vector<FoldedDeal>> lists(parts_.size());
        parallelFor(static_cast<int64_t>(parts_.size()), threads, [&](int64_t begin, int64_t end) {
            for (int64_t i = begin; i < end; ++i) {
                const Part& part = parts_[static_cast<std::size_t>(i)];
                Walk walk{this, &lists[static_cast<std::size_t>(i)], {}, part.jokers};
                walk.masks[0] = part.firstMask;
                if (deck_.suits == 1) {
                    if (part.left == 0) walk.emit();
                } else {
                    walk.pick(1, part.firstMask, part.left);
                }
            }
        });
        std::size_t total = 0;
        for (const auto& list : lists) total += list.size();
        std::vector<FoldedDeal> out;
        out.reserve(total);
        for (const auto& list : lists) out.insert(out.end(), list.begin(), list.end());
        return out;
    }

  private:
    static constexpr int kMaxSuits = 8;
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
    std::vector<int> byCount_[6];
    std::vector<Part> parts_;
};

// The draws of a hold, C(47, k) for k = 0 to 5, all divide this; a deal's share of the return
// is then a whole number of its parts.
constexpr int64_t kCommonDraws = [] {
    int64_t l = 1;
    for (int k = 0; k <= 5; ++k) {
        int64_t c = 1;
        for (int i = 0; i < k; ++i) c = c * (47 - i) / (i + 1);
        l = std::lcm(l, c);
    }
    return l;
}();
static_assert(kCommonDraws == 7669695);

// Exact sums: every deal adds weight × (kCommonDraws / draws) × its count of draws.
struct Totals {
    __extension__ using Wide = __int128;
    Wide returned = 0;  // up to 2.6e6 deals × 1e6 × 7.7e6: beyond 64 bits
    std::array<int64_t, kPayClassCount> byClass{};
};

void playDeals(const std::vector<FoldedDeal>& deals, int64_t begin, int64_t end,
               const PayScale& scale, const HandCounts& counts, Totals& totals) {
    for (int64_t i = begin; i < end; ++i) {
        const FoldedDeal& deal = deals[static_cast<std::size_t>(i)];
        const HoldValues values = holdValues(deal.cards, scale, false, counts);
        const HoldValue& best = bestHold(values);
        const int64_t share = deal.weight * (kCommonDraws / best.draws);
        totals.returned += Totals::Wide{share} * best.payTotal;
        const auto finals = finalHandCounts(deal.cards, best.holdMask, counts);
        for (int cls = 0; cls < kPayClassCount; ++cls) totals.byClass[cls] += share * finals[cls];
    }
}

}  // namespace

std::vector<FoldedDeal> foldDeals(const DeckShape& deck, int threads) {
    return DealFolder(deck).fold(threads);
}

const std::vector<FoldedDeal>& foldedDeals(int threads) {
    static const std::vector<FoldedDeal> deals = foldDeals(DeckShape{}, threads);
    return deals;
}

MachineReturn analyzeMachine(const PayScale& scale, int threads, const AnalysisProgress& progress) {
    using clock = std::chrono::steady_clock;
    const auto start = clock::now();
    auto elapsed = [&start] { return std::chrono::duration<double>(clock::now() - start).count(); };
    threads = std::max(1, threads);

    Totals totals;
    std::mutex mutex;
    std::condition_variable finished;
    std::atomic<int64_t> dealsDone{0};
    bool done = false;
    std::atomic<int64_t> total{0};
    auto work = [&] {
        // The counting tables build beside the folding of the deals.
        const std::vector<FoldedDeal>* folded = nullptr;
        if (threads > 1) {
            std::jthread tables([] { HandCounts::shared(); });
            folded = &foldedDeals(threads - 1);
        } else {
            folded = &foldedDeals(1);
        }
        const HandCounts& counts = HandCounts::shared();
        const std::vector<FoldedDeal>& deals = *folded;
        total = static_cast<int64_t>(deals.size());
        parallelFor(total.load(), threads, [&](int64_t begin, int64_t end) {
            Totals part;
            playDeals(deals, begin, end, scale, counts, part);
            dealsDone += end - begin;
            // Whole numbers: the order the parts arrive in changes nothing.
            const std::lock_guard lock(mutex);
            totals.returned += part.returned;
            for (int cls = 0; cls < kPayClassCount; ++cls) totals.byClass[cls] += part.byClass[cls];
        });
    };

    if (!progress) {
        work();
    } else {
        // The caller's thread only reports; the work runs beside it.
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

    MachineReturn result;
    result.scale = scale;
    result.threads = threads;
    for (const FoldedDeal& deal : foldedDeals()) result.deals += deal.weight;
    result.classes = static_cast<int64_t>(foldedDeals().size());
    // One division of exact sums: the printed return is the same on every run.
    const int64_t whole = kCommonDraws * result.deals;
    result.returnRate = static_cast<double>(static_cast<int64_t>(totals.returned / whole)) +
                        static_cast<double>(static_cast<int64_t>(totals.returned % whole)) /
                            static_cast<double>(whole);
    std::array<int64_t, 11> byStatus{};
    for (int cls = 0; cls < kPayClassCount; ++cls)
        byStatus[statusOf(static_cast<PayClass>(cls), scale.gameType)] += totals.byClass[cls];
    for (std::size_t s = 0; s < byStatus.size(); ++s)
        result.chance[s] = static_cast<double>(byStatus[s]) / static_cast<double>(whole);
    result.seconds = elapsed();
    return result;
}

std::string machineReturnJson(const MachineReturn& result) {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    writer.StartObject();
    writer.Key("gametype");
    writer.Int(result.scale.gameType - 1);
    writer.Key("paytable");
    writer.StartArray();
    for (int pay : result.scale.list()) writer.Int(pay);
    writer.EndArray();
    writer.Key("return");
    writer.Double(result.returnRate);
    writer.Key("returnPercent");
    writer.Double(result.returnRate * 100);
    writer.Key("frequencies");
    writer.StartObject();
    for (Status s = handStatus::RoyalFlush; s >= handStatus::HighCard; --s) {
        writer.Key(statusName(s));
        writer.Double(result.chance[s]);
    }
    writer.EndObject();
    writer.Key("deals");
    writer.Int64(result.deals);
    writer.Key("classes");
    writer.Int64(result.classes);
    writer.Key("threads");
    writer.Int(result.threads);
    writer.Key("seconds");
    writer.Double(result.seconds);
    writer.EndObject();
    return buffer.GetString();
}

}  // namespace analysis
