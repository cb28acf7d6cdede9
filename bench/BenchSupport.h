// What the benchmarks share: the content pack found the way the game finds it.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "engine/FileUtils.h"

namespace benchsupport {

// The game's search paths under the content pack; false (and the benchmark skipped with the
// reason) when the pack is not built.
inline bool usePack(benchmark::State& state) {
    auto& files = eng::FileUtils::shared();
    files.setSearchPaths({"ads1", "gfx", "fonts"});
    if (files.isFileExist("c214.png")) return true;
    state.SkipWithError(("no content pack in " + files.resourceRoot() +
                         "; build it with: cmake --build build --target content")
                            .c_str());
    return false;
}

// The folder of the programs the whole-process benchmarks run: this build's, or another build's
// named by ZENDREL_BENCH_PROGRAMS (to set an older build beside this one, on the same machine).
inline std::string programDir() {
    const char* other = std::getenv("ZENDREL_BENCH_PROGRAMS");
    return other && *other ? other : ZENDREL_BIN_DIR;
}

}  // namespace benchsupport
