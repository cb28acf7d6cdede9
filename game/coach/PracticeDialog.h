// Practice mode's question before a draw with a hold worth less than the best: the best hold,
// the chart's rule that gives it and the credits the hold gives up, with "Draw anyway" and
// "Change holds". Opened over the table with GraphicsBase::openDialog (the table's buttons are
// inert while it stands); each answer closes it first and then runs its callback. The scene
// graph owns it. Main thread only.
#pragma once

#include <functional>
#include <string>

#include "engine/Label.h"
#include "engine/Menu.h"
#include "game/ui/GraphicsBase.h"

namespace coach {

class PracticeDialog : public GraphicsBase {
  public:
    const char* typeName() const override { return "PracticeDialog"; }

    struct Question {
        std::string best;  // the best hold in words
        // "Rule 3: Four to a royal flush"; empty when there is no chart to name it
        std::string rule;
        double givenUp = 0;  // credits
    };
    static eng::RefPtr<PracticeDialog> create(const Question& question,
                                              std::function<void()> drawAnyway,
                                              std::function<void()> changeHolds);

    void answer(bool drawAnyway);
    // The back key keeps the holds, as "Change holds" does.
    void onKeyBackClicked() override { answer(false); }

    static constexpr float kWidth = 700, kHeight = 520;
    static constexpr const char* kDrawAnyway = "Draw anyway";
    static constexpr const char* kChangeHolds = "Change holds";

    eng::RefPtr<eng::BMFontLabel> bestLabel, ruleLabel, givenUpLabel;
    eng::RefPtr<eng::MenuItemImage> drawButton, changeButton;

  private:
    bool initWith(const Question& question);
    std::function<void()> drawAnyway_, changeHolds_;
    bool answered_ = false;
};

}  // namespace coach
