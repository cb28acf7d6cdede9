// The main menu, the hub of the game: play, leaderboards, achievements, the social page,
// settings, support, help and the maker's other games, with the achievements counter. The
// back key leaves through the exit screen (or the host's exit advert without adverts).
// The scene graph owns the widgets; `buttons` holds the ones that fly in and are enabled and
// disabled together. Its observer ends with it. Main thread only.
#pragma once

#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/Node.h"
#include "engine/Sprite.h"
#include "game/ui/GraphicsBase.h"

class MenuScene : public GraphicsBase {
  public:
    // A new scene holding a new menu (empty when the menu cannot be built).
    static eng::RefPtr<eng::Scene> scene();
    static eng::RefPtr<MenuScene> create();
    const char* typeName() const override { return "MenuScene"; }

    // "enableDisable": "0" disables `buttons`, anything else enables them; ignored while a
    // dialog is open.
    void EnableDisableCallback(eng::Ref* object);

    void playCallback(eng::Ref* sender);
    void LeaderCallback(eng::Ref* sender);
    void acheivementCallback(eng::Ref* sender);
    void faceBookCallback(eng::Ref* sender);
    void settingsCallback(eng::Ref* sender);
    void supportCallback(eng::Ref* sender);
    void helpCallback(eng::Ref* sender);
    void moreGamesCallback(eng::Ref* sender);
    // The coach's statistics; like every menu button, nothing while a dialog is open.
    void statisticsCallback(eng::Ref* sender);
    // Acts even while a dialog is open.
    void onKeyBackClicked() override;
    // S opens the coach's statistics.
    void onKeyPressed(int key) override;

    // Play, leaderboard, settings, support, help and, with adverts, more games, in that order.
    eng::RefPtr<eng::Array> buttons;
    eng::RefPtr<eng::MenuItemImage> playButton, leaderButton, settingsButton, supportButton,
        helpButton, moreGamesButton, achievementsButton, likeButton;
    eng::RefPtr<eng::BMFontLabel> achievementsLabel;
    // The coach's statistics, a picture button outside `buttons`.
    eng::RefPtr<eng::MenuItemImage> statisticsButton;

  protected:
    bool init() override;

  private:
    void addButtons();
    void addAchievementsCounter();
};
