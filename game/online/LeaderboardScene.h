// The score service's screen and background worker. With UIType 0 an instance is the
// leaderboard screen (a submit screen with the profile, post score, backup and restore, and
// four list screens); with UIType 3 it builds nothing and registers the device and fetches the
// player's rank in the background. A screen instance belongs to its pushed scene; the worker
// to leaderboardWorker. The instance holds its built screens' node lists and the list rows.
#pragma once

#include <string>
#include <vector>

#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/Node.h"
#include "engine/Widgets.h"
#include "game/formats/webReply.h"
#include "game/online/loginFirst.h"
#include "game/online/onlineClient.h"
#include "game/ui/GraphicsBase.h"

class LoginDialog;

// One row of a leaderboard list.
class score : public eng::Ref {
  public:
    static eng::RefPtr<score> create() { return eng::make<score>(); }
    std::string name, city, cont, pid;
    double scr = 0;
};

class LeaderboardScene : public GraphicsBase,
                         public eng::EditBoxDelegate,
                         public eng::TableViewDataSource,
                         public eng::TableViewDelegate {
  public:
    LeaderboardScene();
    ~LeaderboardScene() override;
    const char* typeName() const override { return "LeaderboardScene"; }

    // A scene holding a new screen instance (UIType is set to 0 first).
    static eng::RefPtr<eng::Scene> scene();
    // An instance of the current UIType: the screen (0) or the background worker (3).
    static eng::RefPtr<LeaderboardScene> create();
    // The board of UIType 0 builds its background; the loading screen's (3) builds none.
    bool init() override;

    // ---- requests ------------------------------------------------------------------------
    static void getDevKey(const std::string& game);
    static void getMyRank(const std::string& game, const std::string& devID,
                          const std::string& report, int asc);
    static void getTopScorer(const std::string& game, int count, int asc, const std::string& report,
                             const std::string& did, int cat);
    static void backupdata(const std::string& game, const std::string& did, const std::string& name,
                           const std::string& city, const std::string& cont, double scr,
                           const std::string& record);
    static void activateBackup(const std::string& game, const std::string& did,
                               const std::string& pid);
    static void restoreScore(const std::string& game, const std::string& pid);

    // ---- background work (UIType 3) ------------------------------------------------------------
    void getUniqueKey();
    void getMyLeaderboardRank();

    // ---- the screen ----------------------------------------------------------------------------
    bool getBackGroundLayer(const std::string& scoreText);
    void showScreen(int n);
    void getSubmitLayer();
    void getListLayer(int n);

    void submitScoreCallback(eng::Ref*);
    void todayCallback(eng::Ref*);
    void weekCallback(eng::Ref*);
    void aheadPlayersCallback(eng::Ref*);
    void allCallback(eng::Ref*);
    void submitCallback(eng::Ref*);
    void loginCallback(eng::Ref*);
    void syncCallback(eng::Ref*);
    void closeCallback(eng::Ref*);
    void backupCallback(eng::Ref*);
    void restoreCallback(eng::Ref*);

    // ---- notifications ---------------------------------------------------------------------
    void requestResponse(eng::Ref* envelope);
    void enabledisbalelead(eng::Ref* text);
    void userloggedin(eng::Ref* text);
    void updateScore(eng::Ref* text);

    // ---- backup record -----------------------------------------------------------------------
    // {"score":<credits>,"gamecount":<games>,"sound":"1"}, the numbers exact.
    std::string getBackupData() override;
    // Puts a backup record's values back into the game state; false, changing nothing, when
    // the record is not one a backup writes.
    bool restoreData(const std::string& record) override;

    // ---- table views -------------------------------------------------------------------------
    eng::Size tableCellSizeForIndex(eng::TableView* table, std::size_t idx) override;
    eng::RefPtr<eng::TableViewCell> tableCellAtIndex(eng::TableView* table,
                                                     std::size_t idx) override;
    std::size_t numberOfCellsInTableView(eng::TableView* table) override;
    void tableCellTouched(eng::TableView* table, eng::TableViewCell* cell) override;
    void editBoxTextChanged(eng::EditBox* box, const std::string& text) override;

    static inline int UIType = 0;

    // Puts the class-wide values here back at what a new process starts with (for tests).
    static void resetClassValues() { UIType = 0; }
    static constexpr const char* pref = "leaderboard/";
    static constexpr const char* fontName = "Arial Bold";
    static const std::string& modulus();
    static const std::string& delement();

    // State and widgets (the tests look at them).
    eng::RefPtr<eng::Dictionary> screens;
    int currentScreen = -1;
    std::string scoreText;
    bool quiet = false;
    int pendingAction = -1;
    eng::RefPtr<LoginDialog> loginDialog;
    std::vector<eng::RefPtr<eng::MenuItemImage>> tabs;  // Submit, Today, Week, Ahead, AllTime
    eng::MenuItemImage* activeTab = nullptr;
    eng::RefPtr<eng::EditBox> nameBox, cityBox, countryBox;
    eng::RefPtr<eng::MenuItemImage> loginButton, postButton, backupButton;
    eng::RefPtr<eng::Label> playerText;  // who is logged in (submit screen)
    eng::RefPtr<eng::Label> loginCaption, statusText, myScoreText, listStatus, rankText;
    eng::RefPtr<eng::TableView> listTable;
    eng::RefPtr<eng::Array> records;
    float fontSize = 0;

  private:
    eng::Array* nodesOf(int n) const;
    void track(const eng::RefPtr<eng::Node>& node);
    void showStatus(const std::string& text, eng::Color3B color);
    void showPlayer();      // the Login/Logout caption and the line below
    void showPlayerLine();  // "Logged in as ..." or "Not logged in"
    void showListOrStatus(const std::string& text);
    void stopBackground();
    void handleDevKey(const webReply& r);
    void handleMyRank(const webReply& r);
    void handleTopScores(const webReply& r);
    void handleProfile(const webReply& r);
    bool backupReplyOk(const webReply& r);
    void handleBackup(const webReply& r);
    void handleActivate(const webReply& r);
    void handleRestore(const webReply& r);
    void handleLogin(const webReply& r);
    static const replyHandler<LeaderboardScene> kReplies[];
    loginFirst login_;
    onlineClient::backgroundWork background_;
};
