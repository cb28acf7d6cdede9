// The account dialogs: their forms, the checks before a request, every reply path and its
// text, the notifications and what a login stores.
#include <gmock/gmock.h>

#include "OnlineFixture.h"
#include "engine/ProtectedStore.h"
#include "game/online/LoginDialog.h"
#include "support/TestSupport.h"

using ::testing::ElementsAre;

namespace {

// Drives LoginDialog with no host behind it: openLogin puts the login form over a plain screen, a
// test fills the boxes and calls the callbacks directly, and reply() then posts the answer a
// dialog reads while it is listening. What happened is checked through the message label, the
// dialogs left on the screen, the posts seen and the stored player in data(). dialogMode names the
// form or stage: 1 login, 2 recovery, 3 signup, 4 verifying for a profile change, 5 editing, 6
// update sent. A login form does not listen when it opens, so a login test submits before it posts
// a reply.
class AccountTest : public OnlineTest {
  protected:
    // A plain screen with the login form open over it, as an opener would open it.
    LoginDialog& openLogin(bool listenOnSubmit) {
        scene = eng::Scene::create();
        screen = eng::make<GraphicsBase>();
        screen->initBase();
        scene->addChild(screen);
        eng::Director::shared().runWithScene(scene);
        dialog = LoginDialog::create();
        // The form is built before the dialog goes on the screen. The flag decides whether a
        // submit makes this dialog listen for the login reply itself.
        dialog->getLoginLayer(listenOnSubmit);
        screen->openDialog(dialog.get());
        // Twenty frames run first, so a test starts with the form already open on a running
        // screen.
        frames(20);
        return *dialog;
    }
    // The dialogs open over the screen, bottom first.
    std::vector<LoginDialog*> dialogs() const {
        // Children come in the order they were added, so index 1 is the dialog opened over the
        // login form and back() is the topmost. The pointers do not own the dialogs: call this
        // again after a reply or a close that may remove one.
        std::vector<LoginDialog*> out;
        for (const auto& c : screen->getChildren())
            if (auto* d = dynamic_cast<LoginDialog*>(c.get())) out.push_back(d);
        return out;
    }
    static eng::Node* submit(int tag) {
        // One button serves every call and is only tagged anew, so the static reference keeps it
        // alive after the return. The tag tells loginCallback which form was submitted: 1 login, 2
        // recovery, 3 signup, 5 profile edit.
        static eng::RefPtr<eng::Node> button = eng::Node::create();
        button->setTag(tag);
        return button.get();
    }

    eng::RefPtr<eng::Scene> scene;
    eng::RefPtr<GraphicsBase> screen;
    // A reference of the test's own, so the LoginDialog& from openLogin stays usable after the
    // dialog has left the screen.
    eng::RefPtr<LoginDialog> dialog;
};

TEST_F(AccountTest, TheLoginFormHasItsBoxesAndLimits) {
    LoginDialog& d = openLogin(true);
    EXPECT_EQ(d.dialogMode, 1);
    // Even with listenOnSubmit set, the form waits for a submit before it listens.
    EXPECT_FALSE(d.listening);
    EXPECT_EQ(d.userBox->getPlaceHolder(), "Enter User Name");
    EXPECT_EQ(d.userBox->getMaxLength(), 10);
    EXPECT_EQ(d.passwordBox->getMaxLength(), 10);
    EXPECT_EQ(d.passwordBox->getInputFlag(), eng::EditBoxInputFlag::Password);
    EXPECT_EQ(d.userBox->getInputFlag(), eng::EditBoxInputFlag::InitialCapsSentence);
    EXPECT_EQ(d.controls.size(), 2u);
    EXPECT_TRUE(screen->isDialogOpen());
    // text() is what the box shows, one star for each of the six letters.
    d.passwordBox->setText("secret");
    EXPECT_EQ(d.passwordBox->text(), "******");
}

// Only the user name is filled in, so the missing password alone must stop both the login and the
// profile change.
TEST_F(AccountTest, AnEmptyFieldSendsNothingAndSaysWhy) {
    LoginDialog& d = openLogin(true);
    d.userBox->setText("ann");
    d.loginCallback(submit(1));
    EXPECT_EQ(d.messageLabel->getString(), "Enter valid username and password");
    EXPECT_EQ(d.messageLabel->getColor(), eng::Color3B::red());
    d.editprofileCallback(nullptr);
    EXPECT_EQ(d.messageLabel->getString(), "Enter valid username and password");
    // The check comes before the switch to mode 4, so a refused profile change leaves an ordinary
    // login form.
    EXPECT_EQ(d.dialogMode, 1);
}

TEST_F(AccountTest, LoginRepliesShowTheirTextsAndASuccessStoresThePlayer) {
    // An old password is saved first, so that the end of the test can tell a cleared password from
    // one that was never there.
    data().pwd = "old";
    data().save();
    LoginDialog& d = openLogin(true);
    d.userBox->setText("ann");
    d.passwordBox->setText("pw");
    d.loginCallback(submit(1));
    EXPECT_TRUE(d.listening);

    // All failures go to one dialog after a single submit, so each must leave it listening for the
    // next. "reached":"no" outranks the error text: "unable to connect: refused" is not shown,
    // while "this account is banned" is. The last body is a success with "valid":"no", and its pid
    // must not count as a login.
    const struct {
        const char* body;
        const char* text;
    } failures[] = {
        // The host did not reach the service: try again later.
        {R"({"status":"error","reached":"no","error":"unable to connect: refused"})",
         "Error! while aurhentication, please re-try after some time"},
        {R"({"status":"error"})", "Error! while aurhentication, please re-try after some time"},
        // The service refused with a reason of its own.
        {R"({"status":"error","error":"this account is banned"})",
         "Error - this account is banned"},
        {"not json", "Error! while aurhentication, please re-try after some time"},
        {R"({"status":"success","valid":"no","pid":"9"})", "User name or Password incorrect!"},
    };
    for (const auto& f : failures) {
        reply("login", f.body);
        EXPECT_EQ(d.messageLabel->getString(), f.text) << f.body;
        EXPECT_EQ(d.messageLabel->getColor(), eng::Color3B::red());
    }
    // The command must match in full: "loginx" carries a perfect login and still leaves the dialog
    // open.
    reply("loginx", R"({"status":"success","valid":"yes","pid":"9"})");  // not its command
    EXPECT_EQ(dialogs().size(), 1u);

    // Recording starts just before the good reply, so the list holds that reply's posts alone, in
    // the order they were sent.
    Posts posts({"userloggedin", "enabledisbalelead", "enableDisableControls"});
    reply("login", R"({"status":"success","valid":"yes","pid":"41"})");
    EXPECT_EQ(data().uid, "ann");
    EXPECT_EQ(data().pid, "41");
    EXPECT_EQ(data().pwd, "");
    EXPECT_THAT(posts.seen,
                ElementsAre("userloggedin=1", "enabledisbalelead=1", "enableDisableControls=1"));
    // A successful login closes its own dialog, with no call to closeCallback.
    EXPECT_TRUE(dialogs().empty());
    EXPECT_FALSE(screen->isDialogOpen());
    // Stored for the next run, with the old password gone from the protected store.
    restart();
    EXPECT_EQ(data().pid, "41");
    EXPECT_EQ(data().pwd, "");
}

// With listenOnSubmit false the submit leaves the dialog deaf, so even a valid reply neither
// stores the pid nor closes the form.
TEST_F(AccountTest, AFormOpenedWithoutListeningLeavesTheLoginReplyToItsOpener) {
    LoginDialog& d = openLogin(false);
    d.userBox->setText("ann");
    d.passwordBox->setText("pw");
    d.loginCallback(submit(1));
    EXPECT_FALSE(d.listening);
    reply("login", R"({"status":"success","valid":"yes","pid":"41"})");
    EXPECT_EQ(data().pid, "");
    EXPECT_EQ(dialogs().size(), 1u);
}

TEST_F(AccountTest, SignupOpensOverTheParentHidingTheLoginBoxesUntilItCloses) {
    LoginDialog& d = openLogin(true);
    d.signupCallback(nullptr);
    ASSERT_EQ(dialogs().size(), 2u);
    LoginDialog& s = *dialogs()[1];
    EXPECT_EQ(s.dialogMode, 3);
    // Signup listens from the moment it opens, unlike the login form, which starts with its
    // submit.
    EXPECT_TRUE(s.listening);
    EXPECT_EQ(s.nameBox->getMaxLength(), 20);
    EXPECT_EQ(s.emailBox->getMaxLength(), 64);
    // The boxes of the form below are hidden while signup covers them, and closing signup must
    // bring them back.
    EXPECT_FALSE(d.userBox->isVisible());
    EXPECT_FALSE(d.passwordBox->isVisible());

    s.userBox->setText("bob");
    s.loginCallback(submit(3));  // no password
    EXPECT_EQ(s.messageLabel->getString(), "Enter valid username and password");
    s.passwordBox->setText("pw");
    s.loginCallback(submit(3));
    reply("account", R"({"status":"error","error":"user name taken"})");
    EXPECT_EQ(s.messageLabel->getString(), "Error - user name taken");
    EXPECT_EQ(s.messageLabel->getColor(), eng::Color3B::red());
    reply("account", R"({"status":"success","error":""})");
    EXPECT_EQ(s.messageLabel->getString(), "Account created successfully!");
    // The red of the earlier refusal must not stay on the success text.
    EXPECT_NE(s.messageLabel->getColor(), eng::Color3B::red());
    EXPECT_EQ(dialogs().size(), 2u);  // stays open

    // Both names are watched though one is expected, so a stray "enabledisbalelead" post would
    // fail the exact match.
    Posts posts({"enabledisbalelead", "enableDisableControls"});
    s.closeCallback(nullptr);
    EXPECT_THAT(posts.seen,
                ElementsAre("enableDisableControls=1"));  // mode 3: no "1" for the board
    EXPECT_TRUE(d.userBox->isVisible());
    EXPECT_EQ(dialogs().size(), 1u);
}

// Recovery takes the email address in userBox. It listens only after a submit with a filled box,
// and an error keeps it listening, so a later success still replaces the text.
TEST_F(AccountTest, RecoveryTellsSuccessAndFailureApart) {
    LoginDialog& d = openLogin(true);
    d.forgotPwdCallback(nullptr);
    LoginDialog& r = *dialogs().back();
    EXPECT_EQ(r.dialogMode, 2);
    EXPECT_FALSE(r.listening);
    r.loginCallback(submit(2));
    EXPECT_EQ(r.messageLabel->getString(), "Enter valid emailid");
    r.userBox->setText("ann@example.org");
    r.loginCallback(submit(2));
    EXPECT_TRUE(r.listening);
    reply("pwdreset", R"({"status":"error"})");
    EXPECT_EQ(r.messageLabel->getString(),
              "Error! while retrieving password, please check that email id is correct");
    reply("pwdreset", R"({"status":"success"})");
    EXPECT_EQ(r.messageLabel->getString(), "Password has been send to the registered email id");
}

// The check of the old password uses the same "login" command as a real login. Mode 4 is what
// turns the reply into opening the edit form instead of storing the player.
TEST_F(AccountTest, ModifyProfileVerifiesThenOpensTheEditFormAndStoresNothing) {
    LoginDialog& d = openLogin(true);
    d.userBox->setText("ann");
    d.passwordBox->setText("pw");
    d.editprofileCallback(nullptr);
    EXPECT_EQ(d.dialogMode, 4);
    EXPECT_TRUE(d.listening);
    reply("login", R"({"status":"success","valid":"yes","pid":"41"})");
    EXPECT_EQ(data().pid, "");
    ASSERT_EQ(dialogs().size(), 2u);
    // Once verified, the lower dialog stops listening and the edit form takes over, with the pid
    // from the reply handed on in profilePid.
    EXPECT_FALSE(d.listening);
    LoginDialog& e = *dialogs()[1];
    EXPECT_EQ(e.dialogMode, 5);
    EXPECT_EQ(e.profilePid, "41");
    EXPECT_TRUE(e.listening);
    EXPECT_EQ(e.cityBox->getMaxLength(), 16);

    reply("profile", R"({"status":"error"})");
    EXPECT_EQ(e.messageLabel->getString(), "Error! while retrieving info");
    // A failed profile read ends the listening, so the submit below has to start it again for the
    // update's reply.
    EXPECT_FALSE(e.listening);
    e.loginCallback(submit(5));  // empty boxes are sent too
    EXPECT_EQ(e.dialogMode, 6);
    EXPECT_TRUE(e.listening);
    reply("updateprofile", R"({"status":"error"})");
    EXPECT_EQ(e.messageLabel->getString(), "Error - updating profile");
    reply("updateprofile", R"({"status":"success"})");
    EXPECT_EQ(e.messageLabel->getString(), "Updated successfully!");
    EXPECT_EQ(data().pid, "");
    // A profile reply is still taken in mode 6: it fills the boxes and ends the listening.
    reply("profile", R"({"status":"success","city":"Oslo","cont":"Norway"})");
    EXPECT_EQ(e.cityBox->getText(), "Oslo");
    EXPECT_EQ(e.countryBox->getText(), "Norway");
    EXPECT_FALSE(e.listening);

    Posts posts({"enabledisbalelead"});
    d.closeCallback(nullptr);  // the verifying dialog in mode 4 gives the board back
    EXPECT_THAT(posts.seen, ElementsAre("enabledisbalelead=1"));
}

// This text comes by a notification of its own, so it shows although nothing was submitted and the
// form is not listening.
TEST_F(AccountTest, UpdateLoginErrorShowsItsText) {
    LoginDialog& d = openLogin(true);
    eng::NotificationCenter::shared().post("updateloginerror", eng::makeString("Try later"));
    EXPECT_EQ(d.messageLabel->getString(), "Try later");
}

// The password passes through the box, the submit and a successful reply, and must not turn up in
// any recorded line on the way.
TEST_F(AccountTest, NoPasswordReachesTheLog) {
    LoginDialog& d = openLogin(true);
    d.userBox->setText("ann");
    d.passwordBox->setText("Hunter2pw");
    d.loginCallback(submit(1));
    reply("login", R"({"status":"success","valid":"yes","pid":"41"})");
    EXPECT_EQ(logs.count("Hunter2pw"), 0);
}

}  // namespace

namespace {

// A new password is counted in characters, not bytes; the boxes keep their 10-character limit.
struct PasswordCase {
    const char* password;
    bool accepted;
};
// Seven characters fail and eight pass. The last case is eight characters in sixteen bytes, so it
// also shows that the box limit of 10 does not count bytes.
constexpr PasswordCase kPasswords[] = {
    {"1234567", false},
    {"12345678", true},
    {"\xc3\x85\xc3\x85\xc3\x85\xc3\x85", false},  // four characters in eight bytes
    {"\xc3\x85\xc3\x85\xc3\x85\xc3\x85\xc3\x85\xc3\x85\xc3\x85\xc3\x85", true},
};

TEST_F(AccountTest, ANewPasswordShorterThanEightCharactersIsRefusedBeforeSending) {
    openLogin(true);
    for (const PasswordCase& c : kPasswords) {
        SCOPED_TRACE(c.password);
        // Each case gets new dialogs, because an accepted password is recognised by a label that
        // is still empty. No reply is posted that could fill it.
        auto signup = LoginDialog::create();
        signup->getSignupLayer();
        screen->openDialog(signup.get());
        EXPECT_EQ(signup->passwordBox->getMaxLength(), 10);
        signup->userBox->setText("ann");
        signup->passwordBox->setText(c.password);
        signup->loginCallback(submit(3));
        EXPECT_EQ(signup->messageLabel->getString(),
                  c.accepted ? "" : "Password must have at least 8 characters");

        auto edit = LoginDialog::create();
        edit->getEditProfileLayer("41");
        screen->openDialog(edit.get());
        EXPECT_EQ(edit->passwordBox->getMaxLength(), 10);
        edit->passwordBox->setText(c.password);
        edit->loginCallback(submit(5));
        EXPECT_EQ(edit->dialogMode, c.accepted ? 6 : 5);  // 6: the update went out
        EXPECT_EQ(edit->messageLabel->getString(),
                  c.accepted ? "" : "Password must have at least 8 characters");
        // Both are closed before the next case, so dialogs do not pile up on the screen.
        signup->closeCallback(nullptr);
        edit->closeCallback(nullptr);
    }
}

TEST_F(AccountTest, AnUpdateRefusedForAnOldSessionAsksToLogInAgain) {
    openLogin(true);
    // The player is set directly, without a login, so there is a pid for the refused update to
    // clear.
    data().uid = "ann";
    data().pid = "41";
    auto edit = LoginDialog::create();
    edit->getEditProfileLayer("41");
    screen->openDialog(edit.get());
    edit->loginCallback(submit(5));
    // "session":"ended" is looked at before the error text: the label shows the dialog's own
    // words, not "log in again". The pid is dropped and the user name stays.
    reply("updateprofile", R"({"session":"ended","status":"error","error":"log in again"})");
    EXPECT_EQ(edit->messageLabel->getString(), "Please log in again");
    EXPECT_EQ(edit->messageLabel->getColor(), eng::Color3B::red());
    EXPECT_EQ(data().pid, "");
    EXPECT_EQ(data().uid, "ann");
    // Another refusal of the same call is still the plain failure.
    reply("updateprofile", R"({"status":"error"})");
    EXPECT_EQ(edit->messageLabel->getString(), "Error - updating profile");
}

}  // namespace
