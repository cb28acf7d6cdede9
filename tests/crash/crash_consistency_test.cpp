// Crash consistency of play: the headless game plays scripted hands with fed cards on one data
// folder and is killed (SIGKILL) at random moments, hundreds of times, dealing one hand at a
// time and then three at once. After every kill the store must open, `games` must never go back,
// the credits must equal what the fed cards paid (less the stake of a deal in flight, which is
// stored with it) and every unlocked target's bonus must be paid exactly once. The next run
// finishes the interrupted deal first, so the end credits are those of the same game unkilled.
// Double-up rounds are killed the same way: the credits and its statistics move by whole rounds
// only, and a round left awaiting its pick comes back and is settled as it would have been.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/Log.h"
#include "engine/Settings.h"
#include "game/achievements/AchievementLayer.h"
#include "game/play/HandPlay.h"
#include "support/Sanitized.h"
#include "support/TestSupport.h"
#include "table/tableTestSupport.h"

extern char** environ;

namespace {

double storedCredits(const std::string& path) {
    return eng::SettingsStore(path).getDouble("score", -1);
}

using testsupport::kSanitized;

constexpr int kMinKills = 40;

// Hands dealt at once, and deals per run: fewer hands than the table needs before its bonus
// chooser or gift box stands in the way (ten hands, or a gift check after five). Each variant
// is bounded by count and by time, whichever comes first.
struct Variant {
    int hands;
    int dealsPerRun;
    int maxKills;
    std::chrono::seconds timeBudget;
};
const Variant kOneHand{1, 4, kSanitized ? 120 : 400, std::chrono::seconds(kSanitized ? 30 : 45)};
const Variant kThreeHands{3, 1, kSanitized ? 80 : 250, std::chrono::seconds(kSanitized ? 20 : 30)};

constexpr int kBet = 10;
constexpr double kStartCredits = 1000;
constexpr double kStartGames = 480;  // 20 hands before the 500-hands target unlocks

// Every deal is the same losing cards, and every hand of it draws to one of these, none sharing
// a card with the deal, so the deal never collides with the hand before it.
const char* const kDeal = "3h 6d 7s 8h Qd";
const char* const kDrawn[] = {
    "Ts Js Qs Ks As",  // Royal Flush: its target unlocks at once
    "4c 4h 9s 9d Ac",  // Two PAIR
    "2c 7d 9h Js 4c",  // High Card
    "2c 5c 9c Jc Kc",  // Flush
    "Jc Jh 2s 5d 8c",  // PAIR
};

// The game's own paytable and targets, counted the way the game must count them.
struct Model {
    std::map<int, eng::RefPtr<target>> targets;
    double credits = kStartCredits;
    double games = kStartGames;
    int hands = 1;
    int deals = 0;

    explicit Model(int handsPerDeal = 1) : hands(handsPerDeal) {
        auto list = AchievementLayer::getDefaultTargets();
        for (std::size_t i = 0; i < list->count(); ++i) {
            eng::RefPtr<target> t(dynamic_cast<target*>(list->at(i).get()));
            targets[t->id] = t;
        }
        targets[1]->scr = static_cast<int>(kStartGames);
    }

    static const PayRow& rowOf(int dealIndex) {
        recordingRules rules;
        rules.initDeck();
        rules.deal(kDrawn[dealIndex % std::size(kDrawn)]);
        return *rules.rankCurrentHand({kAnyPairGame, kBet, false, 0}).row;
    }

    void advance(int id) {
        auto it = targets.find(id);
        if (it == targets.end() || it->second->isachieved) return;
        target& t = *it->second;
        t.scr += 1;
        if (t.scr == t.target) {
            t.isachieved = true;
            credits += t.bonus;
        }
    }

    // One more completed deal: every hand drew the same cards, each paid and counted.
    void completeDeal() {
        const PayRow& row = rowOf(deals);
        for (int h = 0; h < hands; ++h) {
            credits += kBet * row.multiplier - kBet;
            if (row.achievement) advance(row.achievement);
            advance(1);
        }
        games += hands;
        deals += 1;
    }
};

struct Child {
    pid_t pid = -1;
    int in = -1;   // the game's standard input
    int out = -1;  // its answers
};

Child spawnGame(const std::string& dataDir, const std::string& start = "table") {
    int toChild[2], fromChild[2];
    Child c;
    if (::pipe2(toChild, O_CLOEXEC) != 0 || ::pipe2(fromChild, O_CLOEXEC) != 0) return c;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, toChild[0], 0);
    posix_spawn_file_actions_adddup2(&actions, fromChild[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const std::string game = ZENDREL_GAME;
    std::vector<std::string> args = {game,    "--headless", "--no-host", "--data",
                                     dataDir, "--start",    start,       "--stdin"};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    if (posix_spawn(&c.pid, game.c_str(), &actions, nullptr, argv.data(), environ) != 0) c.pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(toChild[0]);
    ::close(fromChild[1]);
    c.in = toChild[1];
    c.out = fromChild[0];
    return c;
}

// The commands of the next deals, fed the cards of deal `first` on: the deal, then the same
// draw for each hand.
std::string scriptFrom(int first, int deals, int hands) {
    std::ostringstream s;
    for (int d = first; d < first + deals; ++d) {
        s << "random";
        for (int i : deckIndexesOf(kDeal)) s << ' ' << i;
        for (int h = 0; h < hands; ++h) {
            for (int i : deckIndexesOf(kDrawn[d % std::size(kDrawn)])) s << ' ' << i;
        }
        // Two unlocks in one hand stand two popups over the table.
        s << "\ntap image=deal.png\nstep 2\ntap image=deal.png\nstep 2\n"
             "tap image=closebutton.png\nstep 0.5\ntap image=closebutton.png\nstep 0.5\n";
    }
    return s.str();
}

// What a run does first with a deal a kill interrupted: the table shows it in Holding and the
// deal button draws it, or it was drawing and the table draws it again as it opens. Then the
// popups of its unlocks close.
std::string finishScript(bool drawing) {
    return std::string(drawing ? "step 2\n" : "tap image=deal.png\nstep 2\n") +
           "tap image=closebutton.png\nstep 0.5\ntap image=closebutton.png\nstep 0.5\n";
}
int finishLines(bool drawing) {
    return drawing ? 5 : 6;
}

// Answers per hand, and which of them (counted from 1) says the deal or the end has happened.
constexpr int kLinesPerHand = 9;
constexpr int kDealAnswer = 2;
constexpr int kEndAnswer = 5;

int dealsPast(int answered, int line, int dealsPerRun) {
    int n = 0;
    while (answered >= n * kLinesPerHand + line) ++n;
    return std::min(n, dealsPerRun);
}

// Reads answer lines until `lines` have come, the game ends or the deadline passes.
int readAnswers(int fd, int lines, std::chrono::milliseconds wait, std::string* text = nullptr) {
    int seen = 0;
    const auto deadline = std::chrono::steady_clock::now() + wait;
    char buf[4096];
    while (seen < lines) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) break;
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n <= 0) break;
        for (ssize_t i = 0; i < n; ++i) seen += buf[i] == '\n';
        if (text) text->append(buf, static_cast<std::size_t>(n));
    }
    return seen;
}

// Ends the game; the answers it wrote before it died are still in the pipe, and are counted.
int finish(Child& c, bool kill, int answered) {
    if (kill) ::kill(c.pid, SIGKILL);
    ::close(c.in);
    int status = 0;
    ::waitpid(c.pid, &status, 0);
    answered += readAnswers(c.out, 1 << 20, std::chrono::seconds(5));
    ::close(c.out);
    return answered;
}

class CrashTest : public ::testing::Test {
  protected:
    void SetUp() override {
        eng::setLogQuiet(true);
        eng::SettingsStore seed(dbPath());
        ASSERT_TRUE(seed.ok());
        seed.setDouble("score", kStartCredits);
        seed.setDouble("games", kStartGames);
        seed.setInt("bet", kBet);
        seed.setBool("sidegame", false);
        seed.setInt("gametype", 0);
        seed.setInt("theme", 0);
        const Model fresh;
        seed.setString("target1", AchievementLayer::encodeTarget(fresh.targets.at(1).get())->str());
    }
    void TearDown() override { eng::setLogQuiet(false); }

    std::string dbPath() const { return dir.file("settings.db"); }

    // What a restarted game finds: the store must open and be the one we made.
    // answered: how many of this run's commands had answered before it ended; resumed: the run
    // began by finishing an interrupted deal, whose commands took the first prefixLines.
    // Returns through inFlight whether a deal stands interrupted now.
    void checkStore(const Variant& v, Model& model, double& lastGames, int answered, bool resumed,
                    int prefixLines, std::optional<StoredHand>& inFlight) {
        eng::SettingsStore store(dbPath());
        ASSERT_TRUE(store.ok()) << "the store does not open";
        for (const auto& e : std::filesystem::directory_iterator(dir.path()))
            ASSERT_EQ(e.path().filename().string().find("damaged"), std::string::npos)
                << "the store was moved aside";
        const double games = store.getDouble("games", -1);
        const double credits = store.getDouble("score", -1);
        ASSERT_GE(games, lastGames) << "games went back";
        const double handsDone = games - lastGames;
        ASSERT_EQ(std::fmod(handsDone, v.hands), 0) << "a deal's hands were stored apart";
        const int completed = static_cast<int>(handsDone) / v.hands;
        const int scripted = std::max(0, answered - prefixLines);
        const bool resumeDone = resumed && answered >= prefixLines;
        const int dealt = dealsPast(scripted, kDealAnswer, v.dealsPerRun) + (resumed ? 1 : 0);
        ASSERT_GE(completed, dealsPast(scripted, kEndAnswer, v.dealsPerRun) + (resumeDone ? 1 : 0))
            << "an ended deal was not stored";
        ASSERT_LE(completed, dealt);
        while (model.games < games) model.completeDeal();
        lastGames = games;

        inFlight = StoredHand::fromText(store.getString("handinplay", ""));
        ASSERT_EQ(inFlight.has_value(), !store.getString("handinplay", "").empty())
            << "the hand in flight cannot be read";
        const double stake = inFlight ? kBet * v.hands : 0;
        ASSERT_EQ(credits, model.credits - stake)
            << "credits " << credits << " after " << games << " hands; expected " << model.credits
            << (inFlight ? " less the stake of the deal in flight" : "");
        if (inFlight) {
            EXPECT_EQ(inFlight->hands, v.hands);
            EXPECT_EQ(inFlight->bet, kBet);
            const auto want = deckIndexesOf(kDeal);
            EXPECT_TRUE(std::equal(want.begin(), want.end(), inFlight->cards.begin()))
                << "the interrupted deal's cards";
        }

        for (const auto& [id, want] : model.targets) {
            const std::string text = store.getString(eng::format("target%d", id), "");
            if (text.empty()) {
                ASSERT_EQ(want->scr, 0) << "target " << id << " lost its count";
                continue;
            }
            auto got = AchievementLayer::decodeTarget(text);
            ASSERT_EQ(got->scr, want->scr) << "target " << id;
            ASSERT_EQ(got->isachieved, want->isachieved) << "target " << id;
        }
    }

    void killAtRandomMoments(const Variant& v) {
        {
            eng::SettingsStore seed(dbPath());
            seed.setInt("hands", v.hands);
        }
        std::random_device device;
        const unsigned seed =
            std::getenv("ZENDREL_CRASH_SEED")
                ? static_cast<unsigned>(std::atol(std::getenv("ZENDREL_CRASH_SEED")))
                : device();
        RecordProperty("seed", std::to_string(seed));
        SCOPED_TRACE("ZENDREL_CRASH_SEED=" + std::to_string(seed));
        std::mt19937 rng(seed);

        Model model(v.hands);
        int kills = 0, resumes = 0;
        double lastGames = kStartGames;
        std::optional<StoredHand> inFlight;
        const int runLines = v.dealsPerRun * kLinesPerHand;
        // A run finishes the deal a kill interrupted, then plays the deals after it.
        auto scriptOfRun = [&](int& prefixLines) {
            prefixLines = inFlight ? finishLines(inFlight->drawing) : 0;
            const int first = model.deals + (inFlight ? 1 : 0);
            return (inFlight ? finishScript(inFlight->drawing) : std::string()) +
                   scriptFrom(first, v.dealsPerRun, v.hands);
        };
        const auto start = std::chrono::steady_clock::now();
        while (kills < v.maxKills && std::chrono::steady_clock::now() - start < v.timeBudget) {
            Child c = spawnGame(dir.path());
            ASSERT_GT(c.pid, 0) << "cannot start " << ZENDREL_GAME;
            int prefixLines = 0;
            const bool resumed = inFlight.has_value();
            resumes += resumed;
            const std::string script = scriptOfRun(prefixLines);
            ASSERT_EQ(::write(c.in, script.data(), script.size()),
                      static_cast<ssize_t>(script.size()));
            // Somewhere in the script: after a number of answers, then a little later still.
            const int lines =
                std::uniform_int_distribution<int>(0, prefixLines + runLines - 1)(rng);
            const int read = readAnswers(c.out, lines, std::chrono::seconds(5));
            std::this_thread::sleep_for(
                std::chrono::microseconds(std::uniform_int_distribution<int>(0, 1500)(rng)));
            const int answered = finish(c, true, read);
            ++kills;
            checkStore(v, model, lastGames, answered, resumed, prefixLines, inFlight);
            if (HasFatalFailure()) return;
        }

        // A last run finishes what was cut off, plays its deals to the end and quits: the
        // credits are those of the same deals played without a kill.
        Child c = spawnGame(dir.path());
        int prefixLines = 0;
        const bool resumed = inFlight.has_value();
        const std::string script = scriptOfRun(prefixLines) + "quit\n";
        ASSERT_EQ(::write(c.in, script.data(), script.size()), static_cast<ssize_t>(script.size()));
        std::string answers;
        const int lines = prefixLines + runLines + 1;
        const int read = readAnswers(c.out, lines, std::chrono::seconds(20), &answers);
        EXPECT_EQ(read, lines);
        const double gamesBefore = lastGames;
        finish(c, false, read);
        checkStore(v, model, lastGames, read, resumed, prefixLines, inFlight);
        EXPECT_FALSE(inFlight.has_value()) << "a deal is still in flight after the last run";
        EXPECT_DOUBLE_EQ(lastGames, gamesBefore + (v.dealsPerRun + (resumed ? 1 : 0)) * v.hands)
            << answers;
        Model unkilled(v.hands);
        while (unkilled.deals < model.deals) unkilled.completeDeal();
        EXPECT_EQ(storedCredits(dbPath()), unkilled.credits)
            << "the end credits differ from the same deals played without a kill";

        EXPECT_GE(kills, kMinKills);
        // The run got far enough to unlock the Royal Flush and the 500-hands targets.
        EXPECT_TRUE(model.targets.at(10)->isachieved);
        EXPECT_TRUE(model.targets.at(1)->isachieved);
        std::printf(
            "crash test, %d hands a deal: %d kills, %.0f hands played, %d interrupted deals "
            "finished at the next run, seed %u\n",
            v.hands, kills, model.games - kStartGames, resumes, seed);
    }

    testing_support::TempDir dir;
};

TEST_F(CrashTest, KillsAtRandomMomentsOfPlayLoseNothingAndPayEachBonusOnce) {
    killAtRandomMoments(kOneHand);
}

// Three hands a deal: the stake of all three is taken at once, and all three are paid and
// counted in the one transaction that ends the deal.
TEST_F(CrashTest, KillsDuringAThreeHandDealKeepItsStakeAndEveryHandsPayTogether) {
    killAtRandomMoments(kThreeHands);
}

// ---- double-up ------------------------------------------------------------------------------

// Each run opens double-up with 100 at stake and plays three rounds: a higher card (200), an
// equal one (200) and a lower one (0). Cards are fed by their place among those left of a fresh
// deck, the dealer's first.
const char* const kRounds[] = {"5h Kc 2d 3s 4c", "9s 9h 2c 3d 4h", "Qd 2s 3c 4d 5h"};
// After 0, 1, 2 or 3 settled rounds of a run: what the credits and the statistics gained.
constexpr double kRunCredits[] = {0, 100, 100, -100};
constexpr double kRunWon[] = {0, 100, 100, 100};
constexpr double kRunLost[] = {0, 0, 0, 200};
constexpr int kDoubleUpLines = 14;

std::string roundValues(const std::string& cards) {
    std::vector<int> drawn;
    std::istringstream in(cards);
    std::string out = "random";
    for (std::string c; in >> c;) {
        const int index = deckIndexOf(c);
        int place = index;
        for (int d : drawn) place -= d < index;
        out += ' ' + std::to_string(place);
        drawn.push_back(index);
    }
    return out + "\n";
}

// The three rounds; with dealt 0 to 2, only until that round is dealt, before its pick.
std::string doubleUpScript(int dealt = 3) {
    const std::string pick = "tap name=doubleUpCard1\nstep 0.1\n";
    std::string script = roundValues(kRounds[0]) + "step 0.5\n";
    for (int r = 1; r <= dealt && r <= 3; ++r) {
        script += pick;
        if (r < 3) script += roundValues(kRounds[r]) + "tap name=doubleUpAgain\nstep 0.1\n";
    }
    return script;
}

struct DoubleUpStore {
    double credits, rounds, won, lost;
};

DoubleUpStore readDoubleUp(const std::string& path) {
    eng::SettingsStore store(path);
    return {store.getDouble("score", -1), store.getDouble("doubleuprounds", 0),
            store.getDouble("doubleupwon", 0), store.getDouble("doubleuplost", 0)};
}

// The rounds a run settled, from the store before and after it; each must have moved the
// credits and the statistics by whole rounds.
int checkRun(const std::string& path, DoubleUpStore& last) {
    const DoubleUpStore now = readDoubleUp(path);
    const double rounds = now.rounds - last.rounds;
    EXPECT_TRUE(rounds >= 0 && rounds <= 3) << rounds << " rounds in one run";
    if (rounds < 0 || rounds > 3) return -1;
    const int r = static_cast<int>(rounds);
    EXPECT_EQ(now.credits - last.credits, kRunCredits[r]) << "after " << r << " rounds";
    EXPECT_EQ(now.won - last.won, kRunWon[r]) << "after " << r << " rounds";
    EXPECT_EQ(now.lost - last.lost, kRunLost[r]) << "after " << r << " rounds";
    EXPECT_EQ(now.credits - kStartCredits, now.won - now.lost);
    last = now;
    return r;
}

// A round a kill left dealt and not picked: the next table shows it again and its pick, the same
// card as the script's, settles it as the run unkilled would have.
constexpr double kRoundStake[] = {100, 200, 200};
constexpr int kRoundDoubles[] = {0, 1, 1};

// Returns false when no round was left in flight.
bool finishStoredRound(const std::string& dataDir, const std::string& path, DoubleUpStore& last) {
    const auto round =
        StoredRound::fromText(eng::SettingsStore(path).getString("doubleupround", ""));
    if (!round) return false;
    int r = -1;
    for (int i = 0; i < 3; ++i)
        if (round->dealer == deckIndexOf(std::string(kRounds[i]).substr(0, 2))) r = i;
    EXPECT_GE(r, 0) << "the stored round is none of the script's";
    if (r < 0) return false;
    EXPECT_EQ(round->stake, kRoundStake[r]) << "round " << r;
    EXPECT_EQ(round->doubles, kRoundDoubles[r]) << "round " << r;
    Child c = spawnGame(dataDir, "table");
    const std::string script = "step 0.5\ntap name=doubleUpCard1\nstep 0.1\nquit\n";
    EXPECT_EQ(::write(c.in, script.data(), script.size()), static_cast<ssize_t>(script.size()));
    const int read = readAnswers(c.out, 4, std::chrono::seconds(20));
    EXPECT_EQ(read, 4);
    finish(c, false, read);
    const DoubleUpStore now = readDoubleUp(path);
    EXPECT_EQ(now.rounds - last.rounds, 1);
    EXPECT_EQ(now.credits - last.credits, kRunCredits[r + 1] - kRunCredits[r]) << "round " << r;
    EXPECT_EQ(now.won - last.won, kRunWon[r + 1] - kRunWon[r]) << "round " << r;
    EXPECT_EQ(now.lost - last.lost, kRunLost[r + 1] - kRunLost[r]) << "round " << r;
    EXPECT_TRUE(eng::SettingsStore(path).getString("doubleupround", "").empty());
    last = now;
    return true;
}

TEST_F(CrashTest, AKillDuringADoubleUpRoundLeavesTheCreditsAsBeforeIt) {
    std::random_device device;
    std::mt19937 rng(device());
    const int maxKills = kSanitized ? 40 : 120;
    const auto budget = std::chrono::seconds(kSanitized ? 20 : 25);
    const std::string script = doubleUpScript();
    DoubleUpStore last = readDoubleUp(dbPath());
    ASSERT_EQ(last.credits, kStartCredits);
    int kills = 0, settled = 0, resumed = 0;
    const auto start = std::chrono::steady_clock::now();
    while (kills < maxKills && std::chrono::steady_clock::now() - start < budget) {
        Child c = spawnGame(dir.path(), "double-up");
        ASSERT_GT(c.pid, 0) << "cannot start " << ZENDREL_GAME;
        // Every third run is killed while a round waits for its pick, which a fed script
        // otherwise makes at once.
        const bool waiting = kills % 3 == 0;
        const std::string run = waiting ? doubleUpScript(kills / 3 % 3) : script;
        ASSERT_EQ(::write(c.in, run.data(), run.size()), static_cast<ssize_t>(run.size()));
        const int lines = waiting ? static_cast<int>(std::count(run.begin(), run.end(), '\n'))
                                  : std::uniform_int_distribution<int>(0, kDoubleUpLines - 1)(rng);
        const int read = readAnswers(c.out, lines, std::chrono::seconds(5));
        std::this_thread::sleep_for(
            std::chrono::microseconds(std::uniform_int_distribution<int>(0, 1500)(rng)));
        finish(c, true, read);
        ++kills;
        const int r = checkRun(dbPath(), last);
        if (HasFailure()) return;
        settled += r;
        resumed += finishStoredRound(dir.path(), dbPath(), last);
        if (HasFailure()) return;
    }
    EXPECT_GE(kills, kMinKills / 2);
    EXPECT_GT(settled, 0) << "no round was ever settled before a kill";
    EXPECT_GT(resumed, 0) << "no kill ever left a round awaiting its pick";

    // A last run plays its three rounds to the end and quits.
    Child c = spawnGame(dir.path(), "double-up");
    const std::string whole = script + "quit\n";
    ASSERT_EQ(::write(c.in, whole.data(), whole.size()), static_cast<ssize_t>(whole.size()));
    const int read = readAnswers(c.out, kDoubleUpLines + 1, std::chrono::seconds(20));
    EXPECT_EQ(read, kDoubleUpLines + 1);
    finish(c, false, read);
    EXPECT_EQ(checkRun(dbPath(), last), 3);
    std::printf("double-up crash test: %d kills, %d rounds settled, %d cut off and finished\n",
                kills, settled, resumed);
}

}  // namespace
