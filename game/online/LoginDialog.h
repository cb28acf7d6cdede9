// The account dialogs of the game's web service: the login, signup, password-recovery and
// edit-profile forms. The opener owns the dialog through the scene graph (it is the opener's
// child); the dialog keeps a plain pointer to the opener (its dialog parent) and never outlives
// it. Account fields travel enciphered through the host's cipher under the configured key pair.
#pragma once

#include <string>
#include <vector>

#include "engine/Label.h"
#include "engine/Widgets.h"
#include "game/formats/webReply.h"
#include "game/ui/GraphicsBase.h"

class LoginDialog : public GraphicsBase, public eng::EditBoxDelegate {
  public:
    LoginDialog();
    ~LoginDialog() override;
    const char* typeName() const override { return "LoginDialog"; }

    // A new dialog, initialised; the caller builds one form on it and opens it.
    static eng::RefPtr<LoginDialog> create();
    bool init() override;

    // ---- forms (one per dialog) ------------------------------------------------------------
    bool getLoginLayer(bool listenOnSubmit);
    bool getSignupLayer();
    bool getForgotPasswordLayer();
    bool getEditProfileLayer(const std::string& pid);

    // ---- buttons ---------------------------------------------------------------------------
    // Every submit button; its tag (1 login, 2 recovery, 3 signup, 5 edit) picks the request.
    void loginCallback(eng::Ref* button);
    void closeCallback(eng::Ref* sender);
    void editprofileCallback(eng::Ref* sender);
    void signupCallback(eng::Ref* sender);
    void forgotPwdCallback(eng::Ref* sender);

    // ---- requests ----------------------------------------------------------------------------
    static void isValid(const std::string& uid, const std::string& pwd);
    static void recoverPwd(const std::string& email);
    static void createAccount(const std::string& name, const std::string& uid,
                              const std::string& email, const std::string& pwd, int type);
    static void getProfile(const std::string& pid);
    static void updateProfile(const std::string& pid, const std::string& name,
                              const std::string& email, const std::string& pwd,
                              const std::string& city, const std::string& country);

    // ---- notifications -------------------------------------------------------------------
    void requestResponse(eng::Ref* envelope);
    void enableDisable(eng::Ref* text);    // "enableDisableControls"
    void updaeLoginError(eng::Ref* text);  // "updateloginerror"

    // Edit boxes keep their own text; nothing else happens on their events.
    void editBoxTextChanged(eng::EditBox* box, const std::string& text) override;

    // The field cipher's key pair, from the game's configuration.
    static const std::string& modulus();
    static const std::string& delement();
    static std::string encipher(const std::string& text);
    static std::string decipher(const std::string& text);

    static constexpr const char* pref = "leaderboard/";
    static constexpr const char* kLogInAgain = "Please log in again";

    // The player is logged out here: the player id goes, the user name stays.
    static void forgetPlayer();
    // Logs out on the service too (the host ends the session there and forgets its token).
    static void logout();

    // 1 login, 2 recovery, 3 signup, 4 verifying before an edit, 5 edit, 6 update sent.
    int dialogMode = 0;
    bool listening = false;
    bool listenOnSubmit = false;
    std::string profilePid;
    // The password the profile reply filled in (a new one must be 8 characters or more).
    std::string profilePassword;

    // Widgets (tests and openers look at them); absent boxes stay null.
    eng::RefPtr<eng::Label> messageLabel;
    eng::RefPtr<eng::EditBox> userBox, passwordBox, emailBox, nameBox, cityBox, countryBox;
    std::vector<eng::RefPtr<eng::Node>> controls;
    // The account outcome floating over the form (its backing, the text its child).
    eng::RefPtr<eng::Node> lastBubble;

  private:
    void startListening();
    void stopListening();
    void showMessage(const std::string& text, eng::Color3B color);
    void showMessage(const std::string& text);  // keeps the colour
    // Opens a second account dialog over this dialog's parent.
    void openOverParent(const eng::RefPtr<LoginDialog>& dialog);
    void setParentQuiet(bool quiet);
    void bubble(float x, float y, const std::string& text, float size, eng::Color3B color);
    // The 574 × 720 frame of every form but the login form.
    void addSmallFrame(const std::string& explanation, float factor);
    void handleLogin(const webReply& r);
    void handlePwdReset(const webReply& r);
    void handleAccount(const webReply& r);
    void handleProfile(const webReply& r);
    void handleUpdateProfile(const webReply& r);
    static const replyHandler<LoginDialog> kReplies[];
};
