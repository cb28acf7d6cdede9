// The real poker table on the headless renderer with the content pack: one drawn frame of a
// dealt hand, one screenshot of it (drawn once, then written as a PNG), and the PNG encoding of
// its pixels by the screenshot writer beside the same encoding with zlib's fastest level.
#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <benchmark/benchmark.h>
#include <unistd.h>
#include <zlib.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/Paths.h"
#include "engine/Random.h"
#include "engine/Texture.h"
#include "engine/backend/sdl/PngFile.h"
#include "engine/backend/sdl/SdlPlatform.h"
#include "game/core/gameData.h"
#include "game/tablescreen/gameScene.h"

namespace {

// Builds the table up to a dealt hand. When the pack or the platform is absent, the constructor
// returns early with platform null and the reason already in the state, so each user must test
// platform before drawing. The destructor still runs in that case.
class DealtTable {
  public:
    explicit DealtTable(benchmark::State& state) {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "zendrel-bench-XXXXXX").string();
        dir_ = ::mkdtemp(pattern.data()) ? pattern : std::string();
        eng::setLogQuiet(true);
        if (!benchsupport::usePack(state)) return;
        // Set before the game's scene is made, so that the table works from the scratch folder.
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
        // The running scene is only a holder: the table is found among its children by type, and
        // the deal is started by calling its handler directly, with no sender.
        for (const auto& child : d.getRunningScene()->getChildren())
            if (auto* table = dynamic_cast<gameScene*>(child.get())) table->dealCallback(nullptr);
        // 120 steps of 1/60 s make two seconds of table time, passed without waiting for a clock.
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
    // The skip reason is already recorded, so leaving without entering the timing loop is enough.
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
            // SkipWithError does not end a range-for loop by itself; without the break the
            // remaining iterations would still run.
            break;
        }
    }
    std::error_code ec;
    // Each pass writes the same path, so this is the size of the last shot. The error_code form
    // does not throw.
    state.counters["bytes"] = double(std::filesystem::file_size(path, ec));
}
BENCHMARK(BM_ScreenshotDealtTable)->Unit(benchmark::kMillisecond);

// The dealt table's pixels, as a screenshot reads them back.
struct TablePixels {
    // pitch is the bytes from one row to the next, which may be more than w * 3 when rows are
    // padded.
    int w = 0, h = 0, pitch = 0;
    std::vector<std::uint8_t> rgb;
};

// Goes through a real screenshot file and converts it to three bytes per pixel. The pixels are
// copied out because the table and its folder are gone on return. An empty rgb tells the caller
// that it failed.
TablePixels tablePixels(benchmark::State& state) {
    TablePixels out;
    DealtTable table(state);
    if (!table.platform) return out;
    const std::string path = table.file("pixels.png");
    SDL_Surface* loaded = table.platform->screenshot(path) ? IMG_Load(path.c_str()) : nullptr;
    SDL_Surface* rgb =
        loaded ? SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGB24, 0) : nullptr;
    if (rgb) {
        out.w = rgb->w, out.h = rgb->h, out.pitch = rgb->pitch;
        const auto* p = static_cast<const std::uint8_t*>(rgb->pixels);
        // Copies any row padding too, so that pitch still fits the copy.
        out.rgb.assign(p, p + static_cast<std::size_t>(rgb->pitch) * rgb->h);
    } else {
        state.SkipWithError("the table's screenshot could not be read back");
    }
    // SDL_FreeSurface accepts null, so the failed paths need no test of their own.
    SDL_FreeSurface(rgb);
    SDL_FreeSurface(loaded);
    return out;
}

// The same PNG (Sub-filtered rows, one IDAT) deflated by zlib at level 1.
std::size_t zlibPng(const TablePixels& px, std::vector<std::uint8_t>& raw,
                    std::vector<std::uint8_t>& packed) {
    const std::size_t row = static_cast<std::size_t>(px.w) * 3;
    // Each row takes one extra byte for its filter type: 800 x 1280 gives 2401 x 1280 = 3,073,280
    // bytes. The caller keeps both buffers, so later passes reuse their memory.
    raw.resize((row + 1) * static_cast<std::size_t>(px.h));
    for (int y = 0; y < px.h; ++y) {
        const std::uint8_t* src = px.rgb.data() + static_cast<std::size_t>(y) * px.pitch;
        std::uint8_t* dst = raw.data() + static_cast<std::size_t>(y) * (row + 1);
        dst[0] = 1;
        // The first pixel has no neighbour to its left, so its three bytes are stored unchanged.
        for (std::size_t i = 0; i < row && i < 3; ++i) dst[1 + i] = src[i];
        // Each byte becomes its difference from the same channel one pixel to the left, modulo
        // 256: 10 after 250 is stored as 16, and 250 + 16 wraps back to 10.
        for (std::size_t i = 3; i < row; ++i)
            dst[1 + i] = static_cast<std::uint8_t>(src[i] - src[i - 3]);
    }
    // compressBound gives the worst case, so the output always fits. size goes in as the room
    // available and comes back as the length used.
    uLongf size = compressBound(static_cast<uLong>(raw.size()));
    packed.resize(size);
    if (compress2(packed.data(), &size, raw.data(), static_cast<uLong>(raw.size()), 1) != Z_OK)
        return 0;
    // The checksum is worked out only so that its cost is timed, as a PNG chunk needs one;
    // DoNotOptimize keeps the unused result from being dropped.
    benchmark::DoNotOptimize(crc32(0L, packed.data(), static_cast<uInt>(size)));
    // 8 for the signature, 25 for IHDR (13 of data and 12 around it), then 12 each around IDAT and
    // for the empty IEND.
    return size + 8 + 25 + 12 + 12;  // with the signature and the chunks around it
}

void BM_EncodeTablePngZlibLevel1(benchmark::State& state) {
    const TablePixels px = tablePixels(state);
    if (px.rgb.empty()) return;
    std::vector<std::uint8_t> raw, packed;
    std::size_t bytes = 0;
    for (auto _ : state) bytes = zlibPng(px, raw, packed);
    state.counters["bytes"] = double(bytes);
}
BENCHMARK(BM_EncodeTablePngZlibLevel1)->Unit(benchmark::kMillisecond);

// What the screenshot writer does to the same pixels.
void BM_EncodeTablePngScreenshotWriter(benchmark::State& state) {
    // Fetched before the loop, so neither the table nor the screenshot is timed.
    const TablePixels px = tablePixels(state);
    if (px.rgb.empty()) return;
    std::vector<std::uint8_t> png;
    for (auto _ : state) {
        if (!eng::sdl::encodePng(px.rgb.data(), px.w, px.h, px.pitch, png)) {
            state.SkipWithError("the picture could not be encoded");
            break;
        }
    }
    // The size goes beside the time, since a faster encoding may also be a larger one.
    state.counters["bytes"] = double(png.size());
}
BENCHMARK(BM_EncodeTablePngScreenshotWriter)->Unit(benchmark::kMillisecond);

}  // namespace
