// Every five-card hand, ranked by the fast ranking (which agrees with determineWin).
#include "game/analysis/rankAll.h"

#include <chrono>

#include "game/analysis/fastRank.h"
#include "game/analysis/report.h"

RankAllTally rankAllHands(int gametype) {
    RankAllTally tally;
    tally.gametype = gametype;
    const int gameType = gametype + 1;
    // Elapsed run time only, so a monotonic clock rather than the game's wall clock.
    const auto start = std::chrono::steady_clock::now();

    // Each loop level adds its card to the value walk and the suit mask once; the innermost
    // level only looks up its shape. Hands are counted by shape and flush, priced at the end.
    const analysis::ValueWalk& walk = analysis::ValueWalk::shared();
    const auto& deck = kDeckTables;
    std::array<std::array<int64_t, 2>, analysis::kValueShapeCount> byShape{};
    for (int a = 0; a < kDeckSize; ++a) {
        const uint16_t sa = walk.next(analysis::ValueWalk::kStart, deck.valueIndex[a]);
        const unsigned ma = 1u << deck.suit[a];
        for (int b = a + 1; b < kDeckSize; ++b) {
            const uint16_t sb = walk.next(sa, deck.valueIndex[b]);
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
                        ++byShape[static_cast<int>(shape)][(me & (me - 1)) == 0];
                    }
                }
            }
        }
    }

    for (int shape = 0; shape < analysis::kValueShapeCount; ++shape) {
        for (int flush = 0; flush < 2; ++flush) {
            const int64_t n = byShape[shape][flush];
            if (n == 0) continue;
            const PayRow& row = analysis::payRowOf(
                analysis::payClassOf(static_cast<analysis::ValueShape>(shape), flush), gameType);
            tally.byStatus[row.status] += n;
            if (row.multiplier > 0) {
                tally.paying += n;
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
