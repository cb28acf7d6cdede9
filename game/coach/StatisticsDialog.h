// The coach's statistics dialog: hands, credits staked and won, the return so far, the
// accuracy of the holds, each final hand against its expected count with perfect play, and
// what double-up added and lost apart from the hands.
// Opened over the table or the menu with GraphicsBase::openDialog; the scene graph owns it.
#pragma once

#include <functional>
#include <vector>

#include "engine/Menu.h"
#include "game/play/machineStats.h"
#include "game/ui/GraphicsBase.h"

namespace coach {

class StatisticsDialog : public GraphicsBase {
  public:
    const char* typeName() const override { return "StatisticsDialog"; }

    static eng::RefPtr<StatisticsDialog> create(const analysis::MachineStats& stats);
    // Opens the stored statistics of the chosen machine over a screen (the table, the menu);
    // nothing while another dialog is open there. switched runs after the player turns a coach
    // setting on or off.
    static void openOver(GraphicsBase& screen, std::function<void()> switched = {});

    void closeCallback(eng::Ref* sender);
    void onKeyBackClicked() override { closeCallback(nullptr); }

    static constexpr float kWidth = 700, kHeight = 900;

    eng::RefPtr<eng::MenuItemImage> closeButton;
    eng::RefPtr<eng::BMFontLabel> handsLabel, stakedLabel, wonLabel, returnLabel, accuracyLabel;
    // The machine's hands, best first, the hands that pay nothing last: "count / expected",
    // "- / -" before the first hand (as "Return -" and "Accuracy -" are).
    std::vector<eng::RefPtr<eng::BMFontLabel>> rows;
    // Double-up apart from the hands, as stored: rounds, credits added, credits lost.
    eng::RefPtr<eng::BMFontLabel> doubleUpRoundsLabel, doubleUpAddedLabel, doubleUpLostLabel;
    // Practice mode on this machine: questions asked, credits given up by drawing anyway.
    eng::RefPtr<eng::BMFontLabel> askedLabel, givenUpLabel;
    // The coach's three settings, each a slide switch under its word ("Advice", "Paytable",
    // "Practice"): lit green with the knob at the right when on, dark grey with the knob at
    // the left when off.
    eng::RefPtr<eng::MenuItemImage> adviceSwitch, paytableSwitch, practiceSwitch;
    // Whether a switch shows its setting on.
    static bool switchShowsOn(const eng::MenuItemImage& button);
    std::function<void()> switched;

  private:
    bool initWith(const analysis::MachineStats& stats);
    void showSwitches();
};

}  // namespace coach
