// The statistics dialog's layout.
#include "game/coach/StatisticsDialog.h"

#include "engine/Log.h"
#include "engine/Settings.h"
#include "game/coach/TextButton.h"
#include "game/play/DoubleUp.h"
#include "game/table/paytable.h"

namespace coach {

namespace {
// Builds the dialog from a snapshot of the stored counts and keeps its two switches in step with
// the settings store. Opening loads the counts, builds the layout, attaches the caller's callback
// and only then hands the dialog to the screen. The counts stay as they were at opening, while
// each switch tap writes the store, rereads it for the texts and then tells the caller. Closing
// turns the keypad off before the removal starts, which marks the dialog as already on its way
// out.
constexpr float kTextSize = 28, kLineHeight = 44, kLeft = 70, kRight = 630, kSwitchY = 850;
constexpr eng::Color3B kTitleColour{255, 220, 0};
}  // namespace

eng::RefPtr<StatisticsDialog> StatisticsDialog::create(const analysis::CoachStats& stats) {
    auto dialog = eng::make<StatisticsDialog>();
    if (!dialog->initWith(stats)) return nullptr;
    return dialog;
}

void StatisticsDialog::openOver(GraphicsBase& screen, std::function<void()> switched) {
    if (screen.isDialogOpen()) return;
    analysis::CoachStats stats;
    stats.load(eng::SettingsStore::shared());
    auto dialog = create(stats);
    if (!dialog) return;
    // The switch handlers read this member when tapped, so it can be set after the layout is
    // built.
    dialog->switched = std::move(switched);
    screen.openDialog(dialog.get());
}

bool StatisticsDialog::initWith(const analysis::CoachStats& stats) {
    if (!initBase(kWidth, kHeight)) return false;
    addGraphics(0, 0, "dlgbg.png");
    closeButton = addButton(kWidth - 100, 20, "closebutton.png", "", "",
                            [this](eng::Ref* s) { closeCallback(s); });
    addBMLabel(kWidth / 2, 70, "STATISTICS", 40)->setColor(kTitleColour);

    float y = 140;
    // Each call moves y down one line, so the order of the calls below is the order on screen:
    // 140, 184, 228 and so on.
    auto line = [&](const std::string& text) {
        auto label = addBMLabel(kLeft, y, text, kTextSize);
        label->setAnchorPoint({0, 0.5f});
        y += kLineHeight;
        return label;
    };
    handsLabel = line(eng::format("Hands %.0f", stats.hands));
    stakedLabel = line(eng::format("Staked %.0f", stats.staked));
    wonLabel = line(eng::format("Won %.0f", stats.won));
    returnLabel = line(eng::format("Return %.2f%%", stats.returnSoFar() * 100));
    accuracyLabel = line(eng::format("Accuracy %.2f%%", stats.accuracy() * 100));

    // Double-up's own counts, right of the hands' first lines.
    const DoubleUpStats doubleUp = DoubleUpStats::load();
    auto right = [&](int lineIndex, const std::string& text) {
        auto label = addBMLabel(kRight, 140 + lineIndex * kLineHeight, text, kTextSize);
        label->setAnchorPoint({1, 0.5f});
        return label;
    };
    right(0, "Double Up")->setColor(kTitleColour);
    doubleUpRoundsLabel = right(1, eng::format("Rounds %.0f", doubleUp.rounds));
    doubleUpAddedLabel = right(2, eng::format("Added %.0f", doubleUp.won));
    doubleUpLostLabel = right(3, eng::format("Lost %.0f", doubleUp.lost));

    y += kLineHeight / 2;
    auto heading = addBMLabel(kRight, y, "seen / expected", kTextSize - 4);
    heading->setAnchorPoint({1, 0.5f});
    y += kLineHeight;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // Row 0 is status 10 and row 9 is status 1, so count and expected must be indexable from 1
        // to 10.
        const Status status = handStatus::RoyalFlush - static_cast<Status>(i);
        line(statusName(status));
        // line() has already moved y on, so it is stepped back to put the counts level with the
        // name. The net step is 39.6 a row: ten rows run from 426 to about 782, clear of the
        // switches at 850.
        y -= kLineHeight;
        rows[i] = addBMLabel(
            kRight, y, eng::format("%.0f / %.1f", stats.count[status], stats.expected[status]),
            kTextSize);
        rows[i]->setAnchorPoint({1, 0.5f});
        y += kLineHeight * 0.9f;
    }

    // Each switch flips its setting; the screen below follows through switched.
    auto flip = [this](bool (*read)(const eng::SettingsStore&),
                       void (*write)(eng::SettingsStore&, bool)) {
        eng::SettingsStore& store = eng::SettingsStore::shared();
        // The setting is written before the texts are refreshed and the callback runs, because
        // both read the new value from the store.
        write(store, !read(store));
        showSwitches();
        if (switched) switched();
    };
    // The handler holds its own copy of flip, which carries this and not a reference to a local,
    // so it stays valid after initWith returns.
    adviceSwitch = addTextButton(*this, kWidth * 0.3f, kSwitchY, "", kTextSize,
                                 [flip] { flip(analysis::adviceOn, analysis::setAdviceOn); });
    paytableSwitch = addTextButton(*this, kWidth * 0.7f, kSwitchY, "", kTextSize, [flip] {
        flip(analysis::paytableShown, analysis::setPaytableShown);
    });
    for (auto* s : {adviceSwitch.get(), paytableSwitch.get()}) s->setColor(kTitleColour);
    showSwitches();
    return true;
}

void StatisticsDialog::showSwitches() {
    const eng::SettingsStore& store = eng::SettingsStore::shared();
    adviceSwitch->setString(analysis::adviceOn(store) ? "Advice ON" : "Advice OFF");
    paytableSwitch->setString(analysis::paytableShown(store) ? "Paytable ON" : "Paytable OFF");
}

void StatisticsDialog::closeCallback(eng::Ref*) {
    // Holds a reference until the function returns, so that removing the dialog from its parent
    // cannot destroy it midway.
    eng::RefPtr<StatisticsDialog> keep(this);
    setKeypadEnabled(false);
    if (GraphicsBase* screen = getDialogParent()) screen->removeDialogZoomed(this);
}

}  // namespace coach
