// Time from starting the program to its first drawn frame, with and without the embedded JVM.
// Each iteration runs build/zendrel headless with a script that steps one frame, draws it into
// the memory surface (no PNG is encoded) and quits.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern char** environ;

namespace {

int runProgram(const std::vector<std::string>& args, const char* out = "/dev/null") {
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out, O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void startToFirstFrame(benchmark::State& state, bool withHost) {
    const std::string program = std::string(ZENDREL_BIN_DIR) + "/zendrel";
    auto dir =
        std::filesystem::temp_directory_path() / ("zendrel-start-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string script = (dir / "frame.txt").string();
    std::ofstream(script) << "step 0.0167\ndraw\nquit\n";
    std::vector<std::string> args = {program,      "--headless", "--data",
                                     dir.string(), "--script",   script};
    if (!withHost) args.push_back("--no-host");
    // One run read back first: the frame must really have been drawn.
    const std::string answers = (dir / "answers.txt").string();
    std::string text;
    if (runProgram(args, answers.c_str()) == 0) {
        std::ifstream in(answers);
        text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    if (text.find("\"ok\":false") != std::string::npos ||
        text.find("\"ok\":true") == std::string::npos) {
        state.SkipWithError("build/zendrel did not draw its first frame");
        std::filesystem::remove_all(dir);
        return;
    }
    for (auto _ : state) {
        if (runProgram(args) != 0) {
            state.SkipWithError("build/zendrel did not run");
            break;
        }
    }
    std::filesystem::remove_all(dir);
}

void BM_StartToFirstFrameNoHost(benchmark::State& state) {
    startToFirstFrame(state, false);
}
void BM_StartToFirstFrameWithJvm(benchmark::State& state) {
    startToFirstFrame(state, true);
}

}  // namespace

BENCHMARK(BM_StartToFirstFrameNoHost)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_StartToFirstFrameWithJvm)->Unit(benchmark::kMillisecond)->Iterations(10);
