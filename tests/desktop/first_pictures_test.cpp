// The pictures a start decodes while the host starts: each listed start's first frame draws
// them all and no other, and the host's files folder still wins over the packaged pictures.
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>

#include "desktop/Starts.h"
#include "engine/Texture.h"
#include "engine/backend/sdl/SdlRenderer.h"
#include "menus/MenuFixture.h"
#include "sdl/SdlTestSupport.h"

namespace {

std::unique_ptr<eng::sdl::Platform> headlessPlatform() {
    eng::sdl::PlatformOptions options;
    options.headless = true;
    return eng::sdl::Platform::create(options);
}

class FirstPicturesTest : public MenuTest {
  protected:
    void TearDown() override {
        director().reset();
        eng::TextureCache::shared().removeAll();
        platform.reset();
        MenuTest::TearDown();
    }
    std::unique_ptr<eng::sdl::Platform> platform;
};

}  // namespace

// The list is what the program decodes before the first frame: a picture missing from it is
// decoded during that frame, one the frame no longer draws is decoded for nothing.
TEST_F(FirstPicturesTest, EachListedStartsFirstFrameDrawsItsPicturesAndNoOther) {
    const struct {
        const char* start;
        double seconds;  // stepped before the first frame, as the start benchmark does
    } cases[] = {{"launch", 1.0 / 60}, {"loading", 1.0 / 60}, {"table", 0.1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.start);
        director().reset();
        eng::TextureCache::shared().removeAll();
        platform.reset();
        platform = headlessPlatform();
        ASSERT_NE(platform, nullptr);
        const auto pictures = desktop::firstPictures(c.start);
        ASSERT_FALSE(pictures.empty());
        for (const char* picture : pictures) {
            const std::string path =
                eng::FileUtils::shared().fullPathIn(AppDelegate::packagedFolders(), picture);
            ASSERT_FALSE(path.empty()) << picture << " is not in the content pack";
            platform->preloadPicture(path);
        }
        ASSERT_TRUE(desktop::startScene(c.start, desktop::Options{}));
        seconds(c.seconds);
        platform->renderFrame();
        const auto& stats = dynamic_cast<eng::sdl::SdlRenderer&>(platform->renderer()).stats();
        EXPECT_EQ(stats.preloadsTaken, pictures.size()) << "a listed picture is not drawn first";
        EXPECT_EQ(stats.textureLoads, pictures.size())
            << "the first frame draws a picture its list lacks";
    }
    EXPECT_TRUE(desktop::firstPictures("menu").empty());
    EXPECT_TRUE(desktop::firstPictures("no-such-start").empty());
}

// A whole run on the desktop host, whose files folder (the data directory's "files") holds a
// loading background of its own: that one is drawn, though the packaged one was decoded while
// the JVM started. Without the host the packaged one is drawn.
TEST(FirstFrameOnTheHost, APictureInTheHostsFilesFolderIsDrawnOverThePackagedOne) {
    constexpr eng::Color4B kMagenta{255, 0, 255, 255};
    for (const bool host : {true, false}) {
        SCOPED_TRACE(host ? "desktop host" : "--no-host");
        testing_support::TempDir data;
        std::filesystem::create_directories(data.file("files"));
        sdltest::writePng(data.file("files/loadingbg.png"), 800, 1280,
                          [&](int, int) { return kMagenta; });
        const std::string shot = data.file("first.png");
        testing_support::writeFile(data.file("script.txt"),
                                   "step 0.0167\nscreenshot " + shot + "\nquit\n");
        const std::string cmd = std::string(ZENDREL_BIN_DIR) + "/zendrel --headless --data " +
                                data.path() + (host ? "" : " --no-host") + " --script " +
                                data.file("script.txt") + " 2>&1";
        std::string output;
        FILE* p = ::popen(cmd.c_str(), "r");
        ASSERT_NE(p, nullptr);
        char buf[4096];
        while (std::fgets(buf, sizeof buf, p)) output += buf;
        const int status = ::pclose(p);
        ASSERT_TRUE(WIFEXITED(status)) << output;
        ASSERT_EQ(WEXITSTATUS(status), 0) << output;
        EXPECT_EQ(output.find("\"ok\":false"), std::string::npos) << output;
        sdltest::Shot first(shot);
        ASSERT_TRUE(first.ok()) << output;
        // Above the loading animation, the background alone shows.
        EXPECT_EQ(sdltest::near(first.atDesign(400, 900), kMagenta), host) << output;
    }
}
