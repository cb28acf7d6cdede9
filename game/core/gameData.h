// The player's state for the whole run: one reference-counted object, loaded from the settings
// store on first use, changed directly by the screens (the credits through their own
// operations) and written back by save().
// Held by gameData::mydata until the process ends. Main thread only.
#pragma once

#include <string>

#include "engine/Ref.h"

class gameData : public eng::Ref {
  public:
    // Values of `speed`.
    static constexpr int kSpeedNormal = 0;
    static constexpr int kSpeedFast = 1;
    static constexpr int kSpeedInstant = 2;

    // The instance, created, loaded and made an observer on the first call.
    static gameData* getData();
    static inline eng::RefPtr<gameData> mydata;

    // Reads every persisted field; the store's defaults apply to absent keys.
    void load();
    // Writes the saved fields as one settings batch; `pwd` goes to the protected store.
    void save();
    // Adds side games to the inventory, which stops at the largest int instead of wrapping;
    // a count that is not positive adds nothing. Does not save.
    void addSideGames(int count);
    // The master sound switch: stores "sound", shuts the audio down or restarts it.
    void setSound(bool on);

    // The credits' one road: every change of `score` is made here, saved when asked (Later:
    // the caller's next save stores it), and announced once with "scoreupdate" (no object).
    // While it is announced, creditsChange() says what changed, so a screen can count a hand's
    // win up; at any other time it is None.
    enum class CreditsChange { None, Stake, Win, HandWin, Restore };
    enum class Save { Now, Later };
    void takeCredits(double stake, Save when);
    void payCredits(double win, Save when, CreditsChange kind = CreditsChange::Win);
    // A restored backup's credits replace the player's.
    void restoreCredits(double credits, Save when);
    CreditsChange creditsChange() const { return creditsChange_; }

    // The text stored under "target<code>", or defaultText when there is none.
    eng::RefPtr<eng::String> getTargetString(int code, const std::string& defaultText);
    void setTargetString(const std::string& text, int code);
    // Asks the game service for the side games referrals have earned; the reply is not applied.
    void getReferralBonus(const std::string& game, const std::string& key);

    // Notification handlers ("datarecieved", "assigninapp", "httpresponse").
    void dataRecieved(eng::Ref* object);
    void inAppRecieved(eng::Ref* object);
    void appSettingsParse(eng::Ref* object);

    // Persisted fields, named by their settings keys; defaults live in the field table.
    int level = 0;
    double games = 0;
    double score = 0;
    double challengescore = 0;
    int chgames = 0;
    int chTarget = 0;
    int bet = 0;
    int card = 0;
    int gametype = 0;
    int theme = 0;
    double bonustime = 0;
    bool soundeffect = false;
    bool music = false;
    bool sound = false;
    bool giftnoti = false;
    bool sidegame = false;
    int nosidegames = 0;
    int selectedsidegames = 0;
    float musicvol = 0;
    float effectvol = 0;
    bool bonus = false;
    bool ranknoti = false;
    std::string pid;
    std::string uid;
    std::string pwd;  // kept in the protected store, never in the settings store
    std::string pname;
    std::string devid;
    std::string name;
    std::string city;
    std::string country;
    std::string referralkey;
    std::string referraluid;
    int bonustype = 0;
    int referralbonus = 0;
    int perReferralBonus = 0;
    // Table settings: hands dealt at once, card speed, and double-up after a one-hand win.
    // A stored value outside its choices reads as the first choice (the plain one-hand game).
    int hands = 1;
    int speed = 0;
    bool doubleup = false;
    // The hand in flight and the double-up round awaiting its pick, as their stored texts;
    // empty when there is none. Written with the credits they go with.
    std::string handinplay;
    std::string doubleupround;
    static constexpr int kHandChoices[] = {1, 3, 5, 10};
    static constexpr int kSpeedChoices[] = {kSpeedNormal, kSpeedFast, kSpeedInstant};

    // Run-time state, never stored.
    int nospins = 0;
    bool bForeground = true;
    bool bAppOpenAd = false;

    // Edition and store codes of this build (settable so tests can try the other edition).
    static inline bool bAdSupported = true;
    static inline int DownloadMarket = 1;
    static inline int inAppMarket = 1;

    // Puts the class-wide values back at what a new process starts with (for tests): no
    // instance (it stops observing), the advert-supported edition and the first stores.
    static void resetClassValues();
    static constexpr const char* gameName = "zndrl";
    static constexpr const char* supportID = "214132";
    static constexpr const char* packageID = "com.qv.zendrelapp";

  private:
    friend eng::RefPtr<gameData> eng::make<gameData>();
    gameData();
    void applySoundSwitches();
    void keepTableSettingsInRange();
    void observe();
    void announceCredits(CreditsChange kind, Save when);
    CreditsChange creditsChange_ = CreditsChange::None;
};
