// The machines as the table plays them.
#include "game/table/machinePaytable.h"

// Chooses between the two rankings: a gametype from 2 up is looked up among the machines, while 0
// and 1 give nullptr although machineOf knows them too.
const machines::Machine* laterMachine(int gametype) {
    return gametype < kFirstLaterGametype ? nullptr : machines::machineOf(gametype);
}

int deckCardsOf(int gametype) {
    const machines::Machine* m = laterMachine(gametype);
    return m ? m->deckCards : kDeckSize;
}

std::vector<PaytableLine> paytableLines(int gameType) {
    std::vector<PaytableLine> out;
    // The argument is one above the stored gametype, so game type 3 asks for machine 2.
    if (const machines::Machine* m = laterMachine(gameType - 1)) {
        for (const machines::MachineHand& h : m->hands) out.push_back({h.name, h.multiplier});
        return out;
    }
    for (const PayRow& row : kPaytable)
        if (row.multiplier > 0 && (row.gameType == 0 || row.gameType == gameType))
            out.push_back({row.name, row.multiplier});
    return out;
}

int lineOfRow(const PayRow& row) {
    return row.multiplier > 0 ? handStatus::RoyalFlush - row.status : -1;
}
