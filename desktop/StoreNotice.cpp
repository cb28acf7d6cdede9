// The notice lives in the director's overlay, so it stays while screens come and go.
#include "desktop/StoreNotice.h"

#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/Settings.h"

namespace desktop {

void showStoreProblems() {
    // Holds the problem count at the last notice. If the count goes from 1 to 3 between two calls,
    // a single strip appears with the line problem() returns then, and later calls return early
    // until the count changes again.
    static int shown = 0;
    const eng::SettingsStore& store = eng::SettingsStore::shared();
    if (store.problemCount() == shown) return;
    shown = store.problemCount();

    const eng::Size design = eng::Director::shared().getDesignResolutionSize();
    auto strip = eng::LayerColor::create({90, 10, 10, 220});
    strip->setContentSize({design.width, 110});
    strip->setPosition(0, design.height - 110);
    auto text = eng::Label::create(store.problem(), "fonts/advertregular.ttf", 22,
                                   {design.width - 30, 100}, eng::TextHAlignment::Center,
                                   eng::TextVAlignment::Center);
    // 55 is half the strip's height of 110, so the two must change together.
    text->setPosition(design.width / 2, 55);
    strip->addChild(text);
    eng::Director::shared().setOverlay(strip);
}

}  // namespace desktop
