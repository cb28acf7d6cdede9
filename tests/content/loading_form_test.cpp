// Every picture of the pack has its loading form, and the form gives exactly the pixels and the
// opacity SDL_image decodes from the PNG it was made from.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "engine/Paths.h"
#include "engine/backend/sdl/PictureLoad.h"

namespace fs = std::filesystem;

namespace {

TEST(LoadingForm, EveryPictureOfThePackInflatesToItsPngsPixels) {
    IMG_Init(IMG_INIT_PNG);
    int pictures = 0;
    for (const auto& e : fs::recursive_directory_iterator(eng::contentDirectory())) {
        const std::string path = e.path().string();
        if (e.path().extension() != ".png") continue;
        SCOPED_TRACE(path);
        ++pictures;
        const eng::sdl::DecodedPicture form = eng::sdl::decodePicture(path, true);
        ASSERT_TRUE(form.pixels) << form.error;
        EXPECT_TRUE(form.fromLoadingForm) << "no loading form, or one made from another PNG";
        eng::sdl::SurfacePtr raw(IMG_Load(path.c_str()));
        ASSERT_TRUE(raw) << IMG_GetError();
        eng::sdl::SurfacePtr png(SDL_ConvertSurfaceFormat(raw.get(), SDL_PIXELFORMAT_ARGB8888, 0));
        ASSERT_TRUE(png);
        ASSERT_EQ(form.pixels->w, png->w);
        ASSERT_EQ(form.pixels->h, png->h);
        bool same = true, opaque = true;
        for (int y = 0; y < png->h; ++y) {
            const auto* a = static_cast<const Uint8*>(form.pixels->pixels) + y * form.pixels->pitch;
            const auto* b = static_cast<const Uint8*>(png->pixels) + y * png->pitch;
            same = same && std::memcmp(a, b, static_cast<std::size_t>(png->w) * 4) == 0;
            for (int x = 0; x < png->w; ++x) opaque = opaque && b[x * 4 + 3] == 255;
        }
        EXPECT_TRUE(same) << "pixels differ from the PNG's";
        EXPECT_EQ(form.opaque, opaque);
        EXPECT_EQ(form.mask == nullptr, opaque);
    }
    EXPECT_GT(pictures, 100);
}

}  // namespace
