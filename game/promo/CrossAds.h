// The cross-promotion screen shown at start-up: four advert pictures that glide in, one of
// them pulsing; tapping an advert asks the host to open its target, closing leads on into the
// game. The scene graph owns the widgets; the pulse and the glide-in end with the screen.
// Main thread only.
#pragma once

#include <array>

#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/Node.h"
#include "game/ui/GraphicsBase.h"

class CrossAds : public GraphicsBase {
  public:
    static constexpr int kSlots = 4;
    static constexpr float kGlideSeconds = 1.0f;
    static constexpr float kPulseDelay = 1.2f;

    // A new scene holding a new cross-promotion screen (empty when it cannot be built).
    static eng::RefPtr<eng::Scene> scene();
    static eng::RefPtr<CrossAds> create();
    const char* typeName() const override { return "CrossAds"; }

    // True when all four advert pictures can be found.
    static bool isAdready();

    // An advert button (tag = slot 1..4): the host opens that advert's target.
    void showad(eng::Ref* sender);
    // The close button and the main picture: on to the menu or the loading screen.
    void gotoGameScreen(eng::Ref* sender);
    // One-shot: the chosen advert starts to pulse.
    void showBackImage(float delta);
    // To the loading screen, whatever the app-open advert setting.
    void onKeyBackClicked() override;

    eng::MenuItemImage* pulsingAd = nullptr;  // one of adButtons
    std::array<eng::RefPtr<eng::MenuItemImage>, kSlots> adButtons;
    std::array<eng::Vec2, kSlots> adPlaces{};  // where each advert glides to
    eng::RefPtr<eng::MenuItemImage> mainButton, closeButton;
    eng::RefPtr<eng::Label> titleLabel;

  protected:
    bool init() override;
};
