/*
 * Runs a real screen inside a Director scene with an 800 by 1280 design size and checks where its
 * items land, how its labels count, and how dialogs, floating messages and button rows behave over
 * time. The fixture writes two header-only pictures to a temporary folder and builds a new scene
 * and screen for each test. Tests then call the screen's methods, step whole frames or tap a
 * point, and read the resulting nodes. Layout arguments measure y down from the top while node
 * positions measure it up from the bottom, so expected values often read 1280 minus something.
 * Timings count 60 frames to the second.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/Action.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Notification.h"
#include "engine/Texture.h"
#include "game/ui/GraphicsBase.h"
#include "support/Stepping.h"

using namespace eng;

namespace {

// Layout needs only a picture's header: write PNG signatures with an IHDR of the given size.
void writePngHeader(const std::string& path, uint32_t w, uint32_t h) {
    // The 33 bytes are the 8-byte signature, the chunk length 13, the tag IHDR, 13 data bytes and
    // a 4-byte checksum that stays zero. That is enough to read a size from, but there is no pixel
    // data to decode.
    unsigned char b[33] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n',
                           0,    0,   0,   13,  'I',  'H',  'D',  'R'};
    // PNG stores sizes big-endian, so the highest byte goes first: width 200 becomes 0, 0, 0, 200
    // at offsets 16 to 19, and the height follows at 20 to 23.
    for (int i = 0; i < 4; ++i) {
        b[16 + i] = static_cast<unsigned char>(w >> (24 - 8 * i));
        b[20 + i] = static_cast<unsigned char>(h >> (24 - 8 * i));
    }
    // Bit depth 8 and colour type 6, which is RGBA.
    b[24] = 8;
    b[25] = 6;
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(b), sizeof b);
}

struct Screen : GraphicsBase {
    Screen() { initBase(); }
    using GraphicsBase::observers;
};

struct Dialog : GraphicsBase {
    Dialog(float w, float h) { initBase(w, h); }
};

struct GraphicsBaseTest : ::testing::Test {
    std::filesystem::path dir;
    RefPtr<Scene> scene;
    RefPtr<Screen> screen;

    void SetUp() override {
        // The process id keeps test processes running at the same time out of each other's folder,
        // which TearDown deletes.
        dir = std::filesystem::temp_directory_path() / ("gb-test-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        writePngHeader((dir / "button.png").string(), 200, 80);
        writePngHeader((dir / "panel.png").string(), 300, 100);
        // The pictures must exist and be findable before a test adds an item, because layout takes
        // their sizes from these files.
        FileUtils::shared().setSearchPaths({dir.string()});
        auto& d = Director::shared();
        d.reset();
        d.setDesignResolutionSize(800, 1280, ResolutionPolicy::ExactFit);
        scene = Scene::create();
        screen = make<Screen>();
        scene->addChild(screen);
        d.runWithScene(scene);
    }
    void TearDown() override {
        Director::shared().reset();
        screen.reset();
        scene.reset();
        FileUtils::shared().setSearchPaths({});
        std::filesystem::remove_all(dir);
    }
    static void frames(int n) { testing_support::stepFrames(n); }
    static void tap(Vec2 p) { testing_support::tapAt(p); }
};

}  // namespace

TEST_F(GraphicsBaseTest, ButtonAtTheOriginTouchesTheTopLeftCornerInEveryState) {
    auto b = screen->addButton(0, 0, "button.png", "", "", nullptr);
    Rect box = b->worldBoundingBox();
    EXPECT_FLOAT_EQ(box.minX(), 0);
    EXPECT_FLOAT_EQ(box.maxY(), 1280);
    EXPECT_FLOAT_EQ(box.size.width, 200);
    EXPECT_EQ(b->pressedImage(), "button.png");
    EXPECT_EQ(b->disabledImage(), "button.png");
    EXPECT_EQ(b->getParent()->typeName(), std::string("Menu"));
    // The panel is 300 by 100, so its centre lies 100 + 150 = 250 from the left and 200 + 50 = 250
    // from the top.
    auto s = screen->addGraphics(100, 200, "panel.png");
    EXPECT_EQ(s->getPosition(), Vec2(250, 1280 - 250));
}

TEST_F(GraphicsBaseTest, LaterItemsDrawAboveEarlierOnesAndTargetsCountTheirChildren) {
    auto first = screen->addGraphics(0, 0, "panel.png");
    auto second = screen->addGraphics(0, 0, "panel.png");
    EXPECT_GT(second->getLocalZOrder(), first->getLocalZOrder());
    EXPECT_EQ(screen->getChildren().back().get(), second.get());
    auto holder = Node::create();
    screen->addChild(holder);
    holder->addChild(Node::create());
    // The holder already has one child, so the new one gets order 2, however many children the
    // screen has.
    auto inside = screen->addGraphics(0, 0, "panel.png", holder.get());
    EXPECT_EQ(inside->getParent(), holder.get());
    EXPECT_EQ(inside->getLocalZOrder(), 2);
}

TEST_F(GraphicsBaseTest, LabelsUseTheirFontRuleSizeAndCentre) {
    auto other = screen->addLabel(400, 100, "Hello", "Helvetica", 20);
    auto bold = screen->addLabel(400, 100, "Hello", "Arial Bold", 20);
    auto ttf = screen->addLabel(400, 100, "Hello", "fonts/advertregular.ttf", 20);
    auto plain = screen->addLabel(10, 20, "Hi", 30);
    EXPECT_EQ(other->getFontName(), GraphicsBase::fontName);
    EXPECT_EQ(bold->getFontName(), "fonts/sansbold.ttf") << "the pack's bold face";
    EXPECT_EQ(ttf->getFontName(), "fonts/advertregular.ttf");
    EXPECT_FLOAT_EQ(ttf->getFontSize(), 22);
    EXPECT_EQ(plain->getPosition(), Vec2(10, 1260));
    EXPECT_EQ(plain->getHorizontalAlignment(), TextHAlignment::Center);
    // Size 70 gives scale 2, so a bitmap label is at its natural scale at size 35.
    auto bm = screen->addBMLabel(100, 100, "Score", 70);
    EXPECT_FLOAT_EQ(bm->getScale(), 2);
    EXPECT_EQ(bm->getFntFile(), "fonts/font.fnt");
    EXPECT_EQ(screen->addBMDigitLabel(0, 0, "1", 35)->getFntFile(), "fonts/font1.fnt");
}

TEST_F(GraphicsBaseTest, CountingLabelStepsOncePerFrameToItsTarget) {
    auto label = screen->addBMDigitLabel(100, 100, "500", 35);
    std::vector<std::string> shown;
    // The step is (640 - 500) / 10 = 14. The first one is applied inside the call, so 514 shows
    // before any frame has run and nine more frames reach 640.
    screen->updateLabelText(label.get(), 640, 10);
    shown.push_back(label->getString());
    // Twelve frames are more than the count needs, so a step past 640 would show up as an extra
    // entry.
    for (int i = 0; i < 12; ++i) {
        frames(1);
        if (shown.back() != label->getString()) shown.push_back(label->getString());
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"514", "528", "542", "556", "570", "584", "598",
                                               "612", "626", "640"}));
    EXPECT_FALSE(screen->isScheduled("updateLabelText"));

    // The label already shows the target, so no timer may be left running.
    screen->updateLabelText(label.get(), 640, 10);
    EXPECT_EQ(label->getString(), "640");
    EXPECT_FALSE(screen->isScheduled("updateLabelText"));

    // Counting down, and past what a float holds exactly.
    label->setString("123456789012");
    // Floats near 123456789012 are 8192 apart, so these steps of 1 would vanish if the value
    // passed through a float.
    screen->updateLabelText(label.get(), 123456789002.0, 10);
    frames(10);
    EXPECT_EQ(label->getString(), "123456789002");
}

TEST_F(GraphicsBaseTest, DialogOpensCentredZoomsAndMakesTheScreenInert) {
    int pressed = 0;
    auto b = screen->addButton(300, 600, "button.png", "", "", [&](Ref*) { ++pressed; });
    // This is (400, 640), the middle of the screen, where the dialog also opens. Both taps
    // therefore land on the spot the dialog covers.
    Vec2 buttonCentre{b->worldBoundingBox().midX(), b->worldBoundingBox().midY()};
    auto dialog = make<Dialog>(501, 301);
    screen->openDialog(dialog.get());
    EXPECT_TRUE(screen->isDialogOpen());
    EXPECT_EQ(dialog->getDialogParent(), screen.get());
    // Half of 501 by 301 is cut to whole numbers, 250 and 150, which keeps the dialog on whole
    // coordinates.
    EXPECT_EQ(dialog->getPosition(), Vec2(400 - 250, 640 - 150));
    EXPECT_FLOAT_EQ(dialog->getScale(), 0.1f);
    // The zoom overshoots to 1.2 in 12 frames, then settles at 1.0 in 6 more.
    frames(12);
    EXPECT_NEAR(dialog->getScale(), 1.2f, 1e-4);
    frames(6);
    EXPECT_FLOAT_EQ(dialog->getScale(), 1.0f);
    tap(buttonCentre);
    EXPECT_EQ(pressed, 0);

    screen->removeDialogZoomed(dialog.get());
    EXPECT_FALSE(screen->isDialogOpen());
    tap(buttonCentre);  // at once, while the dialog still zooms out
    EXPECT_EQ(pressed, 1);
    // Closing takes 18 frames. The dialog stays a child of the screen through the 17th, although
    // the screen stopped counting it as open at once.
    frames(17);
    EXPECT_EQ(dialog->getParent(), screen.get());
    frames(1);
    EXPECT_EQ(dialog->getParent(), nullptr);
}

TEST_F(GraphicsBaseTest, FloatingMessagesRiseForTheirTimeAndGo) {
    std::size_t before = screen->getChildrenCount();
    screen->showMessageBubble(400, 600, "+10", 30, 100);
    screen->showMessageBubbleBM(400, 600, "+20", 30, 100);
    screen->showMessageBubbleBMLong(400, 600, "+30", 30, 100);
    // This copies the child list, so the index still finds the first message after others have
    // left the screen.
    auto kids = screen->getChildren();
    Node* bubble = kids[before].get();
    float y0 = bubble->getPositionY();
    EXPECT_EQ(bubble->getColor(), Color3B::white());
    frames(84);  // 1.4 s: the short bitmap message is gone
    EXPECT_EQ(screen->getChildrenCount(), before + 2);
    frames(96);  // 3 s
    EXPECT_EQ(screen->getChildrenCount(), before + 1);
    EXPECT_FLOAT_EQ(bubble->getPositionY(), y0 + 150);
    frames(120);
    EXPECT_EQ(screen->getChildrenCount(), before);
}

TEST_F(GraphicsBaseTest, ButtonRowFliesInFromAlternateSides) {
    auto a = Node::create(), b = Node::create(), c = Node::create();
    for (auto* n : {a.get(), b.get(), c.get()}) {
        n->setPosition(400, 500);
        screen->addChild(n);
    }
    // Starting points lie 50 beyond the screen edges, 850 on the right and -50 on the left. The
    // node listed after the null entry is not moved.
    screen->buttonElasticEffect({a.get(), b.get(), nullptr, c.get()});
    EXPECT_FLOAT_EQ(a->getPositionX(), 850);
    EXPECT_FLOAT_EQ(b->getPositionX(), -50);
    EXPECT_FLOAT_EQ(c->getPositionX(), 400);
    frames(300);
    EXPECT_FLOAT_EQ(a->getPositionX(), 400);
    EXPECT_FLOAT_EQ(b->getPositionX(), 400);
}

TEST_F(GraphicsBaseTest, DestroyingAScreenDropsItsObserversTimersAndScoreReceiver) {
    int posts = 0, ticks = 0;
    {
        // The block holds the only local reference, so the screen can be destroyed at the closing
        // brace once its parent has let go. The counters live outside because the callbacks
        // capture them by reference.
        auto gone = make<Screen>();
        scene->addChild(gone);
        gone->observers.observe("scoreupdate", [&](Ref*) { ++posts; });
        gone->schedule([&](float) { ++ticks; }, "tick", 0);
        GraphicsBase::scoreCallBack = gone.get();
        frames(1);
        gone->removeFromParent();
    }
    // Post and frames come after the destruction: a surviving observer would raise posts, and a
    // surviving timer would take ticks past the single one from the frame above.
    NotificationCenter::shared().post("scoreupdate");
    frames(3);
    EXPECT_EQ(posts, 0);
    EXPECT_EQ(ticks, 1);
    EXPECT_EQ(GraphicsBase::scoreCallBack, nullptr);
}
