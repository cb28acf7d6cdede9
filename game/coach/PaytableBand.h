// The paytable of one machine drawn on a screen: the paying hands of the game type with their
// pays for the bet, the winning row lit, and the return with perfect play. A machine with more
// hands than three rows hold gets narrower rows in the same height. The layer's scene
// graph owns the labels; the band keeps handles to change them. Main thread only.
#pragma once

#include <functional>
#include <vector>

#include "engine/Label.h"
#include "game/table/machinePaytable.h"
#include "game/ui/GraphicsBase.h"

namespace coach {

class PaytableBand {
  public:
    // The machine's paying hands in three columns from the top-left (x, y) of the layer across
    // width, and the return below, at most kBandHeight in all, on one node added at drawing order z
    // to parent (the layer itself when none; a parent must sit at the layer's origin).
    PaytableBand(GraphicsBase& layer, float x, float y, float width, int gameType, int bet, int z,
                 eng::Node* parent = nullptr);

    void setBet(int bet);
    // Lights the row of the status (2 to 10) of a kPaytable machine; any other lights nothing.
    void light(Status status);
    // Lights the line (a row of paytableLines, best first); -1 lights nothing.
    void lightLine(int line);
    void setVisible(bool visible) { node->setVisible(visible); }
    bool isVisible() const { return node->isVisible(); }
    // The last line says the word on the hand's hold until showReturn() puts the return back.
    void showAdvice(const std::string& text);
    void showReturn();
    // A tap on the band (the table opens the statistics with it).
    void onTap(std::function<void()> tap);

    static constexpr float kRowHeight = 26, kTextSize = 20;
    // Three rows of nine hands and the return, as the two first machines show them.
    static constexpr float kBandHeight = 4 * kRowHeight;
    static constexpr eng::Color3B kLit{255, 220, 0};
    static constexpr eng::Color3B kPlain{255, 255, 255};

    eng::RefPtr<eng::Node> node;
    // The paying hands, best first.
    std::vector<eng::RefPtr<eng::BMFontLabel>> names, pays;
    eng::RefPtr<eng::BMFontLabel> returnLabel;
    // A bright bar under the lit row, so the winning hand stands out at a glance.
    eng::RefPtr<eng::LayerColor> litBar;
    static constexpr eng::Color3B kAdvice{255, 150, 120};

  private:
    void fitName(std::size_t line);

    int gameType_;
    std::vector<PaytableLine> lines_;
    float x_ = 0, width_ = 0, returnScale_ = 1, rowHeight_ = kRowHeight, nameScale_ = 1;
};

// "Return with perfect play 252.42%" for the machine's own paytable.
std::string returnText(int gameType);

}  // namespace coach
