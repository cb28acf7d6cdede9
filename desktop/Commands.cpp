// The command line, and the commands that need neither the game nor the platform: the analyses.
#include "desktop/Commands.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "common/BuildVersion.h"

#include "game/analysis/machineReturn.h"
#include "game/analysis/parallel.h"
#include "game/analysis/rankAll.h"
#include "game/analysis/strategy.h"
#include "game/table/machines.h"

namespace desktop {

namespace {

const char* kUsage =
    "usage: zendrel [--headless] [--data DIR] [--no-host] [--script FILE | --stdin]\n"
    "               [--start NAME] [--zoom Z] [--res DIR]\n"
    "       zendrel --rank-all [--gametype 0|1 | --game NAME]\n"
    "       zendrel --analyze [--gametype 0|1 | --game NAME] [--paytable 800,50,25,9,6,4,3,2,1]\n"
    "       zendrel --strategy [--gametype 0|1 | --game NAME] [--paytable P] [--json]\n"
    "               [--hand \"As Ks Qs 2d 3c\"]\n"
    "       NAME: any-pair, jacks-or-better, bonus-poker, double-double-bonus, deuces-wild,\n"
    "             joker-poker\n"
    "       zendrel --version\n";

// What the analyses take beyond Options: the machine by name, and the strategy chart's own.
struct MachineArgs {
    std::string game;
    bool gametypeGiven = false;
    bool strategy = false;
    bool json = false;
    std::string hand;
};

std::string machineNames() {
    std::string names;
    for (const machines::Machine& m : machines::allMachines()) {
        if (!names.empty()) names += ", ";
        names += m.id;
    }
    return names;
}

bool parseArgs(int argc, char** argv, Options& o, MachineArgs& machine, std::string& error) {
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto value = [&](std::string& out) {
            if (i + 1 >= argc) {
                error = a + " needs a value";
                return false;
            }
            out = argv[++i];
            return true;
        };
        std::string v;
        if (a == "--headless")
            o.headless = true;
        else if (a == "--no-host")
            o.noHost = true;
        else if (a == "--stdin")
            o.stdinCommands = true;
        else if (a == "--rank-all")
            o.rankAll = true;
        else if (a == "--analyze")
            o.analyze = true;
        else if (a == "--strategy")
            machine.strategy = true;
        else if (a == "--json")
            machine.json = true;
        else if (a == "--hand") {
            if (!value(machine.hand)) return false;
        } else if (a == "--paytable") {
            if (!value(o.paytable)) return false;
        } else if (a == "--data") {
            if (!value(o.dataDir)) return false;
        } else if (a == "--script") {
            if (!value(o.script)) return false;
        } else if (a == "--start") {
            if (!value(o.start)) return false;
        } else if (a == "--res") {
            if (!value(o.resDir)) return false;
        } else if (a == "--game") {
            if (!value(machine.game)) return false;
        } else if (a == "--gametype") {
            machine.gametypeGiven = true;
            if (!value(v)) return false;
            if (v != "0" && v != "1") {
                error = "--gametype must be 0 or 1";
                return false;
            }
            o.gametype = v[0] - '0';
        } else if (a == "--zoom") {
            if (!value(v)) return false;
            o.zoom = std::strtof(v.c_str(), nullptr);
            if (!(o.zoom > 0.05f && o.zoom <= 4)) {
                error = "--zoom must be between 0.05 and 4";
                return false;
            }
        } else if (a == "--help" || a == "-h") {
            o.help = true;
        } else if (a == "--version") {
            o.version = true;
        } else {
            error = "unknown option: " + a;
            return false;
        }
    }
    if (machine.strategy && (o.analyze || o.rankAll)) {
        error = "--strategy goes alone, without --analyze or --rank-all";
        return false;
    }
    if (!o.paytable.empty() && !o.analyze && !machine.strategy) {
        error = "--paytable goes with --analyze or --strategy";
        return false;
    }
    if (!machine.game.empty() && !o.analyze && !o.rankAll && !machine.strategy) {
        error = "--game goes with --rank-all, --analyze or --strategy";
        return false;
    }
    if ((machine.json || !machine.hand.empty()) && !machine.strategy) {
        error = std::string(machine.json ? "--json" : "--hand") + " goes with --strategy";
        return false;
    }
    if (!o.script.empty() && o.stdinCommands) {
        error = "--script and --stdin exclude each other";
        return false;
    }
    return true;
}

// A progress line on a terminal once the work has taken more than a second, wiped at the end.
class ProgressLine {
  public:
    // Progress goes to stderr, and only when that is a terminal, so the JSON on stdout and
    // redirected logs stay free of it.
    ProgressLine() : terminal_(isatty(STDERR_FILENO)) {}
    ~ProgressLine() {
        // Returns to the start of the line and erases it, but only if something was drawn.
        if (shown_) std::fputs("\r\033[K", stderr);
    }
    // The callback holds this object by pointer, so the ProgressLine has to live until the
    // analysis has returned.
    analysis::AnalysisProgress callback() {
        return [this](double fraction, double seconds) {
            if (!terminal_ || seconds < 1) return;
            std::fprintf(stderr, "\ranalyzing: %3.0f%% (%.1f s)", fraction * 100, seconds);
            std::fflush(stderr);
            shown_ = true;
        };
    }

  private:
    bool terminal_;
    bool shown_ = false;
};

int failWith(const std::string& error) {
    std::fprintf(stderr, "zendrel: %s\n", error.c_str());
    // The same exit status as for a bad command line in runCommandLine.
    return 2;
}

// The machine's return with perfect play as one JSON line.
int runAnalyze(const Options& o) {
    // The option counts from 0 and the analysis from 1: --gametype 0 is game type 1 here.
    const int gameType = o.gametype + 1;
    analysis::PayScale scale = analysis::PayScale::ofGame(gameType);
    if (!o.paytable.empty()) {
        std::vector<int> pays;
        std::string error;
        // The list is first read into numbers and then fitted to the game; either step can fail
        // with its own message, before any analysis time is spent. Without --paytable the game's
        // own scale stays in use.
        if (!analysis::PayScale::parseList(o.paytable, pays, error) ||
            !analysis::PayScale::fromMultipliers(gameType, pays, scale, error))
            return failWith(error);
    }
    std::string json;
    {
        // The inner block ends the progress line's life before the result is printed. Without it
        // the wipe would come after the printf, and on a shared terminal the JSON would be written
        // behind the leftover progress text.
        ProgressLine line;
        json = analysis::machineReturnJson(
            analysis::analyzeMachine(scale, analysis::allCores(), line.callback()));
    }
    std::printf("%s\n", json.c_str());
    return 0;
}

// The same for a machine by name; its paytable takes one multiplier per hand row.
int runAnalyzeMachine(const Options& o, const machines::Machine& m) {
    // The default paytable stands unless --paytable replaces it.
    machines::Paytable paytable = machines::Paytable::defaultOf(m);
    if (!o.paytable.empty()) {
        std::vector<int> pays;
        std::string error;
        if (!machines::Paytable::parseList(o.paytable, pays, error) ||
            !machines::Paytable::fromList(m, pays, paytable, error))
            return failWith(error);
    }
    std::string json;
    {
        // Scoped as in runAnalyze, so that the line is wiped before the JSON appears.
        ProgressLine line;
        json = analysis::machineAnalysisJson(analysis::analyzeMachine(
            analysis::MachineScale(paytable), analysis::allCores(), line.callback()));
    }
    std::printf("%s\n", json.c_str());
    return 0;
}

// The machine a --game names; nullptr with an error for an unknown name or a --gametype too.
const machines::Machine* namedMachine(const MachineArgs& args, std::string& error) {
    // Checked before the name is looked up, so giving both options is reported even when the name
    // is unknown.
    if (args.gametypeGiven) {
        error = "--game and --gametype exclude each other";
        return nullptr;
    }
    const machines::Machine* m = machines::machineNamed(args.game);
    // Lists the ids of all machines, so the message follows the machine table by itself.
    if (!m) error = "unknown game \"" + args.game + "\" (one of " + machineNames() + ")";
    return m;
}

// The paytable --paytable gives, read as --analyze reads it: by the stored game type's nine
// rows, or by the named machine's.
bool paytableOf(const Options& o, const MachineArgs& args, const machines::Machine& m,
                machines::Paytable& out, std::string& error) {
    out = machines::Paytable::defaultOf(m);
    if (o.paytable.empty()) return true;
    std::vector<int> pays;
    if (args.game.empty()) {
        analysis::PayScale scale;
        if (!analysis::PayScale::parseList(o.paytable, pays, error) ||
            !analysis::PayScale::fromMultipliers(o.gametype + 1, pays, scale, error))
            return false;
        return machines::Paytable::fromList(m, scale.list(), out, error);
    }
    return machines::Paytable::parseList(o.paytable, pays, error) &&
           machines::Paytable::fromList(m, pays, out, error);
}

// The strategy chart of the machine and paytable, or what it says of one hand.
int runStrategy(const Options& o, const MachineArgs& args, const machines::Machine& m) {
    machines::Paytable paytable;
    std::string error;
    if (!paytableOf(o, args, m, paytable, error)) return failWith(error);
    std::array<int, 5> deal{};
    if (!args.hand.empty() && !analysis::parseHand(args.hand, m, deal, error))
        return failWith(error);
    const analysis::MachineScale scale(paytable);
    const analysis::StrategyChart chart = analysis::makeStrategy(scale, analysis::allCores());
    std::string out;
    if (!args.hand.empty()) {
        const analysis::HoldValues values = analysis::holdValues(deal, scale);
        out = args.json ? analysis::strategyHandJson(chart, deal, values) + "\n"
                        : analysis::strategyHandText(chart, deal, values);
    } else {
        out = args.json ? analysis::strategyJson(chart) + "\n" : analysis::strategyText(chart);
    }
    std::fputs(out.c_str(), stdout);
    return 0;
}

// What was written has to reach its reader: output lost to a full disk is a failure, said once.
int outputDone(int rc) {
    if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return rc;
    std::fprintf(stderr, "zendrel: cannot write the output: %s\n", std::strerror(errno));
    return 1;
}

std::optional<int> runParsedCommandLine(int argc, char** argv, Options& o) {
    std::string error;
    MachineArgs machineArgs;
    if (!parseArgs(argc, argv, o, machineArgs, error)) {
        std::fprintf(stderr, "zendrel: %s\n%s", error.c_str(), kUsage);
        return 2;
    }
    if (o.help) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (o.version) {
        std::printf("%s\n", buildinfo::versionLine("zendrel").c_str());
        return 0;
    }
    if (!machineArgs.game.empty()) {
        const machines::Machine* m = namedMachine(machineArgs, error);
        if (!m) return failWith(error);
        if (machineArgs.strategy) return runStrategy(o, machineArgs, *m);
        if (o.rankAll) {
            std::printf("%s\n", rankAllJson(*m).c_str());
            return 0;
        }
        return runAnalyzeMachine(o, *m);
    }
    if (o.rankAll) {
        std::string json = rankAllJson(o.gametype);
        std::printf("%s\n", json.c_str());
        return 0;
    }
    if (o.analyze) return runAnalyze(o);
    if (machineArgs.strategy) return runStrategy(o, machineArgs, *machines::machineOf(o.gametype));
    return std::nullopt;
}

}  // namespace

std::optional<int> runCommandLine(int argc, char** argv, Options& o) {
    std::optional<int> rc = runParsedCommandLine(argc, argv, o);
    if (rc) return outputDone(*rc);
    return rc;
}

}  // namespace desktop
