// The leaderboard screen and its background worker: tabs and lists, the device key, the rank,
// the profile sync, backup and restore, every reply path and its text.
#include <gmock/gmock.h>

#include "OnlineFixture.h"
#include "engine/Log.h"
#include "game/formats/base64.h"
#include "game/online/LeaderboardScene.h"
#include "game/online/LoginDialog.h"
#include "game/online/onlineUi.h"

using ::testing::ElementsAre;

namespace {

// Tests call the board's callbacks directly, hand it a canned reply by command name through
// reply(), then read its labels and buttons and the settings behind data().
class LeaderboardTest : public OnlineTest {
  protected:
    // Settings the screen has to start with are set before this call. The board is expected as the
    // scene's first child; with another node in that place the cast gives null and the return
    // would dereference it.
    LeaderboardScene& open() {
        scene = LeaderboardScene::scene();
        eng::Director::shared().runWithScene(scene);
        board = dynamic_cast<LeaderboardScene*>(scene->getChildren().at(0).get());
        return *board;
    }
    static std::string rowText(LeaderboardScene& b, std::size_t row, std::size_t label) {
        auto* cell = b.listTable->cellAtIndex(row);
        // The stripe first, then the place, score, name and city / country.
        auto* text =
            cell ? dynamic_cast<eng::Label*>(cell->getChildren().at(label + 1).get()) : nullptr;
        return text ? text->getString() : "<none>";
    }
    // A backup travels inside the restore reply as the Base64 of its JSON text, so the quotes of
    // the record need no escaping there.
    static std::string record(const std::string& json) {
        return base64::base64_encode(reinterpret_cast<const unsigned char*>(json.data()),
                                     static_cast<unsigned>(json.size()));
    }

    // Holds a reference to the scene while the test runs; board is a plain pointer into it and
    // owns nothing.
    eng::RefPtr<eng::Scene> scene;
    LeaderboardScene* board = nullptr;
};

TEST_F(LeaderboardTest, WithoutADeviceKeyPostingWaitsForTheKey) {
    data().score = 1234;
    LeaderboardScene& b = open();
    EXPECT_EQ(b.currentScreen, 0);
    EXPECT_EQ(b.myScoreText->getString(), "My Score:     1234");
    EXPECT_FALSE(b.postButton->isEnabled());
    EXPECT_FALSE(b.backupButton->isEnabled());
    // The refusal must not end the wait: the success that follows is still taken and turns both
    // buttons on.
    reply("devkey", R"({"status":"error"})");
    EXPECT_EQ(b.statusText->getString(), "Error in registering app");
    reply("devkey", R"({"status":"success","devid":"dev-7"})");
    EXPECT_EQ(data().devid, "dev-7");
    EXPECT_TRUE(b.postButton->isEnabled());
    EXPECT_TRUE(b.backupButton->isEnabled());
    // The key has to come back after the restart, so holding it in memory alone would fail here.
    restart();
    EXPECT_EQ(data().devid, "dev-7");
}

TEST_F(LeaderboardTest, ListsFillTheirTableAndShowTheRank) {
    data().devid = "d";
    LeaderboardScene& b = open();
    b.showScreen(1);
    EXPECT_EQ(b.listStatus->getString(), "Loading info...");
    EXPECT_EQ(b.rankText->getString(), "MY RANK: ");
    // Ann's score is text and Bob's a JSON number, and Bob has no pid; both kinds of row have to
    // be accepted.
    reply("topscores", R"({"status":"success","rank":"3","list":[)"
                       R"({"name":"Ann","pid":"1","city":"Oslo","cont":"NO","scr":"900"},)"
                       R"({"name":"Bob","city":"Rome","cont":"IT","scr":450.4}]})");
    EXPECT_EQ(b.listTable->cellCount(), 2u);
    // The reply carries no place for a row, so it comes from the position: row 0 shows "1.".
    EXPECT_EQ(rowText(b, 0, 0), "1.");
    EXPECT_EQ(rowText(b, 0, 1), "900");
    EXPECT_EQ(rowText(b, 1, 2), "Bob");
    EXPECT_EQ(rowText(b, 1, 3), "Rome / IT");
    EXPECT_EQ(b.rankText->getString(), "MY RANK: 3");
    EXPECT_EQ(b.listStatus->getString(), "");

    // Week opened before its reply: both replies land in the one list of rows.
    b.showScreen(2);
    // One row where the earlier reply had two: the rows are replaced, not added to. An empty rank
    // leaves only the label's prefix.
    reply("topscores", R"({"status":"success","rank":"","list":[{"name":"Cy","scr":"1"}]})");
    EXPECT_EQ(b.listTable->cellCount(), 1u);
    EXPECT_EQ(b.rankText->getString(), "MY RANK: ");
    reply("topscores", R"({"status":"error"})");
    EXPECT_EQ(b.listStatus->getString(), "Error! while retrieving list");
    // An empty body stands for no answer at all and gets its own text, apart from a reply whose
    // status is an error.
    reply("topscores", "");
    EXPECT_EQ(b.listStatus->getString(), "Error! unable to connect");
    // Returning to a built tab shows it as it was.
    auto* week = b.listTable.get();
    b.showScreen(1);
    b.showScreen(2);
    // The same pointer means that the table was kept and not built again.
    EXPECT_EQ(b.listTable.get(), week);
    // The images tell the tabs apart: the open one wears button1.png, the one just left
    // button3.png.
    EXPECT_TRUE(b.tabs[2]->normalImage().ends_with("button1.png"));
    EXPECT_TRUE(b.tabs[1]->normalImage().ends_with("button3.png"));
}

TEST_F(LeaderboardTest, BackupThenActivateAndTheirFailures) {
    data().devid = "d";
    data().pid = "41";
    LeaderboardScene& b = open();
    // With a player id present the backup needs no login dialog first.
    b.backupCallback(nullptr);
    reply("backup", R"({"status":"error"})");
    EXPECT_EQ(b.statusText->getString(), "Error!");
    EXPECT_EQ(b.statusText->getColor(), eng::Color3B::red());
    // Success comes in two steps with different texts: the backup reply only reports the score as
    // updated, and the activate reply then reports it as backed up.
    reply("backup", R"({"status":"success"})");
    EXPECT_EQ(b.statusText->getString(), "Score updated Successfully!");
    reply("activate", R"({"status":"success"})");
    EXPECT_EQ(b.statusText->getString(), "Score backedup Successfully!");
}

TEST_F(LeaderboardTest, TheBackupRecordRestoresAndAForeignOneChangesNothing) {
    data().devid = "d";
    data().pid = "41";
    data().score = 1500;
    data().games = 12;
    LeaderboardScene& b = open();
    // The whole text is compared, so the member order, the ".0" behind each number and the sound
    // switch as a string are all part of the record's format.
    EXPECT_EQ(b.getBackupData(), R"({"score":1500.0,"gamecount":12.0,"sound":"1"})");
    const std::string saved = b.getBackupData();
    // Moved away from the saved values, so that a restore which does nothing cannot pass, and a
    // refused record has a known 10 to leave alone.
    data().score = 10;
    data().games = 0;

    // Each record is bad in its own way: no JSON, no object, no score, a score that is no number,
    // a negative one, or one out of range. The last has a usable score of 5 beside an impossible
    // play count, so a record has to be checked whole before any of it is stored.
    const struct {
        const char* body;
        bool restores;
    } foreign[] = {{"not json", false},
                   {"[1,2]", false},
                   {R"({"gamecount":3})", false},
                   {R"({"score":"lots"})", false},
                   {R"({"score":-5})", false},
                   {R"({"score":1e999})", false},
                   // more than a backup's float can hold: it would restore as infinite credits
                   {R"({"score":1e300})", false},
                   // past 2^53 a double no longer holds every whole number of credits
                   {R"({"score":9007199254740994.0})", false},
                   {R"({"score":5,"gamecount":1e40})", false}};
    for (const auto& f : foreign) {
        // The reply itself reports success, so only the record inside can be the reason for the
        // refusal.
        reply("restore", std::string(R"({"status":"success","backup":")") + record(f.body) + "\"}");
        EXPECT_DOUBLE_EQ(data().score, 10) << f.body;
        EXPECT_EQ(b.statusText->getColor(), eng::Color3B::red()) << f.body;
    }
    // The board's own record still restores after the refusals, and the score label follows the
    // new value.
    reply("restore", std::string(R"({"status":"success","backup":")") + record(saved) + "\"}");
    EXPECT_DOUBLE_EQ(data().score, 1500);
    EXPECT_DOUBLE_EQ(data().games, 12);
    EXPECT_EQ(b.statusText->getString(), "Score restored Successfully!");
    EXPECT_EQ(b.myScoreText->getString(), "My Score:     1500");

    // An older record: no play count, no sound switch, the credits as text.
    reply("restore",
          std::string(R"({"status":"success","backup":")") + record(R"({"score":"700"})") + "\"}");
    // The text "700" counts as a number. The missing play count becomes 0 instead of keeping the
    // 12 restored just before, and a missing sound switch means on.
    EXPECT_DOUBLE_EQ(data().score, 700);
    EXPECT_DOUBLE_EQ(data().games, 0);
    EXPECT_TRUE(data().sound);
    reply("restore", std::string(R"({"status":"success","backup":")") +
                         record(R"({"score":5.0,"gamecount":1.0,"sound":"0"})") + "\"}");
    // The switch is the text "0" or "1", so "0" has to be read as off and not as a non-empty
    // string.
    EXPECT_FALSE(data().sound);
    restart();
    // The score of the last good record survives the restart, so a restore also saves what it
    // sets.
    EXPECT_DOUBLE_EQ(data().score, 5);
    reply("restore", R"({"status":"error"})");
}

// Credits past a float's 2^24 keep every unit through the backup record, the restore, the
// score shown and the list rows.
TEST_F(LeaderboardTest, LargeCreditsKeepEveryUnit) {
    data().devid = "d";
    data().pid = "41";
    LeaderboardScene& b = open();
    // 16777217 is 2^24 + 1, the first whole number a float cannot hold, and 123456789 would become
    // 123456792 in one. The last two are 2^53 - 1 and 2^53; the latter is still accepted, while
    // the next double, 9007199254740994, is refused in the test above.
    for (const double credits : {16777217.0, 123456789.0, 9007199254740991.0, 9007199254740992.0}) {
        data().score = credits;
        data().games = credits;
        const std::string saved = b.getBackupData();
        // The format prints the credits without decimals and adds ".0" as plain text, so 16777217
        // gives "16777217.0".
        EXPECT_EQ(saved, eng::format(R"({"score":%.0f.0,"gamecount":%.0f.0,"sound":"1"})", credits,
                                     credits));
        data().score = 10;
        data().games = 0;
        reply("restore", std::string(R"({"status":"success","backup":")") + record(saved) + "\"}");
        // Compared exactly, because EXPECT_DOUBLE_EQ allows a few units in the last place, which
        // near 2^53 are whole credits.
        EXPECT_EQ(data().score, credits) << saved;
        EXPECT_EQ(data().games, credits) << saved;
        EXPECT_EQ(b.myScoreText->getString(), eng::format("My Score:     %.0f", credits));
    }

    b.showScreen(1);
    // The large scores come both as text and as a JSON number, and neither way may pass through a
    // float.
    reply("topscores", R"({"status":"success","rank":"1","list":[)"
                       R"({"name":"Ann","scr":"9007199254740991"},)"
                       R"({"name":"Bob","scr":123456789},{"name":"Cy","scr":"16777217"}]})");
    // Stops the test here when rows are missing, since the lines below read all three.
    ASSERT_EQ(b.listTable->cellCount(), 3u);
    EXPECT_EQ(rowText(b, 0, 1), "9007199254740991");
    EXPECT_EQ(rowText(b, 1, 1), "123456789");
    EXPECT_EQ(rowText(b, 2, 1), "16777217");
}

TEST_F(LeaderboardTest, LoggedOutActionsOpenTheLoginFirstAndResumeAfterIt) {
    data().devid = "d";
    LeaderboardScene& b = open();
    EXPECT_EQ(b.loginCaption->getString(), "Login");
    // Has to exist before the callback, as it records the named notifications posted from then on,
    // each as "name=value".
    Posts posts({"enabledisbalelead"});
    b.backupCallback(nullptr);
    // Without a player id the backup is not sent but remembered; 3 is the number it waits under
    // until a login.
    EXPECT_EQ(b.pendingAction, 3);
    ASSERT_TRUE(b.loginDialog);
    // The dialog leaves the login reply to the board, which also has the waiting action to carry
    // on with.
    EXPECT_FALSE(b.loginDialog->listenOnSubmit);
    EXPECT_TRUE(b.isDialogOpen());
    EXPECT_THAT(posts.seen, ElementsAre("enabledisbalelead=0"));
    EXPECT_FALSE(b.postButton->isVisibleInTree());  // the submit screen hides under the dialog
    b.loginDialog->closeCallback(nullptr);
    EXPECT_TRUE(b.postButton->isVisibleInTree());

    // A login from elsewhere (the host's entry point) runs the pending action.
    data().pid = "41";
    // The notification carries "1" and not the player id, so the id has to be in the settings
    // before it is posted.
    eng::NotificationCenter::shared().post("userloggedin", eng::makeString("1"));
    EXPECT_EQ(b.loginCaption->getString(), "Logout");
    reply("backup", R"({"status":"success"})");
    EXPECT_EQ(b.statusText->getString(), "Score updated Successfully!");

    // Set only now, to show that logging out clears the player id and leaves the user name.
    data().uid = "ann";
    b.loginCallback(nullptr);  // logs out: only the player id goes
    EXPECT_EQ(data().pid, "");
    EXPECT_EQ(data().uid, "ann");
    EXPECT_EQ(b.loginCaption->getString(), "Login");
}

TEST_F(LeaderboardTest, TheScreenCompletesTheLoginOfItsActionDialogs) {
    data().devid = "d";
    LeaderboardScene& b = open();
    b.restoreCallback(nullptr);
    ASSERT_TRUE(b.loginDialog);
    // A plain pointer, good only while the dialog is open: the successful login releases it, and
    // nothing below that may use it.
    LoginDialog* dialog = b.loginDialog.get();
    // The login replies carry no user name, so the "ann" stored after the login can only come from
    // this box.
    dialog->userBox->setText("ann");
    // Status "success" only says that the request was answered; "valid" decides the login. On "no"
    // the dialog stays open with its message and no player id is stored.
    reply("login", R"({"status":"success","valid":"no"})");
    EXPECT_EQ(dialog->messageLabel->getString(), "User name or Password incorrect!");
    EXPECT_EQ(data().pid, "");
    reply("login", R"({"status":"success","valid":"yes","pid":"41"})");
    EXPECT_EQ(data().pid, "41");
    EXPECT_EQ(data().uid, "ann");
    // One reply does it all: the id is stored, the dialog released, the caption changed and the
    // submit screen shown again.
    EXPECT_FALSE(b.loginDialog);
    EXPECT_FALSE(b.isDialogOpen());
    EXPECT_EQ(b.loginCaption->getString(), "Logout");
    EXPECT_TRUE(b.postButton->isVisibleInTree());
    // The pending restore went out; its reply is this screen's.
    reply("restore", R"({"status":"error"})");
    EXPECT_EQ(b.statusText->getString(), "Error!");
}

TEST_F(LeaderboardTest, TheProfileSyncFillsTheBoxes) {
    data().devid = "d";
    data().pid = "41";
    LeaderboardScene& b = open();
    b.syncCallback(nullptr);
    reply("profile", R"({"status":"error"})");
    EXPECT_EQ(b.statusText->getString(), "Error! while retrieving profile");
    // The reply's "cont" member is what the country box shows, and the city goes into the
    // settings.
    reply("profile", R"({"status":"success","city":"Oslo","cont":"Norway","name":""})");
    EXPECT_EQ(data().city, "Oslo");
    EXPECT_EQ(b.countryBox->getText(), "Norway");
    EXPECT_EQ(b.statusText->getString(), "Successfully fetched profile data!");
}

TEST_F(LeaderboardTest, TheWorkerRegistersTheDeviceAndPassesTheRankOn) {
    LeaderboardScene& w = leaderboardWorker::worker();
    auto& centre = eng::NotificationCenter::shared();
    // Looks up the registration afresh at each call, which shows when the worker has stopped
    // waiting for replies.
    auto listens = [&] {
        return centre.isObserving(static_cast<GraphicsBase*>(&w), "httpresponse");
    };
    leaderboardWorker::startAndRequestDeviceKey();
    EXPECT_TRUE(w.quiet);
    EXPECT_TRUE(listens());
    reply("devkey", R"({"status":"success","devid":"dev-9"})");
    EXPECT_EQ(data().devid, "dev-9");
    // The key was the only open request, so its answer ends the listening.
    EXPECT_FALSE(listens());
    leaderboardWorker::startAndRequestDeviceKey();  // a device id: nothing to ask
    EXPECT_FALSE(listens());

    Posts posts({"rankupdate"});
    leaderboardWorker::requestRank();
    reply("myrank", R"({"status":"error"})");
    EXPECT_TRUE(listens());  // a failed rank keeps listening
    reply("myrank", R"({"status":"success","rank":"17"})");
    // Exactly one entry: the failed reply before it must not have announced a rank.
    EXPECT_THAT(posts.seen, ElementsAre("rankupdate=17"));
    EXPECT_FALSE(listens());
}

TEST_F(LeaderboardTest, TheWorkerKeepsListeningUntilBothItsRequestsAreAnswered) {
    // The first table opens before the device key has come back.
    LeaderboardScene& w = leaderboardWorker::worker();
    auto listens = [&] {
        return eng::NotificationCenter::shared().isObserving(static_cast<GraphicsBase*>(&w),
                                                             "httpresponse");
    };
    leaderboardWorker::startAndRequestDeviceKey();
    leaderboardWorker::requestRank();
    // An empty rank still counts as an answer. The worker goes on listening only because the
    // device key is outstanding, so stopping at the first answer would lose the key.
    reply("myrank", R"({"status":"success","rank":""})");
    EXPECT_TRUE(listens());
    reply("devkey", R"({"status":"success","devid":"dev-3"})");
    EXPECT_EQ(data().devid, "dev-3");
    EXPECT_FALSE(listens());
}

}  // namespace

namespace {

TEST_F(LeaderboardTest, TheSubmitScreenSaysWhoIsLoggedInAndLogoutEndsIt) {
    data().devid = "d";
    data().uid = "ann";
    data().pid = "41";
    LeaderboardScene& b = open();
    // The name comes from uid, while pid decides whether anyone counts as logged in.
    EXPECT_EQ(b.playerText->getString(), "Logged in as ann");
    EXPECT_EQ(b.loginCaption->getString(), "Logout");
    b.loginCallback(nullptr);
    EXPECT_EQ(data().pid, "");
    EXPECT_EQ(data().uid, "ann");  // the name stays for the next login
    EXPECT_EQ(b.loginCaption->getString(), "Login");
    EXPECT_EQ(b.playerText->getString(), "Not logged in");
    // A login from elsewhere (the host's login result) shows the player again.
    data().pid = "42";
    eng::NotificationCenter::shared().post("userloggedin", eng::makeString("1"));
    // Neither the notification nor the new player id holds a name, so the one kept at logout is
    // shown.
    EXPECT_EQ(b.playerText->getString(), "Logged in as ann");
}

TEST_F(LeaderboardTest, ARefusedSessionLogsThePlayerOutAndSaysSo) {
    data().devid = "d";
    data().uid = "ann";
    data().pid = "41";
    LeaderboardScene& b = open();
    for (const char* command : {"backup", "restore", "profile"}) {
        SCOPED_TRACE(command);
        // Set again in each round because the round before logged the player out; the text is
        // emptied so that an old message cannot pass for a new one.
        data().pid = "41";
        b.statusText->setString("");
        // The status is an error as well, so the ended session has to be recognised before the
        // general error text is chosen.
        reply(command, R"({"session":"ended","status":"error","error":"session"})");
        EXPECT_EQ(data().pid, "");
        EXPECT_EQ(b.statusText->getString(), "Please log in again");
        EXPECT_EQ(b.statusText->getColor(), eng::Color3B::red());
        EXPECT_EQ(b.loginCaption->getString(), "Login");
        EXPECT_EQ(b.playerText->getString(), "Not logged in");
    }
}

TEST_F(LeaderboardTest, APostedScoreOfALoggedOutPlayerIsNotBound) {
    data().devid = "d";
    LeaderboardScene& b = open();
    // Posting a score needs no login, unlike a backup; the success text then adds the advice to
    // log in.
    b.submitCallback(nullptr);
    reply("backup", R"({"status":"success"})");
    EXPECT_EQ(b.statusText->getString(),
              "Score updated Successfully! Log in to back it up to your account");
    EXPECT_EQ(b.statusText->getColor(), onlineUi::kGreen);
}

}  // namespace
