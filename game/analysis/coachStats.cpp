// The statistics' keys as one table of member pointers, walked by load and save.
#include "game/analysis/coachStats.h"

#include "engine/Log.h"
#include "engine/Settings.h"

namespace analysis {

namespace {

// Ties a settings key to the member it holds. load and save walk the same rows, so one new row
// here makes a member both read and written.
struct Scalar {
    const char* key;
    double CoachStats::*member;
};
constexpr Scalar kScalars[] = {
    {"coachhands", &CoachStats::hands},    {"coachstaked", &CoachStats::staked},
    {"coachwon", &CoachStats::won},        {"coachchosen", &CoachStats::chosenValue},
    {"coachbest", &CoachStats::bestValue},
};

// The same for an array member: status 3 with "coachcount%d" uses the key "coachcount3" and
// element 3.
struct PerStatus {
    const char* format;  // filled with the status 1 to 10
    std::array<double, 11> CoachStats::*member;
};
constexpr PerStatus kPerStatus[] = {
    {"coachcount%d", &CoachStats::count},
    {"coachexpected%d", &CoachStats::expected},
};

constexpr int kFirstStatus = 1, kLastStatus = 10;
const char* const kAdviceKey = "coach";
const char* const kPaytableKey = "coachpaytable";
const char* const kPracticeKey = "coachpractice";

}  // namespace

// A missing key reads as 0, so loading from an empty store also clears what the members held,
// apart from element 0.
void CoachStats::load(const eng::SettingsStore& store) {
    for (const Scalar& s : kScalars) this->*s.member = store.getDouble(s.key, 0);
    for (const PerStatus& p : kPerStatus)
        for (int status = kFirstStatus; status <= kLastStatus; ++status)
            (this->*p.member)[status] = store.getDouble(eng::format(p.format, status), 0);
}

void CoachStats::save(eng::SettingsStore& store) const {
    // Groups the 25 writes: five scalars and two arrays of ten statuses.
    eng::SettingsStore::Batch batch(store);
    for (const Scalar& s : kScalars) store.setDouble(s.key, this->*s.member);
    for (const PerStatus& p : kPerStatus)
        for (int status = kFirstStatus; status <= kLastStatus; ++status)
            store.setDouble(eng::format(p.format, status), (this->*p.member)[status]);
    batch.commit();
}

bool adviceOn(const eng::SettingsStore& store) {
    return store.getBool(kAdviceKey, false);
}

void setAdviceOn(eng::SettingsStore& store, bool on) {
    store.setBool(kAdviceKey, on);
}

bool paytableShown(const eng::SettingsStore& store) {
    return store.getBool(kPaytableKey, true);
}

void setPaytableShown(eng::SettingsStore& store, bool shown) {
    store.setBool(kPaytableKey, shown);
}

bool practiceOn(const eng::SettingsStore& store) {
    return store.getBool(kPracticeKey, false);
}

void setPracticeOn(eng::SettingsStore& store, bool on) {
    store.setBool(kPracticeKey, on);
}

}  // namespace analysis
