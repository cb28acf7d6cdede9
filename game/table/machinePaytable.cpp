// The machines as the table plays them.
#include "game/table/machinePaytable.h"

#include <iterator>

const machines::Machine* laterMachine(int gametype) {
    return gametype < kFirstLaterGametype ? nullptr : machines::machineOf(gametype);
}

int deckCardsOf(int gametype) {
    const machines::Machine* m = laterMachine(gametype);
    return m ? m->deckCards : kDeckSize;
}

double laterReturn(int gametype) {
    // Bonus Poker, Double Double Bonus, Deuces Wild, Joker Poker.
    constexpr double kReturns[] = {0.9916597318723351, 0.9898078348694812, 1.0076196120393502,
                                   1.0064629663458813};
    const int i = gametype - kFirstLaterGametype;
    return laterMachine(gametype) && i < static_cast<int>(std::size(kReturns)) ? kReturns[i] : 0.0;
}

std::vector<PaytableLine> paytableLines(int gameType) {
    std::vector<PaytableLine> out;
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
