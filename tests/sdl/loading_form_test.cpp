// A picture's loading form is read in place of its PNG only while it was made from that very
// PNG: a changed PNG, a broken form or none at all decodes the PNG.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/backend/sdl/PictureLoad.h"
#include "sdl/SdlTestSupport.h"

namespace {

using eng::Color4B;
using sdltest::writePng;
using testing_support::TempDir;

// The pack's own generator over a folder.
void makeForms(const TempDir& dir) {
    const std::string command = "/usr/bin/python3 -B " ZENDREL_TEST_DIR
                                "/../content/loadform.py --res " +
                                dir.path() + " --jobs 1 >/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
}

Uint32 firstPixel(const eng::sdl::DecodedPicture& p) {
    return *static_cast<const Uint32*>(p.pixels->pixels);
}

TEST(LoadingForm, IsReadOnlyWhileItMatchesItsPng) {
    TempDir dir;
    const std::string png = dir.file("pic.png");
    writePng(png, 8, 6, Color4B{255, 0, 0, 255});
    auto plain = eng::sdl::decodePicture(png, true);  // no form yet: the PNG
    ASSERT_TRUE(plain.pixels);
    EXPECT_FALSE(plain.fromLoadingForm);

    makeForms(dir);
    auto form = eng::sdl::decodePicture(png, true);
    ASSERT_TRUE(form.pixels);
    EXPECT_TRUE(form.fromLoadingForm);
    EXPECT_EQ(firstPixel(form), 0xFFFF0000u);
    EXPECT_TRUE(form.opaque);
    EXPECT_EQ(form.mask, nullptr);

    // The PNG changed after the form was made (same size): the PNG's pixels count.
    writePng(png, 8, 6, Color4B{0, 0, 255, 128});
    auto changed = eng::sdl::decodePicture(png, true);
    ASSERT_TRUE(changed.pixels);
    EXPECT_FALSE(changed.fromLoadingForm);
    EXPECT_EQ(firstPixel(changed) & 0xFF0000FFu, 0x800000FFu);
    EXPECT_FALSE(changed.opaque);
    EXPECT_NE(changed.mask, nullptr);

    // Made again, then cut short: the PNG again.
    makeForms(dir);
    EXPECT_TRUE(eng::sdl::decodePicture(png, true).fromLoadingForm);
    std::filesystem::resize_file(eng::sdl::loadingFormPath(png), 40);
    auto cut = eng::sdl::decodePicture(png, true);
    ASSERT_TRUE(cut.pixels);
    EXPECT_FALSE(cut.fromLoadingForm);
    EXPECT_EQ(firstPixel(cut) & 0xFF0000FFu, 0x800000FFu);
}

}  // namespace
