// The table settings on the options screen: each value a tap moves on, stored at once, read back
// after a restart, and double-up offered only while one hand is dealt.
#include "OptionsFixture.h"

namespace {

// The settings as the labels spell them, kept apart from the numbers in the store, so a step can
// check the text and the stored value separately.
struct Shown {
    std::string hands, speed, doubleUp;
};

// Reads the labels at the moment of the call and dereferences tableSettings without a check, so
// the screen must already have built its rows. Call it again after each tap, since the copy it
// returns does not follow the labels.
Shown shownOn(const OptionsScene& o) {
    const TableSettingsRows& rows = *o.tableSettings;
    return {rows.handsValue->getString(), rows.speedValue->getString(),
            rows.doubleUpValue->getString()};
}

// The expectations do not stop at the first difference, so one failure still reports all three
// rows.
void expectShown(const OptionsScene& o, const Shown& want) {
    const Shown got = shownOn(o);
    EXPECT_EQ(got.hands, want.hands);
    EXPECT_EQ(got.speed, want.speed);
    EXPECT_EQ(got.doubleUp, want.doubleUp);
}

}  // namespace

TEST_F(OptionsTest, AFirstRunShowsThePlainGameBesideTheLists) {
    OptionsScene& o = openOptions();
    ASSERT_NE(o.tableSettings, nullptr);
    expectShown(o, {"1", "NORMAL", "OFF"});
    const TableSettingsRows& rows = *o.tableSettings;
    for (const eng::Node* n : {static_cast<const eng::Node*>(rows.handsHeading.get()),
                               static_cast<const eng::Node*>(rows.handsValue.get()),
                               static_cast<const eng::Node*>(rows.speedHeading.get()),
                               static_cast<const eng::Node*>(rows.speedValue.get()),
                               static_cast<const eng::Node*>(rows.doubleUpHeading.get()),
                               static_cast<const eng::Node*>(rows.doubleUpValue.get())}) {
        EXPECT_TRUE(n->isVisible());
        // In the free column right of the lists, which end 600 units in, and on the screen.
        const eng::Rect box = n->worldBoundingBox();
        EXPECT_GE(box.minX(), 600) << n->text();
        EXPECT_LE(box.maxX(), 800) << n->text();
    }
    // Each heading and value stands on its own tile.
    const std::pair<const eng::MenuItemImage*, const eng::BMFontLabel*> onTiles[] = {
        {rows.handsTile.get(), rows.handsHeading.get()},
        {rows.handsTile.get(), rows.handsValue.get()},
        {rows.speedTile.get(), rows.speedHeading.get()},
        {rows.speedTile.get(), rows.speedValue.get()},
        {rows.doubleUpTile.get(), rows.doubleUpHeading.get()},
        {rows.doubleUpTile.get(), rows.doubleUpValue.get()}};
    for (const auto& [tile, text] : onTiles) {
        const eng::Rect t = tile->worldBoundingBox(), w = text->worldBoundingBox();
        EXPECT_TRUE(t.minX() <= w.minX() && w.maxX() <= t.maxX() && t.minY() <= w.minY() &&
                    w.maxY() <= t.maxY())
            << text->text();
    }
    EXPECT_EQ(rows.handsHeading->getString(), "HANDS");
    EXPECT_EQ(rows.speedHeading->getString(), "SPEED");
    EXPECT_EQ(rows.doubleUpHeading->getString(), "DOUBLE UP");
}

TEST_F(OptionsTest, ATapMovesEachSettingToItsNextChoiceStoredAtOnce) {
    // The steps run in order on one screen, each starting from the row before. Hands go 1, 3, 5,
    // 10 and wrap to 1; speed goes 0, 1, 2 and wraps to 0. The last step leaves FAST, so the
    // restart has a speed other than the first-run one to read back.
    struct Step {
        const char* row;  // the value tapped
        Shown after;
        int hands, speed;
    } const steps[] = {
        {"hands", {"3", "NORMAL", "OFF"}, 3, 0},   {"hands", {"5", "NORMAL", "OFF"}, 5, 0},
        {"hands", {"10", "NORMAL", "OFF"}, 10, 0}, {"hands", {"1", "NORMAL", "OFF"}, 1, 0},
        {"speed", {"1", "FAST", "OFF"}, 1, 1},     {"speed", {"1", "INSTANT", "OFF"}, 1, 2},
        {"speed", {"1", "NORMAL", "OFF"}, 1, 0},   {"speed", {"1", "FAST", "OFF"}, 1, 1},
    };
    OptionsScene& o = openOptions();
    for (const Step& s : steps) {
        SCOPED_TRACE(testing::Message()
                     << s.row << " -> " << s.after.hands << " " << s.after.speed);
        const TableSettingsRows& rows = *o.tableSettings;
        tap(std::string(s.row) == "hands" ? rows.handsValue.get() : rows.speedValue.get());
        expectShown(o, s.after);
        // The fallback -1 is no valid choice, so a key that was never written fails here instead
        // of passing as a default.
        EXPECT_EQ(store().getInt("hands", -1), s.hands);
        EXPECT_EQ(store().getInt("speed", -1), s.speed);
    }
    // A restart reads them back, and the screen shows them.
    eng::Director::shared().reset();
    restart();
    EXPECT_EQ(data().hands, 1);
    EXPECT_EQ(data().speed, gameData::kSpeedFast);
    expectShown(openOptions(), {"1", "FAST", "OFF"});
}

TEST_F(OptionsTest, DoubleUpIsOfferedOnlyWhileOneHandIsDealt) {
    OptionsScene& o = openOptions();
    TableSettingsRows& rows = *o.tableSettings;
    const eng::Color3B live = rows.handsValue->getColor();
    tap(rows.doubleUpValue.get());
    expectShown(o, {"1", "NORMAL", "ON"});
    EXPECT_TRUE(store().getBool("doubleup", false));
    EXPECT_EQ(rows.doubleUpValue->getColor(), live);

    tap(rows.handsValue.get());  // three hands
    expectShown(o, {"3", "NORMAL", "OFF"});
    EXPECT_NE(rows.doubleUpValue->getColor(), live) << "dimmed";
    EXPECT_NE(rows.doubleUpHeading->getColor(), rows.handsHeading->getColor());
    EXPECT_FALSE(rows.doubleUpTile->isEnabled()) << "its tile greyed";
    tap(rows.doubleUpValue.get());
    EXPECT_TRUE(store().getBool("doubleup", false)) << "a dimmed row does nothing";
    EXPECT_EQ(shownOn(o).doubleUp, "OFF");

    for (int i = 0; i < 3; ++i) tap(rows.handsValue.get());  // 5, 10, back to 1
    expectShown(o, {"1", "NORMAL", "ON"});
    EXPECT_EQ(rows.doubleUpValue->getColor(), live);
    tap(rows.doubleUpValue.get());
    EXPECT_FALSE(store().getBool("doubleup", true));
}
