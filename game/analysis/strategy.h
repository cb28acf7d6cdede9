// A strategy chart made from the exact hold values: an ordered list of kinds of hold in the
// words players use ("Four to a royal flush", "A low pair", "Unsuited high cards: KQJ"). The
// first rule a dealt hand has says what to hold; a hand no rule matches draws five. The chart
// is found over every deal of the machine (folded by suits, as the return is), and both its
// return and the return of perfect play are exact sums.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "game/analysis/holdValues.h"
#include "game/analysis/machineCounts.h"
#include "game/table/machines.h"

namespace analysis {

// What a hold keeps, as a chart says it. Wild cards (deuces, the joker) are counted apart and
// the rest, the natural cards, are described without them.
enum class HoldKind : uint8_t {
    DrawFive,
    Made,         // all five held: row is the hand row they make, -1 none
    FourOfAKind,  // the four alone
    Trips,        // three of a kind, with `extra` cards beside (a kicker: `kicker` its class)
    TwoPair,
    Pair,       // `group` its rank class; `extra` other cards beside it
    RoyalDraw,  // `cards` to a royal flush; `ranks` named when two or three
    StraightFlushDraw,
    FlushDraw,
    HighCards,     // unsuited high cards, `ranks` named
    StraightDraw,  // unsuited, `gaps` 0 outside
    Single,        // one card: `ranks` named when it is a high card
    Other,         // cards that make none of the above
    WildsAlone,    // only the wild cards
};

struct HoldPattern {
    HoldKind kind = HoldKind::DrawFive;
    int wilds = 0;     // wild cards held
    int cards = 0;     // natural cards held
    int gaps = 0;      // straights: the straights the cards miss from the most they could be in
    int high = 0;      // high cards among the natural cards (the ranks the lowest paying pair has)
    int group = 0;     // pairs, trips, fours: the rank class
    int kicker = 0;    // trips with a kicker: 1 when the kicker is one a four pays more with
    int extra = 0;     // cards held beside a pair or trips
    int row = -1;      // Made: the hand row
    int penalty = -1;  // draws: the cards thrown away that could have helped; -1 not counted
    uint16_t ranks = 0;  // named ranks, bit v for value index v (0 the deuce, 12 the ace)

    uint64_t code() const;
    static HoldPattern ofCode(uint64_t code);
    bool operator==(const HoldPattern& o) const { return code() == o.code(); }
};

// What the chart needs of a machine: its wild cards, its high cards, its pairs' rank classes.
class PatternReader {
  public:
    explicit PatternReader(const machines::Machine& m);
    const machines::Machine& machine() const { return machine_; }
    HoldPattern patternOf(const std::array<int, 5>& deal, int holdMask) const;
    // The hold keeps every wild card dealt (a chart never throws one away).
    bool keepsTheWilds(const std::array<int, 5>& deal, int holdMask) const;
    // A rule in words: "Three to a royal flush: AKQ, KQJ" for patterns that differ in ranks.
    std::string words(const std::vector<HoldPattern>& same) const;
    // Whether the machine has high cards: the ranks of its lowest paying pair, when some pairs
    // pay nothing.
    bool hasHighCards() const { return highFrom_ >= 0; }
    // The pattern without its named ranks, high-card and penalty counts (or made hand): rules
    // that differ only there are joined.
    static uint64_t familyOf(const HoldPattern& p);

  private:
    std::string groupWords(const HoldPattern& p) const;
    bool isWild(int deckIndex) const { return machines::isWild(machine_, deckIndex); }

    const machines::Machine& machine_;
    int highFrom_ = -1;                // value index of the lowest high card; -1 none
    int pairFrom_ = 99;                // lowest paying pair's value index; 99 none pays
    std::array<uint8_t, 13> group_{};  // rank class of fours by value
    std::array<uint16_t, 13> groupRanks_{};
    std::array<uint16_t, 13> kickers_{};  // by rank class: kickers a four pays more with
};

struct StrategyRule {
    std::string words;
    std::vector<HoldPattern> patterns;  // one, or several differing only in ranks or counts
};

class StrategyChart {
  public:
    const machines::Machine* machine = nullptr;
    std::vector<int> paytable;
    std::vector<StrategyRule> rules;
    // Expected credits back per credit bet, exact sums over every deal divided once.
    double perfectReturn = 0;
    double chartReturn = 0;
    int64_t deals = 0;
    int64_t classes = 0;
    int threads = 1;
    double seconds = 0;

    // The rule a dealt hand takes, with its hold and the best hold: cheap (32 patterns over
    // values the caller has), so a table can ask it at every deal.
    struct Match {
        int rule = -1;  // -1: no rule matches, draw five
        int holdMask = 0;
        HoldValue chosen;
        HoldValue best;
    };
    Match match(const std::array<int, 5>& deal, const HoldValues& values) const;
    // The rule whose words fit the hold of the dealt hand (the rule that gives it, when no
    // rule above matches the hand); -1 when none does.
    int ruleOf(const std::array<int, 5>& deal, int holdMask) const;

    // Filled by makeStrategy: each pattern code's rule and place in the order, by code.
    std::vector<std::pair<uint64_t, std::array<int, 2>>> ruleOfCode;
    // A pattern code's rule and place; nullptr when the chart has no such pattern.
    const std::array<int, 2>* placeOfCode(uint64_t code) const;
    const PatternReader* reader = nullptr;
};

// The chart of a paytable: every folded deal's holds by pattern, the patterns ordered by their
// value where they are best, then each moved to the place that loses least over every deal,
// and the fewest kept that stay within the exact return's reach (at most maxRules rules).
StrategyChart makeStrategy(const MachineScale& scale, int threads, int maxRules = 50);

// The reader of a machine, kept for the process.
const PatternReader& patternReader(const machines::Machine& m);

// {"game":..,"gametype":..,"paytable":[..],"perfect_return":R,"chart_return":R,
//  "perfect_percent":P,"chart_percent":P,"rules":[{"rule":1,"words":"..","pattern":{..}},..],
//  "deals":N,"classes":N,"threads":N,"seconds":S}
//  Each rule also has "codes": its patterns' HoldPattern codes, in the chart's order.
std::string strategyJson(const StrategyChart& chart);
// The chart strategyJson wrote, read back: the same rules, words and returns, and the same
// answers from match and ruleOf. False with a one-line message when the text is no such chart.
bool readStrategyJson(const std::string& text, StrategyChart& chart, std::string& error);
// The chart as a player reads it: machine, paytable, numbered rules, both returns.
std::string strategyText(const StrategyChart& chart);
// What the chart says of one dealt hand: the rule, its hold and the best hold, with values.
std::string strategyHandText(const StrategyChart& chart, const std::array<int, 5>& deal,
                             const HoldValues& values);

// {"rule":N,"words":"..","hold":"..","value":V,"best":"..","bestValue":V}; rule 0: none, draw five.
std::string strategyHandJson(const StrategyChart& chart, const std::array<int, 5>& deal,
                             const HoldValues& values);

// Five cards as "As Ks Qs 2d 3c" (rank 2-9, T, J, Q, K, A; suit c, h, s, d; "Jk" the joker
// where the machine has one) into deck indexes; false with a message for anything else.
bool parseHand(const std::string& text, const machines::Machine& m, std::array<int, 5>& deal,
               std::string& error);

}  // namespace analysis
