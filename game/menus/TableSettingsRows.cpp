// The table settings' rows: their texts, their places and the step to the next choice.
#include "game/menus/TableSettingsRows.h"

#include <algorithm>
#include <functional>
#include <iterator>

#include "engine/Log.h"
#include "game/core/gameData.h"
#include "game/core/gameSound.h"

namespace {
// The free column right of the lists, which end 600 units in: the tiles' centre.
constexpr float kColumnX = 700;
constexpr float kTextSize = 28, kValueSize = 30;
// A list's strip is 187 high: two tiles stacked in it, or one in its middle.
constexpr float kStripHeight = 187, kTileHeight = 84, kTileGap = 7;
// Inside a tile, from its top: the heading's and the value's centres.
constexpr float kHeadingIn = 24, kValueIn = 58;

struct TilePictures {
    const char* normal;
    const char* pressed;
    const char* disabled;
};
constexpr TilePictures kTile{"settingtile.png", "settingtilepress.png", "settingtiledisabled.png"};

// Pairs a stored speed value with its text, so the values need not be consecutive or start at 0.
struct SpeedName {
    int speed;
    const char* text;
};
// The first entry doubles as the text for an unknown speed. A new speed needs a row here as well
// as a place in gameData::kSpeedChoices.
constexpr SpeedName kSpeedNames[] = {
    {gameData::kSpeedNormal, "NORMAL"},
    {gameData::kSpeedFast, "FAST"},
    {gameData::kSpeedInstant, "INSTANT"},
};

// Dark words on the cream tiles, as on the lists' rows; grey ones on a greyed tile.
const eng::Color3B kHeadingColour = eng::Color3B::black();
const eng::Color3B kValueColour{150, 0, 20};
const eng::Color3B kDimmed{64, 64, 64};

// The choice after value in the list, wrapping; the first for a value not in it.
template <std::size_t N>
int nextChoice(const int (&choices)[N], int value) {
    // For the choices 1, 3, 5 the value 3 gives 5, 5 wraps to 1, and a stored 2 that is not in the
    // list gives 1. The test for a missing value comes first because at + 1 may not be formed from
    // the end.
    const int* at = std::find(std::begin(choices), std::end(choices), value);
    if (at == std::end(choices) || at + 1 == std::end(choices)) return choices[0];
    return *(at + 1);
}

struct Tile {
    eng::RefPtr<eng::MenuItemImage> button;
    eng::RefPtr<eng::BMFontLabel> heading, value;
};

// A tile whose top is top, its heading, and an empty value that show() fills.
Tile addTile(GraphicsBase& screen, float top, const char* heading, std::function<void()> tap) {
    Tile t;
    t.button = screen.addButton(0, 0, kTile.normal, kTile.pressed, kTile.disabled,
                                [tap = std::move(tap)](eng::Ref*) { tap(); });
    t.button->setPosition(screen.pointToEngine(kColumnX, top + kTileHeight / 2));
    auto text = [&](float in, const std::string& s, float size) {
        auto label = screen.addBMLabel(kColumnX, top + in, s, size);
        label->setAnchorPoint({0.5f, 0.5f});
        return label;
    };
    t.heading = text(kHeadingIn, heading, kTextSize);
    t.value = text(kValueIn, "", kValueSize);
    return t;
}
}  // namespace

TableSettingsRows::TableSettingsRows(GraphicsBase& screen, float firstTop, float doubleUpTop) {
    const float pair = (kStripHeight - 2 * kTileHeight - kTileGap) / 2;
    Tile hands = addTile(screen, firstTop + pair, "HANDS", [this] { nextHands(); });
    Tile speed =
        addTile(screen, firstTop + pair + kTileHeight + kTileGap, "SPEED", [this] { nextSpeed(); });
    Tile doubleUp = addTile(screen, doubleUpTop + (kStripHeight - kTileHeight) / 2, "DOUBLE UP",
                            [this] { switchDoubleUp(); });
    handsTile = hands.button;
    handsHeading = hands.heading;
    handsValue = hands.value;
    speedTile = speed.button;
    speedHeading = speed.heading;
    speedValue = speed.value;
    doubleUpTile = doubleUp.button;
    doubleUpHeading = doubleUp.heading;
    doubleUpValue = doubleUp.value;
    show();
}

std::string TableSettingsRows::handsText(int hands) {
    return eng::format("%d", hands);
}

// A speed without a row in the table reads as NORMAL, so a bad stored value still gives a text.
std::string TableSettingsRows::speedText(int speed) {
    for (const SpeedName& s : kSpeedNames)
        if (s.speed == speed) return s.text;
    return kSpeedNames[0].text;
}

std::string TableSettingsRows::doubleUpText(bool on) {
    return on ? "ON" : "OFF";
}

bool TableSettingsRows::doubleUpOffered() {
    return gameData::getData()->hands == 1;
}

void TableSettingsRows::show() {
    const gameData* data = gameData::getData();
    handsValue->setString(handsText(data->hands));
    speedValue->setString(speedText(data->speed));
    doubleUpValue->setString(doubleUpText(data->doubleup && doubleUpOffered()));
    for (auto* value : {handsValue.get(), speedValue.get()}) value->setColor(kValueColour);
    for (auto* heading : {handsHeading.get(), speedHeading.get()})
        heading->setColor(kHeadingColour);
    const bool offered = doubleUpOffered();
    doubleUpTile->setEnabled(offered);
    doubleUpValue->setColor(offered ? kValueColour : kDimmed);
    doubleUpHeading->setColor(offered ? kHeadingColour : kDimmed);
}

// Steps a setting to its next choice, stores it and shows the rows again.
template <std::size_t N>
void TableSettingsRows::step(int gameData::*setting, const int (&choices)[N]) {
    gameSound::playEffect("menu");
    gameData* data = gameData::getData();
    // The member pointer names the field to step, which lets hands and speed share this code. The
    // value is stored before show reads it back.
    data->*setting = nextChoice(choices, data->*setting);
    data->save();
    show();
}

// Moving to or from one hand also brightens or dims the double-up row, through the show call in
// step.
void TableSettingsRows::nextHands() {
    step(&gameData::hands, gameData::kHandChoices);
}

void TableSettingsRows::nextSpeed() {
    step(&gameData::speed, gameData::kSpeedChoices);
}

void TableSettingsRows::switchDoubleUp() {
    // Returns before the sound and the save, so a tap on the dimmed value has no effect and the
    // stored choice is kept.
    if (!doubleUpOffered()) return;
    gameSound::playEffect("menu");
    gameData* data = gameData::getData();
    data->doubleup = !data->doubleup;
    data->save();
    show();
}
