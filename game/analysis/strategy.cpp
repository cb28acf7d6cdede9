// Reading holds as a chart says them, finding the chart over every deal, and its reports.
#include "game/analysis/strategy.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <numeric>

#include "common/RapidJson.h"
#include "engine/Log.h"
#include "game/analysis/machineReturn.h"
#include "game/analysis/parallel.h"

namespace analysis {

namespace {

using machines::valuesFrom;

constexpr int kTenIndex = 8;
constexpr uint16_t kRoyalRanks = valuesFrom(kTenIndex, machines::kAceIndex);
constexpr uint16_t kAll = machines::kAllValues;

// The ten straights' values: the wheel (ace low), then deuce-to-six up to the royal.
constexpr uint16_t straightWindow(int w) {
    return w == 0 ? static_cast<uint16_t>(valuesFrom(0, 3) | 1u << machines::kAceIndex)
                  : valuesFrom(w - 1, w + 3);
}

// The straights the ranks are in; with deuces wild, only those natural cards can fill (a
// straight with a deuce in it is made by a wild card anyway).
int windowsOf(uint16_t ranks, bool deucesWild) {
    int n = 0;
    for (int w = deucesWild ? 2 : 0; w < 10; ++w) n += (ranks & ~straightWindow(w)) == 0;
    return n;
}

int64_t choose(int n, int k) {
    int64_t c = 1;
    for (int i = 0; i < k; ++i) c = c * (n - i) / (i + 1);
    return c;
}

// Every C(unseen, k), k = 0 to 5, divides it: a deal's share of a return is a whole number.
int64_t commonDraws(int unseen) {
    int64_t l = 1;
    for (int k = 0; k <= 5; ++k) l = std::lcm(l, choose(unseen, k));
    return l;
}

__extension__ using Wide = __int128;

double exactRate(Wide sum, int64_t whole) {
    return static_cast<double>(static_cast<int64_t>(sum / whole)) +
           static_cast<double>(static_cast<int64_t>(sum % whole)) / static_cast<double>(whole);
}

constexpr const char* kCounts[] = {"no", "one", "two", "three", "four", "five"};
constexpr const char* kPlurals[] = {"2s", "3s",  "4s",    "5s",     "6s",    "7s",  "8s",
                                    "9s", "10s", "jacks", "queens", "kings", "aces"};
constexpr char kRankChars[] = "23456789TJQKA";

// "AKQ": the ranks from the highest.
std::string rankText(uint16_t ranks) {
    std::string s;
    for (int v = 12; v >= 0; --v)
        if (ranks >> v & 1) s += kRankChars[v];
    return s;
}

// "aces", "2s-4s", "jacks-kings"; values apart are listed.
std::string rangeText(uint16_t ranks) {
    if (!ranks) return "";
    const int lo = std::countr_zero(ranks), hi = 15 - std::countl_zero(ranks);
    if (lo == hi) return kPlurals[lo];
    if (ranks == valuesFrom(lo, hi)) return std::string(kPlurals[lo]) + "-" + kPlurals[hi];
    std::string s;
    for (int v = hi; v >= 0; --v) {
        if (!(ranks >> v & 1)) continue;
        if (!s.empty()) s += ", ";
        s += kPlurals[v];
    }
    return s;
}

// "a", "a or b", "a, b or c".
std::string eitherOf(const std::vector<std::string>& names) {
    std::string s;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i > 0) s += i + 1 == names.size() ? " or " : ", ";
        s += names[i];
    }
    return s;
}

// The kicker values of a four, as the paytable names them: "A, 2, 3 or 4".
std::string kickerText(uint16_t ranks) {
    std::vector<std::string> names;
    for (int v : {12, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11})
        if (ranks >> v & 1) names.push_back(v == 8 ? "10" : std::string(1, kRankChars[v]));
    return eitherOf(names);
}

}  // namespace

// ---- patterns ---------------------------------------------------------------------------

uint64_t HoldPattern::code() const {
    return uint64_t{static_cast<uint8_t>(kind)} | uint64_t(wilds & 7) << 4 |
           uint64_t(cards & 7) << 7 | uint64_t(gaps & 7) << 10 | uint64_t(high & 7) << 13 |
           uint64_t(group & 31) << 16 | uint64_t(kicker & 1) << 21 | uint64_t(extra & 7) << 22 |
           uint64_t((row + 1) & 31) << 25 | uint64_t{ranks} << 30 |
           uint64_t((penalty + 1) & 7) << 43;
}

HoldPattern HoldPattern::ofCode(uint64_t c) {
    HoldPattern p;
    p.kind = static_cast<HoldKind>(c & 15);
    p.wilds = static_cast<int>(c >> 4 & 7);
    p.cards = static_cast<int>(c >> 7 & 7);
    p.gaps = static_cast<int>(c >> 10 & 7);
    p.high = static_cast<int>(c >> 13 & 7);
    p.group = static_cast<int>(c >> 16 & 31);
    p.kicker = static_cast<int>(c >> 21 & 1);
    p.extra = static_cast<int>(c >> 22 & 7);
    p.row = static_cast<int>(c >> 25 & 31) - 1;
    p.ranks = static_cast<uint16_t>(c >> 30 & kAll);
    p.penalty = static_cast<int>(c >> 43 & 7) - 1;
    return p;
}

uint64_t PatternReader::familyOf(const HoldPattern& p) {
    HoldPattern f = p;
    f.ranks = 0;
    f.high = 0;
    f.penalty = std::min(f.penalty, 0);
    if (f.kind == HoldKind::Made) f.row = -1;
    return f.code();
}

PatternReader::PatternReader(const machines::Machine& m) : machine_(m) {
    using machines::Shape;
    for (const machines::MachineHand& hand : m.hands)
        if (hand.rule.shape == Shape::Pair) pairFrom_ = std::min(pairFrom_, hand.rule.lowest);
    if (pairFrom_ > 0 && pairFrom_ <= machines::kAceIndex) highFrom_ = pairFrom_;
    // Values whose fours pay on the same rows share a rank class, the aces first.
    std::vector<uint32_t> signatures;
    for (int v = 12; v >= 0; --v) {
        uint32_t signature = 0;
        uint16_t kickers = 0;
        for (std::size_t row = 0; row < m.hands.size(); ++row) {
            const machines::HandRule& r = m.hands[row].rule;
            if (r.shape != Shape::FourOfAKind || !(r.quads >> v & 1)) continue;
            signature |= 1u << row;
            if (r.kickers != kAll) kickers |= r.kickers;
        }
        auto at = std::find(signatures.begin(), signatures.end(), signature);
        if (at == signatures.end()) at = signatures.insert(signatures.end(), signature);
        const int g = static_cast<int>(at - signatures.begin());
        group_[v] = static_cast<uint8_t>(g);
        groupRanks_[g] |= static_cast<uint16_t>(1u << v);
        kickers_[g] |= kickers;
    }
}

bool PatternReader::keepsTheWilds(const std::array<int, 5>& deal, int holdMask) const {
    for (int slot = 0; slot < 5; ++slot)
        if (!(holdMask >> slot & 1) && isWild(deal[slot])) return false;
    return true;
}

HoldPattern PatternReader::patternOf(const std::array<int, 5>& deal, int holdMask) const {
    HoldPattern p;
    if (holdMask == 0) return p;
    std::array<int, 13> count{};
    uint16_t ranks = 0;
    int suit = -1;
    bool oneSuit = true;
    for (int slot = 0; slot < 5; ++slot) {
        if (!(holdMask >> slot & 1)) continue;
        const int card = deal[slot];
        if (isWild(card)) {
            p.wilds += 1;
            continue;
        }
        const int v = card % 13, s = card / 13;
        count[v] += 1;
        ranks |= static_cast<uint16_t>(1u << v);
        p.cards += 1;
        oneSuit = oneSuit && (suit < 0 || suit == s);
        suit = s;
    }
    if (p.wilds + p.cards == 5) {
        // A made hand is held whatever the wild cards in it.
        p = HoldPattern{};
        p.kind = HoldKind::Made;
        p.row = machines::classifyHand(machine_, deal);
        return p;
    }
    if (p.cards == 0) {
        p.kind = HoldKind::WildsAlone;
        return p;
    }
    int most = 0, pairs = 0, setRank = 0;
    for (int v = 12; v >= 0; --v) {
        if (count[v] > most) most = count[v], setRank = v;
        pairs += count[v] == 2;
    }
    if (most >= 2) {
        const int g = group_[setRank];
        if (most == 4) {
            p.kind = HoldKind::FourOfAKind;
            p.group = g;
        } else if (most == 3) {
            p.kind = HoldKind::Trips;
            p.group = g;
            p.extra = p.cards - 3;
            if (p.extra == 1) p.kicker = (kickers_[g] & (ranks & ~(1u << setRank))) != 0;
        } else if (pairs == 2) {
            p.kind = HoldKind::TwoPair;
        } else {
            p.kind = HoldKind::Pair;
            p.group = g * 2 + (setRank >= pairFrom_);
            p.extra = p.cards - 2;
        }
        return p;
    }
    const uint16_t highRanks = highFrom_ >= 0 ? valuesFrom(highFrom_, machines::kAceIndex) : 0;
    p.high = std::popcount(static_cast<unsigned>(ranks & highRanks));
    if (p.cards == 1) {
        p.kind = HoldKind::Single;
        p.ranks = p.high ? ranks : 0;
        p.high = 0;
        return p;
    }
    const bool deuces = machine_.wild == machines::Wild::Deuces;
    int windows = windowsOf(ranks, deuces);
    p.gaps = windows ? (6 - p.cards) - windows : 0;
    // A straight flush only a wild card can complete (ace to five, deuce to six) counts one
    // gap more than any a natural card can.
    if (deuces && oneSuit && !windows && (windows = windowsOf(ranks, false)) > 0)
        p.gaps = (6 - p.cards) - windows + 1;
    if (pairFrom_ == 0 && oneSuit && windows && p.cards <= 3) {
        // Where every pair pays, a small suited draw is worth what the cards thrown away leave
        // it: penalty cards are those of its suit or that could fill one of its straights.
        uint16_t span = 0;
        for (int w = deuces ? 2 : 0; w < 10; ++w)
            if ((ranks & ~straightWindow(w)) == 0) span |= straightWindow(w);
        p.penalty = 0;
        for (int slot = 0; slot < 5; ++slot) {
            const int card = deal[slot];
            if (holdMask >> slot & 1 || isWild(card)) continue;
            p.penalty += card / 13 == suit || (span >> (card % 13) & 1);
        }
    }
    if (oneSuit && (ranks & ~kRoyalRanks) == 0) {
        p.kind = HoldKind::RoyalDraw;
        p.ranks = p.cards <= 3 ? ranks : 0;
        p.gaps = p.high = 0;
    } else if (oneSuit && windows) {
        p.kind = HoldKind::StraightFlushDraw;
    } else if (oneSuit) {
        p.kind = HoldKind::FlushDraw;
        p.gaps = 0;
    } else if (highRanks && p.high == p.cards) {
        p.kind = HoldKind::HighCards;
        p.ranks = ranks;
        p.gaps = p.high = 0;
    } else if (windows && p.cards >= 3) {
        p.kind = HoldKind::StraightDraw;
    } else {
        p.kind = HoldKind::Other;
        p.gaps = 0;
    }
    return p;
}

std::string PatternReader::groupWords(const HoldPattern& p) const {
    const uint16_t paying =
        pairFrom_ <= machines::kAceIndex ? valuesFrom(pairFrom_, machines::kAceIndex) : uint16_t{0};
    if (p.kind == HoldKind::Pair) {
        const bool pays = p.group % 2;
        const uint16_t all = pays ? paying : static_cast<uint16_t>(kAll & ~paying);
        const uint16_t mine = groupRanks_[p.group / 2] & all;
        if (mine == kAll) return "a pair";
        if (mine == all) return pays ? "a high pair" : "a low pair";
        return "a pair of " + rangeText(mine);
    }
    const uint16_t mine = groupRanks_[p.group];
    const char* n = p.kind == HoldKind::FourOfAKind ? "four" : "three";
    if (mine == kAll) return std::string(n) + " of a kind";
    return std::string(n) + " " + rangeText(mine);
}

std::string PatternReader::words(const std::vector<HoldPattern>& same) const {
    const HoldPattern& p = same.front();
    const std::string n = kCounts[std::min(p.cards, 5)];
    const bool hasHigh = highFrom_ >= 0;
    auto highWords = [&] {
        if (!hasHigh) return std::string();
        if (same.size() == 1 && p.high < 2)
            return std::string(p.high ? ", one high card" : ", no high card");
        std::vector<std::string> counts;
        for (const HoldPattern& q : same) counts.push_back(kCounts[q.high]);
        return ", " + eitherOf(counts) + " high cards";
    };
    auto gapWords = [&] {
        // More gaps than natural cards can leave: a straight flush only with the ace low and
        // a deuce in it.
        if (p.gaps > 5 - p.cards) return std::string(", ace low");
        if (p.cards == 4) return std::string(p.gaps ? ", inside" : ", outside");
        if (p.gaps == 0) return std::string(", no gap");
        return std::string(", ") + kCounts[p.gaps] + (p.gaps == 1 ? " gap" : " gaps");
    };
    // "no or one penalty card": the counts the rule takes (of the ranks given, all when 0),
    // in its order.
    auto penaltyWords = [&](int withRanks) {
        if (p.penalty < 0) return std::string();
        std::vector<std::string> counts;
        int last = 0;
        for (const HoldPattern& q : same) {
            if (withRanks >= 0 && q.ranks != withRanks) continue;
            const std::string count = kCounts[q.penalty];
            if (std::find(counts.begin(), counts.end(), count) != counts.end()) continue;
            counts.push_back(count);
            last = q.penalty;
        }
        return ", " + eitherOf(counts) + (last < 2 ? " penalty card" : " penalty cards");
    };
    // The rule's ranks, each once: a rule may take them with several penalty counts.
    std::vector<uint16_t> listed;
    for (const HoldPattern& q : same)
        if (std::find(listed.begin(), listed.end(), q.ranks) == listed.end())
            listed.push_back(q.ranks);
    auto rankList = [&] {
        std::string s;
        for (uint16_t ranks : listed) s += (s.empty() ? "" : ", ") + rankText(ranks);
        return s;
    };
    std::string base;
    switch (p.kind) {
        case HoldKind::DrawFive:
            base = "draw five";
            break;
        case HoldKind::Made: {
            std::vector<std::string> names;
            for (const HoldPattern& q : same)
                names.push_back(q.row >= 0 ? machine_.hands[q.row].name : "nothing");
            base = "made hand: " + eitherOf(names) + " (hold all five)";
            break;
        }
        case HoldKind::FourOfAKind:
            base = groupWords(p) + " (draw the fifth card)";
            break;
        case HoldKind::Trips:
            base = groupWords(p);
            if (p.extra == 1)
                base += p.kicker ? " with a " + kickerText(kickers_[p.group]) + " kicker"
                                 : " and another kicker";
            break;
        case HoldKind::TwoPair:
            base = "two pair";
            break;
        case HoldKind::Pair:
            base = groupWords(p);
            if (p.extra)
                base += " and " + std::string(kCounts[p.extra]) + " other card" +
                        (p.extra > 1 ? "s" : "");
            break;
        case HoldKind::RoyalDraw:
            base = n + " to a royal flush";
            if (!p.ranks) break;
            {
                // Ranks the rule takes with different penalty counts each say their own.
                const bool alike = std::all_of(listed.begin(), listed.end(), [&](uint16_t r) {
                    return penaltyWords(r) == penaltyWords(p.ranks);
                });
                if (alike) {
                    base += ": " + rankList() + penaltyWords(-1);
                    break;
                }
                for (std::size_t i = 0; i < listed.size(); ++i)
                    base += (i ? "; " : ": ") + rankText(listed[i]) + penaltyWords(listed[i]);
            }
            break;
        case HoldKind::StraightFlushDraw:
            base = n + " to a straight flush" + gapWords() + highWords() + penaltyWords(-1);
            break;
        case HoldKind::FlushDraw:
            base = n + " to a flush" + highWords();
            break;
        case HoldKind::HighCards:
            base = "unsuited high cards: " + rankList();
            break;
        case HoldKind::StraightDraw:
            base = n + " to a straight" + gapWords() + highWords();
            break;
        case HoldKind::Single:
            base = p.ranks          ? "a single high card: " + rankList()
                   : highFrom_ >= 0 ? std::string("a single low card")
                                    : std::string("a single card");
            break;
        case HoldKind::Other:
            base = n + " unmatched cards" + highWords();
            break;
        case HoldKind::WildsAlone:
            base = machine_.wild == machines::Wild::Joker
                       ? "the joker alone"
                       : std::string(kCounts[p.wilds]) + (p.wilds == 1 ? " deuce" : " deuces") +
                             " alone";
            break;
    }
    if (p.wilds > 0 && p.kind != HoldKind::WildsAlone)
        base = (machine_.wild == machines::Wild::Joker
                    ? std::string("with the joker: ")
                    : "with " + std::string(kCounts[p.wilds]) +
                          (p.wilds == 1 ? " deuce: " : " deuces: ")) +
               base;
    base[0] = static_cast<char>(base[0] - 'a' + 'A');
    return base;
}

const PatternReader& patternReader(const machines::Machine& m) {
    static std::mutex mutex;
    static std::map<int, std::unique_ptr<PatternReader>> readers;
    const std::lock_guard lock(mutex);
    auto& reader = readers[m.gametype];
    if (!reader) reader = std::make_unique<PatternReader>(m);
    return *reader;
}

// ---- matching a deal --------------------------------------------------------------------

StrategyChart::Match StrategyChart::match(const std::array<int, 5>& deal,
                                          const HoldValues& values) const {
    Match m;
    m.best = bestHold(values);
    m.chosen = values[0];
    int place = -1;
    for (int mask = 1; mask < 32; ++mask) {
        if (!reader->keepsTheWilds(deal, mask)) continue;
        const std::array<int, 2>* at = placeOfCode(reader->patternOf(deal, mask).code());
        if (!at) continue;
        const int p = (*at)[1];
        if (place < 0 || p < place || (p == place && worthMore(values[mask], m.chosen))) {
            place = p;
            m.rule = (*at)[0];
            m.chosen = values[mask];
        }
    }
    m.holdMask = m.chosen.holdMask;
    return m;
}

int StrategyChart::ruleOf(const std::array<int, 5>& deal, int holdMask) const {
    if (!reader || (holdMask && !reader->keepsTheWilds(deal, holdMask))) return -1;
    const std::array<int, 2>* at = placeOfCode(reader->patternOf(deal, holdMask).code());
    return at ? (*at)[0] : -1;
}

const std::array<int, 2>* StrategyChart::placeOfCode(uint64_t code) const {
    const auto at = std::lower_bound(ruleOfCode.begin(), ruleOfCode.end(),
                                     std::make_pair(code, std::array<int, 2>{}));
    return at != ruleOfCode.end() && at->first == code ? &at->second : nullptr;
}

// ---- finding the chart ------------------------------------------------------------------

namespace {

// One pattern a deal's holds can take: its best hold of that pattern.
struct Candidate {
    uint64_t code;  // then the pattern's index, once every pattern is known
    int64_t payTotal;
    int held;
    double value;  // weight × value, for the search
};

struct DealRow {
    uint32_t first;  // candidates [first, next row's first)
    int weight;
    int64_t bestPay;
    int bestHeld;
};

class ChartSearch {
  public:
    ChartSearch(std::vector<Candidate> cands, std::vector<DealRow> rows, int patterns, int drawFive)
        : cands_(std::move(cands)),
          rows_(std::move(rows)),
          patterns_(patterns),
          drawFive_(drawFive),
          byPattern_(static_cast<std::size_t>(patterns)) {
        const std::size_t deals = rows_.size() - 1;
        for (std::size_t d = 0; d < deals; ++d)
            for (uint32_t c = rows_[d].first; c < rows_[d + 1].first; ++c)
                byPattern_[cands_[c].code].push_back({static_cast<uint32_t>(d), c});
        first_.assign(deals, -1);
        second_.assign(deals, -1);
    }

    // Patterns by their mean value where they hold the best; draw five after them, then the
    // patterns never best.
    void startOrder() {
        std::vector<double> sum(static_cast<std::size_t>(patterns_)),
            weight(static_cast<std::size_t>(patterns_));
        for (std::size_t d = 0; d + 1 < rows_.size(); ++d) {
            const Candidate* top = nullptr;
            for (uint32_t c = rows_[d].first; c < rows_[d + 1].first; ++c)
                if (!top || cands_[c].value > top->value) top = &cands_[c];
            sum[top->code] += top->value;
            weight[top->code] += rows_[d].weight;
        }
        std::vector<int> best, rest;
        for (int p = 0; p < patterns_; ++p) {
            if (p == drawFive_) continue;
            (weight[p] > 0 ? best : rest).push_back(p);
        }
        std::stable_sort(best.begin(), best.end(),
                         [&](int a, int b) { return sum[a] / weight[a] > sum[b] / weight[b]; });
        order_ = best;
        order_.push_back(drawFive_);
        order_.insert(order_.end(), rest.begin(), rest.end());
        place();
        for (std::size_t d = 0; d + 1 < rows_.size(); ++d) rematch(d);
    }

    // Moves each pattern to where it loses least, until no move gains.
    void refine(int passes) {
        for (int pass = 0; pass < passes; ++pass) {
            bool moved = false;
            const std::vector<int> patterns = order_;
            for (int p : patterns) moved |= moveBest(p);
            if (!moved) break;
        }
    }

    // Drops patterns no deal takes, then the cheapest while there are more rules than allowed
    // or a pattern adds less than `worth` (weight × value units).
    template <class RuleCount>
    void prune(int maxRules, double worth, const RuleCount& ruleCount) {
        for (;;) {
            int cheapest = -1;
            double cost = 0;
            for (int p : active()) {
                const double c = removalCost(p);
                if (cheapest < 0 || c < cost) cheapest = p, cost = c;
            }
            if (cheapest < 0) return;
            if (cost > 0 && cost >= worth && ruleCount(active()) <= maxRules) return;
            drop(cheapest);
        }
    }

    // The patterns before draw five that some deal takes, in order.
    std::vector<int> active() const {
        std::vector<char> taken(static_cast<std::size_t>(patterns_));
        for (std::size_t d = 0; d < first_.size(); ++d) taken[cands_[first_[d]].code] = 1;
        std::vector<int> out;
        for (int p : order_) {
            if (p == drawFive_) break;
            if (taken[p]) out.push_back(p);
        }
        return out;
    }

    // Exact sums of the chart's play and of perfect play.
    void sums(int64_t common, int unseen, Wide& chart, Wide& perfect) const {
        chart = perfect = 0;
        for (std::size_t d = 0; d < first_.size(); ++d) {
            const Candidate& c = cands_[first_[d]];
            const DealRow& row = rows_[d];
            chart += Wide{row.weight} * (common / choose(unseen, 5 - c.held)) * c.payTotal;
            perfect += Wide{row.weight} * (common / choose(unseen, 5 - row.bestHeld)) * row.bestPay;
        }
    }

  private:
    struct Entry {
        uint32_t deal;
        uint32_t cand;
    };

    void place() {
        pos_.assign(static_cast<std::size_t>(patterns_), kNowhere);
        for (std::size_t i = 0; i < order_.size(); ++i) pos_[order_[i]] = static_cast<int>(i);
    }
    void rematch(std::size_t d) {
        int a = -1, b = -1;
        for (uint32_t c = rows_[d].first; c < rows_[d + 1].first; ++c) {
            const int p = pos_[cands_[c].code];
            if (p == kNowhere) continue;
            if (a < 0 || p < pos_[cands_[a].code]) {
                b = a;
                a = static_cast<int>(c);
            } else if (b < 0 || p < pos_[cands_[b].code]) {
                b = static_cast<int>(c);
            }
        }
        first_[d] = a;
        second_[d] = b;
    }
    void rematchPattern(int p) {
        for (const Entry& e : byPattern_[p]) rematch(e.deal);
    }

    double removalCost(int p) const {
        double cost = 0;
        for (const Entry& e : byPattern_[p])
            if (first_[e.deal] == static_cast<int>(e.cand))
                cost += cands_[e.cand].value - cands_[second_[e.deal]].value;
        return cost;
    }
    void drop(int p) {
        order_.erase(std::find(order_.begin(), order_.end(), p));
        place();
        rematchPattern(p);
    }

    bool moveBest(int p) {
        const int from = pos_[p];
        const int n = static_cast<int>(order_.size()) - 1;  // places without p
        gain_.assign(static_cast<std::size_t>(n) + 2, 0.0);
        for (const Entry& e : byPattern_[p]) {
            const int other =
                first_[e.deal] == static_cast<int>(e.cand) ? second_[e.deal] : first_[e.deal];
            int at = n + 1;  // nothing else matches: p takes the deal wherever it stands
            double otherValue = 0;
            if (other >= 0) {
                const int q = pos_[cands_[other].code];
                at = q - (q > from);
                otherValue = cands_[other].value;
            }
            gain_[at] += cands_[e.cand].value - otherValue;
        }
        // Placed at j, p takes every deal whose other match stands at j or later.
        for (int j = n; j >= 0; --j) gain_[j] += gain_[j + 1];
        int bestAt = from;
        for (int j = 0; j <= n; ++j)
            if (gain_[j] > gain_[bestAt] + kEpsilon) bestAt = j;
        if (bestAt == from) return false;
        order_.erase(order_.begin() + from);
        order_.insert(order_.begin() + bestAt, p);
        place();
        rematchPattern(p);
        return true;
    }

    static constexpr int kNowhere = 1 << 30;
    static constexpr double kEpsilon = 1e-9;
    std::vector<Candidate> cands_;
    std::vector<DealRow> rows_;  // one more at the end: the end of the last deal's candidates
    int patterns_;
    int drawFive_;
    std::vector<std::vector<Entry>> byPattern_;
    std::vector<int> order_, pos_, first_, second_;
    std::vector<double> gain_;
};

}  // namespace

StrategyChart makeStrategy(const MachineScale& scale, int threads, int maxRules) {
    using clock = std::chrono::steady_clock;
    const auto start = clock::now();
    threads = std::max(1, threads);
    const machines::Machine& m = scale.machine();
    const PatternReader& reader = patternReader(m);
    const std::vector<FoldedDeal>& deals = foldedDeals(m, threads);
    const int unseen = m.deckCards - 5;

    // Every deal's holds by pattern, in parts of the deal list joined in order; each part
    // keeps the patterns it has seen, sorted.
    struct Part {
        std::vector<Candidate> cands;
        std::vector<DealRow> rows;
        std::vector<uint64_t> codes;
    };
    std::map<int64_t, Part> parts;
    std::mutex mutex;
    parallelFor(static_cast<int64_t>(deals.size()), threads, [&](int64_t begin, int64_t end) {
        Part part;
        for (int64_t i = begin; i < end; ++i) {
            const FoldedDeal& deal = deals[static_cast<std::size_t>(i)];
            const HoldValues values = holdValues(deal.cards, scale);
            const HoldValue& best = bestHold(values);
            part.rows.push_back({static_cast<uint32_t>(part.cands.size()), deal.weight,
                                 best.payTotal, best.heldCount()});
            std::array<Candidate, 32> mine;
            int n = 0;
            for (int mask = 0; mask < 32; ++mask) {
                if (mask && !reader.keepsTheWilds(deal.cards, mask)) continue;
                const HoldValue& v = values[mask];
                const uint64_t code = reader.patternOf(deal.cards, mask).code();
                int same = 0;
                while (same < n && mine[same].code != code) ++same;
                // The best hold of each pattern; of holds worth the same, the first.
                if (same < n && __int128{v.payTotal} * choose(unseen, 5 - mine[same].held) <=
                                    __int128{mine[same].payTotal} * v.draws)
                    continue;
                mine[same] = {code, v.payTotal, v.heldCount(), v.value() * deal.weight};
                n = std::max(n, same + 1);
            }
            for (int c = 0; c < n; ++c) {
                part.cands.push_back(mine[c]);
                const auto at =
                    std::lower_bound(part.codes.begin(), part.codes.end(), mine[c].code);
                if (at == part.codes.end() || *at != mine[c].code)
                    part.codes.insert(at, mine[c].code);
            }
        }
        const std::lock_guard lock(mutex);
        parts[begin] = std::move(part);
    });
    std::vector<Candidate> cands;
    std::vector<DealRow> rows;
    std::vector<uint64_t> codes;
    for (auto& [begin, part] : parts) {
        const auto offset = static_cast<uint32_t>(cands.size());
        for (DealRow& row : part.rows) row.first += offset;
        cands.insert(cands.end(), part.cands.begin(), part.cands.end());
        rows.insert(rows.end(), part.rows.begin(), part.rows.end());
        codes.insert(codes.end(), part.codes.begin(), part.codes.end());
    }
    rows.push_back({static_cast<uint32_t>(cands.size()), 0, 0, 0});

    // Patterns as dense indexes.
    std::sort(codes.begin(), codes.end());
    codes.erase(std::unique(codes.begin(), codes.end()), codes.end());
    for (Candidate& c : cands)
        c.code = static_cast<uint64_t>(std::lower_bound(codes.begin(), codes.end(), c.code) -
                                       codes.begin());
    const int drawFive = static_cast<int>(
        std::lower_bound(codes.begin(), codes.end(), HoldPattern{}.code()) - codes.begin());

    int64_t totalWeight = 0;
    for (const FoldedDeal& deal : deals) totalWeight += deal.weight;
    auto ruleCount = [&](const std::vector<int>& active) {
        int rules = 0;
        uint64_t last = ~uint64_t{0};
        for (int p : active) {
            const uint64_t family = PatternReader::familyOf(HoldPattern::ofCode(codes[p]));
            rules += family != last;
            last = family;
        }
        return rules;
    };

    ChartSearch search(std::move(cands), std::move(rows), static_cast<int>(codes.size()), drawFive);
    search.startOrder();
    search.refine(30);
    // A rule is kept when it is worth at least a millionth of the return; the rest are
    // placed again after each cut.
    const double worth = 1e-6 * static_cast<double>(totalWeight);
    for (int round = 0; round < 3; ++round) {
        search.prune(maxRules, worth, ruleCount);
        search.refine(30);
    }
    search.prune(maxRules, worth, ruleCount);

    StrategyChart chart;
    chart.machine = &m;
    chart.paytable = scale.paytable().multipliers;
    chart.reader = &reader;
    const std::vector<int> active = search.active();
    uint64_t last = ~uint64_t{0};
    for (std::size_t i = 0; i < active.size(); ++i) {
        const HoldPattern p = HoldPattern::ofCode(codes[active[i]]);
        const uint64_t family = PatternReader::familyOf(p);
        if (family != last) chart.rules.push_back({});
        last = family;
        chart.rules.back().patterns.push_back(p);
        chart.ruleOfCode.push_back(
            {codes[active[i]], {static_cast<int>(chart.rules.size()) - 1, static_cast<int>(i)}});
    }
    std::sort(chart.ruleOfCode.begin(), chart.ruleOfCode.end());
    for (StrategyRule& rule : chart.rules) rule.words = reader.words(rule.patterns);

    const int64_t common = commonDraws(unseen);
    Wide chartSum = 0, perfectSum = 0;
    search.sums(common, unseen, chartSum, perfectSum);
    chart.deals = totalWeight;
    chart.classes = static_cast<int64_t>(deals.size());
    chart.chartReturn = exactRate(chartSum, common * totalWeight);
    chart.perfectReturn = exactRate(perfectSum, common * totalWeight);
    chart.threads = threads;
    chart.seconds = std::chrono::duration<double>(clock::now() - start).count();
    return chart;
}

// ---- reports ----------------------------------------------------------------------------

namespace {

std::string jsonString(const std::string& s) {
    std::string out = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

// The shortest text that reads back as the same double, as the analysis reports write it.
std::string number(double v) {
    char text[32];
    const auto end = std::to_chars(text, text + sizeof text, v).ptr;
    return std::string(text, end);
}

const char* kindName(HoldKind kind) {
    constexpr const char* kNames[] = {
        "draw-five", "made",   "four-of-a-kind", "three-of-a-kind", "two-pair",
        "pair",      "royal",  "straight-flush", "flush",           "high-cards",
        "straight",  "single", "other",          "wilds-alone"};
    return kNames[static_cast<int>(kind)];
}

std::string patternJson(const machines::Machine& m, const StrategyRule& rule) {
    const HoldPattern& p = rule.patterns.front();
    std::string s = eng::format("{\"kind\":\"%s\",\"wilds\":%d,\"cards\":%d", kindName(p.kind),
                                p.wilds, p.cards);
    // The high-card counts the rule takes, in its order.
    auto highs = [&] {
        std::string list = ",\"high\":[";
        for (std::size_t i = 0; i < rule.patterns.size(); ++i)
            list += eng::format("%s%d", i ? "," : "", rule.patterns[i].high);
        return list + "]";
    };
    switch (p.kind) {
        case HoldKind::StraightFlushDraw:
        case HoldKind::StraightDraw:
            s += eng::format(",\"gaps\":%d", p.gaps) + highs();
            break;
        case HoldKind::FlushDraw:
        case HoldKind::Other:
            s += highs();
            break;
        case HoldKind::Pair:
            s += eng::format(",\"rankClass\":%d,\"pays\":%s,\"others\":%d", p.group / 2,
                             p.group % 2 ? "true" : "false", p.extra);
            break;
        case HoldKind::Trips:
            s += eng::format(",\"rankClass\":%d,\"kicker\":%s", p.group,
                             p.extra ? (p.kicker ? "\"pays-more\"" : "\"other\"") : "null");
            break;
        case HoldKind::FourOfAKind:
            s += eng::format(",\"rankClass\":%d", p.group);
            break;
        default:
            break;
    }
    if (p.penalty >= 0) s += eng::format(",\"penalty\":%d", p.penalty);
    if (p.kind == HoldKind::Made) {
        s += ",\"hands\":[";
        for (std::size_t i = 0; i < rule.patterns.size(); ++i) {
            const int row = rule.patterns[i].row;
            (s += i ? "," : "") += jsonString(row >= 0 ? m.hands[row].name : "nothing");
        }
        s += "]";
    }
    if (p.ranks) {
        s += ",\"ranks\":[";
        for (std::size_t i = 0; i < rule.patterns.size(); ++i)
            (s += i ? "," : "") += jsonString(rankText(rule.patterns[i].ranks));
        s += "]";
    }
    return s + "}";
}

// The rule's patterns as HoldPattern codes, in the chart's order: what a reader of the JSON
// needs to match hands as the chart does.
std::string codesJson(const StrategyRule& rule) {
    std::string s = "[";
    for (std::size_t i = 0; i < rule.patterns.size(); ++i)
        s += eng::format("%s%llu", i ? "," : "",
                         static_cast<unsigned long long>(rule.patterns[i].code()));
    return s + "]";
}

}  // namespace

std::string strategyJson(const StrategyChart& chart) {
    const machines::Machine& m = *chart.machine;
    std::string s =
        eng::format("{\"game\":\"%s\",\"gametype\":%d,\"paytable\":[", m.id, m.gametype);
    for (std::size_t i = 0; i < chart.paytable.size(); ++i)
        s += eng::format("%s%d", i ? "," : "", chart.paytable[i]);
    s += "],\"perfect_return\":" + number(chart.perfectReturn) +
         ",\"chart_return\":" + number(chart.chartReturn) +
         ",\"perfect_percent\":" + number(chart.perfectReturn * 100) +
         ",\"chart_percent\":" + number(chart.chartReturn * 100) + ",\"rules\":[";
    for (std::size_t i = 0; i < chart.rules.size(); ++i)
        s += eng::format("%s{\"rule\":%d,\"words\":", i ? "," : "", static_cast<int>(i) + 1) +
             jsonString(chart.rules[i].words) + ",\"pattern\":" + patternJson(m, chart.rules[i]) +
             ",\"codes\":" + codesJson(chart.rules[i]) + "}";
    s += eng::format("],\"deals\":%lld,\"classes\":%lld,\"threads\":%d,\"seconds\":",
                     static_cast<long long>(chart.deals), static_cast<long long>(chart.classes),
                     chart.threads) +
         number(chart.seconds) + "}";
    return s;
}

bool readStrategyJson(const std::string& text, StrategyChart& chart, std::string& error) {
    rapidjson::Document d;
    d.Parse<rapidjson::kParseFullPrecisionFlag>(text.c_str(), text.size());
    if (d.HasParseError() || !d.IsObject()) {
        error = "not a JSON object";
        return false;
    }
    auto member = [&](const rapidjson::Value& o, const char* key) -> const rapidjson::Value* {
        const auto at = o.FindMember(key);
        return at == o.MemberEnd() ? nullptr : &at->value;
    };
    auto fail = [&](const std::string& what) {
        error = what;
        return false;
    };
    const rapidjson::Value* game = member(d, "game");
    const machines::Machine* m =
        game && game->IsString() ? machines::machineNamed(game->GetString()) : nullptr;
    if (!m) return fail("\"game\" names no machine");
    StrategyChart read;
    read.machine = m;
    read.reader = &patternReader(*m);
    const rapidjson::Value* pays = member(d, "paytable");
    if (!pays || !pays->IsArray() || pays->Size() != m->hands.size())
        return fail(eng::format("\"paytable\" is not %d pays", static_cast<int>(m->hands.size())));
    for (const auto& pay : pays->GetArray()) {
        if (!pay.IsInt()) return fail("\"paytable\" is not whole numbers");
        read.paytable.push_back(pay.GetInt());
    }
    struct Number {
        const char* key;
        double* value;
    };
    for (const Number& n :
         {Number{"perfect_return", &read.perfectReturn}, Number{"chart_return", &read.chartReturn},
          Number{"seconds", &read.seconds}}) {
        const rapidjson::Value* v = member(d, n.key);
        if (!v || !v->IsNumber()) return fail(eng::format("no number \"%s\"", n.key));
        *n.value = v->GetDouble();
    }
    struct Count {
        const char* key;
        int64_t* value;
    };
    for (const Count& c : {Count{"deals", &read.deals}, Count{"classes", &read.classes}}) {
        const rapidjson::Value* v = member(d, c.key);
        if (!v || !v->IsInt64()) return fail(eng::format("no count \"%s\"", c.key));
        *c.value = v->GetInt64();
    }
    if (const rapidjson::Value* v = member(d, "threads"); v && v->IsInt())
        read.threads = v->GetInt();

    const rapidjson::Value* rules = member(d, "rules");
    if (!rules || !rules->IsArray() || rules->Empty()) return fail("no \"rules\"");
    int place = 0;
    for (const auto& rule : rules->GetArray()) {
        const std::string at = eng::format("rule %d: ", static_cast<int>(read.rules.size()) + 1);
        const rapidjson::Value* words = rule.IsObject() ? member(rule, "words") : nullptr;
        const rapidjson::Value* codes = rule.IsObject() ? member(rule, "codes") : nullptr;
        if (!words || !words->IsString() || words->GetStringLength() == 0)
            return fail(at + "no \"words\"");
        if (!codes || !codes->IsArray() || codes->Empty()) return fail(at + "no \"codes\"");
        StrategyRule r{words->GetString(), {}};
        for (const auto& code : codes->GetArray()) {
            if (!code.IsUint64()) return fail(at + "a code is not a whole number");
            const HoldPattern p = HoldPattern::ofCode(code.GetUint64());
            // A code names one pattern of one family: one of another rule's family is not this
            // rule's.
            if (p.code() != code.GetUint64() || p.kind > HoldKind::WildsAlone ||
                (!r.patterns.empty() &&
                 PatternReader::familyOf(p) != PatternReader::familyOf(r.patterns.front())))
                return fail(at + "a code names no pattern of its rule");
            r.patterns.push_back(p);
            read.ruleOfCode.push_back({p.code(), {static_cast<int>(read.rules.size()), place++}});
        }
        read.rules.push_back(std::move(r));
    }
    std::sort(read.ruleOfCode.begin(), read.ruleOfCode.end());
    for (std::size_t i = 1; i < read.ruleOfCode.size(); ++i)
        if (read.ruleOfCode[i].first == read.ruleOfCode[i - 1].first)
            return fail("a pattern is in two places");
    chart = std::move(read);
    return true;
}

std::string strategyText(const StrategyChart& chart) {
    const machines::Machine& m = *chart.machine;
    std::string paytable;
    for (std::size_t i = 0; i < chart.paytable.size(); ++i)
        paytable += eng::format("%s%s %d", i ? ", " : "", m.hands[i].name, chart.paytable[i]);
    std::string s = eng::format("%s (%s), paytable: %s\n", m.title, m.id, paytable.c_str());
    s += "Hold the first of these the dealt hand has; where a rule lists several, the first "
         "listed. No rule: draw five.\n";
    for (std::size_t i = 0; i < chart.rules.size(); ++i)
        s += eng::format("%3d. %s\n", static_cast<int>(i) + 1, chart.rules[i].words.c_str());
    if (chart.reader->hasHighCards()) s += "High cards: those of the lowest paying pair. ";
    s += "Gaps: the straights the cards could still make, short of the most (an end at the ace "
         "counts as a gap).\n";
    if (std::any_of(chart.rules.begin(), chart.rules.end(),
                    [](const StrategyRule& r) { return r.patterns.front().penalty >= 0; }))
        s += "Penalty cards: those thrown away of the draw's suit or that could fill one of its "
             "straights.\n";
    s += eng::format(
        "Perfect play returns %.4f %%, this chart %.4f %% (%.4f percentage points less), "
        "over all %lld deals.\n",
        chart.perfectReturn * 100, chart.chartReturn * 100,
        (chart.perfectReturn - chart.chartReturn) * 100, static_cast<long long>(chart.deals));
    return s;
}

std::string strategyHandText(const StrategyChart& chart, const std::array<int, 5>& deal,
                             const HoldValues& values) {
    const StrategyChart::Match match = chart.match(deal, values);
    const machines::Wild wild = chart.machine->wild;
    std::string s = match.rule >= 0 ? eng::format("Rule %d: %s\n", match.rule + 1,
                                                  chart.rules[match.rule].words.c_str())
                                    : std::string("No rule: draw five\n");
    s += eng::format("Hold %s: %.4f\n", holdInWords(deal, match.holdMask, wild).c_str(),
                     match.chosen.value());
    s += eng::format("Best: %s: %.4f\n", holdInWords(deal, match.best.holdMask, wild).c_str(),
                     match.best.value());
    return s;
}

std::string strategyHandJson(const StrategyChart& chart, const std::array<int, 5>& deal,
                             const HoldValues& values) {
    const StrategyChart::Match match = chart.match(deal, values);
    const machines::Wild wild = chart.machine->wild;
    return eng::format("{\"rule\":%d,\"words\":", match.rule + 1) +
           jsonString(match.rule >= 0 ? chart.rules[match.rule].words : "Draw five") +
           ",\"hold\":" + jsonString(holdInWords(deal, match.holdMask, wild)) +
           ",\"holdMask\":" + std::to_string(match.holdMask) +
           ",\"value\":" + number(match.chosen.value()) +
           ",\"best\":" + jsonString(holdInWords(deal, match.best.holdMask, wild)) +
           ",\"bestMask\":" + std::to_string(match.best.holdMask) +
           ",\"bestValue\":" + number(match.best.value()) + "}";
}

bool parseHand(const std::string& text, const machines::Machine& m, std::array<int, 5>& deal,
               std::string& error) {
    static const std::string ranks = "23456789TJQKA", suits = "chsd";
    std::vector<int> cards;
    std::size_t at = 0;
    while (at < text.size()) {
        if (text[at] == ' ') {
            ++at;
            continue;
        }
        const std::string card = text.substr(at, 2);
        at += 2;
        const bool apart = at >= text.size() || text[at] == ' ';
        const auto rank = ranks.find(card[0]);
        const auto suit = card.size() == 2 ? suits.find(card[1]) : std::string::npos;
        int index = -1;
        if (card == "Jk" && m.deckCards > kDeckSize)
            index = machines::kJoker;
        else if (rank != std::string::npos && suit != std::string::npos)
            index = static_cast<int>(suit * 13 + rank);
        if (index < 0 || !apart) {
            error = "--hand: \"" + text +
                    "\" is not five cards such as \"As Ks Qs 2d 3c\" (ranks 2-9, T, J, Q, K, A; "
                    "suits c, h, s, d" +
                    (m.deckCards > kDeckSize ? "; Jk the joker)" : ")");
            return false;
        }
        if (std::find(cards.begin(), cards.end(), index) != cards.end()) {
            error = "--hand: " + card + " is dealt twice";
            return false;
        }
        cards.push_back(index);
    }
    if (cards.size() != 5) {
        error = "--hand: five cards, not " + std::to_string(cards.size());
        return false;
    }
    std::copy(cards.begin(), cards.end(), deal.begin());
    return true;
}

}  // namespace analysis
