#include "game/online/LeaderboardScene.h"

#include <cstdlib>
#include <set>
#include <utility>

#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/Notification.h"
#include "engine/Sprite.h"
#include "game/core/gameConfig.h"
#include "game/core/gameData.h"
#include "game/formats/JsonReader.h"
#include "game/formats/base64.h"
#include "game/host/javaInvoke.h"
#include "game/names/notificationNames.h"
#include "game/online/LoginDialog.h"
#include "game/online/onlineClient.h"
#include "game/online/onlineUi.h"
#include "game/ui/screenMaker.h"

using onlineUi::kGreen;

namespace {

constexpr float kRowW = 730, kRowH = 65;
constexpr float kListX = 35;  // the list's left edge on the screen
// The list's columns, from a row's left edge. The rows' texts and the titles over them start at
// the column's left edge, and the last column ends inside the row, so the list clips no text.
struct Column {
    // The left edge, measured from the row's own left edge, and the width.
    float x, w;
};
// The columns cover 20 to 70, 80 to 230, 240 to 440 and 450 to 720, so 10 units separate
// neighbours and the last one ends inside the 730 wide row. Titles and cells both use these values
// and stay aligned when one changes.
constexpr Column kPlaceColumn{20, 50}, kScoreColumn{80, 150}, kPlayerColumn{240, 200},
    kCityColumn{450, 270};
// The order fixes the screen numbers: entry 0 is the submit screen and 1 to 4 are the lists. The
// handlers in getBackGroundLayer and the requests in kListRequests follow the same order.
constexpr const char* kTabNames[] = {"Submit", "Today", "Week", "Ahead Players", "AllTime"};

// The list requests of the four list screens: report and category.
struct ListRequest {
    const char* report;
    int category;
};
// Screen n uses entry n - 1, so screen 3, "Ahead Players", asks for report "all" in category 2,
// and "AllTime" for the same report in category 1.
constexpr ListRequest kListRequests[] = {{"daily", 1}, {"weekly", 1}, {"all", 2}, {"all", 1}};

std::string pic(const char* name) {
    return std::string(LeaderboardScene::pref) + name;
}

// The text is wrapped in an engine string because a notification carries an object; textOf is the
// way back.
void post(const char* name, const std::string& text) {
    eng::NotificationCenter::shared().post(name, eng::makeString(text));
}

// Null or an object of another type gives an empty text, so receivers can compare with "1" without
// checking first.
std::string textOf(eng::Ref* object) {
    auto* text = dynamic_cast<eng::String*>(object);
    return text ? text->str() : std::string();
}

// The pictures of a tab that is not active. showScreen swaps the normal and pressed ones for the
// active tab.
onlineUi::ButtonPictures tabPictures() {
    return {pic("button3.png"), pic("button1.png"), pic("button1.png")};
}

onlineUi::ButtonPictures submitPictures() {
    return {pic("button1.png"), pic("buttonfocus1.png"), pic("buttondisabled1.png")};
}

}  // namespace

// The dialog hides the submit screen while it is open.
LeaderboardScene::LeaderboardScene()
    : login_(
          *this, loginDialog, pendingAction,
          [] { post(notificationNames::kEnableDisableLead, "0"); },
          [this](bool on) { quiet = on; }) {
    // Made here and not with the screen, so the table methods and the reply handlers have a list
    // to work on from the start.
    records = eng::make<eng::Array>();
    observers.observe(notificationNames::kUpdateScore, [this](eng::Ref* o) { updateScore(o); });
}

// The observer scope ends every observation; screens, node lists and rows go with the members.
LeaderboardScene::~LeaderboardScene() = default;

const std::string& LeaderboardScene::modulus() {
    return gameConfig::current().cipherModulus;
}

const std::string& LeaderboardScene::delement() {
    return gameConfig::current().cipherExponent;
}

// create reads UIType, so it must be 0 before the scene is made; otherwise the object would be
// left without its screen.
eng::RefPtr<eng::Scene> LeaderboardScene::scene() {
    UIType = 0;
    return screenMaker::scene<LeaderboardScene>();
}

eng::RefPtr<LeaderboardScene> LeaderboardScene::create() {
    return screenMaker::create<LeaderboardScene>();
}

bool LeaderboardScene::init() {
    if (!initBase()) return false;
    return UIType != 0 || getBackGroundLayer(eng::format("%.0f", gameData::getData()->score));
}

// ---- requests -------------------------------------------------------------------------------

void LeaderboardScene::getDevKey(const std::string& game) {
    onlineClient::getDevKey(game);
}

void LeaderboardScene::getMyRank(const std::string& game, const std::string& devID,
                                 const std::string& report, int asc) {
    onlineClient::getMyRank(game, devID, report, asc);
}

void LeaderboardScene::getTopScorer(const std::string& game, int count, int asc,
                                    const std::string& report, const std::string& did, int cat) {
    onlineClient::getTopScorer(game, count, asc, report, did, cat);
}

void LeaderboardScene::backupdata(const std::string& game, const std::string& did,
                                  const std::string& name, const std::string& city,
                                  const std::string& cont, double scr, const std::string& record) {
    onlineClient::backupdata(game, did, name, city, cont, scr, record);
}

void LeaderboardScene::activateBackup(const std::string& game, const std::string& did,
                                      const std::string& pid) {
    onlineClient::activateBackup(game, did, pid);
}

void LeaderboardScene::restoreScore(const std::string& game, const std::string& pid) {
    onlineClient::restoreScore(game, pid);
}

// ---- background work ------------------------------------------------------------------------

void LeaderboardScene::getUniqueKey() {
    // With no device key needed, nothing is sent and no observer is left behind.
    if (!onlineClient::backgroundWork::needsDeviceKey()) return;
    // Set before the request goes out, so the handlers already treat its reply as background work.
    quiet = true;
    observers.observe(notificationNames::kHttpResponse,
                      [this](eng::Ref* o) { requestResponse(o); });
    background_.askDeviceKey();
}

// Asks for the rank whether or not a key request is still waiting; both use the same reply
// observer, which stopBackground ends.
void LeaderboardScene::getMyLeaderboardRank() {
    quiet = true;
    observers.observe(notificationNames::kHttpResponse,
                      [this](eng::Ref* o) { requestResponse(o); });
    background_.askRank();
}

void LeaderboardScene::stopBackground() {
    // The key and rank requests share one observer. While background_ still waits for an answer,
    // ending it would lose that reply, so handlers must report their answer to background_ before
    // calling this.
    if (background_.waiting()) return;
    observers.stop(notificationNames::kHttpResponse);
    observers.stop(notificationNames::kEnableDisableLead);
}

// ---- the screen -----------------------------------------------------------------------------

bool LeaderboardScene::getBackGroundLayer(const std::string& text) {
    // The text is kept because the submit screen is built from it and submitCallback turns it back
    // into a number.
    scoreText = text;
    screens = eng::make<eng::Dictionary>();
    fontSize = onlineUi::textSize(0.9f);
    const float w = static_cast<float>(areaWidth), h = static_cast<float>(areaHeight);
    onlineUi::addScaled(*this, 0, 0, w, h, pic("bg.png"));
    onlineUi::addScaled(*this, 0, 0, w, 130, pic("header.png"));
    const float tabSize = onlineUi::textSize(0.6f);
    using Handler = void (LeaderboardScene::*)(eng::Ref*);
    // Indexed together with kTabNames, so handler i belongs to caption i and opens screen i.
    constexpr Handler kHandlers[] = {
        &LeaderboardScene::submitScoreCallback, &LeaderboardScene::todayCallback,
        &LeaderboardScene::weekCallback, &LeaderboardScene::aheadPlayersCallback,
        &LeaderboardScene::allCallback};
    // The tabs start at 0, 160, 320, 480 and 640. The handler is copied into a local for the
    // lambda to capture.
    for (int i = 0; i < 5; ++i) {
        Handler handler = kHandlers[i];
        tabs.push_back(onlineUi::addCaptionButton(
            *this, static_cast<float>(i) * 160, 29, tabPictures(), kTabNames[i], tabSize,
            [this, handler](eng::Ref* b) { (this->*handler)(b); }));
    }
    activeTab = tabs[0].get();
    // No node list is stored under "-1", so the first showScreen has nothing to hide.
    currentScreen = -1;
    quiet = false;
    observers.observe(notificationNames::kHttpResponse,
                      [this](eng::Ref* o) { requestResponse(o); });
    observers.observe(notificationNames::kEnableDisableLead,
                      [this](eng::Ref* o) { enabledisbalelead(o); });
    observers.observe(notificationNames::kUserLoggedIn, [this](eng::Ref* o) { userloggedin(o); });
    observers.observe(notificationNames::kScoreUpdate, [this](eng::Ref*) {
        if (myScoreText)
            myScoreText->setString(eng::format("My Score:     %.0f", gameData::getData()->score));
    });
    // Comes after the observers because building the submit screen may already send a device-key
    // request, whose reply needs a listener.
    showScreen(0);
    return true;
}

// Node lists are kept under the screen number as text, screen 2 under "2". The result is null for
// a screen not built yet and for a worker, which has no dictionary.
eng::Array* LeaderboardScene::nodesOf(int n) const {
    return screens ? screens->get<eng::Array>(eng::format("%d", n)) : nullptr;
}

// Hides the nodes of the screen being left, then shows those of screen n or builds them on the
// first visit. A revisited screen keeps its nodes and sends no new request. The background, header
// and tabs are in no node list and stay visible throughout.
void LeaderboardScene::showScreen(int n) {
    if (auto* nodes = nodesOf(currentScreen))
        for (const auto& item : *nodes)
            if (auto* node = dynamic_cast<eng::Node*>(item.get())) node->setVisible(false);
    currentScreen = n;
    if (auto* nodes = nodesOf(n)) {
        for (const auto& item : *nodes)
            if (auto* node = dynamic_cast<eng::Node*>(item.get())) node->setVisible(true);
    } else {
        // The children are noted before the build, and whatever is new afterwards is taken as the
        // screen's own. The layer builders therefore need no bookkeeping, but nothing unrelated
        // may be added to this node while they run.
        std::set<eng::Node*> before;
        for (const auto& c : getChildren()) before.insert(c.get());
        if (n == 0)
            getSubmitLayer();
        else
            getListLayer(n);
        auto list = eng::make<eng::Array>();
        for (const auto& c : getChildren())
            if (!before.count(c.get())) list->add(c);
        screens->set(eng::format("%d", n), list);
    }
    // The tab being left gets its idle pictures back first, so choosing the active tab again still
    // ends with the active pictures.
    if (activeTab) {
        activeTab->setNormalImage(pic("button3.png"));
        activeTab->setPressedImage(pic("button1.png"));
    }
    // The bounds test covers numbers without a tab; activeTab then stays as it was.
    if (n >= 0 && n < static_cast<int>(tabs.size())) {
        activeTab = tabs[static_cast<std::size_t>(n)].get();
        activeTab->setNormalImage(pic("button1.png"));
        activeTab->setPressedImage(pic("button3.png"));
    }
}

void LeaderboardScene::submitScoreCallback(eng::Ref*) {
    showScreen(0);
}
void LeaderboardScene::todayCallback(eng::Ref*) {
    showScreen(1);
}
void LeaderboardScene::weekCallback(eng::Ref*) {
    showScreen(2);
}
void LeaderboardScene::aheadPlayersCallback(eng::Ref*) {
    showScreen(3);
}
void LeaderboardScene::allCallback(eng::Ref*) {
    showScreen(4);
}

// Builds list screen n with an empty table and a loading text, then asks for its scores.
// handleTopScores fills the table and clears the text when the reply comes.
void LeaderboardScene::getListLayer(int n) {
    const float w = static_cast<float>(areaWidth), h = static_cast<float>(areaHeight);
    onlineUi::addScaled(*this, (w - 900) / 2, 123, 900, h - 123, pic("board.png"));
    onlineUi::addScaled(*this, 15, 150, 770, 65, pic("popupheader.png"));
    const float titleSize = onlineUi::textSize(0.7f);
    for (const auto& [title, column] :
         {std::pair{"Score", kScoreColumn}, std::pair{"Player", kPlayerColumn},
          std::pair{"City / Country", kCityColumn}})
        onlineUi::addText(*this, kListX + column.x, 150, column.w, 65, title, titleSize,
                          eng::Color3B::white(), eng::TextHAlignment::Left);
    listStatus = onlineUi::addText(*this, 100, h / 2 - 40, w - 200, 80, "Loading info...", fontSize,
                                   eng::Color3B::black());
    rankText = onlineUi::addText(*this, 35, 225, 730, 55, "MY RANK: ", fontSize,
                                 eng::Color3B::black(), eng::TextHAlignment::Left);
    // Emptied before the new table first asks for its rows, so it starts with none instead of
    // those of another list.
    records->clear();
    listTable = eng::TableView::create(this, {kRowW, h - 457});
    listTable->setDirection(eng::ScrollDirection::Vertical);
    listTable->setVerticalFillOrder(eng::VerticalFillOrder::TopDown);
    listTable->setDelegate(this);
    // The table begins 167 above the bottom and is h - 457 high, so its top lies 290 below the
    // screen's top, 10 under the rank line that ends at 280.
    listTable->setPosition(origin.x + kListX, origin.y + 167);
    addChild(listTable, zCounter++);
    listTable->reloadData();
    onlineUi::addCaptionButton(*this, (w - 160) / 2, h - 140, submitPictures(), "Close",
                               onlineUi::textSize(0.6f), [this](eng::Ref* b) { closeCallback(b); });
    // Screens 1 to 4 give entries 0 to 3. The mask keeps the index inside the four entries for
    // other numbers too; 5 would give 0. It works because the table's length is a power of two.
    const ListRequest& req = kListRequests[(n - 1) & 3];
    getTopScorer(gameData::gameName, 10, 0, req.report, gameData::getData()->devid, req.category);
}

// Builds the form from the stored player data. The pointers it keeps, such as nameBox and
// statusText, stay null in a worker, which is why the methods using them test for null.
void LeaderboardScene::getSubmitLayer() {
    gameData* data = gameData::getData();
    const float w = static_cast<float>(areaWidth), h = static_cast<float>(areaHeight);
    onlineUi::addScaled(*this, (w - 900) / 2, 123, 900, h - 123, pic("board.png"));
    onlineUi::addText(*this, 150, 140, 500, 250,
                      "Enter leaderboard display info or get it from your profile", fontSize,
                      eng::Color3B::red());
    const float bsize = onlineUi::textSize(0.6f);
    loginButton = onlineUi::addCaptionButton(*this, 200, 390, submitPictures(),
                                             data->pid.empty() ? "Login" : "Logout", bsize,
                                             [this](eng::Ref* b) { loginCallback(b); });
    // The label inside the button is kept so that a login or logout can change the caption without
    // rebuilding the button.
    loginCaption = onlineUi::captionOf(loginButton.get());
    playerText = onlineUi::addText(*this, 100, 320, 600, 50, "", onlineUi::textSize(0.7f),
                                   eng::Color3B::black());
    // Fills the empty player line just created, which also sets the caption from the same stored
    // player.
    showPlayer();
    onlineUi::addCaptionButton(*this, 440, 390, submitPictures(), "Sync Profile", bsize,
                               [this](eng::Ref* b) { syncCallback(b); });
    myScoreText = onlineUi::addText(*this, 100, 500, 600, 60,
                                    eng::format("My Score:     %s", scoreText.c_str()), fontSize,
                                    eng::Color3B::black(), eng::TextHAlignment::Left);
    const char* labels[] = {"Name:", "City:", "Country:"};
    const char* holders[] = {"Enter name", "Enter City", "Enter Country"};
    const int lengths[] = {20, 16, 16};
    const std::string values[] = {data->name, data->city, data->country};
    // Pointers to the members let one loop create the three boxes and still store each in its own
    // field. The five arrays here run in step, and the rows fall at y 580, 665 and 750.
    eng::RefPtr<eng::EditBox>* boxes[] = {&nameBox, &cityBox, &countryBox};
    for (int i = 0; i < 3; ++i) {
        const float y = 580 + static_cast<float>(i) * 85;
        onlineUi::addText(*this, 60, y, 200, 55, labels[i], fontSize, eng::Color3B::black(),
                          eng::TextHAlignment::Left);
        *boxes[i] = onlineUi::addEditBox(
            *this, {270, y, 375, 55, pic("editbox1.png"), holders[i], fontSize, lengths[i]}, this);
        (*boxes[i])->setText(values[i]);
    }
    const char* captions[] = {"Post Score", "Backup Score", "Restore Score", "Close"};
    using Handler = void (LeaderboardScene::*)(eng::Ref*);
    constexpr Handler kHandlers[] = {
        &LeaderboardScene::submitCallback, &LeaderboardScene::backupCallback,
        &LeaderboardScene::restoreCallback, &LeaderboardScene::closeCallback};
    std::vector<eng::RefPtr<eng::MenuItemImage>> row;
    // The buttons start at 30, 220, 410 and 600. row keeps them in caption order, and the first
    // two are stored below because they can be disabled.
    for (int i = 0; i < 4; ++i) {
        Handler handler = kHandlers[i];
        row.push_back(onlineUi::addCaptionButton(
            *this, 30 + static_cast<float>(i) * 190, 880, submitPictures(), captions[i], bsize,
            [this, handler](eng::Ref* b) { (this->*handler)(b); }));
    }
    postButton = row[0];
    backupButton = row[1];
    statusText = onlineUi::addText(*this, 50, 990, 700, 80, "", fontSize, kGreen);
    // Without a device id a post or backup could not name its device, so both buttons wait until
    // handleDevKey has stored one. If that fails they stay disabled.
    if (data->devid.empty()) {
        postButton->setEnabled(false);
        backupButton->setEnabled(false);
        getDevKey(gameData::gameName);
    }
}

// ---- buttons ------------------------------------------------------------------------------

void LeaderboardScene::submitCallback(eng::Ref*) {
    gameData* data = gameData::getData();
    if (nameBox) data->name = nameBox->getText();
    if (cityBox) data->city = cityBox->getText();
    if (countryBox) data->country = countryBox->getText();
    data->save();
    // strtod gives 0 for text that does not start with a number.
    onlineClient::postScore(std::strtod(scoreText.c_str(), nullptr), getBackupData());
}

// One button for both directions: with a stored player id it logs out at once, otherwise it opens
// the login dialog.
void LeaderboardScene::loginCallback(eng::Ref*) {
    gameData* data = gameData::getData();
    if (!data->pid.empty()) {
        LoginDialog::logout();
        showPlayer();
        return;
    }
    // -1 is none of the action numbers that userloggedin resumes, so a plain login is followed by
    // no further request.
    login_.open(true, -1);
}

void LeaderboardScene::syncCallback(eng::Ref*) {
    showStatus("", kGreen);
    // The number is the action's code in userloggedin: 1 sync, 2 restore, 3 backup. The player id
    // is read inside the lambda, when it runs, so an id stored shortly before is the one used.
    login_.run(1, [] { LoginDialog::getProfile(gameData::getData()->pid); });
}

void LeaderboardScene::backupCallback(eng::Ref*) {
    showStatus("", kGreen);
    // The backup posts the current score together with the record; handleBackup then ties it to
    // the player in a second request.
    login_.run(3, [this] { onlineClient::postScore(gameData::getData()->score, getBackupData()); });
}

void LeaderboardScene::restoreCallback(eng::Ref*) {
    showStatus("", kGreen);
    login_.run(2, [] { restoreScore(gameData::gameName, gameData::getData()->pid); });
}

void LeaderboardScene::closeCallback(eng::Ref*) {
    // The observers go before the screen is popped, so a reply that arrives during the pop does
    // not reach a screen on its way out.
    observers.stop(notificationNames::kHttpResponse);
    observers.stop(notificationNames::kEnableDisableLead);
    observers.stop(notificationNames::kUserLoggedIn);
    eng::Director::shared().popScene();
    javaInvoke::showAds(1);
}

// ---- notifications --------------------------------------------------------------------------

// The Login/Logout caption and the line saying who is logged in, from the stored player.
void LeaderboardScene::showPlayer() {
    if (loginCaption)
        loginCaption->setString(gameData::getData()->pid.empty() ? "Login" : "Logout");
    // Split off because userloggedin sets the caption from its notification and needs just this
    // line refreshed.
    showPlayerLine();
}

void LeaderboardScene::showPlayerLine() {
    const gameData* data = gameData::getData();
    // The player id decides whether someone is logged in. The user name is only for display and
    // may be empty, which gives the plain "Logged in".
    const bool in = !data->pid.empty();
    if (!playerText) return;
    if (!in)
        playerText->setString("Not logged in");
    else if (data->uid.empty())
        playerText->setString("Logged in");
    else
        playerText->setString(eng::format("Logged in as %s", data->uid.c_str()));
}

void LeaderboardScene::userloggedin(eng::Ref* object) {
    // No caption means that the submit screen was never built, and a quiet object must not act on
    // another part's login.
    if (!loginCaption || quiet) return;
    loginCaption->setString(textOf(object) == "1" ? "Logout" : "Login");
    showPlayerLine();
    gameData* data = gameData::getData();
    // Resumes what the player asked for before the login dialog came up, by the codes given to
    // login_.run. Other values, such as -1, resume nothing.
    switch (pendingAction) {
        case 1:
            syncCallback(nullptr);
            break;
        case 2:
            restoreScore(gameData::gameName, data->pid);
            break;
        case 3:
            onlineClient::postScore(data->score, getBackupData());
            break;
        default:
            break;
    }
}

// "1" shows the submit screen's nodes and anything else, a missing object included, hides them.
// The login dialog is not in that node list, as it is added after the build, so it stays visible.
void LeaderboardScene::enabledisbalelead(eng::Ref* object) {
    if (quiet) return;
    const bool show = textOf(object) == "1";
    if (auto* nodes = nodesOf(0))
        for (const auto& item : *nodes)
            if (auto* node = dynamic_cast<eng::Node*>(item.get())) node->setVisible(show);
}

void LeaderboardScene::updateScore(eng::Ref* object) {
    if (myScoreText) myScoreText->setString(eng::format("My Score:   %s", textOf(object).c_str()));
}

void LeaderboardScene::showStatus(const std::string& text, eng::Color3B color) {
    // The status line belongs to the submit screen and is null in a worker.
    if (!statusText) return;
    statusText->setColor(color);
    statusText->setString(text);
}

// As long as no list screen has been built, listStatus is null and the message goes to the submit
// screen's status line.
void LeaderboardScene::showListOrStatus(const std::string& text) {
    if (listStatus) {
        listStatus->setColor(eng::Color3B::red());
        listStatus->setString(text);
    } else {
        showStatus(text, eng::Color3B::red());
    }
}

// ---- replies --------------------------------------------------------------------------------

// The replies this screen and the worker handle, by command.
const replyHandler<LeaderboardScene> LeaderboardScene::kReplies[] = {
    {&webcalls::kDevKey, &LeaderboardScene::handleDevKey},
    {&webcalls::kMyRank, &LeaderboardScene::handleMyRank},
    {&webcalls::kTopScores, &LeaderboardScene::handleTopScores},
    {&webcalls::kProfile, &LeaderboardScene::handleProfile},
    {&webcalls::kBackup, &LeaderboardScene::handleBackup},
    {&webcalls::kActivate, &LeaderboardScene::handleActivate},
    {&webcalls::kRestore, &LeaderboardScene::handleRestore},
    {&webcalls::kLogin, &LeaderboardScene::handleLogin},
};

// The single entry for web replies, visible or quiet. An empty reply and an ended session are
// dealt with first, so the handlers in kReplies see only replies that carry data for a live
// session.
void LeaderboardScene::requestResponse(eng::Ref* envelope) {
    const auto reply = webReply::read(envelope);
    const webReply& r = *reply;
    // Replies may hold account fields: only the command and the size go to the log.
    eng::log("response: %s, %zu bytes", r.command.c_str(), r.data.size());
    // A handler may end this object's observation or close its screen. The extra reference keeps
    // it alive until the method returns.
    eng::RefPtr<LeaderboardScene> keep(this);
    if (r.empty()) {
        if (!quiet) showListOrStatus("Error! unable to connect");
        return;
    }
    if (r.sessionEnded()) {
        // The service no longer takes the player's session: logged out, and said so.
        LoginDialog::forgetPlayer();
        // The stored player is forgotten in quiet work too, but only a visible screen tells the
        // player.
        if (quiet) return;
        showPlayer();
        showStatus(LoginDialog::kLogInAgain, eng::Color3B::red());
        return;
    }
    // A command without a row in kReplies gives null and is ignored.
    if (const auto* row = handlerOf(kReplies, r)) (this->*row->handle)(r);
}

// The login dialogs of Sync Profile, Backup Score and Restore Score leave the login reply to
// this screen: a valid login stores the player, closes the dialog and runs the pending action.
void LeaderboardScene::handleLogin(const webReply& r) {
    LoginDialog* dialog = loginDialog.get();
    // The reply is taken only when the open dialog leaves it to this screen: it does not listen
    // for itself, is in mode 1 and hangs on this node.
    if (quiet || !dialog || dialog->listenOnSubmit || dialog->dialogMode != 1 ||
        dialog->getParent() != this)
        return;
    // Closing the dialog and resetting loginDialog below may drop the last other references while
    // it is still in use.
    eng::RefPtr<LoginDialog> keep(dialog);
    if (!r.succeeded()) {
        dialog->updaeLoginError(
            eng::makeString("Error! while aurhentication, please re-try after some time").get());
        return;
    }
    // The service reports a wrong name or password in a reply that itself succeeded, so this is
    // tested apart from the failure above. The dialog stays open for another try.
    if (r.text("valid") != "yes") {
        dialog->updaeLoginError(eng::makeString("User name or Password incorrect!").get());
        return;
    }
    gameData* data = gameData::getData();
    data->uid = dialog->userBox ? dialog->userBox->getText() : data->uid;
    // Emptied before the save; from here on the player id stands for the login.
    data->pwd.clear();
    data->pid = r.text("pid");
    data->save();
    // The dialog is closed before the notification goes out, because userloggedin runs the pending
    // action and may write to the screen beneath.
    dialog->closeCallback(nullptr);
    loginDialog.reset();
    post(notificationNames::kUserLoggedIn, "1");
}

void LeaderboardScene::handleDevKey(const webReply& r) {
    // Reported before the reply is judged, so a failed one also counts as answered and
    // stopBackground can end the observation.
    if (quiet) background_.deviceKeyAnswered();
    if (!onlineClient::storeDeviceKey(r)) {
        if (quiet)
            stopBackground();
        else
            showListOrStatus("Error in registering app");
        return;
    }
    gameData* data = gameData::getData();
    eng::log("devkey: %s", data->devid.c_str());
    // On the visible screen the new key only releases the two buttons that getSubmitLayer
    // disabled; the player decides when to post.
    if (!quiet) {
        if (postButton) postButton->setEnabled(true);
        if (backupButton) backupButton->setEnabled(true);
        return;
    }
    stopBackground();
    // A worker posts the current score right away under its new key, with an empty record.
    onlineClient::postScore(data->score, "");
}

void LeaderboardScene::handleMyRank(const webReply& r) {
    if (!r.succeeded()) return;
    // Must come before stopBackground, which keeps the observer while the rank is still awaited.
    if (quiet) background_.rankAnswered();
    onlineClient::passRankOn(r);
    if (quiet) stopBackground();
}

void LeaderboardScene::handleTopScores(const webReply& r) {
    if (!r.succeeded()) {
        if (!quiet && listStatus) {
            listStatus->setColor(eng::Color3B::red());
            listStatus->setString("Error! while retrieving list");
        }
        return;
    }
    // The rank of the player comes in the same reply as the list; when it is missing, the rank
    // line keeps its text.
    const std::string rank = r.text("rank");
    // A missing or wrongly typed list adds no rows, and the steps after the block still run, so
    // the loading text goes away.
    if (const rapidjson::Value* list = JsonReader::member(r.body->root(), "list");
        list && list->IsArray()) {
        for (const auto& item : list->GetArray()) {
            auto row = score::create();
            row->name = JsonReader::readString(item, "name");
            row->pid = JsonReader::readString(item, "pid");
            row->city = JsonReader::readString(item, "city");
            row->cont = JsonReader::readString(item, "cont");
            // "scr" comes as text or as a number.
            const std::string scrText = JsonReader::readString(item, "scr");
            // Text such as "1200" is parsed here; an empty text leads to readDouble, which falls
            // back to 0 when the field is no number either.
            row->scr = scrText.empty() ? JsonReader::readDouble(item, "scr", 0)
                                       : std::strtod(scrText.c_str(), nullptr);
            records->add(row);
        }
    }
    // Reloaded once after the loop, since the table takes its row count from records.
    if (listTable) listTable->reloadData();
    if (!rank.empty() && rankText) rankText->setString(eng::format("MY RANK: %s", rank.c_str()));
    if (listStatus) listStatus->setString("");
}

void LeaderboardScene::handleProfile(const webReply& r) {
    if (!r.succeeded()) {
        if (!quiet) showStatus("Error! while retrieving profile", eng::Color3B::red());
        return;
    }
    gameData* data = gameData::getData();
    data->city = r.text("city");
    data->country = r.text("cont");
    // The name arrives encrypted and is turned back by the host with the configured modulus and
    // exponent, while city and country are used as they come.
    data->name = javaInvoke::Decrypt(r.text("name"), modulus(), delement());
    data->save();
    // The boxes are refreshed from the stored values, because submitCallback later copies them
    // back and would otherwise overwrite the fetched profile with old text.
    if (nameBox) nameBox->setText(data->name);
    if (cityBox) cityBox->setText(data->city);
    if (countryBox) countryBox->setText(data->country);
    showStatus("Successfully fetched profile data!", kGreen);
}

// The start every backup reply shares: false when there is nothing more to do.
bool LeaderboardScene::backupReplyOk(const webReply& r) {
    if (!r.succeeded()) {
        if (!quiet) showStatus("Error!", eng::Color3B::red());
        return false;
    }
    // A quiet success also returns false: the score posted by a worker needs no message and no
    // binding to a player.
    return !quiet;
}

// The first half of a backup: the score has been stored under the device id. With a player logged
// in, the second request binds it to the account, and handleActivate reports the end.
void LeaderboardScene::handleBackup(const webReply& r) {
    if (!backupReplyOk(r)) return;
    gameData* data = gameData::getData();
    // Binding the backup needs a player: a score posted while logged out stays unbound.
    if (data->pid.empty()) {
        showStatus("Score updated Successfully! Log in to back it up to your account", kGreen);
        return;
    }
    // This message stands while the second request runs and is replaced by the one in
    // handleActivate.
    showStatus("Score updated Successfully!", kGreen);
    activateBackup(gameData::gameName, data->devid, data->pid);
}

void LeaderboardScene::handleActivate(const webReply& r) {
    if (!backupReplyOk(r)) return;
    showStatus("Score backedup Successfully!", kGreen);
}

void LeaderboardScene::handleRestore(const webReply& r) {
    if (!backupReplyOk(r)) return;
    // The record travels as base64 text. It is decoded first, and restoreRecord then decides
    // whether it is accepted.
    if (restoreData(base64::base64_decode(r.text("backup"))))
        showStatus("Score restored Successfully!", kGreen);
    else
        showStatus("Error! the backup is not a valid score record, nothing restored",
                   eng::Color3B::red());
}

// ---- backup record ------------------------------------------------------------------------

std::string LeaderboardScene::getBackupData() {
    // Taken fresh at each call, so a post carries the state at that moment.
    return onlineClient::backupRecord();
}

bool LeaderboardScene::restoreData(const std::string& record) {
    if (!onlineClient::restoreRecord(record)) return false;
    return true;
}

// ---- table views ----------------------------------------------------------------------------

eng::Size LeaderboardScene::tableCellSizeForIndex(eng::TableView*, std::size_t) {
    return {kRowW, kRowH};
}

std::size_t LeaderboardScene::numberOfCellsInTableView(eng::TableView*) {
    // The table's row count follows records directly, so a change there must be followed by
    // reloadData.
    return records ? records->count() : 0;
}

eng::RefPtr<eng::TableViewCell> LeaderboardScene::tableCellAtIndex(eng::TableView*,
                                                                   std::size_t idx) {
    auto cell = eng::TableViewCell::create();
    // An index past the end gives an empty cell instead of a bad read, which covers a table asking
    // for a row after records was emptied.
    score* row = records && idx < records->count() ? records->get<score>(idx) : nullptr;
    if (!row) return cell;
    // Even rows, the first among them, use liststripe2.png and odd rows the other picture.
    auto stripe = eng::Sprite::create(pic(idx % 2 ? "liststripe1.png" : "liststripe2.png"));
    stripe->setAnchorPoint({0, 0});
    cell->addChild(stripe, 0);
    const float size = onlineUi::textSize(0.7f);
    // Adds one left-aligned text to the cell. A label is placed by its centre, so half the width
    // is added: the score column, 80 with width 150, is centred at 155 and its text starts at 80.
    // The order is the child count plus one, 2 for the first text, above the stripe at 0.
    auto text = [&](const std::string& s, Column column) {
        auto label = eng::Label::create(s, onlineUi::kFont, size, eng::Size(column.w, kRowH),
                                        eng::TextHAlignment::Left, eng::TextVAlignment::Center);
        label->setColor(eng::Color3B::black());
        label->setPosition(column.x + column.w / 2, 32);
        cell->addChild(label, static_cast<int>(cell->getChildrenCount()) + 1);
    };
    // Places count from 1, so index 0 reads "1.".
    text(eng::format("%d.", static_cast<int>(idx) + 1), kPlaceColumn);
    text(eng::format("%.0f", row->scr), kScoreColumn);
    text(row->name, kPlayerColumn);
    text(eng::format("%s / %s", row->city.c_str(), row->cont.c_str()), kCityColumn);
    return cell;
}

// Empty because a touched row leads nowhere; the list is for reading.
void LeaderboardScene::tableCellTouched(eng::TableView*, eng::TableViewCell*) {}

// Typing needs no reaction, as submitCallback reads the boxes when the score is posted.
void LeaderboardScene::editBoxTextChanged(eng::EditBox*, const std::string&) {}
