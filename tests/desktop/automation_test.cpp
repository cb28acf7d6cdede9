#include <string>

#include "engine/EngineFixture.h"
#include "desktop/Automation.h"
#include "desktop/DemoScene.h"
#include "engine/Random.h"

using namespace eng;
using desktop::Automation;
using desktop::Selector;

struct AutomationTest : EngineTest {
    Automation automation;
    void SetUp() override {
        EngineTest::SetUp();
        Director::shared().runWithScene(desktop::createDemoScene());
    }
    std::string run(const std::string& line) { return automation.handle(line); }
};

TEST_F(AutomationTest, AnswersEveryCommandWithOneLineOfJson) {
    EXPECT_EQ(run("step 0.5"), "{\"ok\":true,\"frames\":30,\"time\":0.5000}");
    EXPECT_NE(run("dump").find("\"type\":\"Scene\""), std::string::npos);
    EXPECT_NE(run("find text=Taps: 0").find("\"count\":1"), std::string::npos);
    EXPECT_NE(run("tap image=deal.png").find("\"ok\":true"), std::string::npos);
    EXPECT_NE(run("find text=Taps: 1").find("\"count\":1"), std::string::npos);
    EXPECT_EQ(run("random 7 0x10"), "{\"ok\":true,\"queued\":2}");
    EXPECT_EQ(eng::random().next(), 7u);
    EXPECT_EQ(eng::random().next(), 16u);
    EXPECT_EQ(run("clock 1700000000"), "{\"ok\":true,\"now\":1700000000}");
    run("step 2");
    EXPECT_DOUBLE_EQ(wallClock().now(), 1700000002);
    EXPECT_EQ(run("quit"), "{\"ok\":true}");
    EXPECT_TRUE(automation.quitRequested());
}

TEST_F(AutomationTest, BadInputIsAnErrorAnswerNeverACrash) {
    for (const char* line :
         {"", "bogus", "step", "step -1", "step abc", "tap", "tap text=No Such Thing",
          "tap color=red", "tap tag=x", "touch 1", "drag 1 2 3", "random", "random -5",
          "random 4294967296", "clock", "type hello", "dump tag=", "find text=x#0"}) {
        std::string answer = run(line);
        EXPECT_EQ(answer.rfind("{\"ok\":false,\"error\":", 0), 0u) << line << " -> " << answer;
    }
}

TEST_F(AutomationTest, TouchUsesTopLeftCoordinatesAndDragScrollsTheTable) {
    // The demo button is centred at engine y 1000, i.e. 280 from the top.
    run("touch 400 280");
    EXPECT_NE(run("find text=Taps: 1").find("\"count\":1"), std::string::npos);
    // The demo table spans 430..1130 from the top in rows of 70: y 1100 is in row 10.
    run("touch 400 1100");
    EXPECT_NE(run("find text=Touched row 10").find("\"count\":1"), std::string::npos)
        << run("dump type=Label");
    // Dragging 300 units up scrolls the rows with the finger.
    run("drag 400 1100 400 800");
    run("touch 400 1100");
    EXPECT_NE(run("find text=Touched row 14").find("\"count\":1"), std::string::npos)
        << run("dump type=Label");
}

TEST(SelectorTest, ParsesConditionsIndexesAndTextsWithCommas) {
    Selector s = Selector::parse("text=Side game Win +1,200,type=Label#2");
    ASSERT_TRUE(s.error.empty());
    ASSERT_EQ(s.conditions.size(), 2u);
    EXPECT_EQ(s.conditions[0].second, "Side game Win +1,200");
    EXPECT_EQ(s.conditions[1].second, "Label");
    EXPECT_EQ(s.index, 1);
    EXPECT_TRUE(Selector::parse("image=c310.png,hidden=1").includeHidden);
    EXPECT_FALSE(Selector::parse("size=3").error.empty());
}
