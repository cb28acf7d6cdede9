// The desktop program: command line, data directory, content paths, the platform, and
// either the windowed frame loop or the headless automation loop.
#include "desktop/App.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <thread>

#include "desktop/Automation.h"
#include "desktop/Config.h"
#include "desktop/ContentCheck.h"
#include "desktop/Host.h"
#include "desktop/Starts.h"
#include "desktop/StoreNotice.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/Paths.h"
#include "engine/backend/sdl/SdlPlatform.h"
#include "game/analysis/machineReturn.h"
#include "game/analysis/parallel.h"
#include "game/core/AppDelegate.h"
#include "game/table/rankAll.h"

namespace desktop {

namespace {

std::atomic<bool> gStop{false};

void onSignal(int) {
    gStop = true;
}

// The shell owns SIGINT and SIGTERM: the loop ends cleanly at the next frame.
void installSignalHandlers() {
    struct sigaction sa {};
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
}

const char* kUsage =
    "usage: zendrel [--headless] [--data DIR] [--no-host] [--script FILE | --stdin]\n"
    "               [--start NAME] [--zoom Z] [--res DIR]\n"
    "       zendrel --rank-all [--gametype 0|1]\n"
    "       zendrel --analyze [--gametype 0|1] [--paytable 800,50,25,9,6,4,3,2,1]\n"
    "       zendrel --version\n";

bool parseArgs(int argc, char** argv, Options& o, std::string& error) {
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
        else if (a == "--paytable") {
            if (!value(o.paytable)) return false;
        } else if (a == "--data") {
            if (!value(o.dataDir)) return false;
        } else if (a == "--script") {
            if (!value(o.script)) return false;
        } else if (a == "--start") {
            if (!value(o.start)) return false;
        } else if (a == "--res") {
            if (!value(o.resDir)) return false;
        } else if (a == "--gametype") {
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
            error = "help";
            return false;
        } else {
            error = "unknown option: " + a;
            return false;
        }
    }
    if (!o.paytable.empty() && !o.analyze) {
        error = "--paytable goes with --analyze";
        return false;
    }
    if (!o.script.empty() && o.stdinCommands) {
        error = "--script and --stdin exclude each other";
        return false;
    }
    return true;
}

// One command a line; each answer flushed at once so a driving process can read it.
int runCommands(std::istream& in, Automation& automation, eng::sdl::Platform* platform) {
    std::string line;
    while (!gStop && !automation.quitRequested() && std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::string answer = automation.handle(line);
        showStoreProblems();
        std::fwrite(answer.data(), 1, answer.size(), stdout);
        std::fputc('\n', stdout);
        std::fflush(stdout);
        if (platform && !platform->pollEvents()) break;
        if (eng::Director::shared().isEnded()) break;
    }
    return 0;
}

// The machine's return with perfect play as one JSON line; a progress line on a terminal
// once the work has taken more than a second.
int runAnalyze(const Options& o) {
    const int gameType = o.gametype + 1;
    analysis::PayScale scale = analysis::PayScale::ofGame(gameType);
    if (!o.paytable.empty()) {
        std::vector<int> pays;
        std::string error;
        if (!analysis::PayScale::parseList(o.paytable, pays, error) ||
            !analysis::PayScale::fromMultipliers(gameType, pays, scale, error)) {
            std::fprintf(stderr, "zendrel: %s\n", error.c_str());
            return 2;
        }
    }
    const bool terminal = isatty(STDERR_FILENO);
    bool shown = false;
    auto progress = [&](double fraction, double seconds) {
        if (!terminal || seconds < 1) return;
        std::fprintf(stderr, "\ranalyzing: %3.0f%% (%.1f s)", fraction * 100, seconds);
        std::fflush(stderr);
        shown = true;
    };
    const analysis::MachineReturn result =
        analysis::analyzeMachine(scale, analysis::allCores(), progress);
    if (shown) std::fputs("\r\033[K", stderr);
    std::printf("%s\n", analysis::machineReturnJson(result).c_str());
    return 0;
}

int runWindow(eng::sdl::Platform& platform) {
    using clock = std::chrono::steady_clock;
    auto& d = eng::Director::shared();
    auto last = clock::now();
    while (!gStop && !d.isEnded() && platform.pollEvents()) {
        auto now = clock::now();
        double dt = std::chrono::duration<double>(now - last).count();
        last = now;
        // A long stall (a dragged window) must not jump timers ahead by seconds.
        d.step(std::min(dt, 0.1));
        showStoreProblems();
        platform.renderFrame();
        auto frameEnd = last + std::chrono::duration<double>(d.getAnimationInterval());
        std::this_thread::sleep_until(frameEnd);
    }
    return 0;
}

}  // namespace

int runApp(int argc, char** argv) {
    // Past a file-size limit (ulimit -f) a write fails with EFBIG, handled as a full disk,
    // rather than the kernel's SIGXFSZ ending the game mid-save.
    ::signal(SIGXFSZ, SIG_IGN);
    Options o;
    std::string error;
    if (!parseArgs(argc, argv, o, error)) {
        if (error == "help") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        std::fprintf(stderr, "zendrel: %s\n%s", error.c_str(), kUsage);
        return 2;
    }
    if (o.rankAll) {
        std::string json = rankAllJson(o.gametype);
        std::printf("%s\n", json.c_str());
        return 0;
    }
    if (o.analyze) return runAnalyze(o);

    installSignalHandlers();
    if (!o.dataDir.empty()) eng::setDataDirectory(o.dataDir);
    // The JVM starts while the content is checked and the platform opens; the first host call
    // (the game's set-up) waits for it.
    HostLaunch hostLaunch(o);
    eng::FileUtils::shared().setResourceRoot(o.resDir.empty() ? contentFolder() : o.resDir);
    gameConfig::current() = loadConfig(eng::dataDirectory());
    // Without its pictures the game would run on a black screen and report nothing.
    const PackSource source = o.resDir.empty() && !installedShareFolder().empty()
                                  ? PackSource::Installed
                                  : PackSource::Build;
    if (std::string problem = checkContentPack(eng::FileUtils::shared().resourceRoot(), source);
        !problem.empty()) {
        if (o.headless)
            std::fprintf(stderr, "%s\n", problem.c_str());
        else
            eng::sdl::showStartupError(problem);
        return 1;
    }
    if (o.headless && o.script.empty()) o.stdinCommands = true;

    // The view: a frame of 800 × 1280 (the window "My Game", or the memory surface).
    auto& d = eng::Director::shared();
    d.setFrameSize({800, 1280});

    eng::sdl::PlatformOptions po;
    po.headless = o.headless;
    po.zoom = o.zoom;
    std::unique_ptr<eng::sdl::Platform> platform = eng::sdl::Platform::create(po);
    if (!platform && !o.headless) {
        eng::log(
            "zendrel: no window could be opened; run with --headless for a run without a display");
        return 1;
    }

    Automation automation(platform.get());

    HostSession host = startHost(std::move(hostLaunch), automation);
    // Every start runs the launch's set-up; the start "launch" then picks the first screen.
    AppDelegate::hostLayer = host.handle != nullptr;
    AppDelegate app;
    eng::Application::set(&app);
    struct Unset {
        ~Unset() { eng::Application::set(nullptr); }
    } unset;
    app.configure();
    if (!startScene(o.start.empty() ? defaultStart() : o.start, o)) {
        std::fprintf(stderr, "zendrel: unknown start '%s' (%s)\n", o.start.c_str(),
                     startNames().c_str());
        return 2;
    }

    showStoreProblems();
    int rc = 0;
    if (!o.script.empty()) {
        std::ifstream in(o.script);
        if (!in) {
            std::fprintf(stderr, "zendrel: cannot read script %s\n", o.script.c_str());
            rc = 2;
        } else {
            rc = runCommands(in, automation, platform.get());
        }
    } else if (o.stdinCommands) {
        rc = runCommands(std::cin, automation, platform.get());
    } else {
        rc = runWindow(*platform);
    }
    d.reset();
    return rc;
}

}  // namespace desktop
