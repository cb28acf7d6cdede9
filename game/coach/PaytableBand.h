// The paytable of one machine drawn on a screen, as a machine's glass shows it: each paying hand's
// name with its pay for the bet beside it, best first, read down two columns (three where two would
// not fit), the winning row lit on a bar inside a frame with a marker, and the return with perfect
// play below when there is room. Every text stands at least kMinTextHeight design units high; rows
// never get narrower than kMinPitch. The layer's scene graph owns the labels; the band keeps
// handles to change them. Main thread only.
#pragma once

#include <array>
#include <functional>
#include <vector>

#include "engine/Label.h"
#include "game/table/machinePaytable.h"
#include "game/ui/GraphicsBase.h"

namespace coach {

class PaytableBand {
  public:
    // The band fills `area` of the layer (design units from its top left) on one node added at
    // drawing order z to parent (a parent must sit at the layer's origin), or without one over
    // everything the layer holds so far. The node's box is the area, so a dump and a tap find it
    // there.
    PaytableBand(GraphicsBase& layer, const eng::Rect& area, int gameType, int bet, int z,
                 eng::Node* parent = nullptr);

    void setBet(int bet);
    // Lights the row of the status (2 to 10) of a kPaytable machine; any other lights nothing.
    void light(Status status);
    // Lights the line (a row of paytableLines, best first); -1 lights nothing.
    void lightLine(int line);
    int litLine() const { return litLine_; }
    void setVisible(bool visible) { node->setVisible(visible); }
    bool isVisible() const { return node->isVisible(); }
    // Whether the band has a line of its own under the rows (the return, or a word on a hold).
    bool hasLastLine() const { return returnLabel->isVisible(); }
    // The last line says the word on the hand's hold until showReturn() puts the return back.
    void showAdvice(const std::string& text);
    void showReturn();
    // A tap on the band (the table opens the statistics with it).
    void onTap(std::function<void()> tap);

    // A box 27.4 units high: 24 ÷ 35 of the font's 40-unit line.
    static constexpr float kTextSize = 24;
    static constexpr float kMinTextHeight = 27;
    static constexpr float kMinPitch = 27.5f, kMaxPitch = 36;
    // The lit row's texts: black on the yellow bar, in a white frame.
    static constexpr eng::Color3B kLit{0, 0, 0};
    static constexpr eng::Color3B kPlain{255, 255, 255};
    static constexpr eng::Color3B kReturn{255, 220, 0};
    static constexpr eng::Color3B kAdvice{255, 150, 120};

    eng::RefPtr<eng::Node> node;
    // The paying hands, best first: the first column holds the first half, read down.
    std::vector<eng::RefPtr<eng::BMFontLabel>> names, pays;
    eng::RefPtr<eng::BMFontLabel> returnLabel;
    // A bar under the lit row and a frame around it, with a marker at its left.
    eng::RefPtr<eng::LayerColor> litBar;
    std::array<eng::RefPtr<eng::LayerColor>, 4> litFrame;
    eng::RefPtr<eng::BMFontLabel> litMarker;

  private:
    void fitName(std::size_t line);
    float columnLeft(std::size_t line) const;
    float columnWidth() const { return width_ / static_cast<float>(columns_); }

    int gameType_;
    std::vector<PaytableLine> lines_;
    std::size_t columns_ = 2, rowsPerColumn_ = 0;
    float width_ = 0, pitch_ = kMaxPitch, textScale_ = 1;
    int litLine_ = -1;
};

// "Return with perfect play 252.42%" for the machine's own paytable.
std::string returnText(int gameType);
// A paying hand's name as a player reads it ("Three of a Kind", "Jacks or Better"), for every
// machine; the table's hand-name label keeps the machine's own words.
std::string readingName(int gameType, const std::string& name);

}  // namespace coach
