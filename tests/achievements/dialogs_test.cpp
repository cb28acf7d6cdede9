// The achievements list and the unlocked popup: their frames, texts and rows, and closing.
#include <string>
#include <vector>

#include "achievements/AchievementFixture.h"
#include "engine/Widgets.h"

namespace {

// Texts are sized from the frame width: 800 / 480 × 21 × factor, and a label draws at 1.1 ×.
constexpr float kSmallText = 800.0f / 480 * 21 * 0.8f;
// 800 / 480 × 21 is 35, so the small text is 28 and this one 42; a label that draws at 1.1 × then
// has size 30.8 or 46.2.
constexpr float kLargeText = 800.0f / 480 * 21 * 1.2f;

// One popup size and what it should look like. `small` is the flag handed to createUnlocked, and
// `text` is the font size before the label's factor of 1.1.
struct PopupCase {
    bool small;
    float width, height;
    const char* background;
    float closeScale, titleScale, text;
};

// The background names differ, so they also serve to tell the two cases apart in a failure
// message.
const PopupCase kPopups[] = {
    {true, 650, 350, "dlgbg1.png", 0.7f, 0.6f, kSmallText},
    {false, 700, 900, "dlgbg.png", 1.0f, 1.0f, kLargeText},
};

// The frame both dialogs share: background over the area, close at the top right, title
// centred at the top.
void expectFrame(const AchievementLayer& d, float width, float height, const char* background,
                 float closeScale, float titleScale) {
    // The sizes are whole numbers that a float holds exactly, so plain equality is enough here and
    // for the content size.
    EXPECT_EQ(d.areaWidth, static_cast<int>(width));
    EXPECT_EQ(d.areaHeight, static_cast<int>(height));
    EXPECT_EQ(d.getContentSize().width, width);
    EXPECT_EQ(d.getContentSize().height, height);
    // A failed ASSERT leaves this helper but not the test that called it. It keeps the lines below
    // from following null pointers.
    ASSERT_TRUE(d.background && d.closeButton && d.title);
    EXPECT_EQ(d.background->picture(), background);
    // The y axis points up, so the top-left corner is minX at 0 and maxY at the area's height.
    // This holds whatever the picture's own size is.
    EXPECT_FLOAT_EQ(d.background->getBoundingBox().minX(), 0) << "from the area's top-left corner";
    EXPECT_FLOAT_EQ(d.background->getBoundingBox().maxY(), height);
    EXPECT_EQ(d.closeButton->picture(), "closebutton.png");
    EXPECT_FLOAT_EQ(d.closeButton->getScale(), closeScale);
    // The whole button must lie in the top right quarter, with no exact place demanded. In the 650
    // × 350 popup that means x between 325 and 650 and y between 175 and 350.
    const eng::Rect close = d.closeButton->getBoundingBox();
    EXPECT_LE(close.maxX(), width);
    EXPECT_GT(close.minX(), width / 2);
    EXPECT_LE(close.maxY(), height);
    EXPECT_GT(close.minY(), height / 2);
    EXPECT_EQ(d.title->picture(), "achievementtext.png");
    EXPECT_FLOAT_EQ(d.title->getScale(), titleScale);
    // The title's middle is exact, while vertically it just has to fit inside the upper half.
    EXPECT_FLOAT_EQ(d.title->getBoundingBox().midX(), width / 2);
    EXPECT_LE(d.title->getBoundingBox().maxY(), height);
    EXPECT_GT(d.title->getBoundingBox().minY(), height / 2);
}

// Both sizes are built from the same target, so the texts must match while the frame and the font
// size change.
TEST_F(AchievementTest, UnlockedPopupsInBothSizes) {
    auto t = AchievementLayer::getDefaultTarget(1);
    for (const PopupCase& c : kPopups) {
        SCOPED_TRACE(c.background);
        auto popup = AchievementLayer::createUnlocked(t.get(), c.small);
        ASSERT_TRUE(popup);
        expectFrame(*popup, c.width, c.height, c.background, c.closeScale, c.titleScale);
        // Listed from top to bottom; the position check in the loop relies on this order.
        const eng::Label* lines[] = {popup->headingLabel.get(), popup->messageLabel.get(),
                                     popup->bonusLabel.get()};
        // The two spaces before "credited" are part of the expected text, as the comparison is
        // exact.
        const char* texts[] = {"Achievement Unlocked", "500 Games Played",
                               "Bonus Credits: 2000  credited"};
        for (int i = 0; i < 3; ++i) {
            ASSERT_TRUE(lines[i]);
            EXPECT_EQ(lines[i]->getString(), texts[i]);
            EXPECT_EQ(lines[i]->getFontName(), "fonts/sansbold.ttf")
                << "Arial Bold, asked through addLabel, is the pack's bold face";
            EXPECT_FLOAT_EQ(lines[i]->getFontSize(), c.text * 1.1f);
            EXPECT_FLOAT_EQ(lines[i]->getPositionX(), c.width / 2);
            EXPECT_GT(lines[i]->getPositionY(), 0);
            EXPECT_LT(lines[i]->getPositionY(), c.height);
            // A smaller y is further down, so each line is compared with the one before it,
            // starting from the second.
            if (i > 0) {
                EXPECT_LT(lines[i]->getPositionY(), lines[i - 1]->getPositionY())
                    << "one below the other";
            }
        }
        EXPECT_FALSE(popup->tableView) << "the popup has no list";
    }
    // Without a target there is no popup to show, and the factory answers with null instead of an
    // empty dialog.
    EXPECT_EQ(AchievementLayer::createUnlocked(nullptr, true), nullptr);
}

// The bonus is changed on the object after it was fetched, so a popup that looked the target up
// again by its id would not show 123.
TEST_F(AchievementTest, PopupShowsTheTargetItIsGiven) {
    auto t = AchievementLayer::getDefaultTarget(10);
    t->bonus = 123;
    auto popup = AchievementLayer::createUnlocked(t.get(), false);
    EXPECT_EQ(popup->messageLabel->getString(), "1 Royal Flush");
    EXPECT_EQ(popup->bonusLabel->getString(), "Bonus Credits: 123  credited");
}

// ---- the list ---------------------------------------------------------------------------

struct Part {
    // These are copies made when partsOf() runs, so they do not follow an animation. Tests that
    // watch the progress bar hold the node itself.
    std::string type, picture, text;
    eng::Vec2 position;
    float scale;
    eng::Color3B color;
};

// Keeps the order of the children, which the tests index by: 0 to 3 are the strips, with the bar
// at 3, then the message at 4, the count at 5 and, on an achieved target, the tick at 6.
std::vector<Part> partsOf(const eng::Node* row) {
    std::vector<Part> out;
    for (const auto& c : row->getChildren())
        out.push_back({c->typeName(), c->picture(), c->text(), c->getPosition(), c->getScale(),
                       c->getColor()});
    return out;
}

// Checks the list's frame, that the table fits under the title, and that the dialog's targets
// match a separate reading of them.
TEST_F(AchievementTest, ListDialogFrameAndTable) {
    auto list = AchievementLayer::createList();
    ASSERT_TRUE(list);
    expectFrame(*list, 700, 900, "dlgbg.png", 1.0f, 1.0f);
    ASSERT_TRUE(list->tableView);
    EXPECT_EQ(list->tableView->getViewSize().width, 650);
    EXPECT_EQ(list->tableView->getViewSize().height, 780);
    EXPECT_EQ(list->tableView->getDirection(), eng::ScrollDirection::Vertical);
    const eng::Rect box = list->tableView->getBoundingBox();
    EXPECT_GE(box.minX(), 0);
    EXPECT_GE(box.minY(), 0);
    EXPECT_LE(box.maxX(), 700);
    EXPECT_LE(box.maxY(), list->title->getBoundingBox().minY()) << "below the title";
    ASSERT_TRUE(list->targets);
    // The two arrays are read separately, so they are compared by the texts describe() makes of
    // them and not by object.
    EXPECT_EQ(describe(*list->targets), describe(*AchievementLayer::getTargets()));
    EXPECT_EQ(list->numberOfCellsInTableView(list->tableView.get()), 11u);
    ASSERT_EQ(list->tableView->cellCount(), 11u);
    // Eleven rows of 159 make 1749, more than twice the view's height of 780, so the list has to
    // scroll vertically.
    for (std::size_t i = 0; i < 11; ++i) {
        const eng::Size s = list->tableCellSizeForIndex(list->tableView.get(), i);
        EXPECT_EQ(s.width, 640);
        EXPECT_EQ(s.height, 159);
    }
    // Rows are filled top-down: the first target is the top row.
    EXPECT_GT(list->tableView->cellAtIndex(0)->getPositionY(),
              list->tableView->cellAtIndex(1)->getPositionY());
}

TEST_F(AchievementTest, ListRowsShowStripsBarTextsAndTick) {
    // Both targets are stored before the list is created, because a list takes its values from the
    // store at that moment. This one is half done, to give a bar that stops midway.
    store(
        1,
        R"({"id":1,"target":500,"scr":250,"bonus":2000,"isachieved":false,"msg":"500 Games Played"})");
    store(10,
          R"({"id":10,"target":1,"scr":1,"bonus":50000,"isachieved":true,"msg":"1 Royal Flush"})");
    auto list = AchievementLayer::createList();
    // Opened directly and not through the fixture's open(), which steps 0.35 s: the bar would have
    // finished its 0.2 s fill before the test could see it at 0.
    screen->openDialog(list.get());

    const std::vector<Part> first = partsOf(list->tableView->cellAtIndex(0));
    ASSERT_EQ(first.size(), 6u) << "no tick on a target still counting";
    const char* pictures[] = {"achievestrip1.png", "achievestrip2.png", "achievestrip3.png",
                              "achievestrip4.png"};
    // The last two strips share one place, so the bar grows exactly over the strip behind it.
    const eng::Vec2 places[] = {{0, 0}, {-10, 0}, {180, 7}, {180, 7}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(first[i].picture, pictures[i]);
        EXPECT_EQ(first[i].position.x, places[i].x) << pictures[i];
        EXPECT_EQ(first[i].position.y, places[i].y) << pictures[i];
    }
    EXPECT_EQ(first[3].type, "ProgressTimer");
    EXPECT_EQ(first[4].text, "500 Games Played");
    EXPECT_EQ(first[4].position.x, 360);
    EXPECT_EQ(first[4].position.y, 120);
    EXPECT_EQ(first[5].text, "250/500     [Bonus: 2000]");
    EXPECT_EQ(first[5].position.x, 360);
    EXPECT_EQ(first[5].position.y, 70);
    EXPECT_EQ(first[5].color, eng::Color3B::black());
    // Part carries no font, so the label is reached through the row. Its size is the plain 28
    // here, without the factor of 1.1 that the popup's labels have.
    auto* text = dynamic_cast<eng::Label*>(list->tableView->cellAtIndex(0)->getChildren()[4].get());
    ASSERT_TRUE(text);
    EXPECT_EQ(text->getFontName(), "Arial Bold");
    EXPECT_FLOAT_EQ(text->getFontSize(), kSmallText);

    // The bar fills from 0 to scr / target over 0.2 s.
    auto* bar =
        dynamic_cast<eng::ProgressTimer*>(list->tableView->cellAtIndex(0)->getChildren()[3].get());
    ASSERT_TRUE(bar);
    // No frame has been stepped since the list was opened, so the fill has not moved yet.
    EXPECT_EQ(bar->getPercentage(), 0);
    // Six frames are 0.1 s, half of the fill time, so the bar must be strictly between its start
    // and its end at 250 / 500, or 50 percent.
    frames(6);
    EXPECT_GT(bar->getPercentage(), 0);
    EXPECT_LT(bar->getPercentage(), 50);
    // This brings the total to 0.3 s, past the end of the fill, so the value is final and must not
    // overshoot.
    seconds(0.2);
    EXPECT_FLOAT_EQ(bar->getPercentage(), 50);

    // Row numbers are not ids less one: target 10 is found in row 10, while target 1 is in row 0.
    const std::vector<Part> last = partsOf(list->tableView->cellAtIndex(10));
    ASSERT_EQ(last.size(), 7u);
    EXPECT_EQ(last[4].text, "1 Royal Flush");
    EXPECT_EQ(last[5].text, "1/1     [Bonus: 50000]");
    EXPECT_EQ(last[6].picture, "ticketcheck.png");
    EXPECT_FLOAT_EQ(last[6].scale, 0.7f);
    // 180 is the x of the bar, so the tick sits to the left of it.
    EXPECT_LT(last[6].position.x, 180) << "at the row's left end";
    auto* full =
        dynamic_cast<eng::ProgressTimer*>(list->tableView->cellAtIndex(10)->getChildren()[3].get());
    EXPECT_FLOAT_EQ(full->getPercentage(), 100);
}

// Nothing is stored, so the rows show the default targets. open() steps 0.35 s, longer than the
// bar's fill, so a bar at 0 here is its final state and not just its starting point.
TEST_F(AchievementTest, FreshListShowsEveryTargetAtZero) {
    auto list = AchievementLayer::createList();
    open(list);
    for (std::size_t i = 0; i < 11; ++i) {
        const eng::Node* row = list->tableView->cellAtIndex(i);
        const std::vector<Part> parts = partsOf(row);
        ASSERT_EQ(parts.size(), 6u) << i;
        const target* t = list->targets->get<target>(i);
        EXPECT_EQ(parts[4].text, t->msg->str());
        EXPECT_EQ(parts[5].text, eng::format("0/%d     [Bonus: %d]", t->target, t->bonus));
        EXPECT_EQ(
            dynamic_cast<const eng::ProgressTimer*>(row->getChildren()[3].get())->getPercentage(),
            0);
    }
    // The loop compares rows with the list's own targets, so one row is also checked against fixed
    // numbers.
    EXPECT_EQ(partsOf(list->tableView->cellAtIndex(0))[5].text, "0/500     [Bonus: 2000]");
}

// A list keeps the targets it read when it was created: progress made afterwards appears in the
// next list but not in the one that already exists. Target 4 is the one at index 2.
TEST_F(AchievementTest, EachListReadsTheStoreAfresh) {
    auto before = AchievementLayer::createList();
    bool unlocked = false;
    AchievementLayer::advanceTarget(4, unlocked);
    auto after = AchievementLayer::createList();
    EXPECT_EQ(before->targets->get<target>(2)->scr, 0);
    EXPECT_EQ(after->targets->get<target>(2)->scr, 1);
    EXPECT_EQ(partsOf(after->tableView->cellAtIndex(2))[5].text, "1/300     [Bonus: 2000]");
}

TEST_F(AchievementTest, TouchingARowDoesNothing) {
    auto list = AchievementLayer::createList();
    open(list);
    // Declared before the observer so that it is destroyed after it, as the callback holds a
    // reference to it.
    std::vector<std::string> posts;
    eng::ObserverScope watch(this);
    watch.observe("enableDisable", [&](eng::Ref*) { posts.push_back("enableDisable"); });
    // Closing would post "enableDisable" and detach the dialog, so no post and an unchanged parent
    // show that the tap was not taken as a close.
    tap(list->tableView->cellAtIndex(0));
    frames(2);
    EXPECT_TRUE(posts.empty());
    EXPECT_EQ(list->getParent(), screen.get());
    EXPECT_TRUE(screen->isDialogOpen());
}

// ---- closing ----------------------------------------------------------------------------

TEST_F(AchievementTest, CloseButtonClosesEitherDialogAndReenablesTheMenu) {
    auto t = AchievementLayer::getDefaultTarget(1);
    // These references keep each dialog alive after the screen has removed it, so its parent can
    // still be read. The dialogs are opened in turn on one screen, each after the previous one has
    // gone.
    const eng::RefPtr<AchievementLayer> dialogs[] = {
        AchievementLayer::createList(), AchievementLayer::createUnlocked(t.get(), true),
        AchievementLayer::createUnlocked(t.get(), false)};
    for (const auto& dialog : dialogs) {
        std::vector<std::string> posts;
        eng::ObserverScope watch(this);
        // A post without a string is recorded as "(none)", so a wrong payload shows up in the
        // comparison instead of being lost.
        watch.observe("enableDisable", [&](eng::Ref* o) {
            auto* s = dynamic_cast<eng::String*>(o);
            posts.push_back(s ? s->str() : "(none)");
        });
        open(dialog);
        ASSERT_TRUE(screen->isDialogOpen());
        EXPECT_FLOAT_EQ(dialog->getScale(), 1.0f);

        tap(dialog->closeButton.get());
        // The post is expected by the time tap() returns, exactly once and with the text "1".
        EXPECT_EQ(posts, std::vector<std::string>{"1"});
        EXPECT_FALSE(screen->isDialogOpen()) << "at once, before the zoom-out ends";
        EXPECT_EQ(dialog->getParent(), screen.get());
        seconds(0.35);
        EXPECT_EQ(dialog->getParent(), nullptr) << "removed after zooming out";
        // The removal at the end of the zoom must not post a second time.
        EXPECT_EQ(posts.size(), 1u);
    }
}

// The dialog has no parent here, so the callback is called directly instead of through a tap.
// Stepping 0.35 s afterwards gives a delayed second post time to appear.
TEST_F(AchievementTest, ClosingADialogThatWasNeverOpenedOnlyPosts) {
    auto list = AchievementLayer::createList();
    int posts = 0;
    eng::ObserverScope watch(this);
    watch.observe("enableDisable", [&](eng::Ref*) { ++posts; });
    list->menuCloseCallback(list->closeButton.get());
    seconds(0.35);
    EXPECT_EQ(posts, 1);
    EXPECT_FALSE(screen->isDialogOpen());
}

}  // namespace
