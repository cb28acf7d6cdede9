// The returns the table's paytable band shows for the later machines are the analysis' own.
#include <gtest/gtest.h>

#include "game/analysis/machineReturn.h"
#include "game/analysis/parallel.h"
#include "game/table/machinePaytable.h"

TEST(laterReturns, TheBandsFiguresAreWhatTheAnalysisCounts) {
    for (const machines::Machine& m : machines::allMachines()) {
        SCOPED_TRACE(m.id);
        if (!laterMachine(m.gametype)) {
            EXPECT_EQ(laterReturn(m.gametype), 0.0);
            continue;
        }
        const auto r =
            analysis::analyzeMachine(analysis::MachineScale::ofMachine(m), analysis::allCores());
        EXPECT_EQ(r.returnRate, laterReturn(m.gametype));
    }
    EXPECT_EQ(laterReturn(6), 0.0);
}
