// The settings dialog: its check boxes, the volume slider and closing.
#include "game/menus/SettingsScene.h"

#include "engine/Audio.h"
#include "engine/Notification.h"
#include "engine/Settings.h"
#include "game/core/gameData.h"
#include "game/core/gameSound.h"
#include "game/menus/menuSizes.h"
#include "game/names/notificationNames.h"

namespace {
// The three box rows fall at y 180, 310 and 440, so the last one stays clear of the volume label
// at 600.
constexpr float kBoxX = 420, kFirstBoxY = 180, kBoxPitch = 130;
constexpr float kVolumeLabelY = 600, kSliderY = 680;
}  // namespace

// Builds the dialog's contents and returns this, or null when initBase fails; openSettingsDialog
// opens the dialog only on a non-null result. The boxes and the slider start from the values in
// gameData, so that must be loaded before this runs.
GraphicsBase* SettingsScene::getBackGroundLayer() {
    if (!initBase(700, 900)) return nullptr;
    addGraphics(0, 0, "dlgbg.png");
    closeButton = addButton(areaWidthExact - 90, 10, "closebutton.png", "closebutton.png",
                            "closebutton.png", [this](eng::Ref* s) { menuCloseCallback(s); });

    const gameData* data = gameData::getData();
    addCheckBox(kBoxX, kFirstBoxY, data->sound, "Sound", kSoundTag);
    addCheckBox(kBoxX, kFirstBoxY + kBoxPitch, data->ranknoti, "Rank Improved", kRankTag);
    addCheckBox(kBoxX, kFirstBoxY + 2 * kBoxPitch, data->giftnoti, "Gift Notification", kGiftTag);

    auto label = addBMLabel(areaWidthExact / 2, kVolumeLabelY, "Sound Volume",
                            menuSizes::textSize(1 / 1.2f));
    label->setAnchorPoint({0.5f, 0.5f});
    label->setColor(eng::Color3B::black());

    volumeSlider =
        eng::Slider::create("gui/Trackslider.png", "gui/Progressslider.png", "gui/Thumbslider.png");
    volumeSlider->setMinimumValue(0);
    volumeSlider->setMaximumValue(1);
    volumeSlider->setValue(data->effectvol);
    // slidervalueChanged checks this tag and ignores a slider without it.
    volumeSlider->setTag(kVolumeTag);
    volumeSlider->setPosition(pointToEngine(areaWidthExact / 2, kSliderY));
    // Set after the starting value, so opening the dialog stores nothing.
    volumeSlider->setValueChangedCallback([this](eng::Slider* s) { slidervalueChanged(s); });
    addChild(volumeSlider, zCounter++);
    return this;
}

// Adds one row: a caption and a box that starts in the state on. The tag does two jobs: it picks
// the member that keeps the box, and selectedStateEvent reads it to find the setting to switch. A
// new box needs a tag constant and a case there.
void SettingsScene::addCheckBox(float x, float y, bool on, const std::string& text, int tag) {
    auto label = addBMLabel(x - 30, y + 32, text, menuSizes::textSize(1 / 1.2f));
    // Anchored at its right edge, the caption ends 30 units left of x however long its text is.
    label->setAnchorPoint({1, 0.5f});
    label->setColor(eng::Color3B::black());
    auto box =
        addButton(x, y, "gui/chekbox.png", "gui/chekboxnonfocus.png", "gui/chekboxnonfocus.png",
                  [this](eng::Ref* sender) { selectedStateEvent(sender); });
    box->setTag(tag);
    box->setSelected(on);
    if (tag == kSoundTag) soundBox = box;
    if (tag == kRankTag) rankBox = box;
    if (tag == kGiftTag) giftBox = box;
}

// The tap handler shared by the three boxes. It flips the setting in gameData and sets the box
// from that value, so the stored setting decides what is shown.
void SettingsScene::selectedStateEvent(eng::Ref* sender) {
    auto* box = dynamic_cast<eng::MenuItemImage*>(sender);
    if (!box) return;
    gameData* data = gameData::getData();
    switch (box->getTag()) {
        case kSoundTag:
            // Set before setSound, so both lines negate the same old value: with sound on, the box
            // and the setting both get false.
            box->setSelected(!data->sound);
            data->setSound(!data->sound);
            break;
        case kRankTag:
            data->ranknoti = !data->ranknoti;
            box->setSelected(data->ranknoti);
            // The music follows this box.
            data->music = data->ranknoti;
            // The music state stands in three places, gameData, gameSound::bMusic and the "music"
            // key, and they are changed together here before playback starts or stops.
            gameSound::bMusic = data->ranknoti;
            eng::SettingsStore::shared().setBool("music", data->music);
            if (data->music)
                gameSound::playMusic(1);
            else
                eng::audio().stopBackgroundMusic();
            break;
        case kGiftTag:
            data->giftnoti = !data->giftnoti;
            box->setSelected(data->giftnoti);
            break;
        default:
            break;
    }
    // Shared by the three cases, so a new case needs no save of its own.
    data->save();
}

void SettingsScene::slidervalueChanged(eng::Slider* slider) {
    if (!slider || slider->getTag() != kVolumeTag) return;
    gameData* data = gameData::getData();
    // The slider's limits set in getBackGroundLayer keep this value between 0 and 1. It is stored
    // under its own key and applied to the audio engine at once, so the player hears the change
    // while dragging.
    data->effectvol = slider->getValue();
    eng::SettingsStore::shared().setFloat("effectvol", data->effectvol);
    eng::audio().setEffectsVolume(data->effectvol);
}

void SettingsScene::menuCloseCallback(eng::Ref*) {
    gameSound::playEffect("menu");
    removeDialogZoomed(this);
    // Posted after the removal has been started, with the text "1" as its object.
    eng::NotificationCenter::shared().post(notificationNames::kEnableDisable, eng::makeString("1"));
}
