// The focused edit box as a player sees it: an outline round the box and a caret after the
// text, blinking on the director's clock; a box without focus shows neither.
#include <gtest/gtest.h>

#include "SdlTestSupport.h"
#include "engine/Widgets.h"

using namespace sdltest;
using namespace eng;

class EditBoxLookTest : public SdlFixture {
  protected:
    static constexpr Color4B kGrey{90, 90, 90, 255};
    RefPtr<EditBox> box;
    void SetUp() override {
        SdlFixture::SetUp();
        auto scene = Scene::create();
        Director::shared().runWithScene(scene);
        box = EditBox::create({300, 60}, picture("field.png", 60, 20, kGrey));
        box->setPosition(400, 640);  // bottom left at (250, 610)
        box->setPlaceHolder("Name");
        scene->addChild(box);
        Director::shared().step(1.0f / 60);
    }
    void TearDown() override {
        box = nullptr;
        SdlFixture::TearDown();
    }
    // The caret's middle pixel and a point of the outline's left side, in design units.
    Color4B caretPixel(const Shot& shot) const {
        return shot.atDesign(250 + box->caretX() + EditBox::kCaretWidth / 2, 640);
    }
    static Color4B outlinePixel(const Shot& shot) { return shot.atDesign(251.5f, 640); }
    void stepFor(float seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 60 + 0.5f); ++i)
            Director::shared().step(1.0f / 60);
    }
};

TEST_F(EditBoxLookTest, OnlyTheFocusedBoxIsOutlinedAndShowsACaret) {
    auto idle = shoot("idle.png");
    EXPECT_TRUE(near(outlinePixel(*idle), kGrey, 8));
    EXPECT_TRUE(near(caretPixel(*idle), kGrey, 8));

    box->focus();
    auto focused = shoot("focused.png");
    const Color4B amber{EditBox::kFocusColor.r, EditBox::kFocusColor.g, EditBox::kFocusColor.b,
                        255};
    EXPECT_TRUE(near(outlinePixel(*focused), amber, 8));
    // Before the placeholder, in the text's colour.
    EXPECT_LT(box->caretX(), 8);
    EXPECT_TRUE(near(caretPixel(*focused), kWhite, 8));

    box->blur();
    auto left = shoot("left.png");
    EXPECT_TRUE(near(outlinePixel(*left), kGrey, 8));
    EXPECT_TRUE(near(caretPixel(*left), kGrey, 8));
}

TEST_F(EditBoxLookTest, TheCaretFollowsTheTextAndBlinksOnTheClock) {
    box->focus();
    box->insertText("Ann");
    float after = box->caretX();
    EXPECT_GT(after, 8 + 10);  // past three letters
    box->insertText("abelle");
    EXPECT_GT(box->caretX(), after);
    // Typing lights it; half a period later it is out, a whole period later lit again, and
    // the outline stays throughout.
    EXPECT_TRUE(near(caretPixel(*shoot("lit.png")), kWhite, 8));
    stepFor(EditBox::kBlinkPeriod * 0.75f);
    auto out = shoot("out.png");
    EXPECT_FALSE(box->caretShown());
    EXPECT_TRUE(near(caretPixel(*out), kGrey, 8));
    EXPECT_FALSE(near(outlinePixel(*out), kGrey, 8));
    stepFor(EditBox::kBlinkPeriod * 0.5f);
    EXPECT_TRUE(box->caretShown());
    EXPECT_TRUE(near(caretPixel(*shoot("again.png")), kWhite, 8));
}
