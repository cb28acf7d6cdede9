// The other hands of a multi-hand deal on the portrait table: one row each above the dealt
// hand, smaller, with the hand's name beside its cards; at ten hands in two columns. The dealt
// hand moves down and shrinks to make room, and the status and side-game texts stand in the
// row of the hold buttons (hidden once a hand has ended). Built once when the table opens with
// several hands; it draws on the table's layer, whose scene graph owns what it adds, and reads
// the table's play. Main thread only.
#pragma once

#include <array>
#include <vector>

#include "engine/Label.h"
#include "engine/Sprite.h"
#include "game/play/HandPlay.h"

class gameScene;
namespace coach {
class TableCoach;
}

class ExtraHands {
  public:
    // Where the rows, the dealt hand and the texts stand for one count of hands.
    struct Layout {
        int hands;
        int columns;
        float cardHeight;  // the rows' cards, as drawn
        float rowPitch;
        float dealtScale;  // the dealt hand's cards
        float dealtTop;    // the dealt hand's top at rest
        float nameSize;    // the rows' hand names
    };
    // The layout of a count of hands; nullptr for one hand (the table's own layout).
    static const Layout* layoutOf(int hands);

    // Lays the table out for `hands` (3, 5 or 10) and builds the rows.
    ExtraHands(gameScene& table, int hands);

    // The coach's marks over the dealt cards keep a readable size, clear of the rows.
    void fitCoachMarks(coach::TableCoach& coach);

    // At the deal: every row shows card backs and no name.
    void dealt();
    // The dealt hand's holds, as they change: a held card shows its face in every row once the
    // dealt hand shows it.
    void refresh();
    // At the end of a hand: every row its own cards and hand name.
    void shown(const HandResult& result);

    int rows() const { return static_cast<int>(cards.size()); }
    // Row r is the hand r + 1 of the play; slot order.
    std::vector<std::array<eng::RefPtr<eng::Sprite>, kHandSize>> cards;
    std::vector<eng::RefPtr<eng::BMFontLabel>> names;

  private:
    void showCard(int row, int slot, int deckIndex);

    gameScene& table_;
    const Layout& layout_;
};
