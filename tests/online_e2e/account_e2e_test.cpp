// Accounts end to end: sign up, log in, edit the profile and recover a password through the
// outbox link, over real HTTP between the game's desktop host and the service.
#include <gtest/gtest.h>
#include <httplib.h>

#include <filesystem>
#include <regex>

#include "E2eSupport.h"
#include "ServiceClient.h"
#include "Store.h"

namespace {

// The reset link of the newest mail in the outbox, or "".
std::string resetLink(const std::string& outbox) {
    std::string newest;
    std::error_code ec;
    for (const auto& f : std::filesystem::directory_iterator(outbox, ec))
        if (f.path().extension() == ".eml" && f.path().string() > newest) newest = f.path();
    if (newest.empty()) return {};
    // Quoted-printable soft breaks would split the link; the service writes it on one line.
    std::smatch m;
    const std::string mail = testing_support::readFile(newest);
    return std::regex_search(mail, m, std::regex(R"(https?://[^\s]+/reset\?token=[A-Za-z0-9_-]+)"))
               ? m.str()
               : std::string();
}

class AccountE2e : public ::testing::Test {
  protected:
    std::unique_ptr<e2e::Game> game(const std::string& start = "login") {
        return std::make_unique<e2e::Game>(data.path(), start, service.url(), service.modulus(),
                                           service.exponent());
    }
    // Fills the login form and presses the button with this caption.
    static void loginWith(e2e::Game& g, const std::string& user, const std::string& pass,
                          const std::string& button = "Login") {
        ASSERT_TRUE(g.type("type=EditBox,text=Enter User Name", user));
        ASSERT_TRUE(g.type("type=EditBox,text=Enter Password", pass));
        ASSERT_TRUE(g.tap("type=Label,text=" + button));
    }

    e2e::Service service;
    e2e::ServiceClient client{service.port(), service.modulus(), service.exponent()};
    testing_support::TempDir data;
};

TEST_F(AccountE2e, SignUpAndLogIn) {
    ASSERT_GT(service.port(), 0);
    ASSERT_EQ(service.modulus().size(), 88u);
    {
        auto g = game();
        // Sign up.
        ASSERT_TRUE(g->tap("type=Label,text=Signup"));
        g->cmd("step 0.5");
        EXPECT_EQ(g->count("type=EditBox,text=Enter User Name"), 1);  // the login's is hidden
        ASSERT_TRUE(g->type("type=EditBox,text=Enter Display Name", "Ann Player"));
        ASSERT_TRUE(g->type("type=EditBox,text=Enter User Name", "ann"));
        ASSERT_TRUE(g->type("type=EditBox,text=Enter Password", "Tulip4pw"));
        ASSERT_TRUE(g->type("type=EditBox,text=Enter Emailid", "ann@example.org"));
        ASSERT_TRUE(g->tap("type=Label,text=New Account"));
        ASSERT_TRUE(g->waitFor("type=Label,text=Account created successfully!"));
        // The same name again is refused with the service's reason.
        ASSERT_TRUE(g->tap("type=Label,text=New Account"));
        ASSERT_TRUE(g->waitFor("type=Label,text=Error - this user name is taken"));
        ASSERT_TRUE(g->tap("type=Label,text=Close#2"));
        g->cmd("step 0.5");
        EXPECT_EQ(g->count("type=Label,text=New Account"), 0);

        // Log in: the player id is stored, the password is not.
        loginWith(*g, "ann", "wrongpw");
        ASSERT_TRUE(g->waitFor("type=Label,text=User name or Password incorrect!"));
        EXPECT_EQ(g->setting("pid"), "");
        g->quit();
    }
    {
        auto g = game();
        loginWith(*g, "ann", "Tulip4pw");
        EXPECT_TRUE(g->until([&] { return !g->setting("pid").empty(); })) << g->log();
        EXPECT_EQ(g->setting("uid"), "ann");
        EXPECT_EQ(g->count("type=Label,text=Login"), 0);  // the form closed
        g->quit();
        EXPECT_EQ(g->log().find("Tulip4pw"), std::string::npos);
    }
    // The session token is kept for the next run, readable by the user only.
    const auto token = std::filesystem::path(data.path()) / "session-token";
    ASSERT_TRUE(std::filesystem::exists(token));
    EXPECT_EQ(std::filesystem::status(token).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

TEST_F(AccountE2e, EditTheProfile) {
    ASSERT_TRUE(client.createAccount("ann", "Tulip4pw", "Ann Player"));
    {
        // Edit the profile: verify, the edit form fills from the service (deciphered in the
        // host from the service's cipher), change the city, and read it back.
        auto g = game();
        loginWith(*g, "ann", "Tulip4pw", "Modify Profile");
        ASSERT_TRUE(g->waitFor("type=EditBox,text=Ann Player"));
        EXPECT_EQ(g->count("type=EditBox,text=ann@example.org"), 1);
        ASSERT_TRUE(g->type("type=EditBox,text=Enter City name", "Oslo"));
        ASSERT_TRUE(g->tap("type=Label,text=Modify"));
        ASSERT_TRUE(g->waitFor("type=Label,text=Updated successfully!"));
        g->quit();
    }
    {
        auto g = game();
        loginWith(*g, "ann", "Tulip4pw", "Modify Profile");
        ASSERT_TRUE(g->waitFor("type=EditBox,text=Oslo"));
        // The password is never given back: its box stays empty.
        EXPECT_EQ(g->count("type=EditBox,text=Enter Password"), 1);
        g->quit();
    }
}

TEST_F(AccountE2e, RecoverThePasswordThroughTheOutboxLink) {
    ASSERT_TRUE(client.createAccount("ann", "Tulip4pw", "Ann Player"));
    {
        // Recover the password through the outbox link.
        auto g = game();
        ASSERT_TRUE(g->tap("type=Label,text=Forgot Password"));
        g->cmd("step 0.5");
        ASSERT_TRUE(g->type("type=EditBox,text=Enter emailid", "ann@example.org"));
        ASSERT_TRUE(g->tap("type=Label,text=Recover Password"));
        ASSERT_TRUE(
            g->waitFor("type=Label,text=Password has been send to the registered email id"));
        g->quit();
    }
    const std::string link = resetLink(service.outbox());
    ASSERT_FALSE(link.empty());
    const std::string token_ = link.substr(link.find("token=") + 6);
    httplib::Client http("127.0.0.1", service.port());
    auto form = http.Get("/reset?token=" + token_);
    ASSERT_TRUE(form);
    EXPECT_EQ(form->status, 200);
    EXPECT_NE(form->body.find("<form"), std::string::npos);
    auto set = http.Post("/reset", httplib::Params{{"token", token_}, {"password", "Daisy7pw"}});
    ASSERT_TRUE(set);
    EXPECT_EQ(set->status, 200);
    {
        auto g = game();
        loginWith(*g, "ann", "Tulip4pw");
        ASSERT_TRUE(g->waitFor("type=Label,text=User name or Password incorrect!"));
        g->quit();
    }
    {
        auto g = game();
        loginWith(*g, "ann", "Daisy7pw");
        EXPECT_TRUE(g->until([&] { return g->count("type=Label,text=Login") == 0; }));
        g->quit();
        for (const char* secret : {"Tulip4pw", "Daisy7pw", "wrongpw"})
            EXPECT_EQ(g->log().find(secret), std::string::npos) << secret;
    }
    for (const char* secret : {"Tulip4pw", "Daisy7pw"})
        EXPECT_EQ(service.log().find(secret), std::string::npos) << secret;
}

}  // namespace

TEST_F(AccountE2e, ARefusedLoginSaysTheServicesReason) {
    ASSERT_TRUE(client.createAccount("bea", "Tulip4pw", "Bea"));
    // The operator bans the player, as the console does, on the service's own store.
    auto store = svc::openSqliteStore(service.file("service.db"));
    store->acquire()->query("UPDATE players SET banned = 1 WHERE uid_key = ?", {std::string("bea")});
    auto g = game();
    loginWith(*g, "bea", "Tulip4pw");
    EXPECT_TRUE(g->waitFor("type=Label,text=Error - this account is banned")) << g->log();
    EXPECT_EQ(g->setting("pid"), "");
    g->quit();
}
