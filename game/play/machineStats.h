// The coach's statistics of the machine being played. The two first machines share the keys
// they have always had (CoachStats, counted by status); each later machine keeps its own under
// "coach<gametype>...", one count per paying hand and one for the hands that pay nothing, so a
// store written before the later machines existed reads unchanged. Plain values; the owner
// loads and saves them.
#pragma once

#include <string>
#include <vector>

#include "game/analysis/coachStats.h"

namespace eng {
class SettingsStore;
}

namespace analysis {

struct MachineStats {
    int gametype = 0;
    // Hands, stakes, wins and hold values; on the first two machines also the counts by status.
    CoachStats totals;
    // A later machine: per row of paytableLines, then the hands that pay nothing.
    std::vector<double> count, expected;
    // Practice mode on this machine: the questions asked before a draw, and the credits given
    // up by drawing anyway (every machine under "coach<gametype>asked" and
    // "coach<gametype>givenup"; a store without them reads 0).
    double asked = 0;
    double givenUp = 0;

    // The machine's statistics as stored.
    static MachineStats load(const eng::SettingsStore& store, int gametype);
    // Every key of the machine; inside a batch of the caller's when it has one.
    void save(eng::SettingsStore& store) const;

    bool later() const;
    // Counts a final hand: its paying row (-1 none) and, on the first two machines, its status.
    void countHand(int line, int status);
    // Adds the chance of a final hand of perfect play: by line on a later machine (-1 none),
    // by status on the first two.
    void expect(int line, int status, double chance);

    // What the statistics dialog lists, best hand first, the hands that pay nothing last.
    struct Row {
        std::string name;
        double seen;
        double expected;
    };
    std::vector<Row> rows() const;
};

}  // namespace analysis
