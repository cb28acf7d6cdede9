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
#include "desktop/AutomationCommands.h"
#include "desktop/Commands.h"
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
#include "game/flow/AppDelegate.h"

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
    if (std::optional<int> rc = runCommandLine(argc, argv, o)) return *rc;
    // A mistyped start is told at once, before a JVM or a window is made for nothing.
    if (!o.start.empty() && !knownStart(o.start)) {
        std::fprintf(stderr, "zendrel: unknown start '%s' (%s)\n", o.start.c_str(),
                     startNames().c_str());
        return 2;
    }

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
    // Only a run that answers commands asks what is drawn.
    po.recordable = o.headless || !o.script.empty() || o.stdinCommands;
    po.zoom = o.zoom;
    // Beside the store, apart from the game's settings: where the player left the window.
    if (!o.headless) po.windowStateFile = eng::dataDirectory() + "/window.conf";
    std::unique_ptr<eng::sdl::Platform> platform = eng::sdl::Platform::create(po);
    if (!platform && !o.headless) {
        eng::log(
            "zendrel: no window could be opened; run with --headless for a run without a display");
        return 1;
    }

    Automation automation(platform.get(), builtinCommands());

    // The set-up's first host calls decide the search paths, so the first screen cannot be made
    // before the host runs; the screen's packaged pictures decode on threads of their own from
    // here, while the game state is read, the host starts and the screen is made. A picture the
    // host's files folder overrides is decoded again from there when drawn.
    const std::string start = o.start.empty() ? defaultStart() : o.start;
    if (platform)
        for (const char* picture : firstPictures(start)) {
            platform->preloadPicture(
                eng::FileUtils::shared().fullPathIn(AppDelegate::packagedFolders(), picture));
        }
    AppDelegate::prepare();

    HostSession host = startHost(std::move(hostLaunch), automation);
    // Every start runs the launch's set-up; the start "launch" then picks the first screen.
    AppDelegate::hostLayer = host.handle != nullptr;
    AppDelegate app;
    eng::Application::set(&app);
    struct Unset {
        ~Unset() { eng::Application::set(nullptr); }
    } unset;
    app.configure();
    startScene(start, o);  // a known start: checked before the host was launched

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
