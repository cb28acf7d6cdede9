// Transitions drawn headless while the director steps: both scenes on screen half way, the
// entered-after-transition callback exactly when the duration has run out.
#include "engine/Director.h"
#include "engine/Node.h"
#include "sdl/SdlTestSupport.h"

using namespace eng;
using namespace sdltest;

namespace {

// A full-screen colour that notes its lifecycle calls in frames of the director.
class Page : public LayerColor {
  public:
    explicit Page(Color4B c) : LayerColor(c) {}
    void onEnterTransitionDidFinish() override {
        LayerColor::onEnterTransitionDidFinish();
        enteredAt = static_cast<long>(Director::shared().frames());
    }
    void onExit() override {
        LayerColor::onExit();
        exitedAt = static_cast<long>(Director::shared().frames());
    }
    long enteredAt = -1, exitedAt = -1;
};

RefPtr<Scene> sceneWith(const RefPtr<Page>& page) {
    auto scene = Scene::create();
    scene->addChild(page);
    return scene;
}

class TransitionTest : public SdlFixture {};

TEST_F(TransitionTest, BothScenesShowDuringTheTransitionAndItEndsOnTime) {
    struct Case {
        TransitionKind kind;
        float duration;
        int frames;  // of 1/60 s
        bool backwards;
        // Which side shows the incoming (green) scene half way.
        bool greenOnRight;
    };
    const Case cases[] = {
        {TransitionKind::SlideInRight, 0.5f, 30, false, true},
        {TransitionKind::SlideInLeft, 0.5f, 30, false, false},
        {TransitionKind::PageTurn, 0.7f, 42, false, true},  // the old page folds to the left
        {TransitionKind::PageTurn, 0.7f, 42, true, false},  // the new page unfolds from the left
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.kind) << (c.backwards ? " backwards" : ""));
        Director& d = Director::shared();
        d.reset();
        auto oldPage = make<Page>(kRed), newPage = make<Page>(kGreen);
        d.runWithScene(sceneWith(oldPage));
        d.step(1.0 / 60);
        d.replaceScene(sceneWith(newPage), c.kind, c.duration, c.backwards);
        long start = static_cast<long>(d.frames());
        for (int i = 0; i < c.frames / 2; ++i) {
            d.step(1.0 / 60);
            platform->renderFrame();
        }
        ASSERT_TRUE(d.isInTransition());
        auto half = shoot();
        Color4B left = half->atDesign(100, 640), right = half->atDesign(700, 640);
        EXPECT_TRUE(near(c.greenOnRight ? right : left, kGreen));
        EXPECT_TRUE(near(c.greenOnRight ? left : right, kRed));
        EXPECT_EQ(half->count(notBlack), 800 * 1280);  // the two scenes cover the screen

        for (int i = c.frames / 2; i < c.frames - 1; ++i) d.step(1.0 / 60);
        EXPECT_EQ(newPage->enteredAt, -1);  // one frame short of the duration
        EXPECT_EQ(oldPage->exitedAt, -1);
        d.step(1.0 / 60);
        // Called inside the last step, while frames() still counts the steps before it.
        EXPECT_EQ(newPage->enteredAt, start + c.frames - 1);
        EXPECT_EQ(oldPage->exitedAt, start + c.frames - 1);
        EXPECT_FALSE(d.isInTransition());
        auto after = shoot("after.png");
        EXPECT_EQ(after->count(is(kGreen, 0)), 800 * 1280);
    }
}

}  // namespace
