// Every five-card hand, ranked by the shared ranking core.
#include "game/table/rankAll.h"

#include "engine/RapidJson.h"

#include <chrono>

#include "game/table/cardRanking.h"

RankAllTally rankAllHands(int gametype) {
    RankAllTally tally;
    tally.gametype = gametype;
    const int gameType = gametype + 1;
    // Elapsed run time only, so a monotonic clock rather than the game's wall clock.
    const auto start = std::chrono::steady_clock::now();

    // The deck walked value by value (the four suits of each in turn): hands come out already
    // in value order, so the sort only compares. Each loop level fills its own slot.
    ranking::PlainHand h{};
    auto place = [&h](int slot, int position) {
        const int index = (position % 4) * 13 + position / 4;
        h.values[slot] = ranking::kDeckTables.value[index];
        h.suits[slot] = ranking::kDeckTables.suit[index];
    };
    for (int a = 0; a < kDeckSize; ++a) {
        place(0, a);
        for (int b = a + 1; b < kDeckSize; ++b) {
            place(1, b);
            for (int c = b + 1; c < kDeckSize; ++c) {
                place(2, c);
                for (int d = c + 1; d < kDeckSize; ++d) {
                    place(3, d);
                    for (int e = d + 1; e < kDeckSize; ++e) {
                        place(4, e);
                        const PayRow& row = ranking::rankPlainHand(h, gameType);
                        ++tally.byStatus[row.status];
                        if (row.multiplier > 0) {
                            ++tally.paying;
                            tally.totalMultiplier += row.multiplier;
                        }
                        ++tally.hands;
                    }
                }
            }
        }
    }

    tally.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return tally;
}

std::string rankAllJson(int gametype) {
    const RankAllTally tally = rankAllHands(gametype);

    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    writer.StartObject();
    writer.Key("gametype");
    writer.Int(tally.gametype);
    writer.Key("hands");
    writer.Int64(tally.hands);
    writer.Key("counts");
    writer.StartObject();
    for (Status s = handStatus::RoyalFlush; s >= handStatus::HighCard; --s) {
        writer.Key(statusName(s));
        writer.Int64(tally.byStatus[s]);
    }
    writer.EndObject();
    writer.Key("paying");
    writer.Int64(tally.paying);
    writer.Key("totalMultiplier");
    writer.Int64(tally.totalMultiplier);
    writer.Key("seconds");
    writer.Double(tally.seconds);
    writer.EndObject();
    return buffer.GetString();
}
