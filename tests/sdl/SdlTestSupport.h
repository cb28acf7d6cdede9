// Helpers of the SDL backend tests: a scratch folder of generated pictures searched first,
// a headless platform, log capture, and screenshots read back as pixels.
#pragma once

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/Texture.h"
#include "engine/backend/sdl/SdlPlatform.h"
#include "support/TestSupport.h"

namespace sdltest {

using eng::Color4B;

using testing_support::LogCapture;
using testing_support::TempDir;

// Sets an environment variable for the scope of a test.
class ScopedEnv {
  public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old, had_ = true;
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);  // a null value: the variable is not set
    }
    ~ScopedEnv() {
        if (had_)
            ::setenv(name_.c_str(), old_.c_str(), 1);
        else
            ::unsetenv(name_.c_str());
    }

  private:
    std::string name_, old_;
    bool had_ = false;
};

using PixelFn = std::function<Color4B(int x, int y)>;

// Writes a PNG whose pixel (x, y), top-left origin, is fn(x, y).
inline void writePng(const std::string& path, int w, int h, const PixelFn& fn) {
    // RGBA32 names the byte order R, G, B, A in memory on both little and big endian machines,
    // which is what lets the loop write plain bytes.
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    // ASSERT_* returns from this helper alone: a failure marks the test as failed, but the caller
    // carries on with its next line.
    ASSERT_NE(s, nullptr);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            Color4B c = fn(x, y);
            // Rows are stepped by pitch, in bytes, because SDL may pad a row beyond w * 4.
            auto* row = static_cast<Uint8*>(s->pixels) + y * s->pitch;
            Uint8* p = row + x * 4;
            p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = c.a;
        }
    ASSERT_EQ(IMG_SavePNG(s, path.c_str()), 0) << IMG_GetError();
    SDL_FreeSurface(s);
}

inline void writePng(const std::string& path, int w, int h, Color4B fill) {
    // The lambda converts to PixelFn and not to Color4B, so this reaches the overload above
    // instead of calling itself.
    writePng(path, w, h, [fill](int, int) { return fill; });
}

inline void writeText(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

inline std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A mono 16-bit sine tone as a WAV file.
inline void writeWav(const std::string& path, float seconds, int rate = 22050) {
    // The product is truncated to whole samples. One second at 22050 gives n = 22050, so 44100
    // data bytes and a RIFF size of 44136.
    auto n = static_cast<uint32_t>(seconds * static_cast<float>(rate));
    std::string out;
    // WAV numbers are little endian, so both helpers append the low byte first whatever the host's
    // order.
    auto u32 = [&out](uint32_t v) {
        for (int i = 0; i < 4; ++i) out += char((v >> (8 * i)) & 0xFF);
    };
    auto u16 = [&out](uint16_t v) { out += char(v & 0xFF), out += char(v >> 8); };
    out += "RIFF";
    // The RIFF size leaves out its own 8-byte header: 4 for "WAVE", 24 for the fmt chunk and 8 for
    // the data chunk's header make 36, plus two bytes a sample.
    u32(36 + n * 2);
    out += "WAVEfmt ";
    // In order: fmt chunk size, PCM, one channel, sample rate, bytes per second, bytes per frame,
    // bits per sample. The two byte counts follow from mono 16-bit, so they must change together
    // with the format.
    u32(16), u16(1), u16(1), u32(uint32_t(rate)), u32(uint32_t(rate) * 2), u16(2), u16(16);
    out += "data";
    u32(n * 2);
    // A 440 Hz tone peaking at 8000 of 32767. The cast through int16_t keeps the two's complement
    // bits of negative samples: -2 is written as FE FF.
    for (uint32_t i = 0; i < n; ++i)
        u16(static_cast<uint16_t>(
            static_cast<int16_t>(8000 * std::sin(2 * M_PI * 440 * i / rate))));
    // An ofstream does not create missing folders, and callers pass names such as "sfx/hold.wav".
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    writeText(path, out);
}

constexpr Color4B kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255},
    kWhite{255, 255, 255, 255}, kBlack{0, 0, 0, 255};

// Each colour channel is compared by itself and alpha is ignored. With the default tolerance {230,
// 30, 30} is near kRed, and the transparent black that Shot::at gives outside the picture is near
// kBlack.
inline bool near(Color4B a, Color4B b, int tolerance = 40) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance;
}

// Pixel bounds: x0, y0 inclusive, x1, y1 exclusive, top-left origin.
struct Box {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    // A default Box is empty, which Shot::bounds and Shot::count take to mean the whole picture.
    bool empty() const { return x1 <= x0 || y1 <= y0; }
    int width() const { return x1 - x0; }
    int height() const { return y1 - y0; }
};

// A screenshot read back from its PNG.
class Shot {
  public:
    explicit Shot(const std::string& path) {
        if (SDL_Surface* raw = IMG_Load(path.c_str())) {
            // Converting to one known layout lets at() read four bytes a pixel whatever format the
            // PNG loads as. The result is a new surface, so the loaded one is freed here.
            surface_ = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
            SDL_FreeSurface(raw);
        }
    }
    ~Shot() {
        if (surface_) SDL_FreeSurface(surface_);
    }
    // The surface is owned and freed in the destructor, so a copy would free it twice.
    // SdlFixture::shoot hands out a unique_ptr for that reason.
    Shot(const Shot&) = delete;
    Shot& operator=(const Shot&) = delete;

    // False when the file could not be loaded; the size is then 0 x 0 and at() gives transparent
    // black everywhere.
    bool ok() const { return surface_ != nullptr; }
    int width() const { return surface_ ? surface_->w : 0; }
    int height() const { return surface_ ? surface_->h : 0; }
    Color4B at(int x, int y) const {
        if (!surface_ || x < 0 || y < 0 || x >= surface_->w || y >= surface_->h)
            return {0, 0, 0, 0};
        const Uint8* p = static_cast<const Uint8*>(surface_->pixels) + y * surface_->pitch + x * 4;
        return {p[0], p[1], p[2], p[3]};
    }
    // The pixel under a design point (800 x 1280, origin bottom left).
    Color4B atDesign(float x, float y) const {
        // Each axis has its own scale, and y is flipped from bottom-up to top-down. In a 400 x 640
        // shot the design point (250, 640) reads pixel (125, 320). A y of 0 maps to the row just
        // past the last one, which at() answers with transparent black.
        eng::Size d = eng::Director::shared().getDesignResolutionSize();
        return at(static_cast<int>(x * static_cast<float>(width()) / d.width),
                  static_cast<int>((d.height - y) * static_cast<float>(height()) / d.height));
    }
    // Bounds of the pixels that match, within an optional region.
    Box bounds(const std::function<bool(Color4B)>& match, Box region = {}) const {
        if (region.empty()) region = {0, 0, width(), height()};
        // Starts inside out so the first match sets all four edges. With no match it stays inside
        // out, and empty() is true for the result.
        Box b{region.x1, region.y1, region.x0, region.y0};
        for (int y = region.y0; y < region.y1; ++y)
            for (int x = region.x0; x < region.x1; ++x)
                if (match(at(x, y))) {
                    b.x0 = std::min(b.x0, x), b.y0 = std::min(b.y0, y);
                    b.x1 = std::max(b.x1, x + 1), b.y1 = std::max(b.y1, y + 1);
                }
        return b;
    }
    // A region may reach past the picture; match is then called with the transparent black that
    // at() returns there.
    int count(const std::function<bool(Color4B)>& match, Box region = {}) const {
        if (region.empty()) region = {0, 0, width(), height()};
        int n = 0;
        for (int y = region.y0; y < region.y1; ++y)
            for (int x = region.x0; x < region.x1; ++x) n += match(at(x, y));
        return n;
    }

  private:
    SDL_Surface* surface_ = nullptr;
};

inline std::function<bool(Color4B)> is(Color4B c, int tolerance = 40) {
    return [c, tolerance](Color4B p) { return near(p, c, tolerance); };
}
inline bool notBlack(Color4B p) {
    // The channels are summed, so {20, 20, 20} still counts as black and {21, 20, 20} does not.
    return p.r + p.g + p.b > 60;
}

// A headless platform over a clean director, with a scratch folder searched before the
// pack. Pictures made in the folder are what the scenes of a test show.
class SdlFixture : public ::testing::Test {
  protected:
    void SetUp() override { SetUpWith({}); }
    // A test needing other options overrides SetUp and calls this instead; headless is forced on
    // whatever it passes. A fatal failure here makes gtest skip the test body but still run
    // TearDown.
    void SetUpWith(eng::sdl::PlatformOptions options) {
        eng::Director::shared().reset();
        eng::Director::shared().setDesignResolutionSize(800, 1280, eng::ResolutionPolicy::ExactFit);
        eng::TextureCache::shared().removeAll();
        // Must be read before the next line replaces the paths, since TearDown puts this list back
        // for the tests that follow.
        savedPaths_ = eng::FileUtils::shared().searchPaths();
        eng::FileUtils::shared().setSearchPaths({dir.path(), "gfx", "fonts"});
        options.headless = true;
        platform = eng::sdl::Platform::create(options);
        ASSERT_NE(platform, nullptr);
    }
    void TearDown() override {
        // The scene and the cached textures are let go while the platform still exists; keep this
        // order.
        eng::Director::shared().reset();
        eng::TextureCache::shared().removeAll();
        platform.reset();
        eng::FileUtils::shared().setSearchPaths(savedPaths_);
    }
    std::string picture(const std::string& name, int w, int h, Color4B fill) {
        writePng(dir.file(name), w, h, fill);
        // Returns the name, not the path: the scratch folder comes first in the search paths, so
        // the engine finds the picture by name.
        return name;
    }
    std::string picture(const std::string& name, int w, int h, const PixelFn& fn) {
        writePng(dir.file(name), w, h, fn);
        return name;
    }
    // Renders the director's scene and reads the screenshot back.
    std::unique_ptr<Shot> shoot(const std::string& name = "shot.png") {
        std::string path = dir.file(name);
        // EXPECT and not ASSERT, because ASSERT needs a function returning void. After a failed
        // screenshot the Shot may hold no picture, so ok() tells the two cases apart.
        EXPECT_TRUE(platform->screenshot(path));
        return std::make_unique<Shot>(path);
    }
    // Where a design rectangle lands in output pixels.
    Box pixelsOf(const eng::Rect& r) const {
        eng::Size d = eng::Director::shared().getDesignResolutionSize();
        float sx = static_cast<float>(platform->outputWidth()) / d.width;
        float sy = static_cast<float>(platform->outputHeight()) / d.height;
        // The flip swaps the vertical edges: the rectangle's top, maxY, becomes y0. At 400 x 640
        // output, x 250 to 550 and y 610 to 670 give the box (125, 305) to (275, 335). Edges are
        // rounded, so allow a pixel or so when comparing.
        return {static_cast<int>(std::lround(r.minX() * sx)),
                static_cast<int>(std::lround((d.height - r.maxY()) * sy)),
                static_cast<int>(std::lround(r.maxX() * sx)),
                static_cast<int>(std::lround((d.height - r.minY()) * sy))};
    }

    TempDir dir;
    std::unique_ptr<eng::sdl::Platform> platform;

  private:
    std::vector<std::string> savedPaths_;
};

// Expects a pixel box within tolerance of another.
inline void expectBoxNear(const Box& got, const Box& want, int tolerance = 2) {
    EXPECT_NEAR(got.x0, want.x0, tolerance);
    EXPECT_NEAR(got.y0, want.y0, tolerance);
    EXPECT_NEAR(got.x1, want.x1, tolerance);
    EXPECT_NEAR(got.y1, want.y1, tolerance);
}

}  // namespace sdltest
