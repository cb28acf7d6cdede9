// The coach's statistics dialog: hands, credits staked and won, the return so far, the
// accuracy of the holds, each final hand against its expected count with perfect play, and
// what double-up added and lost apart from the hands.
// Opened over the table or the menu with GraphicsBase::openDialog; the scene graph owns it.
#pragma once

#include <array>
#include <functional>

#include "game/analysis/coachStats.h"
#include "game/ui/GraphicsBase.h"

namespace coach {

class StatisticsDialog : public GraphicsBase {
  public:
    const char* typeName() const override { return "StatisticsDialog"; }

    static eng::RefPtr<StatisticsDialog> create(const analysis::CoachStats& stats);
    // Opens the stored statistics over a screen (the table, the menu); nothing while another
    // dialog is open there. switched runs after the player turns a coach setting on or off.
    static void openOver(GraphicsBase& screen, std::function<void()> switched = {});

    void closeCallback(eng::Ref* sender);
    void onKeyBackClicked() override { closeCallback(nullptr); }

    static constexpr float kWidth = 700, kHeight = 900;

    eng::RefPtr<eng::MenuItemImage> closeButton;
    eng::RefPtr<eng::BMFontLabel> handsLabel, stakedLabel, wonLabel, returnLabel, accuracyLabel;
    // Status 10 (royal flush) down to 1 (high card): "count / expected".
    std::array<eng::RefPtr<eng::BMFontLabel>, 10> rows;
    // Double-up apart from the hands, as stored: rounds, credits added, credits lost.
    eng::RefPtr<eng::BMFontLabel> doubleUpRoundsLabel, doubleUpAddedLabel, doubleUpLostLabel;
    // The coach's two settings, each a text that switches it: "Advice ON", "Paytable OFF".
    eng::RefPtr<eng::BMFontLabel> adviceSwitch, paytableSwitch;
    std::function<void()> switched;

  private:
    bool initWith(const analysis::CoachStats& stats);
    void showSwitches();
};

}  // namespace coach
