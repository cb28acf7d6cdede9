// The online screens on the headless engine over fresh stores, with no host: requests are
// dropped and replies are posted by the test as the reply entry point would post them.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/CoreFixture.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Notification.h"
#include "game/online/JSONX.h"
#include "game/online/leaderboardWorker.h"
#include "support/Stepping.h"

class OnlineTest : public CoreTest {
  protected:
    void SetUp() override {
        CoreTest::SetUp();
        auto& d = eng::Director::shared();
        d.reset();
        d.setDesignResolutionSize(800, 1280, eng::ResolutionPolicy::ExactFit);
        eng::FileUtils::shared().setSearchPaths({"ads1", "gfx", "fonts"});
        leaderboardWorker::end();
    }
    void TearDown() override {
        eng::Director::shared().reset();
        leaderboardWorker::end();
        eng::FileUtils::shared().setSearchPaths({});
        CoreTest::TearDown();
    }

    static gameData& data() { return *gameData::getData(); }
    static void frames(int n) { testing_support::stepFrames(n); }

    // Posts "httpresponse" with the envelope of this reply body.
    static void reply(const std::string& command, const std::string& body) {
        JSONX envelope;
        envelope.add("data", body);
        envelope.add("command", command);
        eng::NotificationCenter::shared().post("httpresponse", eng::makeString(envelope.getJSON()));
    }

    // Records the posts of the names while it lives: "name=text".
    struct Posts {
        explicit Posts(std::vector<std::string> names) {
            for (const auto& n : names)
                eng::NotificationCenter::shared().addObserver(this, n, [this, n](eng::Ref* o) {
                    auto* s = dynamic_cast<eng::String*>(o);
                    seen.push_back(n + "=" + (s ? s->str() : std::string()));
                });
        }
        ~Posts() { eng::NotificationCenter::shared().removeAllObservers(this); }
        Posts(const Posts&) = delete;
        Posts& operator=(const Posts&) = delete;
        std::vector<std::string> seen;
    };
};
