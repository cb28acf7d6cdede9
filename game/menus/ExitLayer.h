// The referral dialog over the options screen: mode 1 invites the player to share the game,
// mode 2 credits the side games referrals have earned. Its parent screen owns it; it knows
// the parent by a plain pointer, and tells it of a credit through onCredited. Main thread only.
#pragma once

#include <functional>

#include "engine/Menu.h"
#include "game/ui/GraphicsBase.h"

class ExitLayer : public GraphicsBase {
  public:
    static constexpr int kInvite = 1;
    static constexpr int kCredit = 2;

    const char* typeName() const override { return "ExitLayer"; }

    // Builds the dialog for the parent screen (expected to be the options screen).
    GraphicsBase* getReferralScreenLayer(GraphicsBase* parentScreen, int dialogMode);

    // The referral link: the configured share host, then "/zendrel.aspx?key=" and the key.
    static std::string shareLink(const std::string& referralKey);

    void shareCallback(eng::Ref* sender);
    void noCallback(eng::Ref* sender);
    void credtiBonus(eng::Ref* sender);

    // Called after the referral bonus is added and saved, before the dialog closes: the parent
    // shows the new inventory.
    std::function<void()> onCredited;

    int mode = kInvite;
    eng::RefPtr<eng::MenuItemImage> yesButton, noButton;
    eng::RefPtr<eng::Label> textLabel;

  private:
    void close();
};
