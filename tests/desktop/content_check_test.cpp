// What the desktop program tells the player before and beside play: a missing or half-built
// content pack stops the game with one line naming the folder and the command that builds it,
// and a store that cannot save says so on screen.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>

#include "desktop/ContentCheck.h"
#include "desktop/StoreNotice.h"
#include "engine/Director.h"
#include "engine/Settings.h"
#include "support/TestSupport.h"

using testing_support::TempDir;
using testing_support::writeFile;

TEST(ContentCheck, NamesTheFolderWhatIsWrongAndTheBuildCommand) {
    TempDir dir;
    const std::string root = dir.path();
    std::filesystem::create_directories(root + "/gfx");
    struct Case {
        const char* manifest;  // nullptr: none
        const char* wantInLine;
    };
    const Case cases[] = {
        {nullptr, "no manifest.txt"},
        {"# only comments\n", "lists no files"},
        {"c12.png gfx 130x190\n", "gfx/c12.png is missing"},
        {"sfx/hold.wav . \n", "sfx/hold.wav is missing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.wantInLine);
        std::filesystem::remove(root + "/manifest.txt");
        if (c.manifest) writeFile(root + "/manifest.txt", c.manifest);
        const std::string line = desktop::checkContentPack(root);
        EXPECT_NE(line.find(root), std::string::npos) << line;
        EXPECT_NE(line.find(c.wantInLine), std::string::npos) << line;
        EXPECT_NE(line.find("cmake --build build --target content"), std::string::npos) << line;
        EXPECT_EQ(line.find('\n'), std::string::npos);
    }
    writeFile(root + "/gfx/c12.png", "x");
    writeFile(root + "/manifest.txt", "# pictures\nc12.png gfx 130x190\n");
    EXPECT_EQ(desktop::checkContentPack(root), "");
}

// An installed program's pack comes from its package, so the line says to reinstall it.
TEST(ContentCheck, AnInstalledPackIsMendedByReinstalling) {
    TempDir dir;
    const std::string line = desktop::checkContentPack(dir.path(), desktop::PackSource::Installed);
    EXPECT_NE(line.find("the content pack in " + dir.path()), std::string::npos) << line;
    EXPECT_NE(line.find("reinstall the package zendrel"), std::string::npos) << line;
    EXPECT_EQ(line.find("cmake --build"), std::string::npos) << line;
}

TEST(ContentCheck, AHeadlessRunWithoutThePackFailsWithThatLine) {
    TempDir dir;
    const std::string cmd = std::string(ZENDREL_BIN_DIR) + "/zendrel --headless --no-host --data " +
                            dir.path() + " --res " + dir.path() + " < /dev/null 2>&1";
    FILE* p = ::popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string out;
    char buf[512];
    while (std::fgets(buf, sizeof buf, p)) out += buf;
    const int status = ::pclose(p);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_NE(WEXITSTATUS(status), 0);
    EXPECT_NE(out.find("the content pack in " + dir.path()), std::string::npos) << out;
}

// A store that cannot save says so on screen, over every scene, once.
TEST(StoreNotice, AStoreProblemShowsOverEveryScreenOnce) {
    TempDir dir;
    testing_support::LogCapture logs;
    writeFile(dir.file("plainfile"), "x");
    eng::SettingsStore::setShared(
        std::make_unique<eng::SettingsStore>(dir.file("plainfile/settings.db")));
    eng::Director::shared().reset();
    desktop::showStoreProblems();
    eng::Node* overlay = eng::Director::shared().getOverlay();
    ASSERT_NE(overlay, nullptr);
    ASSERT_EQ(overlay->getChildren().size(), 1u);
    EXPECT_EQ(overlay->getChildren()[0]->text(), eng::SettingsStore::shared().problem());
    EXPECT_NE(overlay->getChildren()[0]->text().find("will not be saved"), std::string::npos);
    desktop::showStoreProblems();  // nothing new: the same notice stays
    EXPECT_EQ(eng::Director::shared().getOverlay(), overlay);
    eng::Director::shared().reset();
    eng::SettingsStore::setShared(nullptr);
}
