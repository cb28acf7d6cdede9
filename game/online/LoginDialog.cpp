/*
 * Account forms that share one class: login, signup, password recovery and profile editing, each
 * built by its own layer method on a freshly created dialog. A button's tag becomes dialogMode,
 * which picks the request to send. Requests return nothing directly. The reply arrives later as an
 * HTTP notification, which requestResponse looks up in kReplies and hands to a handler. A dialog
 * sees replies just between startListening and stopListening, so listening has to begin before a
 * reply is due. The login form opens the other forms on its own parent and hides its edit boxes
 * while they are up.
 */
#include "game/online/LoginDialog.h"

#include "engine/Log.h"
#include "engine/Notification.h"
#include "engine/Utf8.h"
#include "game/core/gameConfig.h"
#include "game/core/gameData.h"
#include "game/formats/webRequest.h"
#include "game/host/javaInvoke.h"
#include "game/names/notificationNames.h"
#include "game/online/LeaderboardScene.h"
#include "game/online/onlineUi.h"
#include "game/ui/screenMaker.h"

using onlineUi::kGreen;

namespace {

// Size of the form panel in layout units. The small dialogs are exactly this big, while the login
// form centres the same panel on an 800 by 1280 area.
constexpr float kFormW = 574, kFormH = 720;
constexpr float kBoxW = 375, kBoxH = 55;
// New passwords are refused by the service below this length; the forms say so before sending.
constexpr std::size_t kMinPassword = 8;
constexpr const char* kShortPassword = "Password must have at least 8 characters";

// Decodes before measuring, so the limit counts characters and not UTF-8 bytes: "éééé" takes 8
// bytes but counts as 4 and is refused.
bool longEnough(const std::string& password) {
    return eng::decodeUtf8(password).size() >= kMinPassword;
}

std::string pic(const char* name) {
    return std::string(LoginDialog::pref) + name;
}

void post(const char* name, const char* text) {
    eng::NotificationCenter::shared().post(name, eng::makeString(text));
}

// The forms have different sets of boxes, so a box that was not built reads as empty text.
// loginCallback relies on this when it reads the password on the recovery form, which has no
// password box.
std::string textOf(const eng::RefPtr<eng::EditBox>& box) {
    return box ? box->getText() : std::string();
}

}  // namespace

// These two observations last as long as the dialog. The one for HTTP replies is separate, and
// startListening and stopListening switch it on and off.
LoginDialog::LoginDialog() {
    observers.observe(notificationNames::kUpdateLoginError,
                      [this](eng::Ref* o) { updaeLoginError(o); });
    observers.observe(notificationNames::kEnableDisableControls,
                      [this](eng::Ref* o) { enableDisable(o); });
}

// The observer scope of the base ends every observation, "httpresponse" included.
LoginDialog::~LoginDialog() = default;

// Gives a dialog without a form. The caller must then call one of the layer methods, as
// signupCallback and forgotPwdCallback do, before opening it.
eng::RefPtr<LoginDialog> LoginDialog::create() {
    return screenMaker::create<LoginDialog>();
}

bool LoginDialog::init() {
    if (!initBase()) return false;
    listening = false;
    return true;
}

const std::string& LoginDialog::modulus() {
    return gameConfig::current().cipherModulus;
}

const std::string& LoginDialog::delement() {
    return gameConfig::current().cipherExponent;
}

std::string LoginDialog::encipher(const std::string& text) {
    return javaInvoke::Encrypt(text, modulus(), delement());
}

std::string LoginDialog::decipher(const std::string& text) {
    return javaInvoke::Decrypt(text, modulus(), delement());
}

// An empty pid means that no player is logged in, so there is nothing to clear or save in that
// case. The uid stays in the game data; only the pid is dropped.
void LoginDialog::forgetPlayer() {
    gameData* data = gameData::getData();
    if (data->pid.empty()) return;
    data->pid.clear();
    data->save();
}

// Clears the stored player as well as ending the session. requestResponse calls forgetPlayer alone
// when the service reports that the session is already over.
void LoginDialog::logout() {
    forgetPlayer();
    javaInvoke::endSession();
}

// ---- building ---------------------------------------------------------------------------

void LoginDialog::addSmallFrame(const std::string& explanation, float factor) {
    // Sizes the dialog to the panel itself, so the small forms use coordinates from the panel's
    // corner with no offset, unlike getLoginLayer.
    initBase(kFormW, kFormH);
    addGraphics(0, 0, pic("loginbg.png"));
    auto logo = addGraphics(107, 20, pic("leaderlogo.png"));
    logo->setScale(0.7f);
    onlineUi::addText(*this, 37, 120, 500, 90, explanation, onlineUi::textSize(factor),
                      eng::Color3B::black());
}

namespace {
onlineUi::ButtonPictures labelButton() {
    return {pic("button4.png"), pic("buttonfocus4.png"), pic("buttonfocus4.png")};
}
onlineUi::ButtonPictures labelButton1() {
    return {pic("button3.png"), pic("button1.png"), pic("button1.png")};
}
}  // namespace

// With listen false, the Login button sends its request without starting to observe replies here.
// Modify Profile starts observing by itself whatever this flag says.
bool LoginDialog::getLoginLayer(bool listen) {
    initBase(800, 1280);
    addGraphics(0, 0, pic("pause.png"));
    // These offsets centre the panel: (800 - 574) / 2 = 113 and (1280 - 720) / 2 = 280. If either
    // the panel or the dialog changes size, they must be worked out again.
    const float ox = 113, oy = 280;  // the form's corner on the full-screen dialog
    addGraphics(ox, oy, pic("loginbg.png"));
    auto logo = addGraphics(ox + 107, oy + 20, pic("leaderlogo.png"));
    logo->setScale(0.7f);
    onlineUi::addText(*this, ox + 37, oy + 120, 500, 90,
                      "Enter Orvane User Name and Password. If you do not have, signup to get it",
                      onlineUi::textSize(0.5f), eng::Color3B::black());
    const float size = onlineUi::textSize(0.5f);
    userBox = onlineUi::addEditBox(
        *this, {ox + 100, oy + 230, kBoxW, kBoxH, pic("editbox1.png"), "Enter User Name", size, 10},
        this);
    passwordBox = onlineUi::addEditBox(
        *this,
        {ox + 100, oy + 305, kBoxW, kBoxH, pic("editbox1.png"), "Enter Password", size, 10, true},
        this);
    messageLabel =
        onlineUi::addText(*this, ox + 37, oy + 370, 500, 50, "", size, eng::Color3B::red());
    const float bsize = onlineUi::textSize(0.5f);
    auto login = onlineUi::addCaptionButton(*this, ox + 60, oy + 430, labelButton(), "Login", bsize,
                                            [this](eng::Ref* b) { loginCallback(b); });
    // The tag is what loginCallback switches on, so it must stay equal to the case for this form:
    // 1 for login, 2 for recovery, 3 for signup and 5 for a profile change.
    login->setTag(1);
    onlineUi::addCaptionButton(*this, ox + 294, oy + 430, labelButton(), "Close", bsize,
                               [this](eng::Ref* b) { closeCallback(b); });
    onlineUi::addCaptionButton(*this, ox + 60, oy + 510, labelButton(), "Modify Profile", bsize,
                               [this](eng::Ref* b) { editprofileCallback(b); });
    onlineUi::addCaptionButton(*this, ox + 294, oy + 510, labelButton(), "Signup", bsize,
                               [this](eng::Ref* b) { signupCallback(b); });
    // Centred under the two columns above: (60 + 294) / 2 = 177.
    onlineUi::addCaptionButton(*this, ox + 177, oy + 590, labelButton(), "Forgot Password", bsize,
                               [this](eng::Ref* b) { forgotPwdCallback(b); });
    listenOnSubmit = listen;
    listening = false;
    dialogMode = 1;
    // The boxes that enableDisable shows and hides. The other layer methods leave this list alone,
    // so their boxes stay visible when a notification hides those of the login form.
    controls = {userBox, passwordBox};
    return true;
}

bool LoginDialog::getSignupLayer() {
    addSmallFrame("Orvane Account, You can use this account in other Orvane Games also", 0.4f);
    const float size = onlineUi::textSize(0.7f);
    const std::string box = pic("editbox1.png");
    nameBox = onlineUi::addEditBox(
        *this, {100, 220, kBoxW, kBoxH, box, "Enter Display Name", size, 20}, this);
    userBox = onlineUi::addEditBox(
        *this, {100, 290, kBoxW, kBoxH, box, "Enter User Name", size, 10}, this);
    passwordBox = onlineUi::addEditBox(
        *this, {100, 360, kBoxW, kBoxH, box, "Enter Password", size, 10, true}, this);
    emailBox =
        onlineUi::addEditBox(*this, {100, 430, kBoxW, kBoxH, box, "Enter Emailid", size, 64}, this);
    messageLabel = onlineUi::addText(*this, 37, 500, 500, 60, "", onlineUi::textSize(0.4f),
                                     eng::Color3B::red());
    const float bsize = onlineUi::textSize(0.5f);
    auto submit = onlineUi::addCaptionButton(*this, 50, 590, labelButton(), "New Account", bsize,
                                             [this](eng::Ref* b) { loginCallback(b); });
    submit->setTag(3);
    onlineUi::addCaptionButton(*this, 304, 590, labelButton(), "Close", bsize,
                               [this](eng::Ref* b) { closeCallback(b); });
    dialogMode = 3;
    // Observes from the moment the form is built, and handleAccount does not stop it, so a second
    // attempt after an error is still answered.
    startListening();
    return true;
}

bool LoginDialog::getForgotPasswordLayer() {
    addSmallFrame("Enter registered email address. Password will be send to email address", 0.4f);
    // The address goes into userBox, which lets loginCallback read it the same way as a user name.
    userBox = onlineUi::addEditBox(*this,
                                   {100, 290, kBoxW, kBoxH, pic("editbox1.png"), "Enter emailid",
                                    onlineUi::textSize(0.4f), 64},
                                   this);
    messageLabel = onlineUi::addText(*this, 37, 400, 500, 60, "", onlineUi::textSize(0.4f),
                                     eng::Color3B::red());
    const float bsize = onlineUi::textSize(0.5f);
    auto submit = onlineUi::addCaptionButton(*this, 50, 590, labelButton(), "Recover Password",
                                             bsize, [this](eng::Ref* b) { loginCallback(b); });
    submit->setTag(2);
    onlineUi::addCaptionButton(*this, 304, 590, labelButton(), "Close", bsize,
                               [this](eng::Ref* b) { closeCallback(b); });
    dialogMode = 2;
    listenOnSubmit = true;
    return true;
}

bool LoginDialog::getEditProfileLayer(const std::string& pid) {
    addSmallFrame("Modify Orvane Account info", 0.4f);
    const float size = onlineUi::textSize(0.4f);
    const std::string box = pic("editbox1.png");
    nameBox = onlineUi::addEditBox(
        *this, {100, 200, kBoxW, kBoxH, box, "Enter Display Name", size, 20}, this);
    cityBox = onlineUi::addEditBox(
        *this, {100, 265, kBoxW, kBoxH, box, "Enter City name", size, 16}, this);
    countryBox = onlineUi::addEditBox(
        *this, {100, 330, kBoxW, kBoxH, box, "Enter Country Name", size, 16}, this);
    passwordBox = onlineUi::addEditBox(
        *this, {100, 395, kBoxW, kBoxH, box, "Enter Password", size, 10, true}, this);
    emailBox =
        onlineUi::addEditBox(*this, {100, 460, kBoxW, kBoxH, box, "Enter Emailid", size, 64}, this);
    messageLabel = onlineUi::addText(*this, 37, 525, 500, 50, "", size, eng::Color3B::red());
    const float bsize = onlineUi::textSize(0.5f);
    auto modify = onlineUi::addCaptionButton(*this, 80, 600, labelButton1(), "Modify", bsize,
                                             [this](eng::Ref* b) { loginCallback(b); });
    modify->setTag(5);
    modify->setScale(0.7f);
    auto close = onlineUi::addCaptionButton(*this, 330, 600, labelButton1(), "Close", bsize,
                                            [this](eng::Ref* b) { closeCallback(b); });
    close->setScale(0.7f);
    // Kept for the later update request, since the form itself has no field that shows the pid.
    profilePid = pid;
    dialogMode = 5;
    // handleProfile stops listening once the profile has arrived. This flag makes loginCallback
    // start again when Modify is pressed, without which the answer to the update would go unseen.
    listenOnSubmit = true;
    // Must come before getProfile, so that the reply that fills the boxes finds this dialog
    // observing.
    startListening();
    getProfile(pid);
    return true;
}

// ---- listening ------------------------------------------------------------------------------

void LoginDialog::startListening() {
    listening = true;
    observers.observe(notificationNames::kHttpResponse,
                      [this](eng::Ref* o) { requestResponse(o); });
}

void LoginDialog::stopListening() {
    listening = false;
    observers.stop(notificationNames::kHttpResponse);
}

void LoginDialog::showMessage(const std::string& text, eng::Color3B color) {
    if (!messageLabel) return;
    messageLabel->setColor(color);
    messageLabel->setString(text);
}

void LoginDialog::showMessage(const std::string& text) {
    // Leaves the label in whatever colour the last coloured message gave it.
    if (messageLabel) messageLabel->setString(text);
}

// A floating message like showMessageBubble's, in the colour of the outcome, on a pale backing
// so that it reads over the edit boxes it rises across. A new outcome replaces the last one.
void LoginDialog::bubble(float x, float y, const std::string& text, float size,
                         eng::Color3B color) {
    if (lastBubble) lastBubble->removeFromParent();
    // The label spans the dialog's width less 20 on each side, and is 2.6 times the font size
    // high, which leaves room for a message that wraps onto a second line.
    const float w = static_cast<float>(areaWidth) - 40, h = size * 1.1f * 2.6f;
    constexpr float kPad = 8;
    auto backing = eng::LayerColor::create({255, 255, 255, 235});
    backing->setName("messageBacking");
    backing->setContentSize({w + 2 * kPad, h + 2 * kPad});
    // The given point is the bubble's centre, while the layer is placed by its lower left corner.
    // Layout y grows downwards, so half the height is added. On a 574 wide dialog with x = 287, w
    // is 534 and the left edge falls at 287 - 267 - 8 = 12.
    backing->setPosition(pointToEngine(x - w / 2 - kPad, y + h / 2 + kPad));
    auto label = eng::Label::create(text, fontName, size * 1.1f, eng::Size(w, h),
                                    eng::TextHAlignment::Center, eng::TextVAlignment::Center);
    label->setColor(color);
    label->setPosition(w / 2 + kPad, h / 2 + kPad);
    backing->addChild(label, 1);
    place(backing, nullptr);
    floatAway(backing, 100 + 50, 3.0f);
    lastBubble = backing;
}

void LoginDialog::setParentQuiet(bool quiet) {
    if (onParentQuiet) onParentQuiet(quiet);
}

// The new dialog becomes a sibling of this one under the same parent, not its child. It takes over
// the quiet hook first, so that it can signal the same parent. Without a parent nothing is opened.
void LoginDialog::openOverParent(const eng::RefPtr<LoginDialog>& dialog) {
    if (!parent || !dialog) return;
    dialog->onParentQuiet = onParentQuiet;
    parent->openDialog(dialog.get());
}

// ---- buttons --------------------------------------------------------------------------------

void LoginDialog::loginCallback(eng::Ref* button) {
    showMessage("");
    if (listenOnSubmit) startListening();
    auto* node = dynamic_cast<eng::Node*>(button);
    // Takes the mode from the pressed button, which also overwrites a 4 left by Modify Profile. A
    // sender that is not a node gives 0, which falls through to the default case and sends
    // nothing.
    dialogMode = node ? node->getTag() : 0;
    const std::string user = textOf(userBox), password = textOf(passwordBox);
    switch (dialogMode) {
        case 1:
            if (!user.empty() && !password.empty())
                isValid(user, password);
            else
                showMessage("Enter valid username and password");
            break;
        // On the recovery form, user holds the text typed as the email address.
        case 2:
            if (!user.empty())
                recoverPwd(user);
            else
                showMessage("Enter valid emailid");
            break;
        case 3:
            if (user.empty() || password.empty())
                showMessage("Enter valid username and password");
            else if (!longEnough(password))
                showMessage(kShortPassword, eng::Color3B::red());
            else
                createAccount(textOf(nameBox), user, textOf(emailBox), password, 1);
            break;
        case 5:
            // A password kept from before the rule still goes back unchanged; a new one must
            // meet it.
            if (password != profilePassword && !longEnough(password)) {
                showMessage(kShortPassword, eng::Color3B::red());
                break;
            }
            // Marks the update as sent. Pressing Modify again sets 5 from the tag, so the form can
            // be submitted repeatedly. Neither 5 nor 6 makes closeCallback post
            // kEnableDisableLead.
            dialogMode = 6;
            updateProfile(profilePid, textOf(nameBox), textOf(emailBox), password, textOf(cityBox),
                          textOf(countryBox));
            break;
        default:
            break;
    }
}

void LoginDialog::editprofileCallback(eng::Ref*) {
    const std::string user = textOf(userBox), password = textOf(passwordBox);
    if (user.empty() || password.empty()) {
        showMessage("Enter valid username and password", eng::Color3B::red());
        return;
    }
    showMessage("");
    startListening();
    // Sends the same login request as the Login button. Mode 4 is what tells handleLogin to open
    // the profile form rather than store the player and close.
    dialogMode = 4;
    // Raised before the check goes out and lowered in handleLogin once the name and password are
    // accepted.
    setParentQuiet(true);
    isValid(user, password);
}

void LoginDialog::signupCallback(eng::Ref*) {
    // The login form stays in place beneath the new dialog. Both would otherwise observe the same
    // replies, and each would handle the signup answer.
    if (listening) stopListening();
    // Hides the login form's edit boxes while the new form covers them. Closing that form posts
    // "1", which brings them back.
    post(notificationNames::kEnableDisableControls, "0");
    auto dialog = create();
    if (!dialog) return;
    dialog->getSignupLayer();
    openOverParent(dialog);
}

void LoginDialog::forgotPwdCallback(eng::Ref*) {
    if (listening) stopListening();
    post(notificationNames::kEnableDisableControls, "0");
    auto dialog = create();
    if (!dialog) return;
    dialog->getForgotPasswordLayer();
    openOverParent(dialog);
}

void LoginDialog::closeCallback(eng::Ref*) {
    eng::RefPtr<LoginDialog> keep(this);  // the posts below may reach this dialog's parent
    // Modes 1 and 4 occur on the login form alone: 1 from building it or pressing Login, 4 from
    // Modify Profile. Closing a signup, recovery or profile form therefore skips this notification
    // and returns the player to the login form.
    if (dialogMode == 1 || dialogMode == 4) post(notificationNames::kEnableDisableLead, "1");
    post(notificationNames::kEnableDisableControls, "1");
    if (listening) stopListening();
    if (parent) parent->setDialogOpen(false);
    removeFromParent();
}

// ---- requests -----------------------------------------------------------------------------

void LoginDialog::isValid(const std::string& uid, const std::string& pwd) {
    webRequest body(webcalls::kLogin);
    body.add("uid", encipher(uid));
    body.add("pass", encipher(pwd));
    body.send();
}

void LoginDialog::recoverPwd(const std::string& email) {
    webRequest body(webcalls::kPwdReset);
    body.add("email", encipher(email));
    body.send();
}

void LoginDialog::createAccount(const std::string& name, const std::string& uid,
                                const std::string& email, const std::string& pwd, int type) {
    webRequest body(webcalls::kAccount);
    body.add("name", encipher(name));
    body.add("email", encipher(email));
    body.add("uid", encipher(uid));
    body.add("pass", encipher(pwd));
    body.addInt("type", type);
    body.send();
}

void LoginDialog::getProfile(const std::string& pid) {
    webRequest body(webcalls::kProfile);
    body.add("pid", pid);
    body.send();
}

void LoginDialog::updateProfile(const std::string& pid, const std::string& name,
                                const std::string& email, const std::string& pwd,
                                const std::string& city, const std::string& country) {
    // Name, email and password go enciphered, while pid, city and country go as they are.
    // handleProfile expects the same split when it reads a profile back, so a field has to change
    // in both places.
    webRequest body(webcalls::kUpdateProfile);
    body.add("name", encipher(name));
    body.add("email", encipher(email));
    body.add("pid", pid);
    body.add("pass", encipher(pwd));
    body.add("city", city);
    body.add("cont", country);
    body.send();
}

// ---- replies --------------------------------------------------------------------------------

// The replies the account dialogs handle, by command; the profile calls need the player's
// session.
const replyHandler<LoginDialog> LoginDialog::kReplies[] = {
    {&webcalls::kLogin, &LoginDialog::handleLogin},
    {&webcalls::kPwdReset, &LoginDialog::handlePwdReset},
    {&webcalls::kAccount, &LoginDialog::handleAccount},
    {&webcalls::kProfile, &LoginDialog::handleProfile, true},
    {&webcalls::kUpdateProfile, &LoginDialog::handleUpdateProfile, true},
};

// The notification carries replies to all commands that are observed through it, so a reply
// without a row in kReplies is ignored. The session check comes before the handler, which means
// the two profile handlers do not run for an ended session.
void LoginDialog::requestResponse(eng::Ref* envelope) {
    const auto reply = webReply::read(envelope);
    const webReply& r = *reply;
    if (r.empty()) return;
    eng::RefPtr<LoginDialog> keep(this);  // a reply may close this dialog
    const auto* row = handlerOf(kReplies, r);
    if (!row) return;
    if (row->needsSession && r.sessionEnded()) {
        // The session is older than the service allows for this, or over: log in again.
        if (row->call == &webcalls::kProfile && listening) stopListening();
        forgetPlayer();
        showMessage(kLogInAgain, eng::Color3B::red());
        return;
    }
    (this->*row->handle)(r);
}

void LoginDialog::handlePwdReset(const webReply& r) {
    if (r.succeeded())
        showMessage("Password has been send to the registered email id", kGreen);
    else
        showMessage("Error! while retrieving password, please check that email id is correct",
                    eng::Color3B::red());
}

void LoginDialog::handleAccount(const webReply& r) {
    const float size = onlineUi::textSize(1.0f);
    // The middle of the dialog in layout units, which is what bubble expects as its centre.
    const float cx = static_cast<float>(areaWidth) / 2, cy = static_cast<float>(areaHeight) / 2;
    if (r.succeeded()) {
        showMessage("Account created successfully!", kGreen);
        bubble(cx, cy, "Account created successfully!", size, kGreen);
    } else {
        const std::string text = eng::format("Error - %s", r.error.c_str());
        showMessage(text, eng::Color3B::red());
        bubble(cx, cy, text, size, eng::Color3B::red());
    }
}

void LoginDialog::handleUpdateProfile(const webReply& r) {
    if (r.succeeded())
        showMessage("Updated successfully!", kGreen);
    else
        showMessage("Error - updating profile", eng::Color3B::red());
}

// Tells three outcomes apart: the request failed, it succeeded but the name or password is wrong,
// or the player is confirmed. Only the last goes on, either storing the player in mode 1 or
// opening the profile form.
void LoginDialog::handleLogin(const webReply& r) {
    if (!r.succeeded()) {
        // A refusal the service explains (a banned account, too many failed logins) is shown
        // with its reason: retrying later would not help a banned player.
        if (const std::string reason = r.serviceReason(); !reason.empty())
            showMessage(eng::format("Error - %s", reason.c_str()), eng::Color3B::red());
        else
            showMessage("Error! while aurhentication, please re-try after some time",
                        eng::Color3B::red());
        return;
    }
    if (r.text("valid") != "yes") {
        showMessage("User name or Password incorrect!", eng::Color3B::red());
        return;
    }
    profilePid = r.text("pid");
    eng::log("mode: %d", dialogMode);
    if (dialogMode == 1) {
        gameData* data = gameData::getData();
        data->uid = textOf(userBox);
        // Blanks any stored password, so a login keeps just the uid and pid in the game data.
        data->pwd.clear();
        data->pid = profilePid;
        // Saved before kUserLoggedIn is posted, so whoever reacts to it already finds the new pid
        // in the game data.
        data->save();
        showMessage("User Verified Successfully!", kGreen);
        post(notificationNames::kUserLoggedIn, "1");
        eng::log("closeCallback called");
        closeCallback(nullptr);
        return;
    }
    // The login form has to stop before the profile form sends its request. It handles the profile
    // command too, and would otherwise put the profile's password into its own password box.
    if (listening) stopListening();
    setParentQuiet(false);
    post(notificationNames::kEnableDisableControls, "0");
    auto dialog = create();
    if (!dialog) return;
    dialog->getEditProfileLayer(profilePid);
    openOverParent(dialog);
}

void LoginDialog::handleProfile(const webReply& r) {
    // One reply is all that is awaited here, so listening ends whether or not it succeeded.
    // Pressing Modify starts it again.
    if (listening) stopListening();
    if (!r.succeeded()) {
        showMessage("Error! while retrieving info", eng::Color3B::red());
        return;
    }
    auto fill = [](const eng::RefPtr<eng::EditBox>& box, const std::string& text) {
        if (box) box->setText(text);
    };
    fill(nameBox, decipher(r.text("name")));
    fill(cityBox, r.text("city"));
    fill(countryBox, r.text("cont"));
    fill(emailBox, decipher(r.text("email")));
    // Remembered so that loginCallback can tell an untouched password from a new one. If "abc123"
    // comes back and is left alone, it is sent again despite its 6 characters; changed to
    // "abc124", it is refused as too short.
    profilePassword = decipher(r.text("pass"));
    fill(passwordBox, profilePassword);
    showMessage("", kGreen);
}

void LoginDialog::enableDisable(eng::Ref* object) {
    auto* text = dynamic_cast<eng::String*>(object);
    // Only the text "0" hides the boxes. Any other text, a null object or one that is not a string
    // shows them.
    const bool show = !(text && text->str() == "0");
    for (const auto& node : controls)
        if (node) node->setVisible(show);
}

void LoginDialog::updaeLoginError(eng::Ref* object) {
    auto* text = dynamic_cast<eng::String*>(object);
    // An object that is not a string clears the message, which otherwise keeps the label's current
    // colour.
    showMessage(text ? text->str() : std::string());
}

// Typing needs no reaction, because the button callbacks read the boxes through textOf when they
// are pressed.
void LoginDialog::editBoxTextChanged(eng::EditBox*, const std::string&) {}
