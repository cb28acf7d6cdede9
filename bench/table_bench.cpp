// The real poker table on the headless renderer with the content pack: one drawn frame of a
// dealt hand, and one screenshot of it (drawn once, then written as a PNG).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "bench/BenchSupport.h"
#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/Paths.h"
#include "engine/Texture.h"
#include "engine/backend/sdl/SdlPlatform.h"
#include "game/core/gameData.h"
#include "game/table/gameScene.h"

namespace {

class DealtTable {
  public:
    explicit DealtTable(benchmark::State& state) {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "zendrel-bench-XXXXXX").string();
        dir_ = ::mkdtemp(pattern.data()) ? pattern : std::string();
        eng::setLogQuiet(true);
        if (!benchsupport::usePack(state)) return;
        eng::setDataDirectory(dir_);
        eng::sdl::PlatformOptions options;
        options.headless = true;
        platform = eng::sdl::Platform::create(options);
        if (!platform) {
            state.SkipWithError("no headless platform");
            return;
        }
        auto& d = eng::Director::shared();
        d.reset();
        d.runWithScene(gameScene::scene());
        d.step(0.5);
        for (const auto& child : d.getRunningScene()->getChildren())
            if (auto* table = dynamic_cast<gameScene*>(child.get())) table->dealCallback(nullptr);
        for (int i = 0; i < 120; ++i) d.step(1.0 / 60);  // every card turned over
        platform->renderFrame();                         // pictures decoded before timing
    }
    ~DealtTable() {
        eng::Director::shared().reset();
        eng::TextureCache::shared().removeAll();
        platform.reset();
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
        eng::setLogQuiet(false);
    }
    std::string file(const std::string& name) const { return dir_ + "/" + name; }

    std::unique_ptr<eng::sdl::Platform> platform;

  private:
    std::string dir_;
};

void BM_DrawDealtTableFrame(benchmark::State& state) {
    DealtTable table(state);
    if (!table.platform) return;
    for (auto _ : state) table.platform->renderFrame();
}
BENCHMARK(BM_DrawDealtTableFrame)->Unit(benchmark::kMillisecond);

// 800 x 1280: drawn once, read back, encoded and renamed into place.
void BM_ScreenshotDealtTable(benchmark::State& state) {
    DealtTable table(state);
    if (!table.platform) return;
    const std::string path = table.file("shot.png");
    for (auto _ : state) {
        if (!table.platform->screenshot(path)) {
            state.SkipWithError("the screenshot failed");
            break;
        }
    }
    std::error_code ec;
    state.counters["bytes"] = double(std::filesystem::file_size(path, ec));
}
BENCHMARK(BM_ScreenshotDealtTable)->Unit(benchmark::kMillisecond);

}  // namespace
