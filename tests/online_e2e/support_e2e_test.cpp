// The support screen end to end: feedback that logs in first, a forum post read back on the
// next page load, the forum's pages, and the service being down.
#include <gtest/gtest.h>

#include "E2eSupport.h"
#include "ServiceClient.h"

namespace {

class SupportE2e : public ::testing::Test {
  protected:
    std::unique_ptr<e2e::Game> game(const std::string& url) {
        return std::make_unique<e2e::Game>(data.path(), "support", url, service.modulus(),
                                           service.exponent());
    }

    e2e::Service service;
    e2e::ServiceClient client{service.port(), service.modulus(), service.exponent()};
    testing_support::TempDir data;
};

TEST_F(SupportE2e, FeedbackLogsInFirstAndAForumPostIsReadBack) {
    ASSERT_TRUE(client.createAccount("ann", "Tulip4pw", "Ann"));
    {
        auto g = game(service.url());
        ASSERT_TRUE(g->type("type=EditBox,text=Tap to enter message", "More wheels please"));
        ASSERT_TRUE(g->tap("type=Label,text=Send"));  // logged out: the login dialog
        g->cmd("step 0.5");
        ASSERT_TRUE(g->type("type=EditBox,text=Enter User Name", "ann"));
        ASSERT_TRUE(g->type("type=EditBox,text=Enter Password", "Tulip4pw"));
        ASSERT_TRUE(g->tap("type=Label,text=Login"));
        // The screen takes the login reply, closes the dialog and sends the feedback.
        ASSERT_TRUE(g->waitFor("type=Label,text=Message posted successfully"));
        EXPECT_FALSE(g->setting("pid").empty());

        ASSERT_TRUE(g->tap("type=Label,text=Forum"));
        ASSERT_TRUE(g->waitFor("type=Label,text=Messages"));
        ASSERT_TRUE(g->until([&] { return g->count("type=Label,text=Loading messages...") == 0; }));
        EXPECT_EQ(g->count("type=TableViewCell"), 0);  // feedback is not in the forum
        ASSERT_TRUE(g->tap("type=Label,text=Post"));
        g->cmd("step 0.5");
        ASSERT_TRUE(g->type("type=EditBox,text=Tap to Enter Message", "<b>Hold</b> pairs"));
        ASSERT_TRUE(g->tap("type=Label,text=Post#2"));
        ASSERT_TRUE(g->waitFor("type=Label,text=Message posted successfully"));
        g->quit();
    }
    {
        auto g = game(service.url());
        ASSERT_TRUE(g->tap("type=Label,text=Forum"));
        // Shown as the text it is, never as markup.
        EXPECT_TRUE(g->waitFor("type=Label,text=<b>Hold</b> pairs,hidden=1"));
        EXPECT_EQ(g->count("type=TableViewCell"), 1);
        g->quit();
    }
}

TEST_F(SupportE2e, TheForumPagesForwardAndBack) {
    // Ten: the most the service takes from one player in a minute.
    ASSERT_TRUE(client.postForumMessages("bob", "Bob", "tip ", 10));
    auto g = game(service.url());
    ASSERT_TRUE(g->tap("type=Label,text=Forum"));
    ASSERT_TRUE(g->waitFor("type=Label,text=tip 9,hidden=1"));  // the newest first
    EXPECT_EQ(g->count("type=TableViewCell,hidden=1"), 10);
    ASSERT_TRUE(g->tap("type=Label,text=>>"));
    // Past the end: the page stays and ">>" turns off.
    ASSERT_TRUE(g->until([&] { return g->count("type=Label,text=Loading messages...") == 0; }));
    EXPECT_EQ(g->count("type=TableViewCell,hidden=1"), 10);
    ASSERT_TRUE(g->tap("type=Label,text=>>"));  // disabled: asks for nothing
    EXPECT_EQ(g->count("type=Label,text=Loading messages..."), 0);
    ASSERT_TRUE(g->tap("type=Label,text=<<"));
    EXPECT_EQ(g->count("type=Label,text=Loading messages..."), 1);
    EXPECT_TRUE(g->waitFor("type=Label,text=tip 0,hidden=1"));
    g->quit();
}

TEST_F(SupportE2e, WithTheServiceDownTheForumSaysSo) {
    service.stop();
    auto g = game(service.url());
    ASSERT_TRUE(g->tap("type=Label,text=Forum"));
    EXPECT_TRUE(g->waitFor("type=Label,text=Error! while retrieving profile"));
    g->quit();
}

}  // namespace

namespace {

TEST_F(SupportE2e, AWrongPasswordIsSaidInTheLoginDialog) {
    ASSERT_TRUE(client.createAccount("ann", "Tulip4pw", "Ann"));
    auto g = game(service.url());
    ASSERT_TRUE(g->tap("type=Label,text=Send"));
    g->cmd("step 0.5");
    ASSERT_TRUE(g->type("type=EditBox,text=Enter User Name", "ann"));
    ASSERT_TRUE(g->type("type=EditBox,text=Enter Password", "Tulip4px"));
    ASSERT_TRUE(g->tap("type=Label,text=Login"));
    EXPECT_TRUE(g->waitFor("type=Label,text=User name or Password incorrect!"));
    EXPECT_EQ(g->setting("pid"), "");
    g->quit();
}

}  // namespace
