// The support screen: tabs, the forum's paging, the local insert of a posted message, the
// login-first paths and every reply text.
#include <gmock/gmock.h>

#include "OnlineFixture.h"
#include "game/online/LoginDialog.h"
#include "game/online/SupportScene.h"

namespace {

// Works like the leaderboard's fixture: the real screen is opened, its callbacks are called
// directly and the replies are canned.
class SupportTest : public OnlineTest {
  protected:
    void SetUp() override {
        OnlineTest::SetUp();
        // ScreenView is static and outlives the scene. A test that ended with the post dialog open
        // would leave it at 1 and change how the next screen starts.
        SupportScene::ScreenView = 0;
    }
    // Expects the screen as the scene's first child and dereferences the cast without a check.
    SupportScene& open() {
        scene = SupportScene::scene();
        eng::Director::shared().runWithScene(scene);
        screen = dynamic_cast<SupportScene*>(scene->getChildren().at(0).get());
        return *screen;
    }
    // A page of n messages numbered from first.
    static std::string page(int first, int n) {
        // Every field of a message is built from its number, so page(20, 3) holds m20, m21 and
        // m22. With n = 0 the list is empty but the status is still success, which is how a page
        // past the end looks.
        std::string items;
        for (int i = 0; i < n; ++i)
            items += eng::format(R"(%s{"name":"p%d","msg":"m%d","pid":"%d","thid":0,"id":%d})",
                                 i ? "," : "", first + i, first + i, first + i, first + i);
        return R"({"status":"success","itemlist":[)" + items + "]}";
    }
    // Reads the top row's text, or an empty string while there is no list or nothing in it.
    static std::string firstMessage(SupportScene& s) {
        return s.messages && s.messages->count() ? s.messages->get<supportmessage>(0)->msg : "";
    }

    eng::RefPtr<eng::Scene> scene;
    SupportScene* screen = nullptr;
};

TEST_F(SupportTest, TheForumPagesTenMessagesAtATime) {
    SupportScene& s = open();
    EXPECT_EQ(s.currentTab, 0);
    s.forumCallback(nullptr);
    EXPECT_EQ(s.listStatus->getString(), "Loading messages...");
    EXPECT_FALSE(s.prevButton->isEnabled());
    reply("messages", page(0, 10));
    EXPECT_EQ(s.messageTable->cellCount(), 10u);
    // A full page of ten leaves Next on, as more messages may follow.
    EXPECT_TRUE(s.nextButton->isEnabled());
    EXPECT_EQ(s.listStatus->getString(), "");

    s.nextCallback(nullptr);
    // The index moves as soon as the button is pressed, before the page it asks for has arrived.
    EXPECT_EQ(s.messageIndex, 10);
    EXPECT_TRUE(s.prevButton->isEnabled());
    reply("messages", page(10, 10));
    s.nextCallback(nullptr);
    reply("messages", page(20, 3));
    EXPECT_EQ(s.messageTable->cellCount(), 3u);
    EXPECT_EQ(firstMessage(s), "m20");
    s.nextCallback(nullptr);
    // Next adds the number of rows shown, not a fixed ten: 20 + 3 = 23.
    EXPECT_EQ(s.messageIndex, 23);
    reply("messages", page(0, 0));  // past the end: the page stays
    // The empty page is the sign of the end: it turns Next off and leaves the three rows in place.
    EXPECT_FALSE(s.nextButton->isEnabled());
    EXPECT_EQ(s.messageTable->cellCount(), 3u);
    s.prevCallback(nullptr);
    // Going back always takes ten off, so 23 becomes 13, which is not the start of a page loaded
    // before.
    EXPECT_EQ(s.messageIndex, 13);
    EXPECT_TRUE(s.prevButton->isEnabled());
    // Set by hand so that one step back reaches 0, where Prev has to turn off.
    s.messageIndex = 10;
    s.prevCallback(nullptr);
    EXPECT_EQ(s.messageIndex, 0);
    EXPECT_FALSE(s.prevButton->isEnabled());

    reply("messages", R"({"status":"error"})");
    EXPECT_EQ(s.listStatus->getString(), "Error! while retrieving profile");
    // A failed reply changes only the status line; the rows already shown stay.
    EXPECT_EQ(s.messageTable->cellCount(), 3u);
    reply("messages", "");
    EXPECT_EQ(s.listStatus->getString(), "Error! unable to connect");
}

TEST_F(SupportTest, MessagesShowAsPlainText) {
    SupportScene& s = open();
    s.forumCallback(nullptr);
    // The tags and the %s show that a message is neither read as markup nor used as a format
    // string. The second message has null fields, which have to become empty text.
    reply("messages", R"({"status":"success","itemlist":[{"name":"<b>x</b>","msg":"<i>hi</i> %s"},)"
                      R"({"name":null,"msg":null}]})");
    auto* cell = s.messageTable->cellAtIndex(0);
    ASSERT_TRUE(cell);
    // Child 1 is the author, with " >" added behind the name, and child 2 the message.
    auto* author = dynamic_cast<eng::Label*>(cell->getChildren().at(1).get());
    auto* text = dynamic_cast<eng::Label*>(cell->getChildren().at(2).get());
    EXPECT_EQ(author->getString(), "<b>x</b> >");
    EXPECT_EQ(text->getString(), "<i>hi</i> %s");
    EXPECT_EQ(s.messages->get<supportmessage>(1)->msg, "");
}

TEST_F(SupportTest, PostingInsertsTheMessageAtOnceAndTheDialogReportsTheReply) {
    data().pid = "41";
    data().name = "Ann";
    SupportScene& s = open();
    s.forumCallback(nullptr);
    reply("messages", page(0, 2));
    s.postMessageCallback(nullptr);
    EXPECT_EQ(SupportScene::ScreenView, 1);
    EXPECT_TRUE(s.isDialogOpen());
    // The post dialog is itself a SupportScene, added as a child of the screen, so it is found by
    // its type.
    SupportScene* dialog = nullptr;
    for (const auto& c : s.getChildren())
        if (auto* d = dynamic_cast<SupportScene*>(c.get())) dialog = d;
    ASSERT_TRUE(dialog);
    // A forum message is held to 115 characters, while the feedback box takes 255.
    EXPECT_EQ(dialog->messageBox->getMaxLength(), 115);
    dialog->postMessageDlgCallback(nullptr);  // empty: nothing
    EXPECT_EQ(s.messageTable->cellCount(), 2u);
    dialog->messageBox->setText("Hold the pairs");
    dialog->postMessageDlgCallback(nullptr);
    // The row is there before any reply has come: two loaded messages and the new one, put in at
    // the top under the name from the settings.
    EXPECT_EQ(s.messageTable->cellCount(), 3u);
    EXPECT_EQ(firstMessage(s), "Hold the pairs");
    EXPECT_EQ(s.messages->get<supportmessage>(0)->name, "Ann");
    // The reply is reported in the dialog's own status label, not the screen's.
    reply("messagepost", R"({"status":"error"})");
    EXPECT_EQ(dialog->postStatus->getString(), "Error! while postin message!");
    reply("messagepost", R"({"status":"success"})");
    EXPECT_EQ(dialog->postStatus->getString(), "Message posted successfully");
    // Closing has to put the shared ScreenView back to 0 as well as remove the dialog.
    dialog->closeDlgCallback(nullptr);
    EXPECT_EQ(SupportScene::ScreenView, 0);
    EXPECT_FALSE(s.isDialogOpen());
}

TEST_F(SupportTest, FeedbackWithoutALoginLogsInFirstThenSends) {
    SupportScene& s = open();
    EXPECT_EQ(s.messageBox->getMaxLength(), 255);
    s.messageBox->setText("More wheels");
    s.sendMessageCallback(nullptr);
    ASSERT_TRUE(s.loginDialog);
    // 2 is the number the feedback waits under while the player logs in.
    EXPECT_EQ(s.pendingAction, 2);
    // The screen, not the dialog, handles the login reply, so that it can send the waiting message
    // afterwards.
    EXPECT_FALSE(s.loginDialog->listenOnSubmit);

    // A refused login keeps the dialog open for another try.
    reply("login", R"({"status":"success","valid":"no"})");
    EXPECT_TRUE(s.loginDialog);
    // Filled in only to show that a failed login request clears the user name.
    data().uid = "ann";
    reply("login", R"({"status":"error"})");
    EXPECT_EQ(data().uid, "");
    EXPECT_EQ(s.postStatus->getString(), "Error! while authentication");
    reply("login", R"({"status":"success","valid":"yes","pid":"77"})");
    EXPECT_EQ(data().pid, "77");
    EXPECT_FALSE(s.loginDialog);
    EXPECT_FALSE(s.isDialogOpen());
    // The earlier login error must not stay on the screen once the login has worked.
    EXPECT_EQ(s.postStatus->getString(), "");
    reply("messagepost", R"({"status":"success"})");
    EXPECT_EQ(s.postStatus->getString(), "Message posted successfully");
}

TEST_F(SupportTest, ClosingStopsListeningAndPopsTheScreen) {
    SupportScene& s = open();
    auto& centre = eng::NotificationCenter::shared();
    // The check before closing gives the later ones their meaning: the screen really was
    // registered.
    EXPECT_TRUE(centre.isObserving(static_cast<GraphicsBase*>(&s), "forummsgposted"));
    s.closeCallback(nullptr);
    // Both registrations have to go, or a later notification would still be delivered to a closed
    // screen.
    EXPECT_FALSE(centre.isObserving(static_cast<GraphicsBase*>(&s), "httpresponse"));
    EXPECT_FALSE(centre.isObserving(static_cast<GraphicsBase*>(&s), "forummsgposted"));
}

}  // namespace

namespace {

TEST_F(SupportTest, TheLoginDialogSaysWhenTheNameOrPasswordIsWrong) {
    SupportScene& s = open();
    s.postMessageCallback(nullptr);
    ASSERT_TRUE(s.loginDialog);
    reply("login", R"({"status":"success","valid":"no"})");
    // Checked again because the reply could have closed the dialog, which the next lines
    // dereference.
    ASSERT_TRUE(s.loginDialog);
    EXPECT_EQ(s.loginDialog->messageLabel->getString(), "User name or Password incorrect!");
    EXPECT_EQ(s.loginDialog->messageLabel->getColor(), eng::Color3B::red());
    reply("login", R"({"status":"error"})");
    EXPECT_EQ(s.loginDialog->messageLabel->getString(), "Error! while authentication");
}

TEST_F(SupportTest, ARefusedSessionLogsThePlayerOutAndSaysSo) {
    data().pid = "41";
    SupportScene& s = open();
    s.messageBox->setText("Thanks");
    s.sendMessageCallback(nullptr);
    // The player id was present, so the message went out without a login; the reply ends that
    // session and clears the id.
    reply("messagepost", R"({"session":"ended","status":"error"})");
    EXPECT_EQ(data().pid, "");
    EXPECT_EQ(s.postStatus->getString(), "Please log in again");
    EXPECT_EQ(s.postStatus->getColor(), eng::Color3B::red());
    // The next send asks for a login first.
    s.sendMessageCallback(nullptr);
    EXPECT_TRUE(s.loginDialog);
}

}  // namespace
