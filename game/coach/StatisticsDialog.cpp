// The statistics dialog's layout.
#include "game/coach/StatisticsDialog.h"

#include <algorithm>

#include "engine/Log.h"
#include "engine/Settings.h"
#include "game/core/gameData.h"
#include "game/play/DoubleUp.h"
#include "game/table/paytable.h"

namespace coach {

namespace {
constexpr float kTextSize = 28, kLineHeight = 38, kLeft = 70, kRight = 630, kSwitchY = 852;
constexpr float kFirstLine = 120;
// Where the hands' lines end, above the switches' words: a longer list gets closer lines.
constexpr float kRowsBottom = 790;
constexpr eng::Color3B kTitleColour{255, 220, 0};
// Each switch's word stands centred this far above its switch, at 27 units.
constexpr float kSwitchWordRise = 44, kSwitchWordSize = 24;

struct SwitchPictures {
    const char* on;
    const char* off;
};
constexpr SwitchPictures kSwitch{"switchon.png", "switchoff.png"};

// A figure only once there is one: "-" before the first hand.
std::string figure(double hands, const char* format, double value) {
    return hands > 0 ? eng::format(format, value) : std::string("-");
}
}  // namespace

eng::RefPtr<StatisticsDialog> StatisticsDialog::create(const analysis::MachineStats& stats) {
    auto dialog = eng::make<StatisticsDialog>();
    if (!dialog->initWith(stats)) return nullptr;
    return dialog;
}

void StatisticsDialog::openOver(GraphicsBase& screen, std::function<void()> switched) {
    if (screen.isDialogOpen()) return;
    auto dialog = create(
        analysis::MachineStats::load(eng::SettingsStore::shared(), gameData::getData()->gametype));
    if (!dialog) return;
    dialog->switched = std::move(switched);
    screen.openDialog(dialog.get());
}

bool StatisticsDialog::initWith(const analysis::MachineStats& machine) {
    const analysis::CoachStats& stats = machine.totals;
    if (!initBase(kWidth, kHeight)) return false;
    addGraphics(0, 0, "statsbg.png");
    closeButton = addButton(kWidth - 100, 20, "closebutton.png", "", "",
                            [this](eng::Ref* s) { closeCallback(s); });
    addBMLabel(kWidth / 2, 70, "STATISTICS", 40)->setColor(kTitleColour);

    float y = kFirstLine;
    auto line = [&](const std::string& text) {
        auto label = addBMLabel(kLeft, y, text, kTextSize);
        label->setAnchorPoint({0, 0.5f});
        y += kLineHeight;
        return label;
    };
    const double played = stats.hands;
    handsLabel = line(eng::format("Hands %.0f", stats.hands));
    stakedLabel = line(eng::format("Staked %.0f", stats.staked));
    wonLabel = line(eng::format("Won %.0f", stats.won));
    returnLabel = line("Return " + figure(played, "%.2f%%", stats.returnSoFar() * 100));
    accuracyLabel = line("Accuracy " + figure(played, "%.2f%%", stats.accuracy() * 100));
    // Practice mode's questions; what drawing anyway gave up stands beside the accuracy.
    askedLabel = line(eng::format("Questions %.0f", machine.asked));

    // Double-up's own counts, right of the hands' first lines, and the hands' heading under them.
    const DoubleUpStats doubleUp = DoubleUpStats::load();
    auto right = [&](int lineIndex, const std::string& text) {
        auto label = addBMLabel(kRight, kFirstLine + lineIndex * kLineHeight, text, kTextSize);
        label->setAnchorPoint({1, 0.5f});
        return label;
    };
    right(0, "Double Up")->setColor(kTitleColour);
    doubleUpRoundsLabel = right(1, eng::format("Rounds %.0f", doubleUp.rounds));
    doubleUpAddedLabel = right(2, eng::format("Added %.0f", doubleUp.won));
    doubleUpLostLabel = right(3, eng::format("Lost %.0f", doubleUp.lost));
    givenUpLabel = right(4, eng::format("Given up %.2f", machine.givenUp));
    right(5, "seen / expected")->setColor(kTitleColour);

    y += kLineHeight * 0.1f;
    const std::vector<analysis::MachineStats::Row> hands = machine.rows();
    const float step =
        std::min(kLineHeight * 0.9f, (kRowsBottom - y) / static_cast<float>(hands.size()));
    for (const analysis::MachineStats::Row& hand : hands) {
        auto name = addBMLabel(kLeft, y + step / 2, hand.name, kTextSize);
        name->setAnchorPoint({0, 0.5f});
        const std::string counts = played > 0 ? eng::format("%.0f / %.1f", hand.seen, hand.expected)
                                              : std::string("- / -");
        auto seen = addBMLabel(kRight, y + step / 2, counts, kTextSize);
        seen->setAnchorPoint({1, 0.5f});
        rows.push_back(seen);
        y += step;
    }

    // Each switch flips its setting; the screen below follows through switched.
    auto flip = [this](bool (*read)(const eng::SettingsStore&),
                       void (*write)(eng::SettingsStore&, bool)) {
        eng::SettingsStore& store = eng::SettingsStore::shared();
        write(store, !read(store));
        showSwitches();
        if (switched) switched();
    };
    auto addSwitch = [this](float centreX, const char* word, std::function<void()> tap) {
        auto label = addBMLabel(centreX, kSwitchY - kSwitchWordRise, word, kSwitchWordSize);
        label->setAnchorPoint({0.5f, 0.5f});
        auto button = addButton(0, 0, kSwitch.off, kSwitch.off, kSwitch.off,
                                [tap = std::move(tap)](eng::Ref*) { tap(); });
        button->setPosition(pointToEngine(centreX, kSwitchY));
        return button;
    };
    adviceSwitch = addSwitch(kWidth * 0.2f, "Advice",
                             [flip] { flip(analysis::adviceOn, analysis::setAdviceOn); });
    paytableSwitch = addSwitch(kWidth * 0.5f, "Paytable", [flip] {
        flip(analysis::paytableShown, analysis::setPaytableShown);
    });
    practiceSwitch = addSwitch(kWidth * 0.8f, "Practice",
                               [flip] { flip(analysis::practiceOn, analysis::setPracticeOn); });
    showSwitches();
    return true;
}

void StatisticsDialog::showSwitches() {
    const eng::SettingsStore& store = eng::SettingsStore::shared();
    auto show = [](eng::MenuItemImage& button, bool on) {
        const char* picture = on ? kSwitch.on : kSwitch.off;
        button.setNormalImage(picture);
        button.setPressedImage(picture);
        button.setDisabledImage(picture);
    };
    show(*adviceSwitch, analysis::adviceOn(store));
    show(*paytableSwitch, analysis::paytableShown(store));
    show(*practiceSwitch, analysis::practiceOn(store));
}

bool StatisticsDialog::switchShowsOn(const eng::MenuItemImage& button) {
    return button.normalImage() == kSwitch.on;
}

void StatisticsDialog::closeCallback(eng::Ref*) {
    // Holds a reference until the function returns, so that removing the dialog from its parent
    // cannot destroy it midway.
    eng::RefPtr<StatisticsDialog> keep(this);
    setKeypadEnabled(false);
    if (GraphicsBase* screen = getDialogParent()) screen->removeDialogZoomed(this);
}

}  // namespace coach
