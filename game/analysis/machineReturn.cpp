// Folding the deals by suits, playing each class with its best hold, and the JSON report.
#include "game/analysis/machineReturn.h"

#include "common/RapidJson.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "game/analysis/parallel.h"

namespace analysis {

namespace {

constexpr int kAllValues = (1 << 13) - 1;

// Deals as four suit masks of values, m0 >= m1 >= m2 >= m3: renaming suits only reorders them.
class DealFolder {
  public:
    DealFolder() {
        for (int m = 0; m <= kAllValues; ++m) {
            const int n = __builtin_popcount(static_cast<unsigned>(m));
            if (n <= 5) byCount_[n].push_back(m);
        }
    }
    std::vector<FoldedDeal> fold() {
        pick(0, kAllValues, 5);
        return std::move(out_);
    }

  private:
    void pick(int suit, int atMost, int left) {
        if (suit == 4) {
            if (left == 0) emit();
            return;
        }
        for (int n = suit == 3 ? left : 0; n <= left; ++n) {
            for (int m : byCount_[n]) {
                if (m > atMost) break;
                masks_[suit] = m;
                pick(suit + 1, m, left - n);
            }
        }
    }
    void emit() {
        FoldedDeal deal{};
        int n = 0;
        for (int suit = 0; suit < 4; ++suit)
            for (int v = 0; v < 13; ++v)
                if (masks_[suit] >> v & 1) deal.cards[n++] = suit * 13 + v;
        // 4! orders of the suits, less those that swap equal masks.
        int weight = 24;
        for (int i = 0, run = 1; i < 4; ++i, ++run) {
            if (i + 1 < 4 && masks_[i + 1] == masks_[i]) continue;
            for (int f = 2; f <= run; ++f) weight /= f;
            run = 0;
        }
        deal.weight = weight;
        out_.push_back(deal);
    }

    std::vector<int> byCount_[6];
    int masks_[4] = {};
    std::vector<FoldedDeal> out_;
};

struct Totals {
    double returned = 0;
    std::array<double, kPayClassCount> byClass{};
};

void playDeals(const std::vector<FoldedDeal>& deals, int64_t begin, int64_t end,
               const PayScale& scale, const HandCounts& counts, Totals& totals) {
    for (int64_t i = begin; i < end; ++i) {
        const FoldedDeal& deal = deals[static_cast<std::size_t>(i)];
        const HoldValues values = holdValues(deal.cards, scale, false, counts);
        const HoldValue& best = bestHold(values);
        const double share = static_cast<double>(deal.weight) / static_cast<double>(best.draws);
        totals.returned += share * static_cast<double>(best.payTotal);
        const auto finals = finalHandCounts(deal.cards, best.holdMask, counts);
        for (int cls = 0; cls < kPayClassCount; ++cls)
            totals.byClass[cls] += share * static_cast<double>(finals[cls]);
    }
}

}  // namespace

const std::vector<FoldedDeal>& foldedDeals() {
    static const std::vector<FoldedDeal> deals = DealFolder().fold();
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
        const HandCounts& counts = HandCounts::shared();
        const std::vector<FoldedDeal>& deals = foldedDeals();
        total = static_cast<int64_t>(deals.size());
        parallelFor(total.load(), threads, [&](int64_t begin, int64_t end) {
            Totals part;
            playDeals(deals, begin, end, scale, counts, part);
            dealsDone += end - begin;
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
    result.returnRate = totals.returned / static_cast<double>(result.deals);
    for (int cls = 0; cls < kPayClassCount; ++cls)
        result.chance[statusOf(static_cast<PayClass>(cls), scale.gameType)] +=
            totals.byClass[cls] / static_cast<double>(result.deals);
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
