// The coach at the poker table: the paytable band of the portrait table, the best hold marked
// on the cards, the word on a worse hold, the statistics dialog and the table's keys. The
// table owns it and calls its steps; it plays through the table's HandPlay (analysis::Coach)
// and draws on the table's layer, whose scene graph owns what it adds. It knows the table only
// through CoachedTable. Main thread only.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>

#include "game/coach/CoachedTable.h"
#include "game/coach/PaytableBand.h"
#include "game/coach/PracticeDialog.h"
#include "game/play/Coach.h"

namespace coach {

class TableCoach {
  public:
    // Sets the play's onHolding and onHandEnded while it lives.
    explicit TableCoach(const CoachedTable& table);
    ~TableCoach();
    TableCoach(const TableCoach&) = delete;
    TableCoach& operator=(const TableCoach&) = delete;

    // Hand steps: dealing and drawing called by the table before the play's own, dealt and
    // handShown by the play's hooks.
    void dealing();
    void dealt();
    void drawing();
    void handShown(const HandResult& result);
    void betChanged();

    // The table's keys: 1 to 5 hold, Space or Enter deal and draw, B bet, M bet max,
    // H advice on or off, S statistics. Each goes through the button a tap would press.
    void keyPressed(int key);

    // Practice mode, before the draw: when the hold is worth less than the best, the question
    // opens over the table and true comes back; draw then runs on "Draw anyway" and nothing on
    // "Change holds". False (and no question) with practice off or the best hold held.
    bool askBeforeDraw(std::function<void()> draw);
    bool practiceOn() const { return practiceOn_; }
    // The chart's words for the best hold of this deal; empty when the content pack has no
    // chart for the machine.
    std::string bestRuleText() const;

    void setAdviceOn(bool on);
    bool adviceOn() const { return adviceOn_; }
    void openStatistics();
    // The statistics dialog stands over the table (closing counts: a key that closed it must
    // not also act on the table).
    bool statisticsShown() const;
    void closeStatistics();

    analysis::Coach coach;
    std::unique_ptr<PaytableBand> band;  // portrait only; hidden while the setting says so
    // "HOLD" over the cards of the best hold, while the advice is on and the hand is held.
    std::array<eng::RefPtr<eng::BMFontLabel>, 5> marks;
    // "DRAW FIVE" over the cards when the best hold keeps none of them.
    eng::RefPtr<eng::BMFontLabel> drawFiveMark;
    std::string lastAdvice;  // the last word on a worse hold; empty when the hold was best

    static constexpr float kAdviceTextSize = 24;

  private:
    void showMarks();
    void hideMarks();
    // "Advice ON" or "Advice OFF" after the H key.
    void showNotice(const std::string& text);

    CoachedTable table_;
    bool adviceOn_ = false;
    bool practiceOn_ = false;
};

}  // namespace coach
