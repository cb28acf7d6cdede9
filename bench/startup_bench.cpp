// Time from starting the program to its first drawn frame, and its peak memory, with and
// without the embedded JVM, for the launch and for `--start table`. Each iteration runs
// build/zendrel headless with a script that steps, draws into the memory surface (no PNG is
// encoded) and quits; the runs with and without the host alternate, so a busy machine weighs
// on both alike. Counters: the medians of the first frame (the draw's answer read back) and
// of the peak resident memory, the host's extra over the run without it, and what the runs
// had: the cores this process may use and the machine's load average as they began.
#include <SDL2/SDL_image.h>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sched.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "desktop/Starts.h"
#include "engine/FileUtils.h"
#include "game/flow/AppDelegate.h"

extern char** environ;

namespace {

struct Sample {
    bool ok = false;
    double firstFrameMs = 0;  // from the spawn to the draw's answer
    double wholeMs = 0;
    double peakMiB = 0;
};

// Runs the program; its answers come back on a pipe, one line per command.
Sample runProgram(const std::vector<std::string>& args, int drawAnswer) {
    Sample s;
    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0) return s;
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    using clock = std::chrono::steady_clock;
    const auto start = clock::now();
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    if (rc != 0) {
        ::close(out[0]);
        return s;
    }
    std::string text;
    int lines = 0;
    char buf[4096];
    for (ssize_t n; (n = ::read(out[0], buf, sizeof buf)) > 0;) {
        for (ssize_t i = 0; i < n; ++i) {
            if (buf[i] != '\n') continue;
            if (++lines == drawAnswer)
                s.firstFrameMs =
                    std::chrono::duration<double, std::milli>(clock::now() - start).count();
        }
        text.append(buf, static_cast<std::size_t>(n));
    }
    ::close(out[0]);
    int status = 0;
    struct rusage usage {};
    ::wait4(pid, &status, 0, &usage);
    s.wholeMs = std::chrono::duration<double, std::milli>(clock::now() - start).count();
    s.peakMiB = static_cast<double>(usage.ru_maxrss) / 1024.0;
    s.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0 && lines >= drawAnswer &&
           text.find("\"ok\":false") == std::string::npos;
    return s;
}

// The cores the runs may use (taskset narrows them) and the one-minute load average.
double usableCores() {
    cpu_set_t set;
    return ::sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : 0;
}
double loadAverage() {
    double load = 0;
    std::ifstream("/proc/loadavg") >> load;
    return load;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// The pictures of the start's first frame decoded from their PNGs one after the other, as
// SDL_image gives them and in the game's pixel format: the bound the first frame is set beside.
double decodePngMs(const std::string& start) {
    using clock = std::chrono::steady_clock;
    const auto begin = clock::now();
    for (const char* picture : desktop::firstPictures(start.empty() ? "launch" : start)) {
        const std::string path =
            eng::FileUtils::shared().fullPathIn(AppDelegate::packagedFolders(), picture);
        SDL_Surface* raw = IMG_Load(path.c_str());
        if (!raw) return 0;
        SDL_Surface* argb = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_ARGB8888, 0);
        SDL_FreeSurface(raw);
        if (!argb) return 0;
        SDL_FreeSurface(argb);
    }
    return std::chrono::duration<double, std::milli>(clock::now() - begin).count();
}

// start: "" for the launch; the table steps 0.1 s, as a player's first look at it.
void startToFirstFrame(benchmark::State& state, const std::string& start) {
    const std::string program = benchsupport::programDir() + "/zendrel";
    auto dir =
        std::filesystem::temp_directory_path() / ("zendrel-start-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir / "host");
    std::filesystem::create_directories(dir / "nohost");
    const std::string script = (dir / "frame.txt").string();
    std::ofstream(script) << (start.empty() ? "step 0.0167\n" : "step 0.1\n") << "draw\nquit\n";
    auto argsFor = [&](bool host) {
        std::vector<std::string> args = {program,    "--headless",
                                         "--data",   (dir / (host ? "host" : "nohost")).string(),
                                         "--script", script};
        if (!start.empty()) args.insert(args.end(), {"--start", start});
        if (!host) args.push_back("--no-host");
        return args;
    };
    // One run of each first: the data folders made, the pictures in the page cache.
    for (bool host : {false, true}) {
        if (!runProgram(argsFor(host), 2).ok) {
            state.SkipWithError("build/zendrel did not draw its first frame");
            std::filesystem::remove_all(dir);
            return;
        }
    }
    std::vector<double> frame[2], peak[2], decode;
    const double load = loadAverage();
    for (auto _ : state) {
        for (bool host : {false, true}) {
            const Sample s = runProgram(argsFor(host), 2);
            if (!s.ok) {
                state.SkipWithError("build/zendrel did not run");
                break;
            }
            frame[host].push_back(s.firstFrameMs);
            peak[host].push_back(s.peakMiB);
        }
        decode.push_back(decodePngMs(start));
        if (decode.back() == 0) {
            state.SkipWithError("the first frame's PNGs did not decode");
            break;
        }
    }
    state.counters["frame_ms_nohost"] = median(frame[0]);
    state.counters["frame_ms_host"] = median(frame[1]);
    state.counters["host_adds_ms"] = median(frame[1]) - median(frame[0]);
    state.counters["peak_MiB_nohost"] = median(peak[0]);
    state.counters["peak_MiB_host"] = median(peak[1]);
    state.counters["host_adds_MiB"] = median(peak[1]) - median(peak[0]);
    state.counters["png_decode_ms"] = median(decode);
    state.counters["frame_to_png_nohost"] = median(frame[0]) / median(decode);
    state.counters["cores"] = usableCores();
    state.counters["load"] = load;
    std::filesystem::remove_all(dir);
}

// The iteration time is one run without the host and one with it, whole processes.
void BM_StartToFirstFrameLaunchWithAndWithoutHost(benchmark::State& state) {
    startToFirstFrame(state, "");
}
void BM_StartToFirstFrameTableWithAndWithoutHost(benchmark::State& state) {
    startToFirstFrame(state, "table");
}

}  // namespace

BENCHMARK(BM_StartToFirstFrameLaunchWithAndWithoutHost)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(15);
BENCHMARK(BM_StartToFirstFrameTableWithAndWithoutHost)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(15);
