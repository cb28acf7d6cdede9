// The options screen before play: the four choice lists, the "Side Games" switch, the
// side-game inventory with the daily bonus and its countdown, the rewarded video, the
// purchase, the side-game help and the referral dialog; Play starts the table, the back key
// returns to the menu. The scene graph owns the widgets (the screen keeps handles to the ones
// it changes); the countdown timer and the observers end with the screen. Main thread only.
#pragma once

#include <memory>
#include <string>

#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/Sprite.h"
#include "game/menus/ChoiceLists.h"
#include "game/menus/SideGameLayer.h"
#include "game/menus/TableSettingsRows.h"
#include "game/ui/GraphicsBase.h"

class OptionsScene : public GraphicsBase {
  public:
    // A new scene holding a new options screen (empty when it cannot be built).
    static eng::RefPtr<eng::Scene> scene();
    static eng::RefPtr<OptionsScene> create();
    const char* typeName() const override { return "OptionsScene"; }

    // True while the screen is entered from the menu; cleared when the entry has finished.
    static inline bool bFirst = true;

    // Puts the class-wide values above back at what a new process starts with (for tests).
    static void resetClassValues() { bFirst = true; }

    // The daily bonus: granted when a full day has passed; first also starts the countdown,
    // the host reminder and the referral button.
    void claimBonus(bool first);
    void bonusTimer(float dt);
    void addCheckBox(float x, float y, bool on, const std::string& text, int tag);
    void selectedStateEvent(eng::Ref* sender);
    // "[ %d ]" with the inventory.
    void updateInventory();

    void playNormalCallback(eng::Ref* sender);
    void playSideCallback(eng::Ref* sender);
    void videoAdCallback(eng::Ref* sender);
    void referralCallback(eng::Ref* sender);
    void launchVideoAdCallback(float dt);

    void inAppNotification(eng::Ref* object);
    void showSideGameHelp(eng::Ref* object);
    void assignInAppAdIncentive(eng::Ref* object);
    void referralBonus(eng::Ref* object);
    void orientationChanged(eng::Ref* object);

    // Acts also while a dialog is open.
    void keyBackClicked1();
    void onKeyBackClicked() override { keyBackClicked1(); }
    void onEnterTransitionDidFinish() override;

    eng::RefPtr<eng::BMFontLabel> inventoryLabel, bonusLabel;
    int bonusSeconds = 0;
    eng::RefPtr<eng::MenuItemImage> videoButton;  // none when no video was available
    eng::RefPtr<eng::BMFontLabel> videoLabel;
    eng::RefPtr<eng::MenuItemImage> referralButton;
    eng::RefPtr<eng::Sprite> referralBadge;  // none when the referral button was not built
    eng::RefPtr<eng::BMFontLabel> referralCount;
    eng::RefPtr<eng::MenuItemImage> sideGamesBox, playButton, buyButton;
    // The choice lists; no theme list in the edition without adverts.
    eng::RefPtr<gameTypeLayer> gameTypeList;
    eng::RefPtr<CardSelectionLayer> cardList;
    eng::RefPtr<themeLayer> themeList;
    eng::RefPtr<sideGameLayer> sideGameList;
    // Hands, speed and double-up, right of the lists.
    std::unique_ptr<TableSettingsRows> tableSettings;
    // The floating message showing now, if any.
    eng::RefPtr<eng::Node> message;

  protected:
    bool init() override;

  private:
    void addChoiceRows();
    void addReferralButton();
    void stopObserving();
    void startTable();
    void showCountdown();
    void showMessage(const eng::RefPtr<eng::Node>& bubble);
};
