// The other hands of a multi-hand deal on the portrait table, laid out as multi-play machines
// lay them: each other hand a row of five small cards on one line with its name and pay under
// it, the rows a block centred in the screen picture, in two or three columns. The dealt hand
// stands under the rows, smaller, in the screen picture; at ten hands it stands below it with
// its hold buttons under it, and the paytable band takes what is left above the lower panel.
// After a hand the hold buttons' row shows the status, the dealt hand's name and the side
// game's win. Built once when the table opens with several hands; it draws on the table's
// layer, whose scene graph owns what it adds, and reads the table's play. Main thread only.
#pragma once

#include <array>
#include <vector>

#include "engine/Label.h"
#include "engine/Node.h"
#include "engine/Sprite.h"
#include "game/play/HandPlay.h"

class gameScene;
namespace coach {
class TableCoach;
}

class ExtraHands {
  public:
    // Where the rows, the dealt hand and the texts stand for one count of hands.
    // Heights and tops in design units from the top left.
    struct Layout {
        int hands;
        int columns;
        float cardHeight;   // the rows' cards, as drawn
        float rowPitch;     // from one row's top to the next one's: cards, name and a gap
        float dealtHeight;  // the dealt hand's cards, as drawn
        float dealtTop;     // the dealt hand's top at rest; a card down stands its lift lower
        float holdTop;      // the hold buttons' top
        float bandTop;      // the paytable band runs from here to the lower panel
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
    // A dark strip under the hold buttons' row while it shows the hand's texts.
    eng::RefPtr<eng::LayerColor> textsBacking;

    // The rows' names and pays: a box 27.4 units high.
    static constexpr float kNameSize = 24;

  private:
    void showCard(int row, int slot, int deckIndex);

    gameScene& table_;
    const Layout& layout_;
    float rowWidth_ = 0;
};
