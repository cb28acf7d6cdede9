// What the table needs of a machine beyond the two ranked by kPaytable: which machine a stored
// `gametype` plays, its deck, and its paying hands as one list for every machine (the band and
// the statistics show them). Plain functions over constant data; any thread.
#pragma once

#include <string>
#include <vector>

#include "game/table/machines.h"
#include "game/table/paytable.h"

// The first `gametype` of the later machines, ranked by their own hands.
inline constexpr int kFirstLaterGametype = 2;

// The later machine a stored `gametype` plays; nullptr for the two machines of kPaytable (0, 1)
// and for a value no machine has.
const machines::Machine* laterMachine(int gametype);

// 52, or 53 when the machine's deck has a joker.
int deckCardsOf(int gametype);

// One paying hand of a machine, best first.
struct PaytableLine {
    std::string name;
    int multiplier;
};

// The paying hands of the game type (`gametype` + 1), best first: the later machine's hands,
// or the kPaytable rows that pay on game type 1 or 2.
std::vector<PaytableLine> paytableLines(int gameType);

// The row of paytableLines a kPaytable row stands at; -1 for one that pays nothing.
int lineOfRow(const PayRow& row);
