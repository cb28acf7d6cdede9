// The automation's "drawn": answered from the frame the headless backend draws, so a node that
// a later opaque picture hides, a clip cuts off, the screen leaves out or an open dialog stands
// over is not drawn, and a picture's transparent pixels or a caption hide nothing. The
// overlaps command finds texts whose ink, not merely whose boxes, share pixels.
#include <gtest/gtest.h>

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

}  // namespace
