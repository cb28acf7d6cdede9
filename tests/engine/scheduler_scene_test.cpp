/*
 * Steps the shared Director through counted frames of 1/60 s and checks when timers fire, when
 * they end and what scenes report on the way. The timer tests hang nodes under a stage and compare
 * frame numbers or call counts. The lifecycle and transition tests run scenes holding a Recorder,
 * which appends its callbacks to a log the test owns, so the log has to outlive the scenes. The
 * last two tests step no frames of their own: they check child order and layer geometry right
 * after the calls.
 */
#include <string>
#include <vector>

#include "EngineFixture.h"

using namespace eng;

using SchedulerTest = EngineTest;

TEST_F(SchedulerTest, IntervalsFirstDelaysAndRepeatCounts) {
    auto scene = stage();
    auto n = Node::create();
    scene->addChild(n);
    std::vector<unsigned long> every, delayed, once, counted;
    auto& d = Director::shared();
    n->schedule([&](float) { every.push_back(d.frames()); }, "every", 0.25f);
    // The delay of 2 s takes the place of the first interval: firings come after 120, 180 and 240
    // frames, numbered 119, 179 and 239.
    n->schedule([&](float) { delayed.push_back(d.frames()); }, "delayed", 1.0f,
                Node::kRepeatForever, 2.0f);
    n->scheduleOnce([&](float) { once.push_back(d.frames()); }, "once", 0.5f);
    // The 2 counts repeats after the first firing, so three calls come in all.
    n->schedule([&](float) { counted.push_back(d.frames()); }, "counted", 0.1f, 2);
    seconds(4);
    // Frame numbers are counted before the step that fires, so 15 frames of 1/60 s is frame 14.
    EXPECT_EQ(every.size(), 16u);
    EXPECT_EQ(every.front(), 14u);
    EXPECT_EQ(every[1], 29u);
    EXPECT_EQ(delayed, (std::vector<unsigned long>{119, 179, 239}));
    EXPECT_EQ(once, std::vector<unsigned long>{29});
    EXPECT_EQ(counted.size(), 3u);
    EXPECT_FALSE(n->isScheduled("once"));
    EXPECT_TRUE(n->isScheduled("every"));
}

TEST_F(SchedulerTest, TimersEndWhenTheNodeLeavesOrDies) {
    auto scene = stage();
    int removedCalls = 0, destroyedCalls = 0, selfStop = 0;
    auto removed = Node::create();
    scene->addChild(removed);
    // Interval 0 fires on every frame: once in the frame stepped inside the block and once in the
    // frame before the removal, 2 in all.
    removed->schedule([&](float) { ++removedCalls; }, "t", 0);
    {
        auto dying = Node::create();
        scene->addChild(dying);
        dying->schedule([&](float) { ++destroyedCalls; }, "t", 0);
        frames(1);
        dying->removeFromParent();
    }
    auto stopper = Node::create();
    scene->addChild(stopper);
    // Captured raw because a RefPtr in the callback would keep the node alive, and its removal
    // would not drop the last handle.
    Node* raw = stopper.get();
    stopper->schedule(
        [&, raw](float) {
            ++selfStop;
            raw->removeFromParent();  // the last handle goes inside its own timer
        },
        "t", 0);
    stopper.reset();
    frames(1);
    removed->removeFromParent();
    frames(5);
    EXPECT_EQ(removedCalls, 2);
    EXPECT_EQ(destroyedCalls, 1);
    EXPECT_EQ(selfStop, 1);
    EXPECT_EQ(Director::shared().getScheduler().timerCount(), 0u);
}

TEST_F(SchedulerTest, PerFrameUpdatesRunEveryFrameUntilUnscheduled) {
    struct Counter : Node {
        int n = 0;
        void update(float) override {
            // The update ends itself from within its own call: ten frames are stepped, yet n stops
            // at 3.
            if (++n == 3) unscheduleUpdate();
        }
    };
    auto scene = stage();
    auto c = make<Counter>();
    scene->addChild(c);
    c->scheduleUpdate();
    frames(10);
    EXPECT_EQ(c->n, 3);
}

// Records the lifecycle callbacks a scene's layer receives.
struct Recorder : Layer {
    std::string name;
    std::vector<std::string>* log;
    Recorder(std::string n, std::vector<std::string>* l) : name(std::move(n)), log(l) {}
    void onEnter() override {
        Layer::onEnter();
        log->push_back(name + ":enter");
    }
    void onEnterTransitionDidFinish() override {
        Layer::onEnterTransitionDidFinish();
        log->push_back(name + ":entered");
    }
    void onExit() override {
        Layer::onExit();
        log->push_back(name + ":exit");
    }
};

RefPtr<Scene> sceneWith(const std::string& name, std::vector<std::string>* log) {
    auto s = Scene::create();
    s->addChild(make<Recorder>(name, log));
    return s;
}

using SceneTest = EngineTest;

TEST_F(SceneTest, ReplacePushAndPopCallTheLifecycleInOrder) {
    std::vector<std::string> log;
    auto& d = Director::shared();
    d.runWithScene(sceneWith("a", &log));
    d.replaceScene(sceneWith("b", &log));
    frames(1);
    // A push makes b exit but keeps it on the stack, so the pop enters the same b a second time.
    d.pushScene(sceneWith("c", &log));
    frames(1);
    EXPECT_EQ(d.sceneStackSize(), 2u);
    d.popScene();
    frames(1);
    EXPECT_EQ(log, (std::vector<std::string>{"a:enter", "a:entered", "a:exit", "b:enter",
                                             "b:entered", "b:exit", "c:enter", "c:entered",
                                             "c:exit", "b:enter", "b:entered"}));
    d.popScene();
    frames(1);
    EXPECT_TRUE(d.isEnded());
    d.reset();  // the scenes left write to log when they go
}

TEST_F(SceneTest, TransitionsLastTheirDurationAndEnterAfterward) {
    struct Case {
        TransitionKind kind;
        float duration;
    };
    std::vector<std::string> log;  // outlives the scenes that write to it
    for (Case c : {Case{TransitionKind::PageTurn, 0.7f}, Case{TransitionKind::SlideInRight, 0.5f},
                   Case{TransitionKind::SlideInLeft, 0.5f}}) {
        Director::shared().reset();
        auto& d = Director::shared();
        d.runWithScene(sceneWith("old", &log));
        log.clear();
        d.replaceScene(sceneWith("new", &log), c.kind, c.duration);
        frames(1);
        EXPECT_TRUE(d.isInTransition());
        EXPECT_EQ(log, std::vector<std::string>{"new:enter"});
        // Adding 0.5 rounds, where a plain cast would cut off a product just under a whole number.
        // For 0.7 s this gives 42: after 1 + 40 frames the transition still runs, and the 42nd
        // ends it.
        int needed = static_cast<int>(c.duration * 60 + 0.5);
        frames(needed - 2);
        EXPECT_TRUE(d.isInTransition()) << static_cast<int>(c.kind);
        frames(1);
        EXPECT_FALSE(d.isInTransition());
        EXPECT_EQ(log, (std::vector<std::string>{"new:enter", "old:exit", "new:entered"}));
    }
    Director::shared().reset();  // the scenes left write to log when they go
}

TEST_F(SceneTest, ChildrenDrawAndSortByZThenArrival) {
    auto scene = stage();
    auto a = Node::create(), b = Node::create(), c = Node::create();
    scene->addChild(a, 2);
    scene->addChild(b, 1);
    scene->addChild(c, 2);
    const auto& kids = scene->getChildren();
    EXPECT_EQ(kids[0].get(), b.get());
    EXPECT_EQ(kids[1].get(), a.get());
    EXPECT_EQ(kids[2].get(), c.get());
    EXPECT_TRUE(a->isRunning());
    // The test's own handle keeps the node alive after the removal, so its state can still be
    // read.
    a->removeFromParent();
    EXPECT_FALSE(a->isRunning());
    EXPECT_EQ(scene->getChildrenCount(), 2u);
}

TEST_F(SceneTest, LayersArePlacedByTheirCornerAndScaledAboutTheirAnchor) {
    auto scene = stage();
    auto dialog = Layer::create();
    dialog->setContentSize({400, 200});
    dialog->setAnchorPoint({0.5f, 0.5f});
    dialog->setPosition(200, 540);
    scene->addChild(dialog);
    Rect box = dialog->worldBoundingBox();
    EXPECT_FLOAT_EQ(box.minX(), 200);
    EXPECT_FLOAT_EQ(box.minY(), 540);
    // The box shrinks about its middle, (200 + 400 / 2, 540 + 200 / 2) = (400, 640), which
    // therefore stays put.
    dialog->setScale(0.5f);
    box = dialog->worldBoundingBox();
    EXPECT_FLOAT_EQ(box.midX(), 400);
    EXPECT_FLOAT_EQ(box.midY(), 640);
    EXPECT_FLOAT_EQ(box.size.width, 200);
}
