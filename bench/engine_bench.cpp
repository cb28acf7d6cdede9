// Frame stepping cost of the scene graph: timers, updates and actions, no drawing.
#include <benchmark/benchmark.h>

#include "BenchSupport.h"
#include "engine/Action.h"
#include "engine/Director.h"
#include "engine/Sprite.h"

using namespace eng;

static void BM_StepFrame500SpritesWithActions(benchmark::State& state) {
    if (!benchsupport::usePack(state)) return;
    auto& d = Director::shared();
    d.reset();
    auto scene = Scene::create();
    for (int i = 0; i < 500; ++i) {
        auto s = Sprite::create("c214.png");
        // Lays the sprites out 25 to a row: i = 26 is column 1, row 1, at (32, 60), and the 500
        // fill 20 rows.
        s->setPosition(static_cast<float>(i % 25) * 32, static_cast<float>(i / 25) * 60);
        s->runAction(RepeatForever::create(RotateBy::create(1.0f, 90)));
        // The two half-second moves cancel out, so the sprites swing in place and the scene does
        // not drift away however many iterations are run.
        s->runAction(RepeatForever::create(
            Sequence::create({MoveBy::create(0.5f, {10, 0}), MoveBy::create(0.5f, {-10, 0})})));
        scene->addChild(s);
    }
    d.runWithScene(scene);
    for (auto _ : state) d.step(1.0 / 60);
    state.SetItemsProcessed(state.iterations() * 500);
    d.reset();
}
BENCHMARK(BM_StepFrame500SpritesWithActions);
