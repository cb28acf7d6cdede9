/*
 * Runs timed and instant actions on nodes and checks the nodes' state at chosen moments. Each test
 * takes a running scene from stage(), attaches nodes and actions, then advances the shared
 * director by hand, so time moves only through frames() and seconds(). At 60 frames a second, 15
 * frames are 0.25 s, and the expected values follow from that.
 */
#include <vector>

#include "EngineFixture.h"
#include "engine/Action.h"
#include "engine/Sprite.h"

using namespace eng;

using ActionTest = EngineTest;

// The three actions run side by side. After 15 frames the turn is done and the scale is halfway, 1
// + 1 * 0.25 / 0.5 = 1.5; after 30 the move is at 50. Frame 59 leaves only the move running, and
// frame 60 lands exactly on its end.
TEST_F(ActionTest, MoveScaleRotateReachTheirEndsOnTime) {
    auto scene = stage();
    auto n = Node::create();
    scene->addChild(n);
    n->runAction(MoveTo::create(1.0f, {100, 50}));
    n->runAction(ScaleTo::create(0.5f, 2.0f));
    n->runAction(RotateBy::create(0.25f, 90));
    frames(15);
    EXPECT_FLOAT_EQ(n->getRotation(), 90);
    EXPECT_NEAR(n->getScale(), 1.5f, 1e-4);
    frames(15);
    EXPECT_FLOAT_EQ(n->getScaleX(), 2.0f);
    EXPECT_NEAR(n->getPositionX(), 50, 1e-3);
    frames(29);
    EXPECT_LT(n->getPositionX(), 100);
    EXPECT_EQ(n->getNumberOfRunningActions(), 1u);
    frames(1);
    EXPECT_EQ(n->getPosition(), Vec2(100, 50));
    EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
}

// Instant actions take no frame of their own: the frame that ends the move, the 30th, also logs 2
// and hides the node. The delay then fills frames 31 to 60, and the last one shows the node and
// logs 3.
TEST_F(ActionTest, SequenceRunsInOrderAndInstantActionsFireAtTheirMoment) {
    auto scene = stage();
    auto n = Node::create();
    scene->addChild(n);
    std::vector<int> log;
    n->runAction(Sequence::create(
        {CallFunc::create([&] { log.push_back(1); }), MoveBy::create(0.5f, {10, 0}),
         CallFunc::create([&] { log.push_back(2); }), Hide::create(), DelayTime::create(0.5f),
         Show::create(), CallFunc::create([&] { log.push_back(3); })}));
    frames(1);
    EXPECT_EQ(log, std::vector<int>({1}));
    frames(29);
    EXPECT_EQ(log, std::vector<int>({1, 2}));
    EXPECT_FALSE(n->isVisible());
    EXPECT_FLOAT_EQ(n->getPositionX(), 10);
    frames(30);
    EXPECT_EQ(log, std::vector<int>({1, 2, 3}));
    EXPECT_TRUE(n->isVisible());
}

// Three moves of 0.25 s end after 0.75 s with x at 3. In the 2 s the endless turn completes four
// rounds of 10 degrees, giving 40.
TEST_F(ActionTest, RepeatCountsAndRepeatForeverNeverEnds) {
    auto scene = stage();
    auto a = Node::create(), b = Node::create();
    scene->addChild(a);
    scene->addChild(b);
    a->runAction(Repeat::create(MoveBy::create(0.25f, {1, 0}), 3));
    b->runAction(RepeatForever::create(RotateBy::create(0.5f, 10)));
    seconds(2);
    EXPECT_FLOAT_EQ(a->getPositionX(), 3);
    EXPECT_EQ(a->getNumberOfRunningActions(), 0u);
    EXPECT_NEAR(b->getRotation(), 40, 1e-3);
    EXPECT_EQ(b->getNumberOfRunningActions(), 1u);
}

TEST_F(ActionTest, ElasticEaseOutOvershootsThenSettles) {
    std::vector<float> samples;
    // The samples leave out 0 and 1, which are checked apart because the curve must meet both ends
    // exactly.
    for (int i = 1; i < 20; ++i) samples.push_back(EaseElasticOut::ease(i / 20.0f, 0.35f));
    EXPECT_GT(*std::max_element(samples.begin(), samples.end()), 1.0f);
    EXPECT_FLOAT_EQ(EaseElasticOut::ease(0, 0.35f), 0);
    EXPECT_FLOAT_EQ(EaseElasticOut::ease(1, 0.35f), 1);

    auto scene = stage();
    auto n = Node::create();
    n->setPosition(500, 0);
    scene->addChild(n);
    n->runAction(EaseElasticOut::create(MoveTo::create(5, {100, 0}), 0.35f));
    seconds(5);
    EXPECT_FLOAT_EQ(n->getPositionX(), 100);
}

TEST_F(ActionTest, RemoveSelfAndStopByTargetEndEverything) {
    auto scene = stage();
    // This reference keeps the node alive once RemoveSelf has taken it off the scene, so it can
    // still be inspected.
    RefPtr<Node> n = Node::create();
    scene->addChild(n);
    n->runAction(Sequence::create({DelayTime::create(0.1f), RemoveSelf::create()}));
    // This one never ends by itself, so a count of 0 shows that leaving the scene stopped it too.
    n->runAction(RepeatForever::create(RotateBy::create(1, 360)));
    seconds(0.2);
    EXPECT_EQ(n->getParent(), nullptr);
    EXPECT_EQ(n->getNumberOfRunningActions(), 0u);

    auto m = Node::create();
    scene->addChild(m);
    m->runAction(MoveBy::create(1, {100, 0}));
    m->runAction(ScaleBy::create(1, 2));
    // No frame has run yet, so position and scale must still be at their starting values a second
    // later.
    Director::shared().getActionManager().removeAllFromTarget(m.get());
    frames(60);
    EXPECT_EQ(m->getPosition(), Vec2(0, 0));
    EXPECT_FLOAT_EQ(m->getScale(), 1);
}

// Half a second passes off stage and half on it. The expected 30 is half of 60; had the action's
// time run from the start, x would be 60.
TEST_F(ActionTest, ActionsWaitWhileTheNodeIsOffStage) {
    auto scene = stage();
    auto n = Node::create();
    n->runAction(MoveBy::create(1, {60, 0}));
    frames(30);
    EXPECT_FLOAT_EQ(n->getPositionX(), 0);
    scene->addChild(n);
    frames(30);
    EXPECT_NEAR(n->getPositionX(), 30, 1e-3);
}

TEST_F(ActionTest, ProgressToAndFrameAnimationWithRestore) {
    auto scene = stage();
    auto bar = ProgressTimer::create(Sprite::create("missing-bar.png"));
    scene->addChild(bar);
    bar->runAction(ProgressTo::create(1, 80));
    seconds(0.5);
    EXPECT_NEAR(bar->getPercentage(), 40, 0.5);
    seconds(0.5);
    EXPECT_FLOAT_EQ(bar->getPercentage(), 80);

    auto s = Sprite::create("frame0.png");
    scene->addChild(s);
    auto anim = Animation::create({"frame1.png", "frame2.png", "frame3.png"}, 0.25f, true);
    s->runAction(Animate::create(anim));
    // One frame in, each later check falls a frame past a 15-frame boundary: frames 16, 31 and 46.
    // The animation lasts 45 frames, so by the 46th the true passed to create has brought back the
    // first picture.
    frames(1);
    EXPECT_EQ(s->picture(), "frame1.png");
    frames(15);
    EXPECT_EQ(s->picture(), "frame2.png");
    frames(15);
    EXPECT_EQ(s->picture(), "frame3.png");
    frames(15);
    EXPECT_EQ(s->picture(), "frame0.png");
}
