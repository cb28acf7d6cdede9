// Every class-wide value of game/ is put back by the fresh run every fixture starts with: the
// headers are read for class-wide values, each must be in the table below, and each, changed,
// is back at its start value after freshRun(). A new class-wide value without a reset fails here.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <set>
#include <string>

#include "engine/Ref.h"
#include "support/FreshState.h"

namespace {

struct ClassValue {
    const char* name;
    std::function<void()> change;
    std::function<bool()> atStart;
};

const std::vector<ClassValue>& classValues() {
    static const std::vector<ClassValue> values = {
        {"GraphicsBase::fontName", [] { GraphicsBase::fontName = "x.fnt"; },
         [] { return GraphicsBase::fontName == "fonts/font.fnt"; }},
        {"GraphicsBase::digitFontName", [] { GraphicsBase::digitFontName = "x.fnt"; },
         [] { return GraphicsBase::digitFontName == "fonts/font1.fnt"; }},
        {"GraphicsBase::scoreCallBack",
         [] { GraphicsBase::scoreCallBack = reinterpret_cast<GraphicsBase*>(8); },
         [] { return GraphicsBase::scoreCallBack == nullptr; }},
        {"SplashScene::leaderboard", [] { SplashScene::leaderboard = eng::make<GraphicsBase>(); },
         [] { return SplashScene::leaderboard == nullptr; }},
        {"OptionsScene::bFirst", [] { OptionsScene::bFirst = false; },
         [] { return OptionsScene::bFirst; }},
        {"gameScene::gameType", [] { gameScene::gameType = kAnyPairGame + 3; },
         [] { return gameScene::gameType == kAnyPairGame; }},
        {"gameScene::portrait", [] { gameScene::portrait = false; },
         [] { return gameScene::portrait; }},
        {"gameScene::isFirst", [] { gameScene::isFirst = false; },
         [] { return gameScene::isFirst; }},
        {"gameScene::strRank", [] { gameScene::strRank = "MY RANK 3"; },
         [] { return gameScene::strRank.empty(); }},
        {"LeaderboardScene::UIType", [] { LeaderboardScene::UIType = 3; },
         [] { return LeaderboardScene::UIType == 0; }},
        {"SupportScene::ScreenView", [] { SupportScene::ScreenView = 2; },
         [] { return SupportScene::ScreenView == 0; }},
        {"GamesLayer::bExitAd", [] { GamesLayer::bExitAd = true; },
         [] { return !GamesLayer::bExitAd; }},
        {"javaInvoke::hostLayer", [] { javaInvoke::hostLayer = false; },
         [] { return javaInvoke::hostLayer; }},
        {"cardOperations::cardtally", [] { cardOperations::cardtally = 4; },
         [] { return cardOperations::cardtally == 0; }},
        {"cardOperations::tempcard", [] { cardOperations::tempcard = card::joker(); },
         [] { return cardOperations::tempcard == nullptr; }},
        {"gameSound::bSound", [] { gameSound::bSound = false; }, [] { return gameSound::bSound; }},
        {"gameSound::bMusic", [] { gameSound::bMusic = false; }, [] { return gameSound::bMusic; }},
        {"gameSound::bEffect", [] { gameSound::bEffect = false; },
         [] { return gameSound::bEffect; }},
        {"gameSound::dict", [] { gameSound::newDict(); },
         [] { return gameSound::dict == nullptr; }},
        {"gameData::mydata", [] { gameData::mydata = eng::make<gameData>(); },
         [] { return gameData::mydata == nullptr; }},
        {"gameData::bAdSupported", [] { gameData::bAdSupported = false; },
         [] { return gameData::bAdSupported; }},
        {"gameData::DownloadMarket", [] { gameData::DownloadMarket = 2; },
         [] { return gameData::DownloadMarket == 1; }},
        {"gameData::inAppMarket", [] { gameData::inAppMarket = 2; },
         [] { return gameData::inAppMarket == 1; }},
    };
    return values;
}

// "Class::member" for each class-wide value a header of game/ declares: a static data member
// that is neither constant nor a reference to another.
std::set<std::string> declaredClassValues() {
    const std::regex classLine(R"(^\s*(?:class|struct)\s+(\w+)\b[^;]*$)");
    const std::regex staticLine(R"(^\s*static\s+(?:inline\s+)?([^(;=]*?)\b(\w+)\s*(?:=[^;]*)?;)");
    std::set<std::string> found;
    const auto root = std::filesystem::path(ZENDREL_TEST_DIR).parent_path() / "game";
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        if (entry.path().extension() != ".h") continue;
        std::ifstream in(entry.path());
        std::string line, owner;
        std::smatch m;
        while (std::getline(in, line)) {
            if (std::regex_search(line, m, classLine)) owner = m[1];
            if (!std::regex_search(line, m, staticLine)) continue;
            const std::string type = m[1];
            if (type.find("const") != std::string::npos || type.find('&') != std::string::npos)
                continue;
            found.insert(owner + "::" + std::string(m[2]));
        }
    }
    return found;
}

TEST(ClassValues, EveryOneOfGameIsInTheFreshRun) {
    std::set<std::string> listed;
    for (const ClassValue& v : classValues()) listed.insert(v.name);
    const std::set<std::string> declared = declaredClassValues();
    for (const std::string& name : declared)
        EXPECT_TRUE(listed.count(name)) << name << " has no reset in testing_support::freshRun()";
    for (const std::string& name : listed)
        EXPECT_TRUE(declared.count(name)) << name << " is listed but no longer declared";
}

TEST(ClassValues, AFreshRunPutsEachBackAtItsStart) {
    testing_support::freshRun();
    for (const ClassValue& v : classValues()) EXPECT_TRUE(v.atStart()) << v.name << " at start";
    for (const ClassValue& v : classValues()) v.change();
    for (const ClassValue& v : classValues()) EXPECT_FALSE(v.atStart()) << v.name << " changed";
    testing_support::freshRun();
    for (const ClassValue& v : classValues()) EXPECT_TRUE(v.atStart()) << v.name << " reset";
}

}  // namespace
