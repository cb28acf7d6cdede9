// The statistics' keys per machine.
#include "game/play/machineStats.h"

#include "engine/Log.h"
#include "engine/Settings.h"
#include "game/analysis/machineReturn.h"
#include "game/table/machinePaytable.h"

namespace analysis {

namespace {

// Loads, saves and counts the statistics of one machine, in one of two forms chosen by whether
// laterMachine finds the gametype. If it does not, everything goes through totals, whose counts
// are indexed by status. If it does, count and expected hold one element per paytable line and a
// last one for nothing. load gives those vectors their size, so it comes before countHand, expect
// and rows on such a machine.
struct Scalar {
    const char* format;  // filled with the gametype
    double CoachStats::*member;
};
// load and save both walk this table, so a row added here is stored and read alike. Changing a
// format leaves values saved under the old key unread.
constexpr Scalar kScalars[] = {
    {"coach%dhands", &CoachStats::hands},    {"coach%dstaked", &CoachStats::staked},
    {"coach%dwon", &CoachStats::won},        {"coach%dchosen", &CoachStats::chosenValue},
    {"coach%dbest", &CoachStats::bestValue},
};

struct PerLine {
    const char* format;  // filled with the gametype and the line
    std::vector<double> MachineStats::*member;
};
constexpr PerLine kPerLine[] = {
    {"coach%dcount%d", &MachineStats::count},
    {"coach%dexpected%d", &MachineStats::expected},
};

// countHand and expect drop a status outside this range.
constexpr int kFirstStatus = 1, kLastStatus = 10;

// Practice mode's counts, kept per machine on every machine.
struct PracticeKey {
    const char* format;  // filled with the gametype
    double MachineStats::*member;
};
constexpr PracticeKey kPractice[] = {
    {"coach%dasked", &MachineStats::asked},
    {"coach%dgivenup", &MachineStats::givenUp},
};

// The paying rows and one for nothing.
std::size_t linesOf(int gametype) {
    return paytableLines(gametype + 1).size() + 1;
}

}  // namespace

bool MachineStats::later() const {
    return laterMachine(gametype) != nullptr;
}

MachineStats MachineStats::load(const eng::SettingsStore& store, int gametype) {
    MachineStats s;
    s.gametype = gametype;
    for (const PracticeKey& k : kPractice)
        s.*k.member = store.getDouble(eng::format(k.format, gametype), 0);
    if (!s.later()) {
        s.totals.load(store);
        return s;
    }
    for (const Scalar& k : kScalars)
        s.totals.*k.member = store.getDouble(eng::format(k.format, gametype), 0);
    for (const PerLine& k : kPerLine) {
        auto& values = s.*k.member;
        values.assign(linesOf(gametype), 0);
        for (std::size_t line = 0; line < values.size(); ++line)
            values[line] =
                store.getDouble(eng::format(k.format, gametype, static_cast<int>(line)), 0);
    }
    return s;
}

void MachineStats::save(eng::SettingsStore& store) const {
    eng::SettingsStore::Batch batch(store);
    for (const PracticeKey& k : kPractice)
        store.setDouble(eng::format(k.format, gametype), this->*k.member);
    if (!later()) {
        totals.save(store);
        batch.commit();
        return;
    }
    for (const Scalar& k : kScalars)
        store.setDouble(eng::format(k.format, gametype), totals.*k.member);
    for (const PerLine& k : kPerLine) {
        const auto& values = this->*k.member;
        for (std::size_t line = 0; line < values.size(); ++line)
            store.setDouble(eng::format(k.format, gametype, static_cast<int>(line)), values[line]);
    }
    batch.commit();
}

void MachineStats::countHand(int line, int status) {
    if (!later()) {
        if (status >= kFirstStatus && status <= kLastStatus) totals.count[status] += 1;
        return;
    }
    // A negative line goes to the last element: with 9 paying lines there are 10 elements and -1
    // lands at index 9. On an empty vector size() - 1 wraps to the largest size_t, so the test
    // below drops the hand.
    const std::size_t at = line >= 0 ? static_cast<std::size_t>(line) : count.size() - 1;
    if (at < count.size()) count[at] += 1;
}

void MachineStats::expect(int line, int status, double chance) {
    if (!later()) {
        if (status >= kFirstStatus && status <= kLastStatus) totals.expected[status] += chance;
        return;
    }
    // The same index rule as in countHand, so that count[i] and expected[i] speak of the same row.
    const std::size_t at = line >= 0 ? static_cast<std::size_t>(line) : expected.size() - 1;
    if (at < expected.size()) expected[at] += chance;
}

std::vector<MachineStats::Row> MachineStats::rows() const {
    std::vector<Row> out;
    if (!later()) {
        for (int status = kLastStatus; status >= kFirstStatus; --status)
            out.push_back({statusName(status), totals.count[status], totals.expected[status]});
        return out;
    }
    // The index is not checked against count and expected, so both need the size load gives them;
    // back() on an empty vector is undefined.
    const std::vector<PaytableLine> lines = paytableLines(gametype + 1);
    for (std::size_t i = 0; i < lines.size(); ++i)
        out.push_back({lines[i].name, count[i], expected[i]});
    // Named as the analysis' reports name it: pairs that pay nothing are in it too.
    out.push_back({nothingName(*laterMachine(gametype)), count.back(), expected.back()});
    return out;
}

}  // namespace analysis
