// One frame of a busy table-like scene (sprites, TTF labels, bitmap-font labels) drawn by
// the headless software renderer at 800 x 1280.
#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Label.h"
#include "engine/Log.h"
#include "engine/Sprite.h"
#include "engine/Texture.h"
#include "engine/backend/sdl/SdlPlatform.h"
#include "engine/backend/sdl/SdlRenderer.h"

namespace {

// Pictures of the pack's sizes, made in a scratch folder so the figure does not depend on
// which pack is installed.
void writePicture(const std::string& path, int w, int h, Uint8 r, Uint8 g, Uint8 b, bool frame) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, r, g, b, 255));
    if (frame) {
        // What this second fill leaves uncovered is the border: a 130 x 190 card gets a 122 x 182
        // inner rectangle at (4, 4), so 4 pixels of the first colour show on each side.
        SDL_Rect inner{4, 4, w - 8, h - 8};
        SDL_FillRect(s, &inner, SDL_MapRGBA(s->format, 250, 250, 250, 255));
    }
    IMG_SavePNG(s, path.c_str());
    SDL_FreeSurface(s);
}

// Writes a text .fnt description beside one solid-coloured strip. The digits come out as plain
// blocks, which is enough for drawing glyph quads. The page line names the picture by file name
// alone, so both files go in the same folder.
void writeBitmapFont(const std::string& dir) {
    writePicture(dir + "/digits.png", 160, 24, 255, 220, 0, false);
    std::ofstream fnt(dir + "/bench_digits.fnt");
    fnt << "info face=\"Digits\" size=24\ncommon lineHeight=26 base=22 scaleW=160 scaleH=24 "
           "pages=1\n"
           "page id=0 file=\"digits.png\"\n";
    // Codes 48 to 57 are the digits 0 to 9, in cells 16 pixels apart: digit 7 has id 55 and x =
    // 112. The last glyph covers 144 to 158, inside the 160-pixel strip.
    for (int d = 0; d < 10; ++d)
        fnt << "char id=" << 48 + d << " x=" << 16 * d
            << " y=0 width=14 height=24 xoffset=0 yoffset=0 xadvance=16 page=0\n";
    // Code 36 is the dollar sign. It borrows the cell of 0, so that every character of "$1234567"
    // has a glyph.
    fnt << "char id=36 x=0 y=0 width=14 height=24 xoffset=0 yoffset=0 xadvance=16 page=0\n";
}

// Holds the scratch folder, the headless platform and the scene for the length of one benchmark.
// The director, the texture cache and the search paths belong to the whole process, so they are
// cleared or replaced on the way in, and cleared or put back on the way out.
class BusyTable {
  public:
    BusyTable() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "zendrel-bench-XXXXXX").string();
        dir_ = ::mkdtemp(pattern.data()) ? pattern : std::string();
        writePicture(dir_ + "/felt.png", 800, 1280, 0, 90, 40, false);
        writePicture(dir_ + "/card.png", 130, 190, 30, 30, 30, true);
        writePicture(dir_ + "/chip.png", 60, 60, 200, 30, 30, true);
        writePicture(dir_ + "/button.png", 60, 60, 40, 60, 160, true);
        writeBitmapFont(dir_);
        eng::setLogQuiet(true);
        // Kept before the paths are replaced, because the destructor must hand the next benchmark
        // the ones it would have had.
        saved_ = eng::FileUtils::shared().searchPaths();
        eng::FileUtils::shared().setSearchPaths({dir_, "gfx", "fonts"});
        eng::Director::shared().reset();
        eng::TextureCache::shared().removeAll();
        eng::sdl::PlatformOptions options;
        options.headless = true;
        platform = eng::sdl::Platform::create(options);
        build();
    }
    ~BusyTable() {
        // The director and the texture cache are emptied while the platform still exists; the
        // platform goes after them.
        eng::Director::shared().reset();
        eng::TextureCache::shared().removeAll();
        platform.reset();
        eng::FileUtils::shared().setSearchPaths(saved_);
        // With an error_code, remove_all reports a file system failure instead of throwing it, and
        // an exception leaving a destructor would end the program.
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
        eng::setLogQuiet(false);
    }

    std::unique_ptr<eng::sdl::Platform> platform;
    std::vector<eng::RefPtr<eng::Label>> labels;

  private:
    void build() {
        using namespace eng;
        auto scene = Scene::create();
        auto felt = Sprite::create("felt.png");
        // Anchored at its corner, so that the 800 x 1280 picture covers the whole frame from the
        // origin.
        felt->setAnchorPoint({0, 0});
        scene->addChild(felt);
        // 60 sprites: five cards in front, a row of buttons, stacks of chips, a few turned.
        for (int i = 0; i < 60; ++i) {
            RefPtr<Node> n;
            if (i < 5) {
                n = Sprite::create("card.png");
                n->setPosition(120.0f + 140.0f * float(i), 560);
            } else if (i < 12) {
                // Held under its own type until it is sized, then stored as a plain Node. The
                // seven buttons stand four to a row: i = 10 is the sixth, in column 1 of row 1, at
                // (300, 290).
                auto b = Scale9Sprite::create("button.png");
                b->setPreferredSize({180, 70});
                b->setPosition(110.0f + 190.0f * float((i - 5) % 4),
                               200.0f + 90.0f * float((i - 5) / 4));
                n = b;
            } else {
                n = Sprite::create("chip.png");
                // Chips stand 14 apart but are 60 wide, so neighbours overlap and are drawn over
                // each other. The height repeats every eight: i = 12 gives (228, 884).
                n->setPosition(60.0f + 14.0f * float(i), 860.0f + 6.0f * float(i % 8));
                // i = 12 gives 204 % 90 = 24. No i from 12 to 59 gives 0, so each chip is drawn
                // turned.
                n->setRotation(float(i * 17 % 90));
            }
            scene->addChild(n);
        }
        // 20 TTF labels: the paytable rows and the buttons' captions.
        for (int i = 0; i < 20; ++i) {
            auto l = Label::create(i < 10 ? "FULL HOUSE" : "DEAL", "fonts/advertregular.ttf",
                                   i < 10 ? 26.0f : 32.0f, i < 10 ? Size(300, 30) : Size(),
                                   i < 10 ? TextHAlignment::Left : TextHAlignment::Center);
            // The ten rows step from y = 1200 down to 912. The captions begin at i = 10, which is
            // column 2 and row 1, at (490, 290).
            l->setPosition(i < 10 ? 200.0f : 110.0f + 190.0f * float(i % 4),
                           i < 10 ? 1200.0f - 32.0f * float(i) : 200.0f + 90.0f * float(i % 3));
            scene->addChild(l);
            // Kept so a benchmark can reach a label after the scene is built; the last one, a
            // caption, is the one whose text gets changed.
            labels.push_back(l);
        }
        // Bitmap-font figures: credits, bet, win.
        for (int i = 0; i < 4; ++i) {
            auto b = BMFontLabel::create("$1234567", "bench_digits.fnt");
            b->setPosition(200.0f + 150.0f * float(i), 760);
            scene->addChild(b);
        }
        Director::shared().runWithScene(scene);
        platform->renderFrame();  // pictures decoded and text built before timing
    }

    std::string dir_;
    std::vector<std::string> saved_;
};

void BM_RenderBusyTableFrame(benchmark::State& state) {
    BusyTable table;
    if (!table.platform) {
        state.SkipWithError("no platform");
        return;
    }
    for (auto _ : state) table.platform->renderFrame();
    auto& r = dynamic_cast<eng::sdl::SdlRenderer&>(table.platform->renderer());
    // kAvgIterations divides the value by the number of iterations, so the figure is per frame
    // only while the renderer's count adds up from one frame to the next.
    state.counters["quads/frame"] =
        benchmark::Counter(double(r.stats().quads), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_RenderBusyTableFrame)->Unit(benchmark::kMillisecond);

// The same frame with one label changing every frame (a counting win), so its text is built anew.
void BM_RenderFrameWithChangingLabel(benchmark::State& state) {
    BusyTable table;
    if (!table.platform) {
        state.SkipWithError("no platform");
        return;
    }
    int n = 0;
    for (auto _ : state) {
        // The number rises with each pass (WIN 0, WIN 1, ...), so no two frames in a row ask for
        // the same text.
        table.labels.back()->setString(eng::format("WIN %d", n++));
        table.platform->renderFrame();
    }
}
BENCHMARK(BM_RenderFrameWithChangingLabel)->Unit(benchmark::kMillisecond);

}  // namespace
