// The interfaces a lower floor calls and the scene flow fills at start: each is there after the
// start, a test's stand-in takes the calls in its place, and a call with nothing installed stops
// the program naming what is missing instead of doing nothing.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "common/WebCalls.h"
#include "game/flow/installOpeners.h"
#include "game/formats/webRequest.h"
#include "game/menus/menuOpeners.h"
#include "game/promo/promoOpeners.h"
#include "game/tablescreen/tableOpeners.h"

namespace {

class Installed : public ::testing::Test {
  protected:
    void TearDown() override { flow::installAll(); }
};

TEST_F(Installed, TheStartFillsEveryInterfaceBelowTheFlow) {
    tableOpeners::installed::reset();
    menuOpeners::installed::reset();
    promoOpeners::installed::reset();
    installedTransport::reset();
    EXPECT_FALSE(flow::allInstalled());
    flow::installAll();
    EXPECT_TRUE(flow::allInstalled());
    // Each one missing is seen.
    for (auto reset :
         {+[] { tableOpeners::installed::reset(); }, +[] { menuOpeners::installed::reset(); },
          +[] { promoOpeners::installed::reset(); }, +[] { installedTransport::reset(); }}) {
        reset();
        EXPECT_FALSE(flow::allInstalled());
        flow::installAll();
    }
}

TEST_F(Installed, AStandInTakesTheCallsOfTheFloorBelow) {
    struct Recorder final : webTransport {
        std::vector<std::string>* sent;
        explicit Recorder(std::vector<std::string>* s) : sent(s) {}
        void send(const webcalls::Call& call, const std::string& body) override {
            sent->push_back(std::string(call.path) + " " + body);
        }
    };
    std::vector<std::string> sent;
    installedTransport::install(std::make_unique<Recorder>(&sent));
    webRequest(webcalls::kDevKey).add("game", "1").send();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], "/Score.svc/Rest/devid {\"game\":\"1\"}");

    struct Promo final : promoOpeners::Openers {
        int* menus;
        explicit Promo(int* m) : menus(m) {}
        void openMenuScreen() override { ++*menus; }
        void openLoadingScreen() override {}
    };
    int menus = 0;
    promoOpeners::installed::install(std::make_unique<Promo>(&menus));
    promoOpeners::openMenuScreen();
    EXPECT_EQ(menus, 1);
}

using InstalledDeathTest = Installed;

TEST_F(InstalledDeathTest, ACallWithNothingInstalledStopsAndSaysWhat) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            menuOpeners::installed::reset();
            menuOpeners::openOptionsScreen();
        },
        "the menu's openers used before it was installed");
    EXPECT_DEATH(
        {
            installedTransport::reset();
            webRequest(webcalls::kDevKey).add("game", "1").send();
        },
        "the web requests' transport used before it was installed");
}

}  // namespace
