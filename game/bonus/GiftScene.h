// The gift box: a dialog over the table in which a closed box slides in, opens on a tap to a
// random prize of credits paid at once, and leaves on the next touch, removing itself. The gift
// holds its pictures, its prize table and its widgets; the scene graph owns the widgets too.
// Main thread only.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "engine/Ref.h"
#include "game/ui/GraphicsBase.h"

// One possible prize.
class GiftItem : public eng::Ref {
  public:
    GiftItem(eng::RefPtr<eng::String> image, int amount)
        : image(std::move(image)), amount(amount) {}
    eng::RefPtr<eng::String> image;
    int amount;
};

class GiftScene : public GraphicsBase {
  public:
    enum BoxState { kSlidingIn = -1, kWaiting = 0, kOpened = 1, kLeaving = 2 };

    struct Prize {
        const char* image;
        int amount;
    };
    // The prize table, in order.
    static constexpr std::array<Prize, 4> kPrizes = {{
        {"coin11.png", 500},
        {"gold.png", 2000},
        {"gems.png", 3500},
        {"doller.png", 2500},
    }};
    // The prize index of each draw r = random mod 20.
    static constexpr std::array<int, 20> kPrizeOfDraw = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                                         1, 1, 0, 2, 2, 0, 0, 0, 0, 3};
    // At most one gift in this many seconds.
    static constexpr double kInterval = 10800;
    static constexpr const char* kShownKey = "giftshown";

    const char* typeName() const override { return "GiftScene"; }

    // A built gift for the table's layout, ready for GraphicsBase::openDialog; draws the prize.
    static eng::RefPtr<GiftScene> create(bool landscape);
    // Whether a gift may be shown now; a true answer stores the time as the last gift.
    static bool isTimeToShow();

    bool init() override;
    bool getBackGroundLayer();
    void addItem(const std::string& image, int amount, int extra);
    // The box button and "giftopen": opens the waiting box, or sends the opened one away.
    void menuCloseCallback(eng::Ref* sender);
    void onTouchesBegan(const std::vector<eng::Touch>& touches) override;
    void disapearBox();
    // The end of the slide-in (the hand starts pointing) or of the slide-out (the gift goes).
    void spriteMoveFinished(eng::Node* node);

    bool landscape = false;
    int boxState = kSlidingIn;
    int boxWidth = 200, boxHeight = 200;
    eng::RefPtr<eng::String> boxImage, openImage, handImage;
    eng::RefPtr<eng::Array> prizes;  // of GiftItem
    eng::RefPtr<GiftItem> prize;
    eng::RefPtr<eng::MenuItemImage> boxButton;
    eng::RefPtr<eng::Sprite> openBox;
    eng::RefPtr<eng::Sprite> hand;
    eng::RefPtr<eng::Label> prizeBubble;
    // Opens the unlock this gift paid once the gift has gone (the table's queue of after-hand
    // dialogs); without one it opens straight over the gift's screen.
    std::function<void(const eng::RefPtr<GraphicsBase>&)> openAfterGift;

  private:
    class TouchShield;
    void pointAtBox();
    // The touch that sends the box away ends here, not on the table's buttons below.
    eng::RefPtr<TouchShield> shield;
    bool swallowSendAway = false;
    // The popup of a target this gift unlocked, shown when the gift has gone.
    eng::RefPtr<GraphicsBase> unlockedPopup;
};
