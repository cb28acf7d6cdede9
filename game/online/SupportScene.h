// The support screen: a "Feedback" tab that sends a message to the support team and a
// "Forum" tab that pages the public forum ten messages at a time; a second instance built in
// dialog form writes a forum message. Posting needs a logged-in player: without one the
// screen opens the login dialog and carries on after the login reply. A full screen belongs
// to its pushed scene, a post dialog to the screen it stands over; each holds its tab node
// lists and the shown page of messages.
#pragma once

#include <string>

#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/Node.h"
#include "engine/Widgets.h"
#include "game/formats/webReply.h"
#include "game/online/loginFirst.h"
#include "game/ui/GraphicsBase.h"

class LoginDialog;

// One forum message.
class supportmessage : public eng::Ref {
  public:
    static eng::RefPtr<supportmessage> create(const std::string& msg, const std::string& name);
    int id = 0;
    std::string msg, name, pid;
    int thid = 0;
};

class SupportScene : public GraphicsBase,
                     public eng::EditBoxDelegate,
                     public eng::TableViewDataSource,
                     public eng::TableViewDelegate {
  public:
    ~SupportScene() override;
    const char* typeName() const override { return "SupportScene"; }

    // The full screen when ScreenView is 0; an unbuilt instance when it is 1 (the caller
    // builds the post dialog on it).
    static eng::RefPtr<SupportScene> create();
    // A scene holding a new full screen.
    static eng::RefPtr<eng::Scene> scene();

    bool getBackGroundLayer(bool full);
    bool getPostMessageLayer();
    void showScreen(int tab);

    static void getMessages(const std::string& game, int type, int thid, int index, int count);
    static void createMessage(const std::string& game, const std::string& pid, int type, int thid,
                              const std::string& message);

    void requestResponse(eng::Ref* envelope);
    void forumMessagePosted(eng::Ref* text);

    void feedbackCallback(eng::Ref*);
    void forumCallback(eng::Ref*);
    void closeCallback(eng::Ref*);
    void sendMessageCallback(eng::Ref*);
    void prevCallback(eng::Ref*);
    void nextCallback(eng::Ref*);
    void postMessageCallback(eng::Ref*);
    void postMessageDlgCallback(eng::Ref*);
    void closeDlgCallback(eng::Ref*);

    eng::Size tableCellSizeForIndex(eng::TableView* table, std::size_t idx) override;
    eng::RefPtr<eng::TableViewCell> tableCellAtIndex(eng::TableView* table,
                                                     std::size_t idx) override;
    std::size_t numberOfCellsInTableView(eng::TableView* table) override;
    void tableCellTouched(eng::TableView* table, eng::TableViewCell* cell) override;
    void editBoxTextChanged(eng::EditBox* box, const std::string& text) override;

    static constexpr const char* pref = "leaderboard/";
    static inline int ScreenView = 0;

    // Puts the class-wide values here back at what a new process starts with (for tests).
    static void resetClassValues() { ScreenView = 0; }
    static constexpr int kPageSize = 10;

    // State and widgets (the tests look at them).
    eng::RefPtr<eng::Dictionary> tabs;
    int currentTab = -1;
    eng::RefPtr<eng::MenuItemImage> feedbackTab, forumTab, closeTab;
    eng::MenuItemImage* highlighted = nullptr;
    eng::RefPtr<eng::EditBox> messageBox;
    eng::RefPtr<eng::Label> postStatus, listStatus;
    eng::RefPtr<eng::LayerColor> statusBacking;  // under listStatus, which draws over the rows
    eng::RefPtr<eng::Array> messages;
    int messageIndex = 0;
    eng::RefPtr<eng::TableView> messageTable;
    eng::RefPtr<eng::MenuItemImage> prevButton, nextButton;
    eng::RefPtr<LoginDialog> loginDialog;
    int pendingAction = 0;

  private:
    void getFeedbackLayer();
    void getForumLayer();
    void sendFeedback();
    void openPostDialog(bool zoom);
    void showStatusOn(eng::Label* label, const std::string& text, eng::Color3B color);
    void fitStatusBacking();
    void handleDevKey(const webReply& r);
    void handleMessages(const webReply& r);
    void handleMessagePost(const webReply& r);
    void handleLogin(const webReply& r);
    static const replyHandler<SupportScene> kReplies[];
    loginFirst login_{*this, loginDialog, pendingAction};
};
