// The table's two layouts in the 800 × 1280 design area (positions from the top left), the
// card backs and faces, the card moves and the hold pictures.
#include <algorithm>
#include <string>

#include "engine/Action.h"
#include "game/core/gameData.h"
#include "game/tablescreen/gameScene.h"

namespace {

// The move of a card up or down; a new one replaces a move still running.
constexpr int kCardMoveTag = 0x5107;
// Short enough that a new tap soon finds the card at rest. A tap inside that tenth of a second is
// still handled, because shiftCardUp stops the running move first.
constexpr float kCardMoveSeconds = 0.1f;

constexpr eng::Color3B kHandNameColour{255, 170, 0};
constexpr eng::Color3B kRankColour{0, 170, 0};

const char* const kSubmitScore = "[SUBMIT SCORE]";
// Stands for all three states until other pictures are set. addButton works out the button's
// centre from this picture's size, so its size, not that of a later picture, fixes where the card
// stands.
const char* const kFirstCard = "c411.png";

// One picture for each state of a button, kept together so that setBetMaxPictures swaps all three
// from a single choice.
struct Pictures {
    const char* normal;
    const char* pressed;
    const char* disabled;
};

constexpr Pictures kBetMaxPortrait{"betmax.png", "betmaxpressed.png", "betmaxdisabled.png"};
constexpr Pictures kDoubleBetPortrait{"doublebet.png", "doublebetpressed.png",
                                      "doublebetdisabled.png"};
constexpr Pictures kBetMaxLandscape{"landscape/bbetmax3.png", "landscape/bbetmax2.png",
                                    "landscape/bbetmax2.png"};
constexpr Pictures kDoubleBetLandscape{"landscape/doublebet.png", "landscape/doublebetpressed.png",
                                       "landscape/doublebetdisabled.png"};

// ---- portrait ----------------------------------------------------------------------------
// Top to bottom: the banner (0-150), the screen with the cards (160-510), the hold buttons
// (525-583, shown while holding), the paytable band (588-828, over the top of the lower panel),
// then the lower panel closed up under it: rank and games (833-931), the four round buttons
// (955-1039), the counters with their captions (1062-1170) and the main buttons (1184-1276).
// Free for another control: the panel's sides beside the round buttons (0-110 and 690-800 at
// 955-1039).
constexpr float kPortraitCardX = 55, kPortraitCardY = 280, kPortraitCardGap = 140;
constexpr float kPortraitHoldX = 58, kPortraitHoldY = 525, kPortraitHoldGap = 140;
const eng::Rect kPortraitBand{16, 588, 768, 240};
constexpr float kPanelTop = 700;
constexpr float kRankCaptionY = 853, kRankY = 897, kGamesCaptionY = 847, kGamesDisplayY = 867,
                kGamesY = 899;
constexpr float kRoundButtonsY = 955;
constexpr float kCounterCaptionY = 1077, kCounterDisplayY = 1100, kCounterY = 1135;
constexpr float kMainButtonsY = 1184;

// ---- landscape ----------------------------------------------------------------------------
// Cards are 130 × 190 pictures shown at 0.6; x and y are the corner of the unscaled picture.
constexpr float kLandscapeCardScale = 0.6f;
// Shrinking a 130-wide card to 78 about its centre moves its visible left edge 26 to the right.
// Slot 2 has its corner at 165 + 2 × 85 = 335, shows from 361 to 439, and so is centred on 400,
// the middle of the area.
constexpr float kLandscapeCardX = 165, kLandscapeCardY = 265, kLandscapeCardGap = 85;
// Matched to the visible edges of the shrunken cards, not to their corners: slot 2 gives 195 + 2 ×
// 83 = 361, exactly where that card's picture begins.
constexpr float kLandscapeHoldX = 195, kLandscapeHoldY = 480, kLandscapeHoldGap = 83;

}  // namespace

// Builds one card with its button, its cardDetails and its rest height. The given corner is the
// lowered position; the card then rises from it by cardShift() to where it rests.
void gameScene::addCardButton(int slot, float x, float y, float scale) {
    auto button = addButton(x, y, kFirstCard, kFirstCard, kFirstCard,
                            [this](eng::Ref* s) { cardTapCallback(s); });
    button->setTag(slot + 1);
    // Done after addButton has placed the button by its unscaled size, so the centre stays put. At
    // 1 the call is skipped, which keeps the area's scale factors that addButton set.
    if (scale != 1.0f) button->setScale(scale);
    cardButtons[slot] = button;
    hand[slot] = eng::make<cardDetails>();
    hand[slot]->button = button;
    // Engine y grows upwards, so adding the shift gives the raised height. It must be stored,
    // along with the button, before shiftCardUp runs, since that method reads both.
    cardRestY[slot] = button->getPositionY() + cardShift();
    shiftCardUp(slot, true);
}

void gameScene::addHoldButton(int slot, float x, float y, const std::string& normal,
                              const std::string& pressed, const std::string& disabled) {
    auto button =
        addButton(x, y, normal, pressed, disabled, [this](eng::Ref* s) { lockCallback(s); });
    // Tags count from 1, as on the cards, so a callback that gets only the sender has to subtract
    // 1 to reach the slot.
    button->setTag(slot + 1);
    holdButtons[slot] = button;
}

void gameScene::initGame1() {
    addGraphics(0, 0, "gamebg.png");
    addGraphics(0, 0, "banner.png");
    addGraphics(190, 25, "zendreltext.png");
    addGraphics(10, 160, "screen.png");

    for (int i = 0; i < kHandSize; ++i)
        addCardButton(i, kPortraitCardX + kPortraitCardGap * i, kPortraitCardY, 1.0f);
    addGraphics(10, 160, "screenshine.png");

    for (int i = 0; i < kHandSize; ++i) {
        addHoldButton(i, kPortraitHoldX + kPortraitHoldGap * i, kPortraitHoldY, "lock.png",
                      "lock.png", "lockdisable.png");
        setLocked(false, i);
    }

    bandArea = kPortraitBand;
    statusLabel = addBMLabel(400, 190, "", 35);
    // Where the hold buttons stand while holding: it shows only after the hand, when they are
    // hidden, and leaves the paytable band below it clear.
    sideGameLabel = addBMLabel(400, 552, "", 37);
    handNameLabel = addBMLabel(400, 470, "", 35);
    handNameLabel->setColor(kHandNameColour);
    for (auto* l : {statusLabel.get(), sideGameLabel.get(), handNameLabel.get()})
        l->setVisible(false);

    addGraphics(0, kPanelTop, "bottompanel.png");
    addBMLabel(200, kRankCaptionY, "MY RANK", 35)->setColor(kRankColour);
    rankLabel = addBMLabel(200, kRankY, kSubmitScore, 35);
    rankLabel->setColor(kRankColour);
    addBMLabel(620, kGamesCaptionY, "GAMES", 26);
    addGraphics(535, kGamesDisplayY, "gamedisplay.png");

    leaderButton = addButton(118, kRoundButtonsY, "star.png", "", "",
                             [this](eng::Ref* s) { leaderCallback(s); });
    settingsButton = addButton(278, kRoundButtonsY, "setting4.png", "", "",
                               [this](eng::Ref* s) { settingsCallback(s); });
    helpButton = addButton(438, kRoundButtonsY, "help4.png", "", "",
                           [this](eng::Ref* s) { helpCallback(s); });
    supportButton = addButton(598, kRoundButtonsY, "chat4.png", "", "",
                              [this](eng::Ref* s) { supportCallback(s); });

    gamesLabel = addBMDigitLabel(620, kGamesY, "0", 49);

    cashOutButton = addButton(14, kMainButtonsY, "cashout.png", "cashoutpress.png",
                              "cashoutdisabled.png", [this](eng::Ref* s) { cashOutCallback(s); });
    betButton = addButton(210, kMainButtonsY, "bet.png", "betpressed.png", "betdisabled.png",
                          [this](eng::Ref* s) { betCallback(s); });
    betMaxButton = addButton(406, kMainButtonsY, kBetMaxPortrait.normal, kBetMaxPortrait.pressed,
                             kBetMaxPortrait.disabled, [this](eng::Ref* s) { betMaxCallback(s); });
    betMaxButton->setTag(kBetMaxTag);
    dealButton = addButton(602, kMainButtonsY, "deal.png", "dealpressed.png", "dealdisabled.png",
                           [this](eng::Ref* s) { dealCallback(s); });

    addGraphics(30, kCounterDisplayY, "paiddisplay.png");
    winPaidLabel = addBMDigitLabel(145, kCounterY, "0", 49);
    addGraphics(290, kCounterDisplayY, "betdisplay.png");
    betLabel = addBMDigitLabel(365, kCounterY, "0", 49);
    addGraphics(470, kCounterDisplayY, "creditdisplay.png");
    creditsLabel = addBMDigitLabel(620, kCounterY, "0", 49);

    showBet();
    showCredits();
    showGames();

    addBMLabel(145, kCounterCaptionY, "WIN PAID", 26);
    betHeading = addBMLabel(365, kCounterCaptionY, "BET", 26);
    addBMLabel(620, kCounterCaptionY, "CREDITS", 26);
}

void gameScene::initGame2() {
    // The background fills the area, keeping its shape.
    auto bg = addGraphics(0, 0, "landscape/bg.png");
    const eng::Size bgSize = bg->getContentSize();
    // A picture without a size would cause a division by zero below; it then stays where
    // addGraphics put it.
    if (bgSize.width > 0 && bgSize.height > 0) {
        // The larger ratio covers the area and lets the rest overflow. A 1000 × 1000 picture in
        // 800 × 1280 gives max(0.8, 1.28) = 1.28, so it becomes 1280 square and 240 is cut off at
        // each side. The smaller ratio would leave bands uncovered.
        bg->setScale(std::max(areaWidthExact / bgSize.width, areaHeightExact / bgSize.height));
        // addGraphics placed the picture by its unscaled corner, so it is centred anew to spread
        // the overflow evenly over both sides.
        bg->setPosition(pointToEngine(areaWidthExact / 2, areaHeightExact / 2));
    }
    addGraphics(120, 20, "landscape/machine.png");
    addGraphics(165, 210, "landscape/moniterbase.png");

    for (int i = 0; i < kHandSize; ++i)
        addCardButton(i, kLandscapeCardX + kLandscapeCardGap * i, kLandscapeCardY,
                      kLandscapeCardScale);
    addGraphics(165, 210, "landscape/monitershine.png");

    // No setLocked call follows here, because that method changes pictures in portrait only; these
    // buttons keep the ones given now.
    for (int i = 0; i < kHandSize; ++i)
        addHoldButton(i, kLandscapeHoldX + kLandscapeHoldGap * i, kLandscapeHoldY,
                      "landscape/bhold3.png", "landscape/bhold2.png", "landscape/bhold2.png");

    statusLabel = addBMLabel(400, 236, "", 17);
    sideGameLabel = addBMLabel(400, 547, "", 14);
    handNameLabel = addBMLabel(400, 440, "", 17);
    for (auto* l : {statusLabel.get(), sideGameLabel.get(), handNameLabel.get()})
        l->setVisible(false);

    addGraphics(0, 1000, "bottompanel.png");
    addBMLabel(400, 1035, "MY RANK", 17);
    if (strRank.empty()) strRank = kSubmitScore;
    rankLabel = addBMLabel(400, 1068, kSubmitScore, 17);

    // Shrinks and hides a button but still returns it, so the members are filled in this layout
    // too and the button can be shown later without being built again.
    auto hiddenAt = [](const eng::RefPtr<eng::MenuItemImage>& b) {
        b->setScale(0.7f);
        b->setVisible(false);
        return b;
    };
    settingsButton = hiddenAt(addButton(200, 1120, "landscape/setting5.png", "", "",
                                        [this](eng::Ref* s) { settingsCallback(s); }));
    leaderButton = hiddenAt(addButton(358, 1120, "landscape/star5.png", "", "",
                                      [this](eng::Ref* s) { leaderCallback(s); }));
    supportButton = hiddenAt(addButton(516, 1120, "landscape/feedback5.png", "", "",
                                       [this](eng::Ref* s) { supportCallback(s); }));
    shareButton =
        addButton(655, 25, "landscape/fbimage.png", "", "", [this](eng::Ref* s) { FaceBook(s); });
    shareButton->setScale(0.5f);

    cashOutButton = addButton(145, 640, "landscape/bcash1.png", "landscape/bcash2.png",
                              "landscape/bcash2.png", [this](eng::Ref* s) { cashOutCallback(s); });
    betButton = addButton(275, 640, "landscape/bbet3.png", "landscape/bbet2.png",
                          "landscape/bbet2.png", [this](eng::Ref* s) { betCallback(s); });
    betMaxButton = addButton(405, 640, kBetMaxLandscape.normal, kBetMaxLandscape.pressed,
                             kBetMaxLandscape.disabled, [this](eng::Ref* s) { betMaxCallback(s); });
    betMaxButton->setTag(kBetMaxTag);
    dealButton = addButton(535, 640, "landscape/bdeal3.png", "landscape/bdeal2.png",
                           "landscape/bdeal2.png", [this](eng::Ref* s) { dealCallback(s); });

    // Two rows of two counters below the machine, each a caption over its display.
    struct Counter {
        const char* caption;
        float x, y;  // the display's top-left corner
        // Points at the member that receives the digit label, so the loop can fill a different
        // member on each pass.
        eng::RefPtr<eng::BMFontLabel>* label;
    };
    const Counter counters[] = {
        {"CREDITS", 215, 838, &creditsLabel},
        {"BET", 435, 838, &betLabel},
        {"WIN PAID", 215, 922, &winPaidLabel},
        {"GAMES", 435, 922, &gamesLabel},
    };
    // Everything is placed from the display's corner. CREDITS at (215, 838) gets its caption
    // centred on (290, 824) and its digits on (290, 861).
    for (const Counter& c : counters) {
        addBMLabel(c.x + 75, c.y - 14, c.caption, 14);
        addGraphics(c.x, c.y, "landscape/display.png");
        *c.label = addBMDigitLabel(c.x + 75, c.y + 23, "0", 26);
    }
    showBet();
    showCredits();
    showGames();
}

// Turns the cards that are not held face down. Both layouts fill hand and cardButtons for every
// slot, and one of them must have run before this, as the entries are used unchecked.
void gameScene::setBackCard() {
    for (int i = 0; i < kHandSize; ++i) {
        if (hand[i]->held) continue;
        // All three states get the back, so a face cannot reappear when the button is pressed or
        // disabled.
        cardButtons[i]->setNormalImage(play.cardBackImage);
        cardButtons[i]->setPressedImage(play.cardBackImage);
        cardButtons[i]->setDisabledImage(play.cardBackImage);
        hand[i]->shown = false;
    }
}

// Moves a card to one of two fixed heights. The target comes from cardRestY and never from the
// current height, so repeated or interrupted moves do not add up: with a rest of 900 and a shift
// of 30 the card goes to 900 or 870.
void gameScene::shiftCardUp(int slot, bool up) {
    if (slot < 0 || slot >= kHandSize || !cardButtons[slot]) return;
    eng::MenuItemImage* button = cardButtons[slot].get();
    const float y = up ? cardRestY[slot] : cardRestY[slot] - cardShift();
    // Two moves running together would pull the card to different heights.
    button->stopActionByTag(kCardMoveTag);
    auto move = eng::MoveTo::create(kCardMoveSeconds, {button->getPositionX(), y});
    move->setTag(kCardMoveTag);
    button->runAction(move);
}

// Puts a card at a new place at once, without a move. Here (x, y) is the position of the button
// itself, with no correction for its size, and it is the raised rest height; addCardButton takes a
// corner and the lowered height instead.
void gameScene::placeCard(int slot, float x, float y, float scale, float shift) {
    if (slot < 0 || slot >= kHandSize || !cardButtons[slot]) return;
    eng::MenuItemImage* button = cardButtons[slot].get();
    // A move still running would carry the card back towards its old target after the new position
    // is set.
    button->stopActionByTag(kCardMoveTag);
    button->setScale(scale);
    const eng::Vec2 rest = pointToEngine(x, y);
    button->setPosition(rest.x, rest.y);
    cardRestY[slot] = rest.y;
    // One value serves all slots, so the shift of the last call counts for every card.
    placedShift_ = shift;
}

// Changes the pictures only; the held flag in hand is not touched and must be set separately.
// Landscape calls and slots out of range are ignored.
void gameScene::setLocked(bool held, int slot) {
    if (!portrait || slot < 0 || slot >= kHandSize || !holdButtons[slot]) return;
    eng::MenuItemImage* button = holdButtons[slot].get();
    button->setNormalImage(held ? "lock.png" : "unlock.png");
    button->setPressedImage(held ? "lock.png" : "unlock.png");
    button->setDisabledImage(held ? "lockdisable.png" : "unlockdisable.png");
}

// Chooses by layout first and then by role, so portrait must match the layout that was built:
// landscape with doubleBet takes the landscape/doublebet set. The callback and position stay as
// they are.
void gameScene::setBetMaxPictures(bool doubleBet) {
    const Pictures& p = portrait ? (doubleBet ? kDoubleBetPortrait : kBetMaxPortrait)
                                 : (doubleBet ? kDoubleBetLandscape : kBetMaxLandscape);
    betMaxButton->setNormalImage(p.normal);
    betMaxButton->setPressedImage(p.pressed);
    betMaxButton->setDisabledImage(p.disabled);
}

// The history's own button, where no other widget is: in portrait on the banner, right of the
// title; in landscape low on the bottom panel.
void gameScene::addHistoryButton() {
    constexpr float kWidth = 160, kHeight = 60;
    const eng::Vec2 centre = portrait ? eng::Vec2{705, 64} : eng::Vec2{areaWidth / 2.0f, 1235};
    historyButton = addButton(centre.x - kWidth / 2, centre.y - kHeight / 2, "history4.png",
                              "historypress4.png", "", [this](eng::Ref*) { historyCallback(); });
    historyButton->setName("historyButton");
}
