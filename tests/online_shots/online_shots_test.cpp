// The online screens as the software renderer draws them, with the content pack: every button
// shows its own picture where it stands (not the background over it), every text and list row
// puts its ink in its box, and an account outcome floats readable over the form. Replies are
// posted as the reply entry point posts them; no host runs.
#include <functional>
#include <string>
#include <vector>

#include "core/CoreFixture.h"
#include "engine/Notification.h"
#include "game/formats/JSONX.h"
#include "game/online/LeaderboardScene.h"
#include "game/online/LoginDialog.h"
#include "game/online/SupportScene.h"
#include "game/online/leaderboardWorker.h"
#include "game/online/onlineUi.h"
#include "support/Stepping.h"
#include "sdl/SdlTestSupport.h"

using namespace eng;
using namespace sdltest;

namespace {

// All three channels must be below 70, so dark grey (60,60,60) counts and a saturated blue
// (0,0,200) does not. That is why the row checks below add a separate test for blue text.
bool ink(Color4B p) {
    return p.r < 70 && p.g < 70 && p.b < 70;
}
// The gap between the bounds keeps blended glyph edges out: (210,120,120), red smoothed over a
// pale ground, is not counted. Counts therefore come out lower than the area the glyphs cover.
bool redInk(Color4B p) {
    return p.r > 170 && p.g < 90 && p.b < 90;
}
bool greenInk(Color4B p) {
    return p.g > 110 && p.r < 90 && p.b < 90;
}
// Pale is not enough: (220,220,220) fails, as each channel has to be above 225.
bool whiteInk(Color4B p) {
    return p.r > 225 && p.g > 225 && p.b > 225;
}

// Wraps body, itself JSON text, as the envelope's "data" beside the command it answers, then posts
// the envelope's JSON under the "httpresponse" name. A body that does not fit the command tests
// the screen's handling of it, not a transport.
void reply(const std::string& command, const std::string& body) {
    JSONX envelope;
    envelope.add("data", body);
    envelope.add("command", command);
    NotificationCenter::shared().post("httpresponse", makeString(envelope.getJSON()));
}

// Every node of the tree under root, depth first, that passes keep.
void collect(Node* root, const std::function<bool(Node*)>& keep, std::vector<Node*>& out) {
    // Root itself is not tested, only what lies below it. A parent lands in out before its
    // descendants, and siblings keep their child order, which buttonWithCaption relies on when it
    // takes the last match.
    for (const auto& c : root->getChildren()) {
        // An invisible node takes its whole subtree out of the search, so a visible button inside
        // a hidden layer is not found.
        if (!c->isVisible()) continue;
        if (keep(c.get())) out.push_back(c.get());
        collect(c.get(), keep, out);
    }
}

// Runs one online screen at a time against process-wide state: the shared stores, the worker, the
// game data and the director. SetUp and TearDown both clear that state, so a test starts fresh
// whatever ran before it. A test runs a scene, posts replies, steps time so the screen can react,
// takes a shot, and hands the shot with a live node to one of the expect helpers. The helpers turn
// the node's world box into pixels and compare what was drawn there, so the shot must be taken
// while the node still stands where it did.
class OnlineShotTest : public SdlFixture {
  protected:
    void SetUp() override {
        SdlFixture::SetUp();
        FileUtils::shared().setSearchPaths({"ads1", "gfx", "fonts"});
        // A skip here returns from SetUp and the test body does not run, but GoogleTest still
        // calls TearDown. TearDown must therefore cope with the setup below not having happened.
        if (!FileUtils::shared().isFileExist("leaderboard/bg.png") ||
            !FileUtils::shared().isFileExist("fonts/advertregular.ttf"))
            GTEST_SKIP() << "no content pack at " << FileUtils::shared().resourceRoot();
        // The directory is switched before the shared stores are dropped, so a store opened for an
        // earlier test's directory is not carried into this one.
        setDataDirectory(data.path());
        SettingsStore::setShared(nullptr);
        ProtectedStore::setShared(nullptr);
        testing_support::freshRun();
        leaderboardWorker::end();
        // Comes after the resets, so that they cannot undo it, and gives the runs a fixed device
        // id.
        gameData::getData()->devid = "device-1";
    }
    void TearDown() override {
        // The running scene is let go first, while the worker, the stores and the data directory
        // it may still use are in place.
        Director::shared().reset();
        leaderboardWorker::end();
        testing_support::freshRun();
        SettingsStore::setShared(nullptr);
        ProtectedStore::setShared(nullptr);
        setDataDirectory("");
        SdlFixture::TearDown();
    }

    // Gives back the scene's first child as the screen type asked for, or null when that child is
    // of another type, so callers assert on the result. The pointer does not own the screen: it
    // must not be used after the director is reset.
    template <class Screen>
    Screen* run(RefPtr<Scene> scene) {
        Director::shared().runWithScene(scene);
        testing_support::stepSeconds(0.5);
        return dynamic_cast<Screen*>(scene->getChildren().at(0).get());
    }

    // The button is drawn with its own picture: a point on its upper part, clear of the
    // caption, matches the same point of the picture it shows.
    void expectButtonDrawn(const Shot& shot, MenuItemImage* button, const std::string& what) {
        // A failed ASSERT leaves this helper only; the test that called it goes on with its next
        // check.
        ASSERT_NE(button, nullptr) << what;
        Shot picture(FileUtils::shared().fullPathForFilename(button->currentPicture()));
        ASSERT_TRUE(picture.ok()) << button->currentPicture();
        Box box = pixelsOf(button->worldBoundingBox());
        ASSERT_FALSE(box.empty()) << what;
        // Two heights on the centre column, one above and one below the caption. For a box 60
        // pixels high that starts at y 200 the rows are 200 + 10 = 210 and 200 + 49 = 249, the
        // fractions being cut to whole pixels.
        for (float fy : {0.18f, 0.82f}) {
            // The same fraction is applied to the picture and to the box on screen, so the two may
            // differ in size and still be compared at the same point.
            Color4B want = picture.at(picture.width() / 2,
                                      static_cast<int>(static_cast<float>(picture.height()) * fy));
            Color4B got = shot.at(box.x0 + box.width() / 2,
                                  box.y0 + static_cast<int>(static_cast<float>(box.height()) * fy));
            EXPECT_TRUE(near(got, want, 45))
                << what << " at " << fy << ": drawn " << int(got.r) << "," << int(got.g) << ","
                << int(got.b) << ", its picture " << int(want.r) << "," << int(want.g) << ","
                << int(want.b);
        }
    }

    // The label's text puts ink of its kind in its box.
    void expectTextDrawn(const Shot& shot, Node* label, const std::function<bool(Color4B)>& kind,
                         const std::string& what) {
        ASSERT_NE(label, nullptr) << what;
        Box box = pixelsOf(label->worldBoundingBox());
        ASSERT_FALSE(box.empty()) << what;
        // Any pixel of the kind inside the box counts, whoever drew it. The caller has to pick a
        // colour that the background behind the label does not have, or the check proves nothing.
        // Exactly 20 pixels still fails.
        EXPECT_GT(shot.count(kind, box), 20) << what << " draws no ink";
    }

    // The whole caption must match, so "Post" does not find "Post Score". Null when no visible
    // button carries it, which expectButtonDrawn reports as a failure; tapping the result directly
    // has no such guard.
    static MenuItemImage* buttonWithCaption(Node* root, const std::string& caption) {
        std::vector<Node*> found;
        collect(
            root,
            [&](Node* n) {
                auto* b = dynamic_cast<MenuItemImage*>(n);
                // The caption is asked for only when the cast succeeded; a button without one
                // gives null and is passed over below.
                auto* c = b ? onlineUi::captionOf(b) : nullptr;
                return c && c->getString() == caption;
            },
            found);
        // When several visible buttons share a caption, the last in tree order is taken, that is,
        // the one in the later sibling branch.
        return found.empty() ? nullptr : dynamic_cast<MenuItemImage*>(found.back());
    }

    // Goes by visible flags alone: a row that the list clips away is still returned, so the count
    // is of rows that exist, not of rows on show.
    static std::vector<Node*> cells(Node* root) {
        std::vector<Node*> found;
        collect(
            root, [](Node* n) { return std::string(n->typeName()) == "TableViewCell"; }, found);
        return found;
    }

    // Each row shows its stripe at its right end and the ink of its texts.
    void expectRowsDrawn(const Shot& shot, Node* root, std::size_t rows, const std::string& what) {
        auto shown = cells(root);
        // Stops the helper on a wrong count, so that an empty list cannot pass by having no rows
        // to check.
        ASSERT_EQ(shown.size(), rows) << what;
        for (Node* cell : shown) {
            ASSERT_FALSE(cell->getChildren().empty());
            // The stripe has to stay the cell's first child; the column tests below index the
            // texts that follow it.
            Node* stripe = cell->getChildren().front().get();
            std::string name = stripe->picture();
            Shot picture(FileUtils::shared().fullPathForFilename(name));
            ASSERT_TRUE(picture.ok()) << name;
            Box box = pixelsOf(stripe->worldBoundingBox());
            // A point near the right end and close to the top, clear of the texts. A 700 by 70
            // picture is read at (679, 10). The multiplication comes first because 97 / 100 alone
            // would be 0 in integers.
            Color4B want = picture.at(picture.width() * 97 / 100, picture.height() / 7);
            Color4B got = shot.at(box.x0 + box.width() * 97 / 100, box.y0 + box.height() / 7);
            EXPECT_TRUE(near(got, want, 45)) << what << " row stripe " << name;
            // Direct children only. Nodes that are not labels, the stripe among them, and labels
            // with empty text are passed over.
            for (const auto& child : cell->getChildren()) {
                auto* label = dynamic_cast<Label*>(child.get());
                if (!label || label->getString().empty()) continue;
                Box lb = pixelsOf(label->worldBoundingBox());
                // Dark or blue counts, since a forum row's author is written in blue. The bar is
                // lower than in expectTextDrawn because a row's text can be as short as "Bo".
                EXPECT_GT(
                    shot.count([](Color4B p) { return ink(p) || (p.b > 150 && p.r < 60); }, lb), 10)
                    << what << " row text " << label->getString();
            }
        }
    }

    // Lives longer than TearDown, which points the data directory elsewhere before this member is
    // destroyed.
    TempDir data;
};

// Takes the board through its states in order: the form as it opens, a failed profile reply, a
// list that is loading, and the list once filled. Each state gets a new shot, because a shot does
// not follow the screen.
TEST_F(OnlineShotTest, TheLeaderboardDrawsItsTabsButtonsTextsAndRowsOverItsBackgrounds) {
    auto* board = run<LeaderboardScene>(LeaderboardScene::scene());
    ASSERT_NE(board, nullptr);
    {
        auto shot = shoot("submit.png");
        for (std::size_t i = 0; i < board->tabs.size(); ++i)
            expectButtonDrawn(*shot, board->tabs[i].get(), "tab " + std::to_string(i));
        for (const char* caption :
             {"Login", "Sync Profile", "Post Score", "Backup Score", "Restore Score", "Close"})
            expectButtonDrawn(*shot, buttonWithCaption(board, caption), caption);
        expectTextDrawn(*shot, board->myScoreText.get(), ink, "My Score");
        expectTextDrawn(*shot, board->playerText.get(), ink, "Not logged in");
        EXPECT_EQ(board->playerText->getString(), "Not logged in");
    }
    reply("profile", R"({"status":"error"})");
    testing_support::stepSeconds(0.1);
    expectTextDrawn(*shoot("status.png"), board->statusText.get(), redInk, "status text");

    testing_support::tapNode(board->tabs[1].get());  // Today
    testing_support::stepSeconds(0.2);
    // The shot has to come before the reply below, which ends the loading state.
    expectTextDrawn(*shoot("loading.png"), board->listStatus.get(), ink, "Loading info...");
    reply("topscores", R"({"status":"success","rank":"7","list":[)"
                       R"({"name":"Ann","city":"Oslo","cont":"NO","scr":"900"},)"
                       R"({"name":"Bo","city":"Rome","cont":"IT","scr":"800"},)"
                       R"({"name":"Cy","city":"Lima","cont":"PE","scr":"700"}]})");
    testing_support::stepSeconds(0.2);
    auto shot = shoot("today.png");
    for (std::size_t i = 0; i < board->tabs.size(); ++i)
        expectButtonDrawn(*shot, board->tabs[i].get(), "list tab " + std::to_string(i));
    expectButtonDrawn(*shot, buttonWithCaption(board, "Close"), "the list's Close");
    expectTextDrawn(*shot, board->rankText.get(), ink, "MY RANK: 7");
    // Three, one for each entry in the reply above.
    expectRowsDrawn(*shot, board, 3, "Today");
}

// Each column title starts where its column's texts start, and no text of a row runs past the
// row's end, where the list cuts it off.
TEST_F(OnlineShotTest, TheLeaderboardsColumnTitlesStandOverTheirColumnsAndNoRowTextIsCut) {
    auto* board = run<LeaderboardScene>(LeaderboardScene::scene());
    ASSERT_NE(board, nullptr);
    testing_support::tapNode(board->tabs[4].get());  // AllTime
    testing_support::stepSeconds(0.2);
    reply("topscores", R"({"status":"success","rank":"2","list":[)"
                       R"({"name":"Alexandra Longname","city":"San Francisco",)"
                       R"("cont":"United States","scr":"1234567"},)"
                       R"({"name":"Bo","city":"Rome","cont":"IT","scr":"800"},)"
                       R"({"name":"Jean-Christophe","city":"Saint-Remy-de-Provence",)"
                       R"("cont":"France","scr":"7"}]})");
    testing_support::stepSeconds(0.2);
    auto shot = shoot("columns.png");
    auto rows = cells(board);
    ASSERT_EQ(rows.size(), 3u);
    // World coordinates, so that it can be compared with the boxes of texts nested inside the
    // rows.
    const Rect list = board->listTable->worldBoundingBox();
    const char* titles[] = {"Score", "Player", "City / Country"};
    for (std::size_t column = 0; column < 3; ++column) {
        SCOPED_TRACE(titles[column]);
        std::vector<Node*> found;
        collect(
            board,
            [&](Node* n) {
                auto* l = dynamic_cast<Label*>(n);
                return l && l->getString() == titles[column];
            },
            found);
        // With two labels of the same title it would be unclear which of them is measured.
        ASSERT_EQ(found.size(), 1u);
        // The ink is measured rather than the label's box, because a box can begin with blank
        // space that would hide a shifted title.
        const Box title = shot->bounds(whiteInk, pixelsOf(found[0]->worldBoundingBox()));
        ASSERT_FALSE(title.empty()) << "the title draws no ink";
        // Starts to the right of all ink, so the first row replaces it and the leftmost start
        // wins: rows starting at 210, 208 and 212 give 208. A title at 205 then passes, being 3
        // off, and one at 203 fails, being 5 off.
        int columnStart = shot->width();
        for (Node* row : rows) {
            // The row's texts follow its stripe: place, score, player, city / country.
            auto* text = dynamic_cast<Label*>(row->getChildren().at(column + 2).get());
            ASSERT_NE(text, nullptr);
            const Rect box = text->worldBoundingBox();
            EXPECT_LE(box.maxX(), list.maxX() + 0.5f) << text->getString() << " runs past the row";
            const Box words = shot->bounds(ink, pixelsOf(box));
            ASSERT_FALSE(words.empty()) << text->getString();
            columnStart = std::min(columnStart, words.x0);
        }
        EXPECT_NEAR(title.x0, columnStart, 4) << "the title starts where its column does";
    }
}

// Follows one support screen from a sent feedback to the forum's loading, error, filled and paging
// states. The order matters: the paging part needs the rows that the reply before it put in the
// list.
TEST_F(OnlineShotTest, TheSupportScreenDrawsItsTabsButtonsStatusLinesAndForumRows) {
    // A player id stands for being logged in. Without it Send opens the login dialog instead of
    // posting, and the status line checked below would not appear.
    gameData::getData()->pid = "42";
    auto* support = run<SupportScene>(SupportScene::scene());
    ASSERT_NE(support, nullptr);
    support->messageBox->setText("More tables please");
    testing_support::tapNode(buttonWithCaption(support, "Send"));
    reply("messagepost", R"({"status":"success"})");
    testing_support::stepSeconds(0.1);
    {
        auto shot = shoot("feedback.png");
        expectButtonDrawn(*shot, support->feedbackTab.get(), "Feedback");
        expectButtonDrawn(*shot, support->forumTab.get(), "Forum");
        expectButtonDrawn(*shot, support->closeTab.get(), "Close");
        expectButtonDrawn(*shot, buttonWithCaption(support, "Send"), "Send");
        expectTextDrawn(*shot, support->postStatus.get(), greenInk, "Message posted successfully");
    }
    testing_support::tapNode(support->forumTab.get());
    testing_support::stepSeconds(0.2);
    expectTextDrawn(*shoot("forum-loading.png"), support->listStatus.get(), redInk,
                    "Loading messages...");
    // The error takes the place of the loading text in the same label; the success reply after it
    // must still fill the list.
    reply("messages", R"({"status":"error"})");
    testing_support::stepSeconds(0.1);
    expectTextDrawn(*shoot("forum-error.png"), support->listStatus.get(), redInk,
                    "Error! while retrieving profile");
    reply("messages", R"({"status":"success","itemlist":[)"
                      R"({"name":"Ann","msg":"Hold the pair","id":3},)"
                      R"({"name":"Bo","msg":"Never keep a kicker","id":2}]})");
    testing_support::stepSeconds(0.2);
    auto shot = shoot("forum.png");
    expectButtonDrawn(*shot, support->feedbackTab.get(), "Feedback on the forum");
    expectButtonDrawn(*shot, support->forumTab.get(), "Forum on the forum");
    expectButtonDrawn(*shot, support->prevButton.get(), "<<");
    expectButtonDrawn(*shot, support->nextButton.get(), ">>");
    expectButtonDrawn(*shot, buttonWithCaption(support, "Post"), "Post");
    expectRowsDrawn(*shot, support, 2, "forum");

    // Paging keeps the rows until the reply: the status line reads over them.
    reply("messages", R"({"status":"success","itemlist":[)"
                      R"({"name":"Ann","msg":"one","id":1},{"name":"Bo","msg":"two","id":2},)"
                      R"({"name":"Cy","msg":"three","id":3},{"name":"Di","msg":"four","id":4},)"
                      R"({"name":"Ed","msg":"five","id":5},{"name":"Fa","msg":"six","id":6}]})");
    // Six rows are posted just before this tap so that the list is long enough to reach beneath
    // the status line.
    testing_support::tapNode(support->nextButton.get());
    testing_support::stepSeconds(0.2);
    auto paging = shoot("paging.png");
    // No reply has come for the new page, so the six rows of the old one must still be there.
    ASSERT_EQ(cells(support).size(), 6u);
    Box status = pixelsOf(support->listStatus->worldBoundingBox());
    bool overARow = false;
    for (Node* cell : cells(support)) {
        Box row = pixelsOf(cell->getChildren().front()->worldBoundingBox());
        // Two spans overlap when each starts before the other ends. A row from 300 to 360 and a
        // status line from 350 to 380 do; a row that starts at 360, where the status line ends,
        // only touches and does not count.
        overARow = overARow || (row.y0 < status.y1 && status.y0 < row.y1);
    }
    // Guards the check that follows: if no row lay under the status line, finding its ink would
    // say nothing about reading it over rows.
    EXPECT_TRUE(overARow) << "the page should put a row under the status line";
    expectTextDrawn(*paging, support->listStatus.get(), redInk, "Loading messages... over rows");
    reply("messages", R"({"status":"error"})");
    testing_support::stepSeconds(0.1);
    expectTextDrawn(*shoot("paging-error.png"), support->listStatus.get(), redInk,
                    "Error! while retrieving profile over rows");
}

// The board meets the header: no strip of the dark background shows between them, on either
// screen and on every tab of the support screen.
TEST_F(OnlineShotTest, TheBoardMeetsTheHeaderWithNoStripOfBackgroundBetween) {
    // A dark tone that leans to blue. (20,30,70) counts, as 70 is above 20 + 30; (20,20,40) does
    // not, so dark neutral ink or shading in the strip is not taken for background.
    auto background = [](Color4B p) { return p.r < 60 && p.b > p.r + 30; };
    auto expectClosed = [&](const std::string& what) {
        auto shot = shoot(what + ".png");
        // From the header's gold edge down into the board, across the screen.
        const Box seam = pixelsOf(Rect(10, 1280 - 140, 780, 24));
        // One matching pixel is enough to fail. The strip runs from x 10 to 790 and from 1140 to
        // 1164 in the scene's units, before pixelsOf turns it into pixels.
        EXPECT_EQ(shot->count(background, seam), 0) << what;
    };
    run<LeaderboardScene>(LeaderboardScene::scene());
    expectClosed("leaderboard");
    // Lets the leaderboard go before the second screen is run within the same test.
    Director::shared().reset();
    auto* support = run<SupportScene>(SupportScene::scene());
    ASSERT_NE(support, nullptr);
    expectClosed("support-feedback");
    testing_support::tapNode(support->forumTab.get());
    testing_support::stepSeconds(0.2);
    expectClosed("support-forum");
}

// A long author name wraps in its own column: its ink stays left of the message's, in the row.
TEST_F(OnlineShotTest, AForumRowsAuthorAndMessageKeepToTheirColumns) {
    auto* support = run<SupportScene>(SupportScene::scene());
    ASSERT_NE(support, nullptr);
    testing_support::tapNode(support->forumTab.get());
    testing_support::stepSeconds(0.2);
    reply("messages",
          R"({"status":"success","itemlist":[)"
          R"({"name":"Alexandra Longname","msg":"Short","id":3},)"
          R"({"name":"Bo","msg":"Hold any pair and draw three, the pair pays","id":2}]})");
    testing_support::stepSeconds(0.2);
    auto shot = shoot("forum-columns.png");
    auto rows = cells(support);
    ASSERT_EQ(rows.size(), 2u);
    auto blue = [](Color4B p) { return p.b > 150 && p.r < 60; };
    for (Node* row : rows) {
        // Stripe, author and message, in that order; the indexes below depend on it.
        ASSERT_EQ(row->getChildren().size(), 3u);
        auto* author = dynamic_cast<Label*>(row->getChildren()[1].get());
        auto* message = dynamic_cast<Label*>(row->getChildren()[2].get());
        ASSERT_TRUE(author && message);
        SCOPED_TRACE(author->getString());
        const Rect rowBox = row->getChildren()[0]->worldBoundingBox();
        // Half a unit is left for rounding, so boxes that share an edge pass.
        EXPECT_LE(author->worldBoundingBox().maxX(), message->worldBoundingBox().minX() + 0.5f)
            << "the boxes lie side by side";
        EXPECT_LE(message->worldBoundingBox().maxX(), rowBox.maxX() + 0.5f);
        // Author and message are told apart by colour, blue against dark, so each extent is
        // measured without picking up the other's ink.
        const Box name = shot->bounds(blue, pixelsOf(author->worldBoundingBox()));
        const Box words = shot->bounds(ink, pixelsOf(message->worldBoundingBox()));
        ASSERT_FALSE(name.empty());
        ASSERT_FALSE(words.empty());
        // Stricter than the box check above: the boxes may touch, but the ink must not.
        EXPECT_LT(name.x1, words.x0) << "the name's ink ends before the message's begins";
    }
}

// Posts two account replies to an open signup form, a success and then an error, and checks that
// the second message takes the first one's place and later leaves by itself. The bubble is
// followed both as a node, through its parent, and as pixels in the shot.
TEST_F(OnlineShotTest, AnAccountOutcomeFloatsReadableOverTheFormAndReplacesTheOneBefore) {
    auto* board = run<LeaderboardScene>(LeaderboardScene::scene());
    ASSERT_NE(board, nullptr);
    auto dialog = LoginDialog::create();
    dialog->getSignupLayer();
    board->openDialog(dialog.get());
    testing_support::stepSeconds(0.5);

    reply("account", R"({"status":"success"})");
    testing_support::stepSeconds(0.3);
    RefPtr<Node> first = dialog->lastBubble;  // held: a replaced bubble is released
    ASSERT_NE(first, nullptr);
    {
        auto shot = shoot("created.png");
        Box box = pixelsOf(first->worldBoundingBox());
        // The green text on its pale backing, over the boxes it crosses.
        EXPECT_GT(shot->count(greenInk, box), 200);
        // More than a third of the box must be white: for 300 by 60 pixels, over 6000 of 18000.
        // Glyph edges alone would not reach that, so this shows that the backing is drawn.
        EXPECT_GT(shot->count(whiteInk, box), box.width() * box.height() / 3);
    }
    reply("account", R"({"status":"error","error":"this user name is taken"})");
    testing_support::stepSeconds(0.3);
    // The comparison of addresses holds because first is still owned here; a freed bubble's
    // address could be given to the new one.
    ASSERT_NE(dialog->lastBubble.get(), first.get());
    EXPECT_EQ(first->getParent(), nullptr);  // replaced, not piled up
    auto shot = shoot("taken.png");
    Box box = pixelsOf(dialog->lastBubble->worldBoundingBox());
    EXPECT_GT(shot->count(redInk, box), 200);
    // No green text is left anywhere over the form but the status line's.
    Box status = pixelsOf(dialog->messageLabel->worldBoundingBox());
    Box form = pixelsOf(dialog->worldBoundingBox());
    // Everything from the form's top down to the status line's top, with y growing downwards. The
    // status line is left out because it may hold green text of its own.
    Box above{form.x0, form.y0, form.x1, status.y0};
    EXPECT_EQ(shot->count(greenInk, above), 0);
    // The bubble floats away and takes its backing along.
    testing_support::stepSeconds(3.5);
    // The dialog keeps its reference to the bubble after it has left the tree, so its parent can
    // still be asked for.
    EXPECT_EQ(dialog->lastBubble->getParent(), nullptr);
}

}  // namespace
