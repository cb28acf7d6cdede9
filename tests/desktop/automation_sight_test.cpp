// The automation's "drawn": answered from the frame the headless backend draws, so a node that
// a later opaque picture hides, a clip cuts off, the screen leaves out or an open dialog stands
// over is not drawn, and a picture's transparent pixels or a caption hide nothing. The
// overlaps command finds texts whose ink, not merely whose boxes, share pixels, and pictures over
// part of a text's ink, in every layer; contrast measures each text against the pixels its ink
// was drawn over.
#include <gtest/gtest.h>

#include <map>

#include "common/RapidJson.h"
#include "desktop/Automation.h"
#include "desktop/AutomationCommands.h"
#include "desktop/DemoScene.h"
#include "engine/Label.h"
#include "engine/Menu.h"
#include "game/ui/GraphicsBase.h"
#include "sdl/SdlTestSupport.h"

using namespace eng;
using namespace sdltest;

namespace {

class AutomationSightTest : public SdlFixture {
  protected:
    void SetUp() override {
        SdlFixture::SetUp();
        automation =
            std::make_unique<desktop::Automation>(platform.get(), desktop::builtinCommands());
        scene = Scene::create();
        Director::shared().runWithScene(scene);
        Director::shared().step(1.0f / 60);
    }
    void TearDown() override {
        automation.reset();
        scene = nullptr;
        SdlFixture::TearDown();
    }
    // The node the selector finds ("#N": the Nth match), as the automation writes it.
    rapidjson::Document found(const std::string& selector) {
        std::size_t hash = selector.find('#');
        unsigned index = hash == std::string::npos ? 0 : std::stoul(selector.substr(hash + 1)) - 1;
        rapidjson::Document d;
        d.Parse(automation->handle("find " + selector.substr(0, hash)).c_str());
        rapidjson::Document node;
        if (d.IsObject() && d.HasMember("nodes") && d["nodes"].Size() > index)
            node.CopyFrom(d["nodes"][index], node.GetAllocator());
        return node;
    }
    std::string why(const std::string& selector) {
        auto n = found(selector);
        if (!n.IsObject() || !n.HasMember("drawn")) return "no answer";
        return n["drawn"].GetBool() ? "drawn" : n["hidden"].GetString();
    }
    RefPtr<Sprite> sprite(const std::string& file, Vec2 at, int z = 0) {
        auto s = Sprite::create(file);
        s->setPosition(at);
        scene->addChild(s, z);
        return s;
    }
    RefPtr<MenuItemImage> button(Vec2 at) {
        std::string file = picture("button.png", 120, 60, kGreen);
        auto b = MenuItemImage::create(file, file, file, nullptr);
        b->setPosition(at);
        auto menu = Menu::create();
        menu->setPosition(0, 0);
        menu->addChild(b);
        scene->addChild(menu);
        return b;
    }

    std::unique_ptr<desktop::Automation> automation;
    RefPtr<Scene> scene;
};

TEST_F(AutomationSightTest, APictureDrawnLaterHidesANodeWhereItIsOpaque) {
    button({200, 300});
    button({600, 300});
    button({400, 900});
    // Opaque over the first; over the second a picture whose middle is transparent.
    sprite(picture("cover.png", 200, 100, kRed), {200, 300});
    sprite(picture("ring.png", 200, 100,
                   [](int x, int y) {
                       bool hole = x > 50 && x < 150 && y > 25 && y < 75;
                       return hole ? Color4B{0, 0, 0, 0} : kBlue;
                   }),
           {600, 300});
    // A caption over the third: text does not hide the button it labels.
    auto caption = Label::create("PLAY", "", 40);
    caption->setPosition(400, 900);
    scene->addChild(caption, 5);

    auto covered = found("image=button.png");
    ASSERT_TRUE(covered.IsObject());
    EXPECT_FALSE(covered["drawn"].GetBool());
    EXPECT_STREQ(covered["hidden"].GetString(), "covered");
    EXPECT_STREQ(covered["by"]["picture"].GetString(), "cover.png");
    EXPECT_EQ(why("image=button.png#2"), "drawn");
    EXPECT_EQ(why("image=button.png#3"), "drawn");
    EXPECT_EQ(why("text=PLAY"), "drawn");
    // Drawn below instead (negative z): seen again.
    for (const auto& c : scene->getChildren())
        if (c->picture() == "cover.png") scene->reorderChild(c.get(), -1);
    EXPECT_EQ(why("image=button.png"), "drawn");
}

TEST_F(AutomationSightTest, OffTheScreenFadedOutAndScrolledOutOfItsListAreNotDrawn) {
    button({-100, 300});
    auto faded = button({400, 300});
    faded->setOpacity(0);
    EXPECT_EQ(why("image=button.png"), "offscreen");
    EXPECT_EQ(why("image=button.png#2"), "transparent");
    // The demo's list is 700 high in rows of 70: rows past the tenth are cut off by it.
    Director::shared().runWithScene(desktop::createDemoScene());
    Director::shared().step(1.0f / 60);
    EXPECT_EQ(why("type=TableViewCell"), "drawn");
    EXPECT_EQ(why("type=TableViewCell#12"), "clipped");
}

TEST_F(AutomationSightTest, NodesBelowAnOpenDialogAreUnderItAndItsOwnAreDrawn) {
    auto screen = make<GraphicsBase>();
    ASSERT_TRUE(screen->initBase());
    scene->addChild(screen);
    screen->addButton(100, 100, picture("button.png", 120, 60, kGreen), "", "", nullptr);
    auto dialog = make<GraphicsBase>();
    ASSERT_TRUE(dialog->initBase(400, 300));
    dialog->addGraphics(0, 0, picture("panel.png", 400, 300, kWhite));
    dialog->addButton(20, 20, picture("ok.png", 120, 60, kBlue), "", "", nullptr);
    screen->openDialog(dialog.get());
    for (int i = 0; i < 30; ++i) Director::shared().step(1.0f / 60);  // the zoom-in is over
    auto under = found("image=button.png");
    ASSERT_TRUE(under.IsObject());
    EXPECT_STREQ(under["hidden"].GetString(), "under dialog");
    EXPECT_EQ(why("image=ok.png"), "drawn");
    EXPECT_EQ(why("image=panel.png"), "drawn");
}

TEST_F(AutomationSightTest, OverlapsNamesTextsWhoseInkMeetsNotThoseWhoseBoxesDo) {
    auto text = [&](const char* s, Vec2 at) {
        auto l = Label::create(s, "", 40);
        l->setPosition(at);
        scene->addChild(l);
        return l;
    };
    text("WWWW", {400, 900});
    text("MMMM", {405, 900});  // ink over ink
    // Boxes that overlap with the ink apart: a dot at the end of one box, a dot at the start of
    // the next, the boxes' padding touching.
    auto a = text("i", {300, 300});
    auto b = text("i", {300 + a->getContentSize().width * 0.6f, 300});
    ASSERT_GT(a->getContentSize().width, 1);
    rapidjson::Document d;
    d.Parse(automation->handle("overlaps").c_str());
    ASSERT_TRUE(d.IsObject() && d["ok"].GetBool());
    const auto& list = d["overlaps"];
    ASSERT_EQ(list.Size(), 1u) << automation->handle("overlaps");
    EXPECT_STREQ(list[0]["a"]["text"].GetString(), "WWWW");
    EXPECT_STREQ(list[0]["b"]["text"].GetString(), "MMMM");
    EXPECT_GT(list[0]["pixels"].GetInt64(), 20);
    // A picture drawn between them hides the lower text's ink: nothing left to collide.
    sprite(picture("card.png", 300, 100, kRed), {400, 900});
    for (const auto& c : std::vector<RefPtr<Node>>(scene->getChildren()))
        if (c->text() == "MMMM") scene->reorderChild(c.get(), 1);
    d.Parse(automation->handle("overlaps").c_str());
    EXPECT_EQ(d["overlaps"].Size(), 0u) << automation->handle("overlaps");
}

// Pictures over texts, in every layer: one over part of a text's ink is an overlap, one over
// all of it hides the text; a dialog's texts over the screen's count, its backing cutting a
// screen text at its edge does not.
TEST_F(AutomationSightTest, OverlapsNamesAPictureOverPartOfATextInEveryLayer) {
    auto words = Label::create("WWWWWW", "", 40);
    words->setPosition(400, 900);
    scene->addChild(words);
    auto bar = sprite(picture("bar.png", 30, 200, kRed), {400, 900}, 2);
    rapidjson::Document d;
    d.Parse(automation->handle("overlaps").c_str());
    ASSERT_EQ(d["overlaps"].Size(), 1u) << automation->handle("overlaps");
    EXPECT_STREQ(d["overlaps"][0]["kind"].GetString(), "picture");
    EXPECT_STREQ(d["overlaps"][0]["a"]["text"].GetString(), "WWWWWW");
    EXPECT_STREQ(d["overlaps"][0]["b"]["picture"].GetString(), "bar.png");
    bar->setScale(30);  // over all of it: hidden, not overlapped
    d.Parse(automation->handle("overlaps").c_str());
    EXPECT_EQ(d["overlaps"].Size(), 0u) << automation->handle("overlaps");
    bar->removeFromParent(true);
    words->removeFromParent(true);

    auto screen = make<GraphicsBase>();
    ASSERT_TRUE(screen->initBase());
    scene->addChild(screen);
    screen->addLabel(400, 640, "UNDERNEATH", 40);   // under the dialog's middle
    screen->addLabel(400, 470, "HALF HIDDEN", 40);  // across the dialog's top edge
    auto dialog = make<GraphicsBase>();
    ASSERT_TRUE(dialog->initBase(400, 300));
    dialog->addGraphics(0, 0, picture("panel.png", 400, 300, kBlue));
    dialog->addLabel(200, 150, "OVER IT", 40);
    screen->openDialog(dialog.get());
    for (int i = 0; i < 30; ++i) Director::shared().step(1.0f / 60);
    d.Parse(automation->handle("overlaps").c_str());
    ASSERT_EQ(d["overlaps"].Size(), 0u)
        << "the panel hides the first and cuts the second at its edge";
    dialog->addLabel(200, 175, "OVER IT TOO", 40);  // the dialog's own texts still collide
    d.Parse(automation->handle("overlaps").c_str());
    ASSERT_EQ(d["overlaps"].Size(), 1u) << automation->handle("overlaps");
    EXPECT_STREQ(d["overlaps"][0]["kind"].GetString(), "text");
}

// The ratio of a text's colour to what lies under its ink: white on black is the whole range,
// grey on black about 4.7:1, and a white text half over a white picture shows its worst part.
TEST_F(AutomationSightTest, ContrastIsTheInkAgainstTheWorstTenthOfWhatIsUnderIt) {
    auto text = [&](const char* s, Vec2 at, Color3B colour) {
        auto l = Label::create(s, "", 40);
        l->setPosition(at);
        l->setColor(colour);
        scene->addChild(l, 3);
    };
    text("WHITE", {200, 1100}, {255, 255, 255});
    text("GREY", {200, 800}, {119, 119, 119});
    sprite(picture("half.png", 100, 120, kWhite), {560, 500});
    text("ACROSS", {600, 500}, {255, 255, 255});
    rapidjson::Document d;
    d.Parse(automation->handle("contrast").c_str());
    ASSERT_TRUE(d.IsObject() && d["ok"].GetBool()) << automation->handle("contrast");
    std::map<std::string, double> ratio;
    for (const auto& t : d["texts"].GetArray()) {
        EXPECT_GT(t["pixels"].GetInt64(), 20);
        ratio[t["text"]["text"].GetString()] = t["ratio"].GetDouble();
    }
    EXPECT_NEAR(ratio["WHITE"], 21, 0.1);
    EXPECT_NEAR(ratio["GREY"], 4.68, 0.1);
    EXPECT_LT(ratio["ACROSS"], 1.5) << "the part over the white picture";
}

}  // namespace
