// A small table scene from the content pack's own pictures and fonts, drawn headless.
#include "engine/Label.h"
#include "engine/Sprite.h"
#include "sdl/SdlTestSupport.h"

using namespace eng;
using namespace sdltest;

namespace {

// Draws the bare table, adds cards, a turned card back and two texts, draws again and compares the
// two screenshots. changed() counts differing pixels in a region: many prove that something landed
// there, none prove that a gap stayed empty. The first shot must be taken before anything is
// added, as the rest is measured against it. SetUp skips the test at the first listed file it
// cannot find, so a run without the content pack does not count as failed.
class PackTest : public SdlFixture {
  protected:
    void SetUp() override {
        SdlFixture::SetUp();
        for (const char* f : {"gamebg.png", "c110.png", "c114.png", "cardback1.png",
                              "fonts/font.fnt", "fonts/advertregular.ttf"})
            if (!FileUtils::shared().isFileExist(f))
                GTEST_SKIP() << "no " << f << " in the content pack at "
                             << FileUtils::shared().resourceRoot();
    }
    // Pixels that differ between two screenshots, inside a region.
    static int changed(const Shot& a, const Shot& b, Box region) {
        // The right and bottom edges are excluded, and colours within 8 of each other count as
        // equal. The region must lie inside both pictures.
        int n = 0;
        for (int y = region.y0; y < region.y1; ++y)
            for (int x = region.x0; x < region.x1; ++x) n += !near(a.at(x, y), b.at(x, y), 8);
        return n;
    }
};

TEST_F(PackTest, CardsAndTextLandInTheirPlacesOnTheTable) {
    // Capturing starts before the first picture is loaded, so complaints about missing or bad
    // content are caught too.
    LogCapture logs;
    auto scene = Scene::create();
    auto bg = Sprite::create("gamebg.png");
    bg->setAnchorPoint({0, 0});
    scene->addChild(bg);
    Director::shared().runWithScene(scene);
    auto table = shoot("table.png");
    // The limit is 10240 pixels, one in a hundred, which leaves room for black in the picture
    // itself.
    EXPECT_LT(table->count(is(kBlack, 0)), 800 * 1280 / 100);  // the table covers the screen

    const char* cards[] = {"c110.png", "c111.png", "c112.png", "c113.png", "c114.png"};
    for (int i = 0; i < 5; ++i) {
        auto card = Sprite::create(cards[i]);
        card->setPosition(120.0f + 140.0f * float(i), 600);
        scene->addChild(card);
    }
    auto back = Sprite::create("cardback1.png");
    back->setPosition(400, 300);
    back->setRotation(90);
    scene->addChild(back);
    auto credits = BMFontLabel::create("CREDITS 1000", "fonts/font.fnt");
    credits->setPosition(400, 1000);
    scene->addChild(credits);
    auto caption = Label::create("JACKS OR BETTER", "fonts/advertregular.ttf", 36);
    caption->setPosition(400, 1150);
    scene->addChild(caption);
    auto dealt = shoot("dealt.png");

    for (int i = 0; i < 5; ++i) {
        // Each box is 130 x 190 around a card's centre: the first is at 120, 600, so it starts at
        // 120 - 65 = 55 and 600 - 95 = 505.
        Box card = pixelsOf(Rect(55.0f + 140.0f * float(i), 505, 130, 190));
        EXPECT_GT(changed(*table, *dealt, card), 130 * 190 / 2) << cards[i];
    }
    Box turned = pixelsOf(Rect(305, 235, 190, 130));  // the back, a quarter turned: wide, not tall
    EXPECT_GT(changed(*table, *dealt, turned), 190 * 130 / 2);
    // This strip spans y 380 to 400, just above the turned back, which ends at 365. Left upright
    // it would reach 395 and change the strip.
    EXPECT_EQ(changed(*table, *dealt, pixelsOf(Rect(380, 380, 40, 20))), 0);
    Box text = pixelsOf(
        transformRect(Rect(0, 0, credits->getContentSize().width, credits->getContentSize().height),
                      credits->nodeToWorldTransform()));
    EXPECT_GT(changed(*table, *dealt, text), 200);
    EXPECT_GT(changed(*table, *dealt, pixelsOf(caption->worldBoundingBox())), 200);
    // Nothing outside the cards and the text changed.
    EXPECT_EQ(changed(*table, *dealt, pixelsOf(Rect(0, 720, 800, 240))), 0);
    // The message is evaluated only on failure, so front() is not called on an empty list.
    EXPECT_TRUE(logs.lines.empty()) << logs.lines.front();
}

}  // namespace
