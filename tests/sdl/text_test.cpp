// Labels headless: TTF text inside its box, alignment, line breaks, wrapping, colour, font
// fallback, the text texture cache, the measurer, and bitmap fonts with broken parts.
#include <SDL2/SDL_ttf.h>

#include "engine/Label.h"
#include "engine/Sprite.h"
#include "engine/backend/sdl/SdlRenderer.h"
#include "engine/backend/sdl/SdlText.h"
#include "game/ui/GraphicsBase.h"
#include "sdl/SdlTestSupport.h"

using namespace eng;
using namespace sdltest;

namespace {

// Puts labels into a running scene, draws it without a window and checks the pixels that come out.
// The fixture starts the scene first; a test then adds labels, calls shoot() and counts or bounds
// pixels inside boxes that pixelsOf derives from design coordinates. Expected sizes come from
// SDL_ttf through the same FontLibrary that labels are measured with, so no glyph size is written
// into the tests. Counters in the renderer and captured log lines cover what a picture can't show:
// how often text is rendered and how often a problem is reported.
constexpr const char* kGameFont = "fonts/advertregular.ttf";

class TextTest : public SdlFixture {
  protected:
    void SetUp() override {
        SdlFixture::SetUp();
        scene = Scene::create();
        Director::shared().runWithScene(scene);
    }
    // The reference casts here and in fonts() throw std::bad_cast on another type, so a test stops
    // at once instead of using a null pointer. Both need a live platform.
    eng::sdl::SdlRenderer& renderer() {
        return dynamic_cast<eng::sdl::SdlRenderer&>(platform->renderer());
    }
    eng::sdl::FontLibrary& fonts() { return dynamic_cast<eng::sdl::FontLibrary&>(textMeasurer()); }
    // Width and line skip of a text in the font a label would use.
    std::pair<int, int> ttfSize(const std::string& text, float size) {
        // The size goes through fontPixelSize and the name through resolve, so the font opened
        // here is the one a label of that name and size gets, fallback included.
        TTF_Font* f = fonts().font(fonts().resolve(kGameFont), eng::sdl::fontPixelSize(size));
        int w = 0, h = 0;
        TTF_SizeUTF8(f, text.c_str(), &w, &h);
        // The height SDL_ttf measured is dropped: labels are laid out by line skip, the distance
        // from one line to the next.
        return {w, TTF_FontLineSkip(f)};
    }
    RefPtr<Label> boxed(const std::string& text, TextHAlignment h, TextVAlignment v) {
        auto label = Label::create(text, kGameFont, 48, Size(400, 200), h, v);
        // With the anchor at the corner, the box runs from (200, 500) to (600, 700), the same
        // rectangle the alignment test uses. Two boxed labels therefore lie exactly on top of each
        // other.
        label->setAnchorPoint({0, 0});
        label->setPosition(200, 500);
        scene->addChild(label);
        return label;
    }
    RefPtr<Scene> scene;
};

TEST_F(TextTest, TextSitsInsideItsBoxAsAligned) {
    struct Case {
        TextHAlignment h;
        TextVAlignment v;
    };
    const Box box = pixelsOf(Rect(200, 500, 400, 200));
    for (Case c : {Case{TextHAlignment::Left, TextVAlignment::Top},
                   Case{TextHAlignment::Center, TextVAlignment::Center},
                   Case{TextHAlignment::Right, TextVAlignment::Bottom},
                   Case{TextHAlignment::Left, TextVAlignment::Bottom},
                   Case{TextHAlignment::Right, TextVAlignment::Top}}) {
        SCOPED_TRACE(testing::Message() << int(c.h) << "/" << int(c.v));
        // A label left from the previous case would widen the bounds measured below.
        scene->removeAllChildren();
        boxed("Hello", c.h, c.v);
        auto shot = shoot();
        Box t = shot->bounds(notBlack);
        ASSERT_FALSE(t.empty());
        EXPECT_GE(t.x0, box.x0);
        EXPECT_LE(t.x1, box.x1);
        EXPECT_GE(t.y0, box.y0);
        EXPECT_LE(t.y1, box.y1);
        // The measured width is made of glyph advances, while the bounds cover lit pixels only, so
        // the two may differ by a few pixels at the sides.
        EXPECT_NEAR(t.width(), ttfSize("Hello", 48).first, 8);
        switch (c.h) {
            case TextHAlignment::Left:
                EXPECT_LE(t.x0 - box.x0, 8);
                break;
            case TextHAlignment::Center:
                EXPECT_NEAR((t.x0 + t.x1) / 2, (box.x0 + box.x1) / 2, 4);
                break;
            case TextHAlignment::Right:
                EXPECT_LE(box.x1 - t.x1, 8);
                break;
        }
        // One line is lineSkip tall; the glyphs sit inside it.
        int skip = ttfSize("Hello", 48).second;
        // Pixel rows count downwards, so box.y0 is the top edge. Top and bottom alignment are
        // checked by the far side of the ink: it must lie within one line skip of the edge the
        // text is aligned to.
        switch (c.v) {
            case TextVAlignment::Top:
                EXPECT_LE(t.y1 - box.y0, skip);
                break;
            case TextVAlignment::Center:
                // Ink is rarely centred within its line, since "Hello" has no descenders, so a
                // quarter of a line is allowed.
                EXPECT_NEAR((t.y0 + t.y1) / 2, (box.y0 + box.y1) / 2, skip / 4);
                break;
            case TextVAlignment::Bottom:
                EXPECT_LE(box.y1 - t.y0, skip);
                break;
        }
    }
}

TEST_F(TextTest, TextTakesTheLabelsColourAndOpacity) {
    auto label = boxed("Hello", TextHAlignment::Center, TextVAlignment::Center);
    label->setColor({255, 0, 0});
    auto shot = shoot();
    EXPECT_GT(shot->count(is(kRed, 10)), 200);
    // Red multiplies the other channels by zero, so even the soft edges of the glyphs must stay
    // free of green and blue.
    EXPECT_EQ(shot->count([](Color4B p) { return p.g > 10 || p.b > 10; }), 0);
    label->setColor({255, 255, 255});
    label->setOpacity(128);
    auto faded = shoot("faded.png");
    // White at opacity 128 over black gives 255 * 128 / 255 = 128. Nothing may be brighter than
    // that plus a small margin, and fully covered pixels must come close to it.
    EXPECT_EQ(faded->count([](Color4B p) { return p.r > 132; }), 0);
    EXPECT_GT(faded->count(is({128, 128, 128, 255}, 6)), 200);
}

TEST_F(TextTest, LabelsSharingATextKeepTheirOwnColours) {
    const Color3B colours[] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};
    for (int i = 0; i < 4; ++i) {
        auto label = Label::create("Same", kGameFont, 40);
        // The labels sit at y 200, 450, 700 and 950. Each band below reaches 100 to either side,
        // for example 350 to 550 for the second, which leaves 50 between bands so that no label is
        // counted in another's.
        label->setPosition(400, 200.0f + 250.0f * float(i));
        label->setColor(colours[i]);
        label->setRotation(i == 2 ? 20.0f : 0.0f);  // one of them drawn as triangles
        scene->addChild(label);
    }
    auto shot = shoot();
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        Box band = pixelsOf(Rect(0, 100.0f + 250.0f * float(i), 800, 200));
        Color4B want{colours[i].r, colours[i].g, colours[i].b, 255};
        EXPECT_GT(shot->count(is(want, 10), band), 100);
        // Over black, a tinted glyph's edge is a darker shade of the tint: no other channel lights.
        auto foreign = [&](Color4B p) {
            // Only channels that are zero in the wanted colour are tested; white has none, so no
            // pixel counts as foreign there.
            return (want.r == 0 && p.r > 2) || (want.g == 0 && p.g > 2) || (want.b == 0 && p.b > 2);
        };
        EXPECT_EQ(shot->count(foreign, band), 0);
    }
}

TEST_F(TextTest, LineBreaksStackLinesOfOneLineSkip) {
    auto one = Label::create("Ag", kGameFont, 30);
    auto three = Label::create("Ag\nAg\nAg", kGameFont, 30);
    int skip = ttfSize("Ag", 30).second;
    EXPECT_EQ(one->getContentSize().height, float(skip));
    EXPECT_EQ(three->getContentSize().height, float(3 * skip));
    // A label is as wide as its widest line, and here the three lines are equal.
    EXPECT_EQ(three->getContentSize().width, one->getContentSize().width);
    three->setAnchorPoint({0, 0});
    three->setPosition(100, 100);
    scene->addChild(three);
    auto shot = shoot();
    Box t = shot->bounds(notBlack);
    // "A" reaches up and "g" hangs down, so the ink spans two full skips plus the height of one
    // line's glyphs. Two lines alone could not exceed 2 * skip.
    EXPECT_GT(t.height(), 2 * skip);
    EXPECT_LE(t.height(), 3 * skip);
}

TEST_F(TextTest, TextWrapsInsideTheBoxWidth) {
    struct Case {
        std::string text;
        float width;
    };
    // The cases break at spaces, inside a single word too long for its box, and in a box that
    // holds only a few letters.
    for (const Case& c :
         {Case{"the quick brown fox jumps over the lazy dog", 250},
          Case{"Supercalifragilisticexpialidocious", 120}, Case{"a b c d e f g h i j k", 40}}) {
        SCOPED_TRACE(c.text);
        scene->removeAllChildren();
        // A height of 0 leaves the height open: the label grows by whole lines, which the
        // remainder check below relies on.
        auto label = Label::create(c.text, kGameFont, 30, Size(c.width, 0));
        label->setAnchorPoint({0, 0});
        label->setPosition(100, 300);
        scene->addChild(label);
        Size s = label->getContentSize();
        int skip = ttfSize("A", 30).second;
        EXPECT_EQ(s.width, c.width);
        EXPECT_GE(s.height, float(2 * skip));
        EXPECT_EQ(int(s.height) % skip, 0);
        auto shot = shoot();
        Box t = shot->bounds(notBlack);
        Box box = pixelsOf(Rect(100, 300, c.width, s.height));
        EXPECT_GE(t.x0, box.x0);
        EXPECT_LE(t.x1, box.x1 + 1);
        EXPECT_GE(t.y0, box.y0);
        EXPECT_LE(t.y1, box.y1);
        EXPECT_GT(t.height(), skip);
    }
}

TEST_F(TextTest, LabelsAreMeasuredWithTheFontTheyAreDrawnWith) {
    ASSERT_NE(dynamic_cast<eng::sdl::FontLibrary*>(&textMeasurer()), nullptr);
    auto label = Label::create("Hello world", kGameFont, 40);
    auto [w, skip] = ttfSize("Hello world", 40);
    EXPECT_EQ(label->getContentSize(), Size(float(w), float(skip)));
    EXPECT_EQ(textMeasurer().measure("", kGameFont, 40, 0), Size());
    platform.reset();
    // Once the platform is gone, the shared measurer must no longer be its font library. The
    // pointer cast yields null here, where fonts() would throw.
    EXPECT_EQ(dynamic_cast<eng::sdl::FontLibrary*>(&textMeasurer()), nullptr);
}

TEST_F(TextTest, NonTtfOrMissingFontsFallBackWithOneLogLineEach) {
    // Capture starts before the labels exist, because creating one already measures its text and
    // may look up the font.
    LogCapture logs;
    auto bitmapName = Label::create("Hello", "fonts/font.fnt", 40);
    auto missing = Label::create("Hello", "nosuch.ttf", 40);
    bitmapName->setPosition(400, 900);
    missing->setPosition(400, 300);
    scene->addChild(bitmapName);
    scene->addChild(missing);
    // Drawing an extra frame before the shot shows that the log line comes once per font, not once
    // per frame.
    platform->renderFrame();
    auto shot = shoot();
    EXPECT_GT(shot->count(notBlack, pixelsOf(Rect(200, 800, 400, 200))), 100);
    EXPECT_GT(shot->count(notBlack, pixelsOf(Rect(200, 200, 400, 200))), 100);
    EXPECT_EQ(logs.count("fonts/font.fnt"), 1);
    EXPECT_EQ(logs.count("nosuch.ttf"), 1);
    // Both draw with the same fallback, so they measure the same.
    EXPECT_EQ(bitmapName->getContentSize(), missing->getContentSize());
}

TEST_F(TextTest, TextTexturesAreRebuiltOnlyWhenTheTextChanges) {
    auto label = boxed("Hello", TextHAlignment::Center, TextVAlignment::Center);
    auto twin = boxed("Hello", TextHAlignment::Center, TextVAlignment::Center);
    // A reference, so that the counts read later are the current ones; a copy would stay at its
    // first values.
    auto& stats = renderer().stats();
    platform->renderFrame();
    platform->renderFrame();
    EXPECT_EQ(stats.textRenders, 1u);  // same text, font and size: one texture for both
    label->setColor({0, 255, 0});
    label->setOpacity(200);
    platform->renderFrame();
    EXPECT_EQ(stats.textRenders, 1u);  // colour is applied when drawing
    label->setString("Hullo");
    platform->renderFrame();
    // The twin still shows "Hello" from the existing texture, so only "Hullo" adds a render.
    EXPECT_EQ(stats.textRenders, 2u);
    label->setFontSize(30);
    platform->renderFrame();
    EXPECT_EQ(stats.textRenders, 3u);
    twin->removeFromParent();
    label->removeFromParent();
    // Textures may outlive their labels for a while, so frames are drawn without them before the
    // cache is checked.
    for (int i = 0; i < 200; ++i) platform->renderFrame();
    EXPECT_EQ(renderer().cachedTexts(), 0u);  // textures of labels gone from the screen are dropped
}

// A 64 x 16 page: "A" red at x 0, "B" green at x 16.
void writeFont(const std::string& dir, const std::string& name, const std::string& page0) {
    // Page 1 always names a picture that no test creates. "C" uses the same cell as "A" but on
    // that page, so drawing it from page 0 by mistake would show as extra red.
    writeText(dir + "/" + name,
              "info face=\"Test\" size=16\n"
              "common lineHeight=20 base=16 scaleW=64 scaleH=16 pages=2\n"
              "page id=0 file=\"" +
                  page0 +
                  "\"\n"
                  "page id=1 file=\"gone.png\"\n"
                  "chars count=3\n"
                  "char id=65 x=0 y=0 width=16 height=16 xoffset=0 yoffset=2 xadvance=18 page=0\n"
                  "char id=66 x=16 y=0 width=16 height=16 xoffset=0 yoffset=2 xadvance=18 page=0\n"
                  "char id=67 x=0 y=0 width=16 height=16 xoffset=0 yoffset=2 xadvance=18 page=1\n");
}

TEST_F(TextTest, BitmapFontDrawsWhatItCanAndLogsTheRest) {
    picture("page.png", 64, 16, [](int x, int) {
        return x < 16 ? kRed : x < 32 ? kGreen : Color4B{0, 0, 0, 0};
    });
    writeFont(dir.path(), "partial.fnt", "page.png");
    LogCapture logs;
    // "C" is on a page whose picture is missing, "D" is not in the font at all.
    auto label = BMFontLabel::create("ABCD", "partial.fnt");
    label->setAnchorPoint({0, 0});
    label->setPosition(100, 100);
    scene->addChild(label);
    auto shot = shoot();
    // Exactly one 16 x 16 glyph of each colour, drawn unscaled: a second "A" cell drawn for "C"
    // would double the red count.
    EXPECT_EQ(shot->count(is(kRed, 2)), 16 * 16);
    EXPECT_EQ(shot->count(is(kGreen, 2)), 16 * 16);
    // "A" covers x 100 to 116. An advance of 18 starts "B" at 118, so adding 8 hits the middle of
    // each glyph.
    EXPECT_TRUE(near(shot->atDesign(100 + 8, 100 + 10), kRed, 2));
    EXPECT_TRUE(near(shot->atDesign(118 + 8, 100 + 10), kGreen, 2));
    EXPECT_EQ(logs.count("page 1 picture missing"), 1);
    EXPECT_EQ(logs.count("has no character U+0044"), 1);
}

TEST_F(TextTest, BitmapFontWithAnUndecodablePageDrawsNothingOfItAndLogsOnce) {
    picture("page.png", 64, 16, kRed);
    // The first 33 bytes of a PNG are its 8-byte signature and the 25-byte header chunk. The file
    // exists and states its size, but has no pixel data to decode.
    writeText(dir.file("badpage.png"), readAll(dir.file("page.png")).substr(0, 33));
    writeFont(dir.path(), "badpage.fnt", "badpage.png");
    auto broken = BMFontLabel::create("AB", "badpage.fnt");
    broken->setPosition(400, 640);
    scene->addChild(broken);
    auto text = Label::create("ok", kGameFont, 30);  // the rest of the screen still draws
    text->setPosition(400, 200);
    scene->addChild(text);
    // Starts after the labels are made, so the one line expected comes from drawing, and two
    // drawings must not repeat it.
    LogCapture logs;
    platform->renderFrame();
    auto shot = shoot();
    EXPECT_EQ(logs.count("badpage.png"), 1);
    EXPECT_EQ(shot->count(notBlack, pixelsOf(Rect(300, 600, 200, 80))), 0);
    EXPECT_GT(shot->count(notBlack, pixelsOf(Rect(300, 150, 200, 100))), 20);
}

}  // namespace

// "Arial Bold" through the screen builder draws with the pack's bold face: the same words at
// the same size put clearly more ink down than the regular face.
TEST_F(TextTest, ArialBoldLabelsDrawWithTheBoldFace) {
    auto screen = eng::make<GraphicsBase>();
    ASSERT_TRUE(screen->initBase());
    scene->addChild(screen);
    auto regular = screen->addLabel(400, 400, "Wheel Of Fortune", kGameFont, 40);
    auto bold = screen->addLabel(400, 800, "Wheel Of Fortune", "Arial Bold", 40);
    // Checks the resolved file first, so a wrong face is reported by name and not just as too
    // little ink.
    EXPECT_EQ(fonts().resolve(bold->getFontName()).find("sansbold.ttf") != std::string::npos, true)
        << fonts().resolve(bold->getFontName());
    auto shot = shoot();
    auto white = [](Color4B p) { return p.r > 160 && p.g > 160 && p.b > 160; };
    const int regularInk = shot->count(white, pixelsOf(regular->worldBoundingBox()));
    const int boldInk = shot->count(white, pixelsOf(bold->worldBoundingBox()));
    // With no regular ink at all, any bold pixel would pass the comparison below.
    ASSERT_GT(regularInk, 0);
    // Bold needs over a quarter more bright pixels: for 1000 regular ones, at least 1251.
    EXPECT_GT(boldInk, regularInk * 5 / 4) << "bold " << boldInk << ", regular " << regularInk;
}

// A label made by a screen itself with the face's name (the list rows, the check box texts)
// draws with the same bold face as one made through the builder.
TEST_F(TextTest, ArialBoldAskedByNameIsTheBoldFaceToo) {
    auto screen = eng::make<GraphicsBase>();
    ASSERT_TRUE(screen->initBase());
    scene->addChild(screen);
    auto built = screen->addLabel(400, 400, "Wheel Of Fortune", "Arial Bold", 40);
    // 40 * 1.1f is 44, the size at which a directly made label matches the builder's 40. The equal
    // ink counts below depend on this factor.
    auto byName = eng::Label::create("Wheel Of Fortune", "Arial Bold", 40 * 1.1f);
    byName->setPosition(400, 480);
    screen->addChild(byName);
    EXPECT_EQ(fonts().resolve("Arial Bold"), fonts().resolve(built->getFontName()));
    auto shot = shoot();
    auto white = [](Color4B p) { return p.r > 160 && p.g > 160 && p.b > 160; };
    const int builtInk = shot->count(white, pixelsOf(built->worldBoundingBox()));
    const int nameInk = shot->count(white, pixelsOf(byName->worldBoundingBox()));
    ASSERT_GT(builtInk, 0);
    // Exact equality works because face, size and words are the same; a different face or size
    // would change the count.
    EXPECT_EQ(nameInk, builtInk);
    EXPECT_EQ(fonts().resolve("Arial"), fonts().resolve(kGameFont))
        << "other names keep the screen font";
}
