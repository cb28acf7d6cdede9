/*
 * Draws the game's support screen and exchanges its messages with the web service: a feedback
 * form, a paged forum list and a dialog for writing a forum post. The dialog is a second object of
 * the same class; the shared ScreenView value decides whether create() builds the tabbed screen or
 * leaves a bare one for the post form. Requests are sent without waiting: replies come back as
 * notifications, and requestResponse hands them by command to a handler that updates the rows or a
 * status line. Sending feedback and opening the post form both go through login_, and handleLogin
 * resumes whichever action was pending.
 */
#include "game/online/SupportScene.h"

#include <set>

#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/Notification.h"
#include "engine/Sprite.h"
#include "game/core/gameData.h"
#include "game/formats/JsonReader.h"
#include "game/formats/webRequest.h"
#include "game/host/javaInvoke.h"
#include "game/names/notificationNames.h"
#include "game/online/LoginDialog.h"
#include "game/online/onlineClient.h"
#include "game/online/onlineUi.h"
#include "game/ui/screenMaker.h"

using onlineUi::kGreen;

namespace {

// The two text columns in tableCellAtIndex are placed by hand for a width of 770, so a change here
// needs new column numbers there.
constexpr float kRowW = 770, kRowH = 125;
constexpr int kFeedbackLength = 255;
constexpr int kForumLength = 115;
// The board's picture begins with a few clear rows: it starts under the header's lower edge so
// that no strip of the background shows between them.
constexpr float kBoardTop = 119;

std::string pic(const char* name) {
    return eng::format("%s%s", SupportScene::pref, name);
}

// The first two pictures are the look of an unselected tab, the same pair showScreen puts back
// when a tab loses its highlight. Keep the two places in step.
onlineUi::ButtonPictures tabPictures() {
    return {pic("button3.png"), pic("button1.png"), pic("button1.png")};
}

onlineUi::ButtonPictures labelPictures() {
    return {pic("button1.png"), pic("buttonfocus1.png"), pic("buttondisabled1.png")};
}

float captionSize() {
    return onlineUi::textSize(0.8f);
}

}  // namespace

// Fills in only the text and the author. The ids keep their initial values unless handleMessages
// sets them from a reply, so a row added by forumMessagePosted carries none.
eng::RefPtr<supportmessage> supportmessage::create(const std::string& msg,
                                                   const std::string& name) {
    auto m = eng::make<supportmessage>();
    m->msg = msg;
    m->name = name;
    return m;
}

// The observer scope ends every observation; tabs and messages go with the members.
SupportScene::~SupportScene() = default;

// Builds the tabs only while ScreenView is 0. With any other value the caller receives an
// initialised but empty screen and must build a layer on it, as openPostDialog does. The result is
// null when initialisation fails, so callers have to check it.
eng::RefPtr<SupportScene> SupportScene::create() {
    auto screen = eng::make<SupportScene>();
    if (!screen->initBase()) return nullptr;
    if (ScreenView == 0 && !screen->getBackGroundLayer(true)) return nullptr;
    return screen;
}

eng::RefPtr<eng::Scene> SupportScene::scene() {
    return screenMaker::scene<SupportScene>();
}

// ---- requests -------------------------------------------------------------------------------

void SupportScene::getMessages(const std::string& game, int type, int thid, int index, int count) {
    // Within this class type 1 stands for forum messages and type 2 for feedback, and thid is
    // passed as 0. The index is that of the first row wanted: with a page size of 10, the second
    // full page is asked for with index 10 and count 10.
    webRequest body(webcalls::kMessages);
    body.add("game", game);
    body.addInt("type", type);
    body.addInt("thid", thid);
    body.addInt("pid", 0);
    body.addInt("index", index);
    body.addInt("count", count);
    body.send();
}

void SupportScene::createMessage(const std::string& game, const std::string& pid, int type,
                                 int thid, const std::string& message) {
    webRequest body(webcalls::kMessagePost);
    body.add("game", game);
    body.add("pid", pid);
    body.add("message", message);
    body.addInt("type", type);
    body.addInt("thid", thid);
    body.send();
}

// ---- building -------------------------------------------------------------------------------

bool SupportScene::getBackGroundLayer(bool) {
    tabs = eng::make<eng::Dictionary>();
    const float w = static_cast<float>(areaWidth), h = static_cast<float>(areaHeight);
    onlineUi::addScaled(*this, 0, 0, w, h, pic("bg.png"));
    // The header is 123 high while the boards start at kBoardTop, 119, so they overlap by 4.
    // Change one of these numbers and the other has to follow.
    onlineUi::addScaled(*this, 0, 0, w, 123, pic("header.png"));
    messageIndex = 0;
    const float size = captionSize();
    feedbackTab = onlineUi::addCaptionButton(*this, 60, 19, tabPictures(), "Feedback", size,
                                             [this](eng::Ref* b) { feedbackCallback(b); });
    forumTab = onlineUi::addCaptionButton(*this, 320, 19, tabPictures(), "Forum", size,
                                          [this](eng::Ref* b) { forumCallback(b); });
    closeTab = onlineUi::addCaptionButton(*this, 580, 19, tabPictures(), "Close", size,
                                          [this](eng::Ref* b) { closeCallback(b); });
    // With -1 there is no earlier tab to hide when showScreen runs for the first time.
    currentTab = -1;
    highlighted = feedbackTab.get();
    observers.observe(notificationNames::kHttpResponse,
                      [this](eng::Ref* o) { requestResponse(o); });
    observers.observe(notificationNames::kForumMessagePosted,
                      [this](eng::Ref* o) { forumMessagePosted(o); });
    showScreen(0);
    return true;
}

// Each tab is built on its first visit and afterwards only hidden and shown, so typed text, loaded
// rows and the page position survive a switch. It also means the forum's first request goes out
// once, when its layer is built, and not on every return to the tab.
void SupportScene::showScreen(int tab) {
    // Tab parts are stored as plain references, hence the cast to a node before the visibility can
    // change. A tab number without an entry is passed over.
    auto setVisible = [this](int t, bool v) {
        if (auto* parts = tabs->get<eng::Array>(eng::format("%d", t)))
            for (const auto& item : *parts)
                if (auto* node = dynamic_cast<eng::Node*>(item.get())) node->setVisible(v);
    };
    if (currentTab != -1) {
        eng::log("Key: %d", currentTab);
        setVisible(currentTab, false);
    }
    currentTab = tab;
    if (tabs->get(eng::format("%d", tab))) {
        setVisible(tab, true);
    } else {
        // The layer builders add straight to this screen and report nothing back, so their nodes
        // are found by comparing the children before and after. The background, header and tab
        // buttons were there earlier, fall outside the difference and stay visible on both tabs. A
        // node added to the screen after its layer was built is not recorded and will not be
        // hidden with the tab.
        std::set<eng::Node*> before;
        for (const auto& c : getChildren()) before.insert(c.get());
        if (tab == 0)
            getFeedbackLayer();
        else
            getForumLayer();
        auto parts = eng::make<eng::Array>();
        for (const auto& c : getChildren())
            if (!before.count(c.get())) parts->add(c);
        tabs->set(eng::format("%d", tab), parts);
    }
    // The old tab is reset before the new one is marked. When the player presses the tab already
    // shown, both are the same button, and the later calls must win for it to stay highlighted.
    if (highlighted) {
        highlighted->setNormalImage(pic("button3.png"));
        highlighted->setPressedImage(pic("button1.png"));
    }
    highlighted = tab == 0 ? feedbackTab.get() : forumTab.get();
    if (highlighted) {
        highlighted->setNormalImage(pic("button1.png"));
        highlighted->setPressedImage(pic("button3.png"));
    }
}

void SupportScene::getFeedbackLayer() {
    const float w = static_cast<float>(areaWidth), h = static_cast<float>(areaHeight);
    // The board is 900 wide and centred. On a narrower area x turns negative and both sides hang
    // over equally: for a width of 800 it is (800 - 900) / 2 = -50.
    onlineUi::addScaled(*this, (w - 900) / 2, kBoardTop, 900, h - kBoardTop, pic("board.png"));
    onlineUi::addText(*this, 100, 150, 600, 150,
                      "Post game feedback, new feature request to support team",
                      onlineUi::textSize(1.0f), eng::Color3B::red());
    messageBox =
        onlineUi::addEditBox(*this,
                             {15, 320, 770, 250, pic("supportedit.png"), "Tap to enter message",
                              onlineUi::textSize(0.9f), kFeedbackLength},
                             this);
    postStatus = addLabel(w / 2, 620, "", "Arial Bold", onlineUi::textSize(0.9f));
    postStatus->setColor(eng::Color3B::red());
    onlineUi::addCaptionButton(*this, (w - 160) / 2, 700, labelPictures(), "Send", captionSize(),
                               [this](eng::Ref* b) { sendMessageCallback(b); });
}

void SupportScene::getForumLayer() {
    const float w = static_cast<float>(areaWidth), h = static_cast<float>(areaHeight);
    onlineUi::addScaled(*this, (w - 900) / 2, kBoardTop, 900, h - kBoardTop, pic("board.png"));
    onlineUi::addScaled(*this, 15, 150, 770, 65, pic("popupheader.png"));
    onlineUi::addText(*this, 35, 150, 300, 65, "Messages", onlineUi::textSize(0.9f),
                      eng::Color3B::white(), eng::TextHAlignment::Left);
    listStatus =
        addLabel(w / 2, h / 2, "Loading messages...", "Arial Bold", onlineUi::textSize(0.8f));
    listStatus->setColor(eng::Color3B::red());
    // The array may already exist, because forumMessagePosted creates it when needed. It is
    // emptied so the list starts from the service's reply alone.
    if (!messages) messages = eng::make<eng::Array>();
    messages->clear();
    // The height fits the table between its neighbours. Its lower edge is 220 above the bottom, 20
    // over the buttons that begin at 200; its upper edge is 220 + h - 447 = h - 227, which is 227
    // below the top and 12 under the title strip ending at 150 + 65 = 215.
    messageTable = eng::TableView::create(this, {kRowW, h - 447});
    messageTable->setDirection(eng::ScrollDirection::Vertical);
    messageTable->setVerticalFillOrder(eng::VerticalFillOrder::TopDown);
    messageTable->setDelegate(this);
    // Below the title, above the paging buttons.
    messageTable->setPosition(origin.x + 15, origin.y + 220);
    addChild(messageTable, zCounter++);
    messageTable->reloadData();
    // A page that reloads keeps its rows until the reply: the status line draws over them, on a
    // backing of its own, where the list puts it.
    reorderChild(listStatus.get(), zCounter++);
    statusBacking = eng::LayerColor::create({255, 248, 232, 240});
    // The negative order draws the backing behind the label's own text.
    listStatus->addChild(statusBacking, -1);
    fitStatusBacking();
    const float y = h - 200;
    prevButton = onlineUi::addCaptionButton(*this, 60, y, labelPictures(), "<<", captionSize(),
                                            [this](eng::Ref* b) { prevCallback(b); });
    nextButton = onlineUi::addCaptionButton(*this, 580, y, labelPictures(), ">>", captionSize(),
                                            [this](eng::Ref* b) { nextCallback(b); });
    onlineUi::addCaptionButton(*this, 320, y, labelPictures(), "Post", captionSize(),
                               [this](eng::Ref* b) { postMessageCallback(b); });
    // The list opens on the first page, so there is nothing to go back to until nextCallback
    // enables the button.
    prevButton->setEnabled(false);
    getMessages(gameData::supportID, 1, 0, messageIndex, kPageSize);
}

bool SupportScene::getPostMessageLayer() {
    // The dialog needs its own observation because create() skipped getBackGroundLayer, where the
    // tabbed screen sets up its two. The screen underneath keeps listening as well, so a reply can
    // reach both objects; handlers must therefore cope with widgets that only the other one has.
    observers.observe(notificationNames::kHttpResponse,
                      [this](eng::Ref* o) { requestResponse(o); });
    const float w = static_cast<float>(areaWidth), h = static_cast<float>(areaHeight);
    onlineUi::addScaled(*this, (w - 900) / 2, kBoardTop, 900, h - kBoardTop, pic("board.png"));
    onlineUi::addText(*this, 100, 150, 600, 150, "Post game tips tricks in forum",
                      onlineUi::textSize(1.0f), eng::Color3B::red());
    messageBox =
        onlineUi::addEditBox(*this,
                             {15, 320, 770, 250, pic("supportedit.png"), "Tap to Enter Message",
                              onlineUi::textSize(0.9f), kForumLength},
                             this);
    postStatus = addLabel(w / 2, 620, "", "Arial Bold", onlineUi::textSize(0.9f));
    postStatus->setColor(eng::Color3B::red());
    onlineUi::addCaptionButton(*this, 150, 700, labelPictures(), "Post", captionSize(),
                               [this](eng::Ref* b) { postMessageDlgCallback(b); });
    onlineUi::addCaptionButton(*this, 490, 700, labelPictures(), "Close", captionSize(),
                               [this](eng::Ref* b) { closeDlgCallback(b); });
    return true;
}

// ---- buttons --------------------------------------------------------------------------------

void SupportScene::feedbackCallback(eng::Ref*) {
    showScreen(0);
}

void SupportScene::forumCallback(eng::Ref*) {
    // Tab numbers are 0 and 2, not 0 and 1; showScreen treats whatever is not 0 as the forum.
    showScreen(2);
}

void SupportScene::closeCallback(eng::Ref*) {
    // Observation ends before the scene is popped, so a late reply does not reach a screen that is
    // on its way out.
    observers.stop(notificationNames::kHttpResponse);
    observers.stop(notificationNames::kForumMessagePosted);
    eng::Director::shared().popScene();
    javaInvoke::showAds(1);
}

void SupportScene::sendMessageCallback(eng::Ref*) {
    // The number matches the pendingAction case in handleLogin that calls sendFeedback, as 1 in
    // postMessageCallback matches the one that opens the post dialog. Renumber them together.
    login_.run(2, [this] { sendFeedback(); });
}

// Shows the emptied status line and sends the typed feedback, if there is any.
void SupportScene::sendFeedback() {
    // Clearing the line first removes the result of an earlier message, so whatever appears next
    // belongs to this one.
    if (postStatus) {
        postStatus->setVisible(true);
        postStatus->setString("");
    }
    if (messageBox && !messageBox->getText().empty())
        createMessage(gameData::supportID, gameData::getData()->pid, 2, 0, messageBox->getText());
}

void SupportScene::prevCallback(eng::Ref*) {
    // Goes back a full page and stops at the start. With a page size of 10, index 20 becomes 10
    // and the button stays on; index 7 becomes -3, which turns the button off and is raised to 0
    // before the request.
    messageIndex -= kPageSize;
    if (messageIndex <= 0 && prevButton) prevButton->setEnabled(false);
    if (messageIndex < 0) messageIndex = 0;
    if (listStatus) showStatusOn(listStatus.get(), "Loading messages...", listStatus->getColor());
    getMessages(gameData::supportID, 1, 0, messageIndex, kPageSize);
}

void SupportScene::nextCallback(eng::Ref*) {
    // Advances by the rows actually held, not by the page size, so a row put in by
    // forumMessagePosted counts too. Without a list the index stays where it is.
    messageIndex += messages ? static_cast<int>(messages->count()) : 0;
    if (listStatus) showStatusOn(listStatus.get(), "Loading messages...", listStatus->getColor());
    getMessages(gameData::supportID, 1, 0, messageIndex, kPageSize);
    if (prevButton) prevButton->setEnabled(true);
}

void SupportScene::openPostDialog(bool zoom) {
    // Must be set before create(), which would otherwise build a whole tabbed screen inside the
    // dialog. closeDlgCallback sets it back to 0.
    ScreenView = 1;
    auto dialog = create();
    if (!dialog) return;
    dialog->getPostMessageLayer();
    if (zoom) {
        openDialog(dialog.get());
        return;
    }
    // Over this screen, centred, without the zoom.
    openDialog(dialog.get());
    // openDialog has already begun its zoom here. Stopping the action alone would leave the dialog
    // at whatever scale it had reached, so the full scale is set as well.
    dialog->stopAllActions();
    dialog->setScale(1.0f);
}

void SupportScene::postMessageCallback(eng::Ref*) {
    login_.run(1, [this] { openPostDialog(true); });
}

void SupportScene::postMessageDlgCallback(eng::Ref*) {
    if (!messageBox || messageBox->getText().empty()) return;
    const std::string text = messageBox->getText();
    createMessage(gameData::supportID, gameData::getData()->pid, 1, 0, text);
    // Tells the forum list at once, without waiting for the service. The outcome of the request
    // itself comes later, through handleMessagePost, into the dialog's status line.
    eng::NotificationCenter::shared().post(notificationNames::kForumMessagePosted,
                                           eng::makeString(text));
}

void SupportScene::closeDlgCallback(eng::Ref*) {
    // The opener is released and ScreenView returns to 0 here, so the next create() builds the
    // tabbed screen again.
    if (parent) {
        parent->setDialogOpen(false);
        ScreenView = 0;
    }
    // Only this one name is stopped, since getPostMessageLayer observes no other.
    observers.stop(notificationNames::kHttpResponse);
    if (parent)
        parent->removeDialogZoomed(this);
    else
        removeDialogZoomed(this);
}

// ---- notifications --------------------------------------------------------------------------

void SupportScene::forumMessagePosted(eng::Ref* object) {
    // An object that is not a string gives a row with empty text. The new row goes on top under
    // the player's own name and lasts until handleMessages replaces the array with a page from the
    // service.
    auto* text = dynamic_cast<eng::String*>(object);
    if (!messages) messages = eng::make<eng::Array>();
    messages->insert(
        0, supportmessage::create(text ? text->str() : std::string(), gameData::getData()->name));
    if (messageTable) messageTable->reloadData();
}

void SupportScene::showStatusOn(eng::Label* label, const std::string& text, eng::Color3B color) {
    // Handlers pass their label without checking it. A screen that never built that line, such as
    // the post dialog with no list status, simply shows nothing.
    if (!label) return;
    label->setColor(color);
    label->setString(text);
    // The backing is measured from the label, so this has to come after the new text is set.
    if (label == listStatus.get()) fitStatusBacking();
}

// The backing spans the status text with a margin; no text, no backing.
void SupportScene::fitStatusBacking() {
    if (!statusBacking || !listStatus) return;
    constexpr float kPad = 10;
    // A text of 200 by 30 gets a backing of 220 by 50 placed at (-10, -10) in the label's own
    // coordinates, which leaves a margin of 10 on every side.
    const eng::Size text = listStatus->getContentSize();
    statusBacking->setVisible(!listStatus->getString().empty());
    statusBacking->setContentSize({text.width + 2 * kPad, text.height + 2 * kPad});
    statusBacking->setPosition(-kPad, -kPad);
}

// The replies this screen handles, by command.
const replyHandler<SupportScene> SupportScene::kReplies[] = {
    {&webcalls::kDevKey, &SupportScene::handleDevKey},
    {&webcalls::kMessages, &SupportScene::handleMessages},
    {&webcalls::kMessagePost, &SupportScene::handleMessagePost},
    {&webcalls::kLogin, &SupportScene::handleLogin},
};

void SupportScene::requestResponse(eng::Ref* envelope) {
    // The reference below points into this object, which has to stay in scope until the handler
    // returns.
    const auto reply = webReply::read(envelope);
    const webReply& r = *reply;
    // Replies may hold account fields: only the command and the size go to the log.
    eng::log("response: %s, %zu bytes", r.command.c_str(), r.data.size());
    // A handler may change the scene graph. This extra reference keeps the screen alive until the
    // function ends, even if its last other owner lets go meanwhile.
    eng::RefPtr<SupportScene> keep(this);
    // The order matters: an empty reply and an ended session are dealt with here, so the handlers
    // see neither. A command without a row in kReplies is ignored.
    if (r.empty()) {
        showStatusOn(listStatus ? listStatus.get() : postStatus.get(), "Error! unable to connect",
                     eng::Color3B::red());
        return;
    }
    if (r.sessionEnded()) {
        // The service no longer takes the player's session: logged out, and said so.
        LoginDialog::forgetPlayer();
        showStatusOn(postStatus ? postStatus.get() : listStatus.get(), LoginDialog::kLogInAgain,
                     eng::Color3B::red());
        return;
    }
    if (const auto* row = handlerOf(kReplies, r)) (this->*row->handle)(r);
}

void SupportScene::handleDevKey(const webReply& r) {
    if (!onlineClient::storeDeviceKey(r))
        showStatusOn(listStatus.get(), "Error in registering app", eng::Color3B::red());
}

void SupportScene::handleMessages(const webReply& r) {
    if (!r.succeeded()) {
        showStatusOn(listStatus.get(), "Error! while retrieving profile", eng::Color3B::red());
    } else {
        const rapidjson::Value* list = JsonReader::member(r.body->root(), "itemlist");
        // A missing list or one that is not an array counts as zero rows, which also guards the
        // GetArray call below.
        const std::size_t n = list && list->IsArray() ? list->Size() : 0;
        if (n > 0) {
            messages = eng::make<eng::Array>();
            if (nextButton) nextButton->setEnabled(true);
            for (const auto& item : list->GetArray()) {
                auto m = supportmessage::create(JsonReader::readString(item, "msg"),
                                                JsonReader::readString(item, "name"));
                m->pid = JsonReader::readString(item, "pid");
                m->thid = JsonReader::readInt(item, "thid", 0);
                m->id = JsonReader::readInt(item, "id", 0);
                messages->add(m);
            }
        } else if (nextButton) {
            // An empty page means the end of the list: the rows already shown stay, and only the
            // way forward is closed. The next reply with rows opens it again.
            nextButton->setEnabled(false);
        }
        if (messageTable) messageTable->reloadData();
        // The empty text also hides the backing, through fitStatusBacking, and uncovers the rows.
        if (listStatus) showStatusOn(listStatus.get(), "", listStatus->getColor());
    }
}

void SupportScene::handleMessagePost(const webReply& r) {
    if (r.succeeded())
        showStatusOn(postStatus.get(), "Message posted successfully", kGreen);
    else
        showStatusOn(postStatus.get(), "Error! while postin message!", eng::Color3B::red());
}

void SupportScene::handleLogin(const webReply& r) {
    gameData* data = gameData::getData();
    // The login dialog stands over the status line: a failure is said in the dialog too.
    LoginDialog* dialog =
        loginDialog && loginDialog->getParent() == this ? loginDialog.get() : nullptr;
    // A failed request and a refused login differ: the first clears the stored user name and
    // writes to the status line as well, the second leaves the name alone and speaks only in the
    // dialog.
    if (!r.succeeded()) {
        data->uid.clear();
        showStatusOn(postStatus.get(), "Error! while authentication",
                     postStatus ? postStatus->getColor() : eng::Color3B::red());
        if (dialog) dialog->updaeLoginError(eng::makeString("Error! while authentication").get());
        return;
    }
    if (r.text("valid") != "yes") {
        if (dialog)
            dialog->updaeLoginError(eng::makeString("User name or Password incorrect!").get());
        return;
    }
    // The player id has to be stored before the pending action runs, because createMessage is
    // given the id from the game data.
    data->pid = r.text("pid");
    // The typed name is read while the dialog still exists; it is removed just below. Without a
    // user box the stored name is kept.
    if (loginDialog) data->uid = loginDialog->userBox ? loginDialog->userBox->getText() : data->uid;
    data->save();
    if (loginDialog) {
        // The login dialog is taken down and the screen marked free before the pending action,
        // which may open the post dialog in its place.
        loginDialog->removeFromParent();
        loginDialog.reset();
        setDialogOpen(false);
    }
    if (pendingAction == 2) {
        sendFeedback();
    } else if (pendingAction == 1) {
        openPostDialog(false);
    }
}

// ---- table view -----------------------------------------------------------------------------

eng::Size SupportScene::tableCellSizeForIndex(eng::TableView*, std::size_t) {
    return {kRowW, kRowH};
}

std::size_t SupportScene::numberOfCellsInTableView(eng::TableView*) {
    // Before the forum layer is built there may be no array, and the table then has no rows.
    return messages ? messages->count() : 0;
}

// The author and the text are shown as plain label text, never read as markup.
eng::RefPtr<eng::TableViewCell> SupportScene::tableCellAtIndex(eng::TableView*, std::size_t idx) {
    auto cell = eng::TableViewCell::create();
    supportmessage* m =
        messages && idx < messages->count() ? messages->get<supportmessage>(idx) : nullptr;
    // An index beyond the array yields a blank cell, not a null one.
    if (!m) return cell;
    auto stripe = eng::Scale9Sprite::create(pic(idx % 2 ? "liststripe1.png" : "liststripe2.png"));
    stripe->setPreferredSize({kRowW, kRowH});
    stripe->setAnchorPoint({0, 0});
    cell->addChild(stripe, 0);
    const float size = onlineUi::textSize(0.7f);
    // Labels are placed by their centre, hence the half width: the author's column from 10 to 180
    // is centred at 95, the message's from 190 to 760 at 475. The growing order keeps them above
    // the stripe, with 2 for the first label and 3 for the second.
    auto text = [&](const std::string& s, float x, float w, eng::Color3B color) {
        auto label = eng::Label::create(s, onlineUi::kFont, size, eng::Size(w, kRowH),
                                        eng::TextHAlignment::Left, eng::TextVAlignment::Center);
        label->setColor(color);
        label->setPosition(x + w / 2, kRowH / 2);
        cell->addChild(label, static_cast<int>(cell->getChildrenCount()) + 1);
    };
    // The author's column ends where the message's begins: a long name wraps in it instead of
    // running into the message.
    text(eng::format("%s >", m->name.c_str()), 10, 170, onlineUi::kBlue);
    // The message is an argument and not the format itself, so a percent sign typed by a player is
    // printed as it stands.
    text(eng::format("%s", m->msg.c_str()), 190, 570, eng::Color3B::black());
    return cell;
}

void SupportScene::tableCellTouched(eng::TableView*, eng::TableViewCell*) {}

void SupportScene::editBoxTextChanged(eng::EditBox*, const std::string&) {}
