// Writes the strategy chart of one machine's own paytable into the content pack, the JSON of
// `zendrel --strategy --game NAME --json`: made by the same analysis, with the rules' codes a
// reader needs. The build runs this and not zendrel itself, which waits for the pack.
//   zendrel-chart NAME FILE
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "game/analysis/parallel.h"
#include "game/analysis/strategy.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fputs("usage: zendrel-chart NAME FILE\n", stderr);
        return 2;
    }
    const machines::Machine* m = machines::machineNamed(argv[1]);
    if (!m) {
        std::fprintf(stderr, "zendrel-chart: no machine \"%s\"\n", argv[1]);
        return 2;
    }
    const analysis::StrategyChart chart =
        analysis::makeStrategy(analysis::MachineScale::ofMachine(*m), analysis::allCores());
    // Beside its place first, so a failed run leaves no part of a chart in the pack.
    const std::string file = argv[2], part = file + ".part";
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(file).parent_path(), error);
    {
        std::ofstream out(part, std::ios::binary);
        out << analysis::strategyJson(chart) << '\n';
        if (!out.flush()) error = std::make_error_code(std::errc::io_error);
    }
    if (!error) std::filesystem::rename(part, file, error);
    if (error) {
        std::fprintf(stderr, "zendrel-chart: cannot write %s: %s\n", file.c_str(),
                     error.message().c_str());
        std::filesystem::remove(part, error);
        return 1;
    }
    return 0;
}
