// Every five-card hand, ranked by the fast ranking (which agrees with determineWin).
#include "game/analysis/rankAll.h"

#include <chrono>

#include "game/analysis/fastRank.h"
#include "game/analysis/machineCounts.h"
#include "game/analysis/machineReturn.h"
#include "game/analysis/report.h"

// Counting and pricing are kept apart: the 2,598,960 hands only raise a counter for their shape
// and flush, and the pay rules are then asked once per non-empty counter instead of once per hand.
RankAllTally rankAllHands(int gametype) {
    RankAllTally tally;
    tally.gametype = gametype;
    // The report numbers the games from 0 and the pay rows from 1, so gametype 0 (any pair) is
    // looked up as game type 1.
    const int gameType = gametype + 1;
    // Elapsed run time only, so a monotonic clock rather than the game's wall clock.
    const auto start = std::chrono::steady_clock::now();

    // Each loop level adds its card to the value walk and the suit mask once; the innermost
    // level only looks up its shape. Hands are counted by shape and flush, priced at the end.
    const analysis::ValueWalk& walk = analysis::ValueWalk::shared();
    const auto& deck = kDeckTables;
    // First index is the value shape; the second is 1 when all five cards share a suit, otherwise
    // 0.
    std::array<std::array<int64_t, 2>, analysis::kValueShapeCount> byShape{};
    // Each loop starts just above the card before it, so a < b < c < d < e and a set of five cards
    // is met once, not in all its 120 orders.
    for (int a = 0; a < kDeckSize; ++a) {
        const uint16_t sa = walk.next(analysis::ValueWalk::kStart, deck.valueIndex[a]);
        const unsigned ma = 1u << deck.suit[a];
        for (int b = a + 1; b < kDeckSize; ++b) {
            const uint16_t sb = walk.next(sa, deck.valueIndex[b]);
            // The shift binds tighter than the OR, so this adds the second card's suit bit to the
            // first card's mask.
            const unsigned mb = ma | 1u << deck.suit[b];
            for (int c = b + 1; c < kDeckSize; ++c) {
                const uint16_t sc = walk.next(sb, deck.valueIndex[c]);
                const unsigned mc = mb | 1u << deck.suit[c];
                for (int d = c + 1; d < kDeckSize; ++d) {
                    const uint16_t sd = walk.next(sc, deck.valueIndex[d]);
                    const unsigned md = mc | 1u << deck.suit[d];
                    for (int e = d + 1; e < kDeckSize; ++e) {
                        const unsigned me = md | 1u << deck.suit[e];
                        const auto shape = walk.shape(walk.next(sd, deck.valueIndex[e]));
                        // Clearing the lowest set bit leaves zero only when one suit is present:
                        // 0100 & 0011 is 0, a flush, while 0101 & 0100 is 0100, two suits. The
                        // mask is never zero here, because five cards have been added.
                        ++byShape[static_cast<int>(shape)][(me & (me - 1)) == 0];
                    }
                }
            }
        }
    }

    for (int shape = 0; shape < analysis::kValueShapeCount; ++shape) {
        for (int flush = 0; flush < 2; ++flush) {
            const int64_t n = byShape[shape][flush];
            // Some pairings cannot be dealt, such as a pair within one suit, so their counters
            // stay at zero and the pay rules are not asked about them.
            if (n == 0) continue;
            const PayRow& row = analysis::payRowOf(
                analysis::payClassOf(static_cast<analysis::ValueShape>(shape), flush), gameType);
            // Several shapes can share a status, so counts are added rather than assigned. Hands
            // that pay nothing are included, which keeps the sum of byStatus equal to hands.
            tally.byStatus[row.status] += n;
            if (row.multiplier > 0) {
                tally.paying += n;
                // The 64-bit count widens the product, so it is not computed in int.
                tally.totalMultiplier += n * row.multiplier;
            }
            tally.hands += n;
        }
    }

    tally.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return tally;
}

std::string rankAllJson(int gametype) {
    const RankAllTally tally = rankAllHands(gametype);
    return analysis::Report()
        .field("gametype", tally.gametype)
        .field("hands", tally.hands)
        .byStatus("counts", tally.byStatus)
        .field("paying", tally.paying)
        .field("totalMultiplier", tally.totalMultiplier)
        .field("seconds", tally.seconds)
        .text();
}

// Unlike the two-game version, this one counts straight into the machine's own hand classes, and
// the deck size comes from the machine, so a deck with a joker goes through the same loops.
MachineRankTally rankAllHands(const machines::Machine& m) {
    MachineRankTally tally;
    // Only the address is kept, so the machine must outlive the tally.
    tally.machine = &m;
    const auto start = std::chrono::steady_clock::now();
    const analysis::MachineCounts& counts = analysis::MachineCounts::of(m);
    std::vector<int64_t> byClass(static_cast<std::size_t>(counts.classCount()), 0);
    const int n = m.deckCards;
    for (int a = 0; a < n; ++a) {
        // State 0 is the empty hand; each add returns the state with one more card, so the outer
        // loops' work is reused by all the hands below them.
        const uint16_t sa = counts.add(0, a);
        // What suitOf returns is ORed in without a shift, so it must already be a mask, unlike the
        // suit numbers in the loops above.
        const unsigned ma = counts.suitOf(a);
        for (int b = a + 1; b < n; ++b) {
            const uint16_t sb = counts.add(sa, b);
            const unsigned mb = ma | counts.suitOf(b);
            for (int c = b + 1; c < n; ++c) {
                const uint16_t sc = counts.add(sb, c);
                const unsigned mc = mb | counts.suitOf(c);
                for (int d = c + 1; d < n; ++d) {
                    const uint16_t sd = counts.add(sc, d);
                    const unsigned md = mc | counts.suitOf(d);
                    for (int e = d + 1; e < n; ++e) {
                        // The fifth card completes both the value state and the suit mask;
                        // together they select a row, and the row gives the class.
                        const uint32_t row =
                            counts.rowIndex(counts.add(sd, e), md | counts.suitOf(e));
                        ++byClass[static_cast<std::size_t>(counts.classOfRow(row))];
                    }
                }
            }
        }
    }
    const machines::Paytable pays = machines::Paytable::defaultOf(m);
    for (std::size_t cls = 0; cls < byClass.size(); ++cls) {
        // Added before the skip below, so the losing class still counts towards the total of
        // hands.
        tally.hands += byClass[cls];
        // The losing class is not a hand of the paytable, so no multiplier is asked for it.
        if (static_cast<int>(cls) == counts.nothingClass()) continue;
        const int multiplier = pays.multiplierOf(static_cast<int>(cls));
        if (multiplier > 0) {
            tally.paying += byClass[cls];
            tally.totalMultiplier += byClass[cls] * multiplier;
        }
    }
    // Moving empties the local vector, so this has to follow the pricing loop that reads it.
    tally.byClass = std::move(byClass);
    tally.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return tally;
}

std::string rankAllJson(const machines::Machine& m) {
    const MachineRankTally tally = rankAllHands(m);
    std::vector<const char*> names;
    for (const machines::MachineHand& hand : m.hands) names.push_back(hand.name);
    // The names must stand in class order, hand rows first and the losing class last, because the
    // report matches names to counts by position alone.
    names.push_back(analysis::nothingName(m));
    return analysis::Report()
        .field("game", m.id)
        .field("gametype", m.gametype)
        .field("hands", tally.hands)
        .named("counts", names, tally.byClass)
        .field("paying", tally.paying)
        .field("totalMultiplier", tally.totalMultiplier)
        .field("seconds", tally.seconds)
        .text();
}
