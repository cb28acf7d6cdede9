// Headless drawing: pictures, transforms, fills, clips and the exact-fit stretch, checked
// on screenshots by regions and colours.
#include <cmath>

#include "engine/Director.h"
#include "engine/Node.h"
#include "engine/Sprite.h"
#include "engine/Widgets.h"
#include "engine/backend/sdl/SdlRenderer.h"
#include "sdl/SdlTestSupport.h"

using namespace eng;
using namespace sdltest;

namespace {

// Paints small flat-colour pictures, places them in a scene, takes a screenshot and compares
// coloured regions with boxes worked out from the layout. runScene() starts an empty scene that
// nodes can join afterwards, and shoot() draws it and reads the pixels back. Layout rectangles
// have y going up from the bottom left; pixelsOf() turns them into pixel boxes with y going down.
// The tests on decoding read the renderer's counters as well, since a screenshot cannot tell how
// often a file was loaded.
class RenderTest : public SdlFixture {
  protected:
    RefPtr<Scene> runScene() {
        auto scene = Scene::create();
        Director::shared().runWithScene(scene);
        return scene;
    }
    // Left half red, right half blue.
    std::string halves(const std::string& name, int w, int h) {
        // The split is at w / 2 in whole pixels, so an even width gives two equal halves. The
        // width is captured by value for the painting function.
        return picture(name, w, h, [w](int x, int) { return x < w / 2 ? kRed : kBlue; });
    }
};

TEST_F(RenderTest, RedSpriteLandsWhereItsPositionAndAnchorSay) {
    auto scene = runScene();
    auto sprite = Sprite::create(picture("red.png", 100, 50, kRed));
    sprite->setPosition(200, 300);  // anchor in the middle
    scene->addChild(sprite);
    auto shot = shoot();
    ASSERT_TRUE(shot->ok());
    EXPECT_EQ(shot->width(), 800);
    EXPECT_EQ(shot->height(), 1280);
    // The middle anchor puts the left edge at 200 - 50 = 150 and the bottom at 300 - 25 = 275.
    expectBoxNear(shot->bounds(is(kRed)), pixelsOf(Rect(150, 275, 100, 50)), 1);
    // Edges fall on whole pixels, so the count is exact, with no blended border.
    EXPECT_EQ(shot->count(is(kRed)), 100 * 50);
    EXPECT_TRUE(near(shot->atDesign(100, 300), kBlack));
}

TEST_F(RenderTest, RotatedSpriteCoversItsRotatedBoundingBox) {
    struct Case {
        float degrees;
    };
    for (Case c : {Case{0}, Case{90}, Case{45}, Case{30}, Case{-120}}) {
        SCOPED_TRACE(c.degrees);
        // Drops the scene of the previous angle, so that each case starts with an empty one.
        Director::shared().reset();
        auto scene = runScene();
        auto sprite = Sprite::create(halves("bar.png", 300, 40));
        sprite->setPosition(400, 640);
        sprite->setRotation(c.degrees);
        scene->addChild(sprite);
        auto shot = shoot();
        // The expected box comes from the node's own geometry. At 45 degrees both sides are (300 +
        // 40) * 0.707, about 240, though the bar covers only part of that box.
        Box want = pixelsOf(sprite->worldBoundingBox());
        expectBoxNear(shot->bounds(notBlack), want, 2);
        // A sprite keeps its area when it turns (edges antialiased or not).
        int area = shot->count(notBlack);
        // The allowance is 480 pixels of 12000, or four percent, for edges that are rounded or
        // blended.
        EXPECT_NEAR(area, 300 * 40, 300 * 40 / 25);
    }
}

TEST_F(RenderTest, PositiveRotationTurnsClockwise) {
    auto scene = runScene();
    auto sprite = Sprite::create(halves("bar.png", 300, 40));
    sprite->setPosition(400, 640);
    sprite->setRotation(90);
    scene->addChild(sprite);
    auto shot = shoot();
    // The right (blue) end swings down the screen, the left (red) end up.
    Box red = shot->bounds(is(kRed)), blue = shot->bounds(is(kBlue));
    ASSERT_FALSE(red.empty());
    ASSERT_FALSE(blue.empty());
    // Rows count downwards, so red ending before blue starts means red is on top. The 2 allows a
    // blended row where they meet.
    EXPECT_LT(red.y1, blue.y0 + 2);
    EXPECT_NEAR(blue.y1 - red.y0, 300, 2);
}

TEST_F(RenderTest, ScaleAndFlipStretchAndMirrorThePicture) {
    auto scene = runScene();
    auto sprite = Sprite::create(halves("sq.png", 100, 100));
    sprite->setAnchorPoint({0, 0});
    sprite->setPosition(100, 100);
    // The 100 x 100 picture becomes 200 x 50 and grows away from its anchor, the bottom left
    // corner at 100, 100.
    sprite->setScaleX(2);
    sprite->setScaleY(0.5f);
    sprite->setFlippedX(true);
    scene->addChild(sprite);
    auto shot = shoot();
    expectBoxNear(shot->bounds(notBlack), pixelsOf(Rect(100, 100, 200, 50)), 1);
    // Mirrored: blue on the left half, red on the right.
    expectBoxNear(shot->bounds(is(kBlue)), pixelsOf(Rect(100, 100, 100, 50)), 1);
    expectBoxNear(shot->bounds(is(kRed)), pixelsOf(Rect(200, 100, 100, 50)), 1);
}

TEST_F(RenderTest, ColourTintsAndOpacityFades) {
    auto scene = runScene();
    auto tinted = Sprite::create(picture("white.png", 50, 50, kWhite));
    tinted->setPosition(100, 100);
    tinted->setColor({0, 255, 0});
    // The picture was written for the first sprite, so its name is enough here and for the child
    // below.
    auto faded = Sprite::create("white.png");
    faded->setPosition(300, 100);
    faded->setOpacity(128);
    auto parent = Node::create();  // opacity multiplies down the tree
    parent->setOpacity(128);
    auto child = Sprite::create("white.png");
    child->setPosition(500, 100);
    child->setOpacity(128);
    parent->addChild(child);
    scene->addChild(tinted);
    scene->addChild(faded);
    scene->addChild(parent);
    auto shot = shoot();
    EXPECT_TRUE(near(shot->atDesign(100, 100), kGreen, 2));
    // Over black, white at opacity 128 gives 128. Under a parent that also has 128 it is 128 * 128
    // / 255, about 64.
    EXPECT_TRUE(near(shot->atDesign(300, 100), {128, 128, 128, 255}, 3));
    EXPECT_TRUE(near(shot->atDesign(500, 100), {64, 64, 64, 255}, 3));
}

TEST_F(RenderTest, OnePictureInSeveralTintsAndTurnsInOneFrameKeepsEachTint) {
    auto scene = runScene();
    picture("white.png", 40, 40, kWhite);
    struct Place {
        float x, degrees;
        Color3B tint;
        Color4B want;
    };
    // Neighbours share one picture but differ in tint, and turned ones stand between upright ones.
    // A tint carried over from the sprite before would show as a wrong colour.
    const Place places[] = {{100, 0, {255, 0, 0}, kRed},       {200, 30, {255, 255, 255}, kWhite},
                            {300, 0, {0, 255, 0}, kGreen},     {400, 45, {0, 0, 255}, kBlue},
                            {500, 0, {255, 255, 255}, kWhite}, {600, 90, {255, 0, 0}, kRed},
                            {700, 10, {0, 255, 0}, kGreen}};
    for (const Place& p : places) {
        auto s = Sprite::create("white.png");
        s->setPosition(p.x, 640);
        s->setRotation(p.degrees);
        s->setColor(p.tint);
        scene->addChild(s);
    }
    auto shot = shoot();
    // The sample is the centre of each sprite, which rotation leaves in place.
    for (const Place& p : places) EXPECT_TRUE(near(shot->atDesign(p.x, 640), p.want, 2)) << p.x;
}

TEST_F(RenderTest, NineSliceKeepsItsCornersWhenStretched) {
    auto scene = runScene();
    // 30 x 30: a red frame 10 wide around a blue middle.
    std::string file = picture("frame.png", 30, 30, [](int x, int y) {
        return (x >= 10 && x < 20 && y >= 10 && y < 20) ? kBlue : kRed;
    });
    auto s9 = Scale9Sprite::create(file);
    s9->setPreferredSize({300, 90});
    s9->setAnchorPoint({0, 0});
    s9->setPosition(100, 500);
    scene->addChild(s9);
    auto shot = shoot();
    Box all = pixelsOf(Rect(100, 500, 300, 90));
    expectBoxNear(shot->bounds(notBlack), all, 1);
    // The frame stays 10 pixels wide and the blue middle grows to 280 x 70. Stretching the picture
    // as a whole would have made the sides 100 wide.
    expectBoxNear(shot->bounds(is(kBlue)), Box{all.x0 + 10, all.y0 + 10, all.x1 - 10, all.y1 - 10},
                  1);
}

TEST_F(RenderTest, ColourLayerBlendsOverWhatIsBelow) {
    auto scene = runScene();
    auto sprite = Sprite::create(picture("white.png", 100, 100, kWhite));
    sprite->setPosition(400, 640);
    scene->addChild(sprite);
    scene->addChild(LayerColor::create({255, 0, 0, 128}));
    auto shot = shoot();
    // Half-transparent red over white keeps red at 255 and leaves 255 - 128 = 127 of the green and
    // blue. Over the black background just 128 of red remains.
    EXPECT_TRUE(near(shot->atDesign(400, 640), {255, 127, 127, 255}, 3));
    EXPECT_TRUE(near(shot->atDesign(50, 50), {128, 0, 0, 255}, 3));
}

TEST_F(RenderTest, ExactFitStretchesEachAxisOnItsOwn) {
    struct Case {
        int w, h;
    };
    for (Case c : {Case{400, 1280}, Case{800, 640}, Case{1000, 1000}, Case{256, 256}}) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
        // The fixture's platform must be gone before the next one is created, as two cannot be
        // alive together.
        platform.reset();
        eng::sdl::PlatformOptions options;
        options.headless = true;
        options.surfaceWidth = c.w;
        options.surfaceHeight = c.h;
        platform = eng::sdl::Platform::create(options);
        ASSERT_NE(platform, nullptr);
        Director::shared().reset();
        auto scene = runScene();
        auto sprite = Sprite::create(picture("red.png", 200, 100, kRed));
        sprite->setAnchorPoint({0, 0});
        sprite->setPosition(400, 640);
        scene->addChild(sprite);
        auto shot = shoot();
        ASSERT_EQ(shot->width(), c.w);
        ASSERT_EQ(shot->height(), c.h);
        // The two scales differ unless the output has the design's shape: 256 x 256 gives 0.32
        // across and 0.2 down.
        float sx = c.w / 800.0f, sy = c.h / 1280.0f;
        // The sprite spans y 640 to 740, so its top row is measured from 1280 - 740 = 540. On the
        // 256 x 256 output that makes x 128 to 192 and y 108 to 128.
        Box want{int(std::lround(400 * sx)), int(std::lround((1280 - 740) * sy)),
                 int(std::lround(600 * sx)), int(std::lround(640 * sy))};
        expectBoxNear(shot->bounds(is(kRed)), want, 1);
        // The whole design area fills the output: a corner-to-corner layer leaves no border.
        scene->addChild(LayerColor::create({0, 0, 255, 255}), -1);
        auto full = shoot("full.png");
        // Blue and red both count as not black, so the number must equal the whole output; one
        // missed row or column would fail.
        EXPECT_EQ(full->count(notBlack), c.w * c.h);
    }
}

// Ten rows of 200 x 60, alternately red and green, first row on top.
class Rows : public TableViewDataSource {
  public:
    Size tableCellSizeForIndex(TableView*, std::size_t) override { return {200, 60}; }
    RefPtr<TableViewCell> tableCellAtIndex(TableView*, std::size_t idx) override {
        auto cell = TableViewCell::create();
        // The cells refer to the row pictures by name, so a test has to write both files before it
        // loads the table.
        auto s = Sprite::create(idx % 2 ? "green_row.png" : "red_row.png");
        s->setAnchorPoint({0, 0});
        cell->addChild(s);
        return cell;
    }
    std::size_t numberOfCellsInTableView(TableView*) override { return 10; }
};

TEST_F(RenderTest, TableViewShowsOnlyWhatIsInsideItsView) {
    picture("red_row.png", 200, 60, kRed);
    picture("green_row.png", 200, 60, kGreen);
    auto scene = runScene();
    Rows rows;
    auto table = TableView::create(&rows, {200, 150});
    // Top-down order puts the first row at the upper edge of the view, which the colour checks
    // below depend on.
    table->setVerticalFillOrder(VerticalFillOrder::TopDown);
    table->setPosition(300, 500);
    table->reloadData();
    scene->addChild(table);
    // Something drawn after the table is not clipped.
    auto after = Sprite::create(picture("blue.png", 20, 20, kBlue));
    after->setPosition(50, 50);
    scene->addChild(after);

    auto shot = shoot();
    Box view = pixelsOf(Rect(300, 500, 200, 150));
    // No tolerance here: a clip follows pixel edges, so even one stray row or column is an error.
    expectBoxNear(shot->bounds([](Color4B p) { return near(p, kRed) || near(p, kGreen); }), view,
                  0);
    // The box above proves only the outline; the count proves that the rows fill it without gaps.
    EXPECT_EQ(shot->count(notBlack, view), view.width() * view.height());
    // The view reaches from y 500 to 650, so row 0 covers 590 to 650 and row 1 covers 530 to 590.
    // Half of row 2 shows below them.
    EXPECT_TRUE(near(shot->atDesign(400, 640), kRed));  // top row
    EXPECT_TRUE(near(shot->atDesign(400, 560), kGreen));
    EXPECT_TRUE(near(shot->atDesign(50, 50), kBlue));

    table->setScrollOffset(60);  // one row further down the list
    auto scrolled = shoot("scrolled.png");
    EXPECT_TRUE(near(scrolled->atDesign(400, 640), kGreen));
    // The search is limited to the surroundings of the table, because the blue sprite at 50, 50
    // would widen the box.
    expectBoxNear(scrolled->bounds(notBlack, pixelsOf(Rect(200, 300, 400, 500))), view, 0);
}

TEST_F(RenderTest, NestedClipsIntersectAndAnEmptyOneHidesEverything) {
    picture("red_row.png", 200, 60, kRed);
    picture("green_row.png", 200, 60, kGreen);
    auto scene = runScene();
    Rows outerRows, innerRows;
    auto outer = TableView::create(&outerRows, {200, 100});
    outer->setPosition(300, 500);
    outer->reloadData();
    scene->addChild(outer);
    // A second table inside the first, half outside it.
    auto inner = TableView::create(&innerRows, {200, 100});
    inner->setPosition(100, 50);
    inner->reloadData();
    // Joining the container places the inner table under the outer one's clip, and the order of 10
    // draws it over the outer rows.
    outer->getContainer()->addChild(inner, 10);
    auto shot = shoot();
    // The inner table must not show past the outer view. If its clip replaced the outer one
    // instead of being cut by it, the box would be larger.
    expectBoxNear(shot->bounds(notBlack), pixelsOf(Rect(300, 500, 200, 100)), 0);

    outer->setContentSize({0, 0});  // nothing of it may show, not even unclipped
    auto hidden = shoot("hidden.png");
    EXPECT_EQ(hidden->count(notBlack), 0);
}

TEST_F(RenderTest, PicturesAreDecodedOnceOnFirstDraw) {
    auto scene = runScene();
    for (int i = 0; i < 5; ++i) {
        // The file is written again each time under the same name, so the five sprites share one
        // picture.
        auto s = Sprite::create(picture("red.png", 10, 10, kRed));
        s->setPosition(100.0f + 20.0f * i, 100);
        scene->addChild(s);
    }
    // Casting to a reference throws if the renderer is of another kind, so the counters below
    // cannot be read from a wrong object.
    auto& r = dynamic_cast<eng::sdl::SdlRenderer&>(platform->renderer());
    EXPECT_EQ(r.stats().textureLoads, 0u);  // nothing decoded before drawing
    platform->renderFrame();
    platform->renderFrame();
    // Two frames of five sprites are ten draws, yet the file is decoded once.
    EXPECT_EQ(r.stats().textureLoads, 1u);
}

// A picture decoded before its first frame (while the program waits for the host) is drawn
// from that decoding; one preloaded from a folder the search paths no longer lead to is not,
// and what that frame does not draw is let go.
TEST_F(RenderTest, APreloadedPictureIsDrawnOnlyWhereTheSearchPathsLeadAndIsDecodedOnce) {
    // The pack folder is not a search path itself, so the name over.png leads to the blue file and
    // not to the green one inside it.
    std::filesystem::create_directories(dir.file("pack"));
    picture("red.png", 40, 40, kRed);
    writePng(dir.file("pack/over.png"), 40, 40, kGreen);  // the packaged one
    picture("over.png", 40, 40, kBlue);                   // found first: an override
    auto& r = dynamic_cast<eng::sdl::SdlRenderer&>(platform->renderer());
    platform->preloadPicture(dir.file("red.png"));
    platform->preloadPicture(dir.file("pack/over.png"));
    platform->preloadPicture(dir.file("pack/over.png"));  // asked twice, decoded once
    // Three requests name two different files, so there are two decodings and two pictures
    // waiting.
    EXPECT_EQ(r.stats().textureLoads, 2u);
    EXPECT_EQ(r.preloadsHeld(), 2u);

    auto scene = runScene();
    struct Placed {
        const char* file;
        float x;
    };
    for (Placed p : {Placed{"red.png", 100}, Placed{"over.png", 300}}) {
        auto s = Sprite::create(p.file);
        s->setPosition(p.x, 640);
        scene->addChild(s);
    }
    auto shot = shoot();
    EXPECT_TRUE(near(shot->atDesign(100, 640), kRed));
    EXPECT_TRUE(near(shot->atDesign(300, 640), kBlue));  // the override, not the preloaded one
    // Only red.png was preloaded from the path its sprite resolves to, so one picture is taken.
    EXPECT_EQ(r.stats().preloadsTaken, 1u);
    EXPECT_EQ(r.stats().textureLoads, 3u);  // the override decoded as it was drawn
    EXPECT_EQ(r.preloadsHeld(), 0u);        // the unused one went with the frame

    shoot("again.png");
    EXPECT_EQ(r.stats().textureLoads, 3u);
    LogCapture logs;
    platform->preloadPicture(dir.file("missing.png"));  // decodes nothing, draws nothing
    // A preload that failed still takes a place until the next frame, which clears it like any
    // unused one.
    EXPECT_EQ(r.preloadsHeld(), 1u);
    EXPECT_EQ(logs.lines.size(), 1u);
    auto last = shoot("last.png");
    EXPECT_TRUE(near(last->atDesign(100, 640), kRed));
    EXPECT_EQ(r.preloadsHeld(), 0u);
}

TEST_F(RenderTest, APictureThatCannotBeDecodedIsSkippedWithOneLogLine) {
    // A PNG signature and header, then nothing: its size reads, its pixels do not.
    writePng(dir.file("good.png"), 40, 40, kRed);
    // The first 33 bytes are the 8 byte PNG signature and the 25 byte header chunk, which holds
    // the width and height.
    std::string bytes = readAll(dir.file("good.png")).substr(0, 33);
    writeText(dir.file("broken.png"), bytes);
    auto scene = runScene();
    auto broken = Sprite::create("broken.png");
    // The texture counts as valid because the size could be read; the failure comes later, when
    // the pixels are needed.
    ASSERT_TRUE(broken->getTexture()->valid());
    broken->setPosition(100, 100);
    auto good = Sprite::create("good.png");
    good->setPosition(300, 100);
    scene->addChild(broken);
    scene->addChild(good);
    LogCapture logs;
    // This frame and the one shoot() draws both meet the broken picture, so a single log line
    // shows that the failure is remembered.
    platform->renderFrame();
    auto shot = shoot();
    EXPECT_EQ(logs.count("broken.png"), 1);
    // The full 1600 red pixels show that the broken sprite, drawn first, does not stop the one
    // after it.
    EXPECT_EQ(shot->count(is(kRed)), 40 * 40);
}

TEST_F(RenderTest, ScreenshotToAnUnwritablePlaceFailsWithALogLine) {
    runScene();
    LogCapture logs;
    // The parent folders do not exist, so the file cannot be created; the call must return false
    // rather than throw.
    EXPECT_FALSE(platform->screenshot(dir.file("no/such/folder/shot.png")));
    EXPECT_EQ(logs.count("screenshot"), 1);
}

}  // namespace
