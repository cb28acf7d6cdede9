// The table settings' rows: their texts, their places and the step to the next choice.
#include "game/menus/TableSettingsRows.h"

#include <algorithm>
#include <iterator>

#include "engine/Log.h"
#include "game/core/gameData.h"
#include "game/core/gameSound.h"

namespace {
// The free column right of the lists, which end 600 units in.
constexpr float kColumnX = 700;
// Plain label sizes in screen units, not factors for menuSizes::textSize.
constexpr float kHeadingSize = 24, kValueSize = 30;
// Below a list's top: the first heading, its value, and the next heading.
constexpr float kFirstHeading = 28, kValueBelow = 38, kNextHeading = 92;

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

const eng::Color3B kValueColour{255, 210, 0};
const eng::Color3B kDimmed{128, 128, 128};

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

eng::RefPtr<eng::BMFontLabel> heading(GraphicsBase& screen, float y, const std::string& text) {
    auto label = screen.addBMLabel(kColumnX, y, text, kHeadingSize);
    label->setAnchorPoint({0.5f, 0.5f});
    label->setColor(eng::Color3B::white());
    return label;
}
}  // namespace

// With firstTop 100 the hands heading stands at 128 and its value at 166, and the speed heading at
// 220 and its value at 258. The values are created empty and filled by show at the end. The tap
// handlers capture this, so the object must stay alive and at the same address while its buttons
// can be tapped.
TableSettingsRows::TableSettingsRows(GraphicsBase& screen, float firstTop, float doubleUpTop) {
    float y = firstTop + kFirstHeading;
    handsHeading = heading(screen, y, "HANDS");
    handsValue = coach::addTextButton(screen, kColumnX, y + kValueBelow, "", kValueSize,
                                      [this] { nextHands(); });
    y += kNextHeading;
    speedHeading = heading(screen, y, "SPEED");
    speedValue = coach::addTextButton(screen, kColumnX, y + kValueBelow, "", kValueSize,
                                      [this] { nextSpeed(); });
    y = doubleUpTop + kFirstHeading;
    doubleUpHeading = heading(screen, y, "DOUBLE UP");
    doubleUpValue = coach::addTextButton(screen, kColumnX, y + kValueBelow, "", kValueSize,
                                         [this] { switchDoubleUp(); });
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

// Reads everything again from gameData, so callers change the data first and then call this. It
// refreshes all three rows because a change of hands also decides whether double-up is on offer.
void TableSettingsRows::show() {
    const gameData* data = gameData::getData();
    handsValue->setString(handsText(data->hands));
    speedValue->setString(speedText(data->speed));
    // The stored choice is masked, not changed: with doubleup true and three hands the row reads
    // OFF, and back at one hand it reads ON again.
    doubleUpValue->setString(doubleUpText(data->doubleup && doubleUpOffered()));
    for (auto* value : {handsValue.get(), speedValue.get()}) value->setColor(kValueColour);
    doubleUpValue->setColor(doubleUpOffered() ? kValueColour : kDimmed);
    doubleUpHeading->setColor(doubleUpOffered() ? eng::Color3B::white() : kDimmed);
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
