#include <string>

#include "desktop/Automation.h"
#include "desktop/AutomationCommands.h"
#include "desktop/DemoScene.h"
#include "engine/EngineFixture.h"
#include "engine/Label.h"
#include "engine/Random.h"
#include "engine/Settings.h"
#include "support/TestSupport.h"

using namespace eng;
using desktop::Automation;
using desktop::Selector;

struct AutomationTest : EngineTest {
    Automation automation{nullptr, desktop::builtinCommands()};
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
    // No game played on this store yet.
    EXPECT_EQ(run("history"), "{\"ok\":true,\"history\":[]}");
    EXPECT_EQ(eng::random().next(), 7u);
    EXPECT_EQ(eng::random().next(), 16u);
    EXPECT_EQ(run("clock 1700000000"), "{\"ok\":true,\"now\":1700000000}");
    run("step 2");
    EXPECT_DOUBLE_EQ(wallClock().now(), 1700000002);
    // With no web request outstanding a wait ends at once, as answered and not timed out.
    EXPECT_EQ(run("wait 5").rfind("{\"ok\":true,\"answered\":0,\"pending\":0,\"timedOut\":false,"
                                  "\"frames\":0,",
                                  0),
              0u);
    EXPECT_EQ(run("quit"), "{\"ok\":true}");
    EXPECT_TRUE(automation.quitRequested());
}

TEST_F(AutomationTest, BadInputIsAnErrorAnswerNeverACrash) {
    for (const char* line : {"",
                             "bogus",
                             "step",
                             "step -1",
                             "step abc",
                             "tap",
                             "tap text=No Such Thing",
                             "tap color=red",
                             "tap tag=x",
                             "touch 1",
                             "drag 1 2 3",
                             "random",
                             "random -5",
                             "random 4294967296",
                             "clock",
                             "type hello",
                             "dump tag=",
                             "find text=x#0",
                             "wait",
                             "wait -1",
                             "wait 3601",
                             "wait soon"}) {
        std::string answer = run(line);
        EXPECT_EQ(answer.rfind("{\"ok\":false,\"error\":", 0), 0u) << line << " -> " << answer;
    }
}

TEST_F(AutomationTest, TouchUsesTopLeftCoordinatesAndDragScrollsTheTable) {
    // The demo button is centred at engine y 1000, i.e. 280 from the top.
    run("touch 400 280");
    // The tap counter proves that y was flipped: 1280 - 280 = 1000, the button's centre.
    EXPECT_NE(run("find text=Taps: 1").find("\"count\":1"), std::string::npos);
    // The demo table spans 430..1130 from the top in rows of 70: y 1100 is in row 10.
    run("touch 400 1100");
    // (1100 - 430) / 70 = 9.57, so nine whole rows lie above the point and it falls in the tenth;
    // row labels count from 1.
    EXPECT_NE(run("find text=Touched row 10").find("\"count\":1"), std::string::npos)
        << run("dump type=Label");
    // Dragging 300 units up scrolls the rows with the finger.
    run("drag 400 1100 400 800");
    // The same point now lies 670 + 300 = 970 into the rows, and 970 / 70 = 13.86 is row 14. That
    // row ends at 980, so a scroll more than 10 units too long would fail here.
    run("touch 400 1100");
    EXPECT_NE(run("find text=Touched row 14").find("\"count\":1"), std::string::npos)
        << run("dump type=Label");
}

TEST(SelectorTest, ParsesConditionsIndexesAndTextsWithCommas) {
    // A comma starts a new condition only when a key follows it: "200" stays in the text, while
    // "type=" begins the second condition. The written index counts from 1 and the stored one from
    // 0, so #2 becomes 1.
    Selector s = Selector::parse("text=Side game Win +1,200,type=Label#2");
    ASSERT_TRUE(s.error.empty());
    ASSERT_EQ(s.conditions.size(), 2u);
    EXPECT_EQ(s.conditions[0].second, "Side game Win +1,200");
    EXPECT_EQ(s.conditions[1].second, "Label");
    EXPECT_EQ(s.index, 1);
    EXPECT_TRUE(Selector::parse("image=c310.png,hidden=1").includeHidden);
    EXPECT_FALSE(Selector::parse("size=3").error.empty());
}

// Every number is read once, from the whole word, in range: a value that only starts like a
// number, or does not fit, is an error and changes nothing.
TEST_F(AutomationTest, NumbersAreParsedStrictlyOrRefused) {
    using namespace std::string_literals;
    // The demo button gets tag 0, the value a loose parse of a bad tag would give.
    auto found =
        desktop::findNodes(Director::shared().getRunningScene(), Selector::parse("image=deal.png"));
    ASSERT_EQ(found.size(), 1u);
    found[0]->setTag(0);
    eng::QueuedRandom* queue = eng::queuedRandom();
    ASSERT_NE(queue, nullptr);
    queue->clear();
    const double before = wallClock().now();
    for (const std::string& line : {"tap tag=0x7fffffff"s,
                                    "tap tag=2147483648"s,
                                    "tap tag=0 "s + '\0',
                                    "tap tag=+0"s,
                                    "tap tag=0.0"s,
                                    "find tag=0x0"s,
                                    "tap image=deal.png#99999999999"s,
                                    "clock \0"s,
                                    "clock \0 5"s,
                                    "clock 1e400"s,
                                    "clock 5x"s,
                                    "clock 0x10"s,
                                    "random \0"s,
                                    "random 7 \0"s,
                                    "random 0x"s,
                                    "random 0x1FFFFFFFF"s,
                                    "random +5"s,
                                    "random 0x-1"s,
                                    "random 7 8x"s,
                                    "step 1 2"s,
                                    "step +1"s,
                                    "step 0x10"s,
                                    "step inf"s,
                                    "step nan"s,
                                    "wait 1 2"s,
                                    "wait inf"s,
                                    "touch 1 nan"s,
                                    "touch 1e400 2"s,
                                    "drag 1 2 3 4 5"s,
                                    "back now"s,
                                    "quit now"s,
                                    "settings all"s}) {
        std::string answer = run(line);
        EXPECT_EQ(answer.rfind("{\"ok\":false,\"error\":", 0), 0u) << line << " -> " << answer;
    }
    EXPECT_NE(run("find text=Taps: 0").find("\"count\":1"), std::string::npos);
    EXPECT_EQ(queue->pending(), 0u);
    EXPECT_EQ(wallClock().now(), before);
    EXPECT_FALSE(automation.quitRequested());

    // The edges that are valid still are.
    EXPECT_NE(run("tap tag=0").find("\"ok\":true"), std::string::npos);
    EXPECT_NE(run("find text=Taps: 1").find("\"count\":1"), std::string::npos);
    EXPECT_EQ(run("random 4294967295 0xFFFFFFFF 0"), "{\"ok\":true,\"queued\":3}");
    EXPECT_EQ(run("clock 0"), "{\"ok\":true,\"now\":0}");
    EXPECT_EQ(run("step 0"), "{\"ok\":true,\"frames\":0,\"time\":0.0000}");
    queue->clear();
}

TEST_F(AutomationTest, NodesDescribeTheirOwnStateInTheDump) {
    std::string button = run("find image=deal.png");
    // The match spans neighbouring fields, so their order in the answer matters as well as their
    // values.
    EXPECT_NE(button.find(R"("picture":"deal.png","showing":"deal.png")"), std::string::npos)
        << button;
    EXPECT_NE(button.find(R"("visible":true,"selected":false,"enabled":true)"), std::string::npos)
        << button;
    std::string menu = run("find type=Menu");
    EXPECT_NE(menu.find(R"("visible":true,"enabled":true)"), std::string::npos) << menu;
    EXPECT_EQ(menu.find("selected"), std::string::npos) << menu;
    // An empty label still shows its text; a plain node has none.
    auto label = eng::Label::create("", "fonts/advertregular.ttf", 20);
    label->setName("empty");
    Director::shared().getRunningScene()->addChild(label);
    EXPECT_NE(run("find name=empty").find(R"("text":"")"), std::string::npos);
    EXPECT_EQ(run("find type=Scene").find(R"("text")"), std::string::npos);
}

// Each value in the JSON type of its setting, floats in their own shortest form.
TEST_F(AutomationTest, SettingsAnswerTypedValues) {
    testing_support::TempDir dir;
    SettingsStore::setShared(std::make_unique<SettingsStore>(dir.path() + "/settings.db"));
    auto& s = SettingsStore::shared();
    s.setBool("a", true);
    s.setInt("b", -7);
    // Widened to double, 0.1f would print as 0.10000000149011612; the expected 0.1 shows that it
    // is written as a float. The 3.0 below keeps its ".0", which tells it from an integer.
    s.setFloat("c", 0.1f);
    s.setFloat("d", 3.0f);
    s.setDouble("e", 123456789012.0);
    s.setDouble("f", 0.1);
    s.setString("g", "say \"hi\"\n\xff");
    // The lone byte 0xff is not valid UTF-8 and comes back as U+FFFD, the bytes EF BF BD. Those
    // sit in an ordinary literal because a raw one would not translate the escapes.
    EXPECT_EQ(run("settings"),
              R"({"ok":true,"settings":{"a":true,"b":-7,"c":0.1,"d":3.0,"e":123456789012.0,)"
              R"("f":0.1,"g":"say \"hi\"\n)"
              "\xEF\xBF\xBD"
              R"("}})");
    // Drop the store while its folder still exists, since dir is destroyed at the closing brace.
    // The reference s must not be used after this.
    SettingsStore::setShared(nullptr);
}
