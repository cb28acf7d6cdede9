// The settings dialog over the menu or the table: sound on or off, the "Rank Improved" box
// (which also switches the music), "Gift Notification", and the effects volume. Its parent
// screen owns it; every switch is stored at once. Main thread only.
#pragma once

#include <string>

#include "engine/Menu.h"
#include "engine/Widgets.h"
#include "game/ui/GraphicsBase.h"

class SettingsScene : public GraphicsBase {
  public:
    static constexpr int kSoundTag = 1;
    static constexpr int kVolumeTag = 2;
    static constexpr int kRankTag = 3;
    static constexpr int kGiftTag = 4;

    const char* typeName() const override { return "SettingsScene"; }

    GraphicsBase* getBackGroundLayer();
    void addCheckBox(float x, float y, bool on, const std::string& text, int tag);

    void selectedStateEvent(eng::Ref* sender);
    void slidervalueChanged(eng::Slider* slider);
    void menuCloseCallback(eng::Ref* sender);

    eng::RefPtr<eng::MenuItemImage> soundBox, rankBox, giftBox, closeButton;
    eng::RefPtr<eng::Slider> volumeSlider;
};
