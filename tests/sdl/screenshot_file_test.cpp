// Screenshots as files: a PNG that decodes to the pixels given, renamed into place so that a
// failed write leaves the old file, a symlink is replaced rather than written through, and a
// name with a NUL is refused.
#include <sys/stat.h>

#include <filesystem>

#include "engine/backend/sdl/PngFile.h"
#include "support/TestSupport.h"
#include "sdl/SdlTestSupport.h"

using namespace eng;
using namespace sdltest;

namespace {

// Writes a small patterned image through writePngFile and judges the result by what is on disk as
// well as by the returned bool. Picture gives each pixel its own pair of red and green values, so
// a shifted or swapped pixel shows once the file is decoded again. The tests work in a TempDir,
// and filesIn lists it afterwards so that a leftover file is noticed.
struct Picture {
    int w = 37, h = 23;
    std::vector<std::uint8_t> rgb = std::vector<std::uint8_t>(static_cast<std::size_t>(w * h * 3));
    Picture() {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                std::uint8_t* p = &rgb[static_cast<std::size_t>((y * w + x) * 3)];
                // The largest values are 36 * 7 = 252 and 22 * 11 = 242, so neither channel wraps
                // and no two pixels share both.
                p[0] = static_cast<std::uint8_t>(x * 7), p[1] = static_cast<std::uint8_t>(y * 11);
                p[2] = static_cast<std::uint8_t>((x * y) & 0xFF);
            }
    }
    bool write(const std::string& path, std::string& error) const {
        return eng::sdl::writePngFile(path, rgb.data(), w, h, w * 3, error);
    }
};

std::vector<std::string> filesIn(const std::string& dir) {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(dir))
        out.push_back(e.path().filename().string());
    // Directory order is unspecified, so the names are sorted to compare with a fixed list.
    std::sort(out.begin(), out.end());
    return out;
}

TEST(ScreenshotFile, DecodesToExactlyThePixelsWritten) {
    TempDir dir;
    Picture pic;
    std::string error;
    ASSERT_TRUE(pic.write(dir.file("a.png"), error)) << error;
    Shot shot(dir.file("a.png"));
    ASSERT_TRUE(shot.ok());
    ASSERT_EQ(shot.width(), pic.w);
    ASSERT_EQ(shot.height(), pic.h);
    for (int y = 0; y < pic.h; ++y)
        for (int x = 0; x < pic.w; ++x) {
            const std::uint8_t* p = &pic.rgb[static_cast<std::size_t>((y * pic.w + x) * 3)];
            Color4B c = shot.at(x, y);
            ASSERT_EQ(std::vector<int>({c.r, c.g, c.b}), std::vector<int>({p[0], p[1], p[2]}))
                << x << "," << y;
        }
    EXPECT_EQ(filesIn(dir.path()), std::vector<std::string>{"a.png"});  // no temporary left
}

TEST(ScreenshotFile, ASymlinkAtTheNameIsReplacedNeverWrittenThrough) {
    TempDir dir;
    writeText(dir.file("target.txt"), "keep me");
    std::filesystem::create_symlink(dir.file("target.txt"), dir.file("shot.png"));
    std::string error;
    ASSERT_TRUE(Picture().write(dir.file("shot.png"), error)) << error;
    EXPECT_EQ(readAll(dir.file("target.txt")), "keep me");
    EXPECT_FALSE(std::filesystem::is_symlink(dir.file("shot.png")));
    EXPECT_TRUE(Shot(dir.file("shot.png")).ok());
}

TEST(ScreenshotFile, RefusesWhatItCannotHonourAndLeavesTheOldFile) {
    TempDir dir;
    writeText(dir.file("old.png"), "old");
    std::string error;
    Picture pic;
    // The explicit length 9 keeps the NUL and the "x" after it; without it the string would end at
    // "old.png".
    EXPECT_FALSE(pic.write(std::string("old.png\0x", 9), error));
    EXPECT_FALSE(pic.write("", error));
    EXPECT_FALSE(pic.write(dir.file("no/such/folder/a.png"), error));
    EXPECT_FALSE(pic.write(dir.path(), error));  // a folder, or a device, is never replaced
    EXPECT_FALSE(pic.write("/dev/null", error));
    // A rename over the device would have left a regular file here.
    EXPECT_TRUE(std::filesystem::is_character_file("/dev/null"));

    // Starts true, so the check below passes only if the write really returned false.
    bool wrote = true;
    {
        testing_support::FullDisk full(64);  // the disk fills up mid-write
        // Without an active limit the write would succeed and the test would say nothing about a
        // full disk.
        ASSERT_TRUE(full.active());
        wrote = pic.write(dir.file("old.png"), error);
    }
    EXPECT_FALSE(wrote);
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(readAll(dir.file("old.png")), "old");
    EXPECT_EQ(filesIn(dir.path()), std::vector<std::string>{"old.png"});
}

}  // namespace
