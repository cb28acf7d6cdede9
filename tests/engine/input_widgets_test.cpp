#include <string>
#include <vector>

#include "EngineFixture.h"
#include "engine/Input.h"
#include "engine/Menu.h"
#include "engine/Widgets.h"

using namespace eng;

namespace {

// A button with a known size: no picture needed, the content size is set by hand.
RefPtr<MenuItemImage> button(std::vector<std::string>& log, const std::string& name, Vec2 at) {
    auto b = MenuItemImage::create("none.png", "", "", [&log, name](Ref*) { log.push_back(name); });
    b->setContentSize({100, 50});
    b->setPosition(at);
    return b;
}

using testing_support::tapAt;

}  // namespace

using InputTest = EngineTest;

TEST_F(InputTest, TopmostMenuGetsTheTouchAndSwallowsIt) {
    auto scene = stage();
    std::vector<std::string> log;
    auto screenMenu = Menu::create();
    screenMenu->addChild(button(log, "screen", {400, 640}));
    scene->addChild(screenMenu, 1);
    auto dialog = Layer::create();
    auto dialogMenu = Menu::create();
    dialogMenu->addChild(button(log, "dialog", {400, 640}));
    dialog->addChild(dialogMenu);
    scene->addChild(dialog, 2);
    tapAt({400, 640});
    EXPECT_EQ(log, std::vector<std::string>{"dialog"});
    // Outside the dialog's button the screen's button below still answers.
    dialogMenu->getChildren()[0]->setPosition(100, 100);
    tapAt({400, 640});
    EXPECT_EQ(log, (std::vector<std::string>{"dialog", "screen"}));
}

TEST_F(InputTest, DisabledHiddenAndDraggedOffButtonsDoNotFire) {
    auto scene = stage();
    std::vector<std::string> log;
    auto menu = Menu::create();
    auto under = button(log, "under", {400, 640});
    auto over = button(log, "over", {400, 640});
    menu->addChild(under);
    menu->addChild(over);
    scene->addChild(menu);
    over->setEnabled(false);
    tapAt({400, 640});
    EXPECT_EQ(log, std::vector<std::string>{"under"});
    under->setVisible(false);
    tapAt({400, 640});
    EXPECT_EQ(log.size(), 1u);
    menu->setVisible(false);
    over->setEnabled(true);
    tapAt({400, 640});
    EXPECT_EQ(log.size(), 1u);
    menu->setVisible(true);
    auto& t = Director::shared().getTouchDispatcher();
    t.touchBegan(1, {400, 640});
    EXPECT_TRUE(over->isSelected());
    t.touchMoved(1, {700, 100});
    EXPECT_FALSE(over->isSelected());
    t.touchEnded(1, {700, 100});
    EXPECT_EQ(log.size(), 1u);
}

TEST_F(InputTest, ARemovedScreenDuringItsOwnCallbackIsSafe) {
    auto scene = stage();
    auto layer = Layer::create();
    auto menu = Menu::create();
    bool fired = false;
    auto b = MenuItemImage::create("none.png", "", "", [&](Ref*) {
        fired = true;
        layer->removeFromParent();  // the screen goes away inside its own button
    });
    b->setContentSize({100, 100});
    b->setPosition(400, 640);
    menu->addChild(b);
    layer->addChild(menu);
    scene->addChild(layer);
    b.reset();
    menu.reset();
    tapAt({400, 640});
    EXPECT_TRUE(fired);
    EXPECT_EQ(scene->getChildrenCount(), 0u);
}

TEST_F(InputTest, OneByOneLayersClaimAllAtOnceLayersWatchAndTheBackKeyReachesKeyLayers) {
    struct Listener : Layer {
        std::vector<std::string>* log;
        std::string name;
        bool claim;
        Listener(std::vector<std::string>* l, std::string n, bool c)
            : log(l), name(std::move(n)), claim(c) {
            setTouchEnabled(true);
            setKeypadEnabled(true);
        }
        bool onTouchBegan(const Touch&) override {
            log->push_back(name + ":began");
            return claim;
        }
        void onTouchEnded(const Touch&) override { log->push_back(name + ":ended"); }
        void onTouchesBegan(const std::vector<Touch>&) override {
            log->push_back(name + ":all-began");
        }
        void onKeyBackClicked() override { log->push_back(name + ":back"); }
    };
    auto scene = stage();
    std::vector<std::string> log;
    auto bottom = make<Listener>(&log, "bottom", true);
    auto watcher = make<Listener>(&log, "watcher", false);
    watcher->setTouchMode(TouchMode::AllAtOnce);
    auto top = make<Listener>(&log, "top", false);
    scene->addChild(bottom, 0);
    scene->addChild(watcher, 1);
    scene->addChild(top, 2);
    tapAt({10, 10});
    EXPECT_EQ(log, (std::vector<std::string>{"top:began", "watcher:all-began", "bottom:began",
                                             "bottom:ended"}));
    log.clear();
    EXPECT_EQ(Director::shared().getTouchDispatcher().keyBack(), 3);
    EXPECT_EQ(log.front(), "top:back");
}

using WidgetTest = EngineTest;

struct Rows : TableViewDataSource, TableViewDelegate {
    std::size_t count = 30;
    std::vector<std::size_t> touched;
    Size tableCellSizeForIndex(TableView*, std::size_t) override { return {300, 50}; }
    std::size_t numberOfCellsInTableView(TableView*) override { return count; }
    RefPtr<TableViewCell> tableCellAtIndex(TableView*, std::size_t) override {
        return TableViewCell::create();
    }
    void tableCellTouched(TableView*, TableViewCell* c) override { touched.push_back(c->getIdx()); }
};

// The lists of these tests: 300 x 200 at (100, 100), filled from the top, on the scene; rows
// is their delegate too when delegate is set.
RefPtr<TableView> addList(Scene& scene, Rows& rows, bool delegate) {
    auto table = TableView::create(&rows, {300, 200});
    if (delegate) table->setDelegate(&rows);
    table->setVerticalFillOrder(VerticalFillOrder::TopDown);
    table->setPosition(100, 100);
    scene.addChild(table);
    return table;
}

TEST_F(WidgetTest, TableViewFillsFromTheTopScrollsByDragAndReportsTouchedCells) {
    auto scene = stage();
    Rows rows;
    auto table = addList(*scene, rows, true);
    table->reloadData();
    ASSERT_EQ(table->cellCount(), 30u);
    // Row 0 sits at the top of the view.
    EXPECT_FLOAT_EQ(table->cellAtIndex(0)->worldBoundingBox().maxY(), 300);
    tapAt({200, 290});
    tapAt({200, 110});
    EXPECT_EQ(rows.touched, (std::vector<std::size_t>{0, 3}));
    // Dragging up by 100 units shows rows two further down; a drag is not a tap.
    auto& t = Director::shared().getTouchDispatcher();
    t.touchBegan(2, {200, 150});
    t.touchMoved(2, {200, 200});
    t.touchMoved(2, {200, 250});
    t.touchEnded(2, {200, 250});
    EXPECT_FLOAT_EQ(table->getScrollOffset(), 100);
    tapAt({200, 290});
    EXPECT_EQ(rows.touched.back(), 2u);
    // Offsets stop at the ends, and a reload rebuilds the cells and starts again.
    table->setScrollOffset(1e6);
    EXPECT_FLOAT_EQ(table->getScrollOffset(), 30 * 50 - 200);
    rows.count = 2;
    table->reloadData();
    EXPECT_EQ(table->cellCount(), 2u);
    EXPECT_FLOAT_EQ(table->getScrollOffset(), 0);
    EXPECT_FLOAT_EQ(table->maxScrollOffset(), 0);
}

// Rows of one button each, as the more-games list and the online lists build them.
struct ButtonRows : Rows {
    std::vector<std::string>* log = nullptr;
    RefPtr<TableViewCell> tableCellAtIndex(TableView*, std::size_t i) override {
        auto cell = TableViewCell::create();
        auto menu = Menu::create();
        menu->addChild(button(*log, "row " + std::to_string(i), {150, 25}));
        cell->addChild(menu);
        return cell;
    }
};

// A button in a cell scrolled out of the list's view is not drawn, so it takes no taps either:
// the button drawn over that spot does.
TEST_F(WidgetTest, ButtonsScrolledOutOfATableViewTakeNoTaps) {
    auto scene = stage();
    std::vector<std::string> log;
    ButtonRows rows;
    rows.log = &log;
    auto table = addList(*scene, rows, false);
    auto below = Menu::create();
    below->addChild(button(log, "under the list", {250, 325}));
    scene->addChild(below, -1);
    table->reloadData();
    tapAt({250, 275});            // row 0, inside the view
    tapAt({250, 325});            // row 0 of the cells above the view would be here after a scroll
    table->setScrollOffset(100);  // rows 0 and 1 now sit above the view
    tapAt({250, 325});
    EXPECT_EQ(log, (std::vector<std::string>{"row 0", "under the list", "under the list"}));
}

// A drag that starts on a row's button scrolls the list and presses nothing; a tap, or a touch
// that moves less than a drag, still presses the button.
TEST_F(WidgetTest, ADragFromARowsButtonScrollsTheListAndATapStillPressesIt) {
    auto scene = stage();
    std::vector<std::string> log;
    ButtonRows rows;
    rows.log = &log;
    auto table = addList(*scene, rows, true);
    table->reloadData();
    auto& t = Director::shared().getTouchDispatcher();
    // On the button of row 1 (its middle at y 225), up by 100.
    t.touchBegan(3, {250, 225});
    for (float y : {240.0f, 260.0f, 290.0f, 325.0f}) t.touchMoved(3, {250, y});
    t.touchEnded(3, {250, 325});
    EXPECT_FLOAT_EQ(table->getScrollOffset(), 100);
    EXPECT_TRUE(log.empty()) << log.front();
    EXPECT_TRUE(rows.touched.empty());
    // A wobble under the drag distance is still a press, of the button only.
    table->setScrollOffset(0);
    t.touchBegan(4, {250, 225});
    t.touchMoved(4, {254, 229});
    t.touchEnded(4, {254, 229});
    EXPECT_EQ(log, std::vector<std::string>{"row 1"});
    EXPECT_FLOAT_EQ(table->getScrollOffset(), 0);
    EXPECT_TRUE(rows.touched.empty()) << "the list only watched";
    // A drag from a gap between buttons scrolls as before.
    t.touchBegan(5, {110, 225});
    t.touchMoved(5, {110, 260});
    t.touchMoved(5, {110, 300});
    t.touchEnded(5, {110, 300});
    EXPECT_FLOAT_EQ(table->getScrollOffset(), 75);
    EXPECT_EQ(log.size(), 1u);
}

// The wheel scrolls the list under the pointer, whatever the list holds, and stops at its ends.
TEST_F(WidgetTest, TheMouseWheelScrollsTheListUnderThePointer) {
    auto scene = stage();
    std::vector<std::string> log;
    ButtonRows rows;
    rows.log = &log;
    auto table = addList(*scene, rows, false);
    table->reloadData();
    Rows across;
    across.count = 5;
    auto strip = TableView::create(&across, {600, 50});
    strip->setDirection(ScrollDirection::Horizontal);
    strip->setPosition(0, 500);
    scene->addChild(strip);
    strip->reloadData();
    auto& t = Director::shared().getTouchDispatcher();
    const float step = TableView::kWheelStep;

    // Towards the player (down) shows the rows below, over a row's button too.
    EXPECT_TRUE(t.mouseWheel({250, 225}, {0, -1}));
    EXPECT_FLOAT_EQ(table->getScrollOffset(), step);
    EXPECT_TRUE(t.mouseWheel({110, 150}, {0, -2}));
    EXPECT_FLOAT_EQ(table->getScrollOffset(), 3 * step);
    EXPECT_TRUE(t.mouseWheel({110, 150}, {0, 1}));
    EXPECT_FLOAT_EQ(table->getScrollOffset(), 2 * step);
    EXPECT_TRUE(t.mouseWheel({110, 150}, {0, 100}));
    EXPECT_FLOAT_EQ(table->getScrollOffset(), 0);
    EXPECT_TRUE(t.mouseWheel({110, 150}, {0, -100}));
    EXPECT_FLOAT_EQ(table->getScrollOffset(), table->maxScrollOffset());
    // A horizontal strip takes the vertical wheel as along it, and a sideways wheel directly.
    EXPECT_TRUE(t.mouseWheel({300, 525}, {0, -1}));
    EXPECT_FLOAT_EQ(strip->getScrollOffset(), step);
    EXPECT_TRUE(t.mouseWheel({300, 525}, {1, 0}));
    EXPECT_FLOAT_EQ(strip->getScrollOffset(), 2 * step);
    // Nothing scrolls away from a list, and the wheel presses nothing.
    EXPECT_FALSE(t.mouseWheel({750, 50}, {0, -1}));
    EXPECT_FLOAT_EQ(strip->getScrollOffset(), 2 * step);
    EXPECT_TRUE(log.empty());
}

TEST_F(WidgetTest, HorizontalTableViewLaysCellsLeftToRight) {
    auto scene = stage();
    Rows rows;
    rows.count = 5;
    auto table = TableView::create(&rows, {600, 50});
    table->setDirection(ScrollDirection::Horizontal);
    scene->addChild(table);
    table->reloadData();
    EXPECT_FLOAT_EQ(table->cellAtIndex(1)->worldBoundingBox().minX(), 300);
    table->setScrollOffset(300);
    EXPECT_FLOAT_EQ(table->cellAtIndex(1)->worldBoundingBox().minX(), 0);
    EXPECT_FLOAT_EQ(table->getScrollOffset(), 300);
}

TEST_F(WidgetTest, EditBoxLimitsLengthMasksPasswordsAndTellsItsDelegate) {
    struct Delegate : EditBoxDelegate {
        std::vector<std::string> events;
        void editBoxEditingDidBegin(EditBox*) override { events.push_back("begin"); }
        void editBoxTextChanged(EditBox*, const std::string& t) override {
            events.push_back("text:" + t);
        }
        void editBoxReturn(EditBox*) override { events.push_back("return"); }
        void editBoxEditingDidEnd(EditBox*) override { events.push_back("end"); }
    } delegate;
    auto scene = stage();
    auto box = EditBox::create({375, 55}, "editbox1.png");
    box->setPosition(400, 640);
    box->setMaxLength(5);
    box->setPlaceHolder("Password");
    box->setInputFlag(EditBoxInputFlag::Password);
    box->setDelegate(&delegate);
    scene->addChild(box);
    EXPECT_EQ(box->text(), "Password");
    tapAt({400, 640});
    ASSERT_EQ(EditBox::focused(), box.get());
    box->insertText("h\xC3\xA9llo world");  // six characters offered, five taken
    EXPECT_EQ(box->getText(), "h\xC3\xA9llo");
    EXPECT_EQ(box->text(), "*****");
    box->insertText("!");
    EXPECT_EQ(box->getText(), "h\xC3\xA9llo");
    box->deleteBackward();
    box->deleteBackward();
    box->deleteBackward();
    box->deleteBackward();
    EXPECT_EQ(box->getText(), "h");
    box->submit();
    EXPECT_EQ(EditBox::focused(), nullptr);
    EXPECT_EQ(delegate.events.front(), "begin");
    EXPECT_EQ(delegate.events[1], "text:h\xC3\xA9llo");
    EXPECT_EQ(delegate.events[delegate.events.size() - 2], "return");
    EXPECT_EQ(delegate.events.back(), "end");
}

TEST_F(WidgetTest, SliderClampsItsValueAndFollowsTheFinger) {
    auto scene = stage();
    auto slider = Slider::create("track.png", "fill.png", "thumb.png");
    slider->setContentSize({400, 40});
    slider->setPosition(400, 640);  // spans x 200..600
    slider->setMinimumValue(0);
    slider->setMaximumValue(1);
    std::vector<float> seen;
    slider->setValueChangedCallback([&](Slider* s) { seen.push_back(s->getValue()); });
    scene->addChild(slider);
    slider->setValue(0.5f);
    slider->setValue(7);
    EXPECT_FLOAT_EQ(slider->getValue(), 1);
    auto& t = Director::shared().getTouchDispatcher();
    t.touchBegan(1, {300, 640});
    t.touchMoved(1, {100, 640});
    t.touchEnded(1, {100, 640});
    EXPECT_FLOAT_EQ(slider->getValue(), 0);
    EXPECT_EQ(seen, (std::vector<float>{0.5f, 1.0f, 0.25f, 0.0f}));
}
