// The wheel of fortune: a screen, alone in a scene pushed over the table, where the player
// spins a wheel of sixteen segments for credits, free spins and stars towards a jackpot. The
// screen holds its segment values; the scene graph owns its widgets. Main thread only.
#pragma once

#include <array>
#include <string>

#include "engine/Ref.h"
#include "game/ui/GraphicsBase.h"

class FortuneWheelScene : public GraphicsBase {
  public:
    static constexpr int kSegments = 16;
    static constexpr int kFreeSpin = 0;
    static constexpr int kStar = 8;
    static constexpr float kSegmentDegrees = 22.5f;
    static constexpr float kSpinSeconds = 2.0f;
    // The stored values; segment t (1..15) pays entry t − 1, "-1" marks the star.
    static constexpr std::array<const char*, kSegments> kSegmentValues = {
        "300", "700", "100", "900", "20",   "1200", "400", "-1",
        "600", "200", "800", "50",  "1000", "250",  "500", "1"};
    // What each star adds to the pending credits: the first, the second, the third.
    static constexpr std::array<int, 3> kStarCredits = {1500, 1500, 3000};
    // The jackpot table on the screen, three stars first.
    struct JackpotRow {
        int stars;
        const char* amount;
    };
    static constexpr std::array<JackpotRow, 3> kJackpotTable = {{
        {3, "6000"},
        {2, "3000"},
        {1, "1500"},
    }};

    const char* typeName() const override { return "FortuneWheelScene"; }

    // A new, initialised wheel; nullptr when it cannot be built. Each one grants a spin.
    static eng::RefPtr<FortuneWheelScene> create();
    // A new scene holding a new wheel, as the chooser pushes it.
    static eng::RefPtr<eng::Scene> scene();
    // The wheel's turn for a segment: one full turn plus the segment, in whole degrees.
    static int turnDegrees(int segment);

    bool init() override;
    void spinCallback(eng::Ref* sender);
    void spinDone(eng::Node* node);
    void closeCallback(eng::Ref* sender);

    std::string prefix;
    eng::RefPtr<eng::Array> segmentValues;  // of text objects
    int drawnSegment = 0;
    int stars = 0;
    int pending = 0;
    eng::RefPtr<eng::MenuItemImage> spinButton, closeButton;
    eng::RefPtr<eng::Sprite> wheel, pointer;
    eng::RefPtr<eng::Label> spinsLabel, winLabel;

  private:
    std::string pictureName(const char* pattern) const;
    void showSpinAgain();
    // Off while the wheel turns, dimmed so it looks off.
    void setCloseEnabled(bool enabled);
    void pay();
    void getJackpotLayer();
    bool winPulsing = false;
    bool closed = false;  // a second close in the same frame must not pop the table too
};
