// The wheel of fortune: its screen, the spin, the result of each segment and closing.
#include "game/bonus/FortuneWheelScene.h"

#include <cmath>

#include "engine/Action.h"
#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "game/bonus/bonusLayout.h"
#include "game/core/gameData.h"
#include "game/names/notificationNames.h"
#include "game/ui/screenMaker.h"

namespace {
const char* const kFont = "Arial Bold";
constexpr float kWheelCentreY = 520;  // from the top
constexpr float kPulseScale = 0.95f, kPulseSeconds = 2.0f;
}  // namespace

eng::RefPtr<FortuneWheelScene> FortuneWheelScene::create() {
    return screenMaker::create<FortuneWheelScene>();
}

eng::RefPtr<eng::Scene> FortuneWheelScene::scene() {
    return screenMaker::scene<FortuneWheelScene>();
}

// Adding kSegments before multiplying puts that many extra segments in front of the turn, so even
// segment 0 moves the wheel. The cast drops any fraction of a degree.
int FortuneWheelScene::turnDegrees(int segment) {
    return static_cast<int>((static_cast<float>(segment) + kSegments) * kSegmentDegrees);
}

std::string FortuneWheelScene::pictureName(const char* pattern) const {
    return bonusLayout::withPrefix(prefix, pattern);
}

// Builds the screen from back to front, since later widgets are drawn over earlier ones, and
// resets the round's star and credit state.
bool FortuneWheelScene::init() {
    if (!initBase()) return false;
    prefix = "bonus/wheel/";
    segmentValues = eng::make<eng::Array>();
    for (const char* v : kSegmentValues) segmentValues->add(eng::makeString(v));

    gameData* data = gameData::getData();
    // Opening the wheel grants one spin. This must come before the spins label is made, so that
    // the label includes it.
    data->nospins += 1;
    pending = 0;
    stars = 0;

    const float w = areaWidthExact, size = bonusLayout::textSize(1);
    addGraphics(0, 0, "gamebg.png");
    auto panel = addGraphics(0, 0, pictureName("%sbgwof.png"));
    panel->setPosition(pointToEngine(w / 2, areaHeightExact / 2));
    auto strip = addGraphics(0, 0, pictureName("%sbgwofstrip.png"));
    strip->setPosition(pointToEngine(w / 2, 120));
    addLabel(w / 2, 100, "Wheel Of Fortune", kFont, size)->setColor(eng::Color3B::black());

    closeButton = addButton(0, 0, pictureName("%sclosewof.png"), pictureName("%sclosewof.png"),
                            pictureName("%sclosewof.png"),
                            [this](eng::Ref* sender) { closeCallback(sender); });
    // Below the strip's right end, clear of its stars and of the wheel's rim.
    closeButton->setPosition(pointToEngine(w - 68, 218));

    spinButton = addButton(
        80, 830, pictureName("%snew-spin-nor.png"), pictureName("%snew-spin-focus.png"),
        pictureName("%snew-spin-disable.png"), [this](eng::Ref* sender) { spinCallback(sender); });
    addGraphics(520, 843, pictureName("%snospins.png"));
    spinsLabel = addLabel(620, 878, eng::format("%d", data->nospins), kFont, size * 0.6f);

    getJackpotLayer();

    auto back = addGraphics(0, 0, pictureName("%swheel-back.png"));
    back->setPosition(pointToEngine(w / 2, kWheelCentreY));
    wheel = addGraphics(0, 0, pictureName("%swheelfortune.png"));
    wheel->setPosition(pointToEngine(w / 2, kWheelCentreY));
    // The pointer stands at 12 o'clock, its tip on the wheel's rim.
    pointer = addGraphics(0, 0, pictureName("%spoint.png"));
    // Heights count down from the top, so this is the wheel's upper edge. With a wheel 600 high
    // the rim is at 520 - 300 = 220; a pointer 80 high is then centred at 220 - 40 + 20 = 200, and
    // its lower end reaches 240, 20 inside the wheel.
    const float rim = kWheelCentreY - wheel->getContentSize().height / 2;
    pointer->setPosition(pointToEngine(w / 2, rim - pointer->getContentSize().height / 2 + 20));
    return true;
}

// Also creates winLabel, which spinDone writes to, so init must call this before a spin can
// finish.
void FortuneWheelScene::getJackpotLayer() {
    const float size = bonusLayout::textSize(1);
    addLabel(220, 960, "Jackpot", kFont, size)->setColor(eng::Color3B::black());
    for (int i = 0; i < 3; ++i)
        addGraphics(124 + static_cast<float>(i) * 64, 990, pictureName("%sstarwof1.png"));
    addGraphics(110, 1070, pictureName("%sboxwof.png"));
    winLabel = addLabel(220, 1105, "0", kFont, size * 0.7f);

    float y = 960;
    // One line per prize, 70 apart from 960 down; a row of three stars puts them at 450, 490 and
    // 530, with the amount to their right.
    for (const JackpotRow& row : kJackpotTable) {
        for (int i = 0; i < row.stars; ++i)
            addGraphics(450 + static_cast<float>(i) * 40, y, pictureName("%sstarwof.png"));
        addLabel(660, y + 18, row.amount, kFont, size * 0.7f)->setColor(eng::Color3B::black());
        y += 70;
    }
}

void FortuneWheelScene::spinCallback(eng::Ref* /*sender*/) {
    if (closed || !spinButton->isEnabled()) return;
    // The result is drawn before the wheel moves, as the low four bits of a random number (0 to
    // 15); the animation only turns to it.
    drawnSegment = static_cast<int>(eng::random().next() & 0xF);
    gameData* data = gameData::getData();
    // The count stops at zero instead of blocking the spin: a free spin or a star can enable the
    // button with none left, and that spin costs nothing. A spent spin is saved before the wheel
    // turns.
    if (data->nospins > 0) {
        data->nospins -= 1;
        data->save();
        spinsLabel->setString(eng::format("%d", data->nospins));
    }
    spinButton->setEnabled(false);
    // Closing now would spend the spin and lose its prize.
    setCloseEnabled(false);
    wheel->stopAllActions();
    // The turn is relative to the current angle, so without this reset the wheel would stop at the
    // new segment plus the last one's offset.
    wheel->setRotation(0);
    wheel->runAction(eng::Sequence::create(
        {eng::RotateBy::create(kSpinSeconds, static_cast<float>(turnDegrees(drawnSegment))),
         eng::CallFunc::create([this] { spinDone(wheel.get()); })}));
}

void FortuneWheelScene::showSpinAgain() {
    spinButton->setEnabled(true);
    spinButton->setNormalImage(pictureName("%sspinagain-nor.png"));
    spinButton->setPressedImage(pictureName("%sspinagain-focus.png"));
    spinButton->setDisabledImage(pictureName("%sspinagain-disable.png"));
}

// Leaves pending as it is, because spinDone still has to show the amount before clearing it.
void FortuneWheelScene::pay() {
    gameData* data = gameData::getData();
    // Stored at once: won credits must survive the app ending before the table's next save.
    data->payCredits(pending, gameData::Save::Now);
}

void FortuneWheelScene::setCloseEnabled(bool enabled) {
    bonusLayout::setLive(*closeButton, enabled);
}

// Settles the drawn segment once the wheel has stopped. Star credits gather in pending until the
// last star or a number segment pays them, and a free spin changes neither pending nor stars.
void FortuneWheelScene::spinDone(eng::Node* /*node*/) {
    // Done before the cases, as the free spin returns early and would otherwise leave the close
    // button off.
    setCloseEnabled(true);
    if (drawnSegment == kFreeSpin) {
        showSpinAgain();
        return;
    }
    bool paid = false;
    if (drawnSegment == kStar) {
        if (stars < static_cast<int>(kStarCredits.size())) {
            // Indexed by the stars held before this one: the first star adds entry 0, and the
            // second adds entry 1 on top of it.
            pending += kStarCredits[static_cast<std::size_t>(stars)];
            stars += 1;
            if (stars == 1) showSpinAgain();
            if (stars < static_cast<int>(kStarCredits.size())) {
                // More stars can still come, so another spin is allowed even when no counted spins
                // remain.
                spinButton->setEnabled(true);
            } else {
                pay();
                paid = true;
            }
        }
    } else {
        // Segment numbers run one ahead of the list, so segment 3 reads entry 2.
        const auto* value =
            segmentValues->get<eng::String>(static_cast<std::size_t>(drawnSegment - 1));
        pending += value ? value->intValue() : 0;
        pay();
        paid = true;
    }
    // Shown before the reset below, so the label keeps the amount just paid, or the star credits
    // gathered so far.
    winLabel->setString(eng::format("%d", pending));
    if (paid) pending = 0;
    if (gameData::getData()->nospins >= 1) spinButton->setEnabled(true);
    // The pulse repeats forever, so it is started once; each later result would otherwise stack
    // another on the label. One cycle shrinks to 0.95 and grows back, four seconds in all.
    if (!winPulsing) {
        winPulsing = true;
        winLabel->runAction(eng::RepeatForever::create(
            eng::Sequence::create({eng::ScaleTo::create(kPulseSeconds, kPulseScale),
                                   eng::ScaleTo::create(kPulseSeconds, 1.0f)})));
    }
}

void FortuneWheelScene::closeCallback(eng::Ref* /*sender*/) {
    if (closed || !closeButton->isEnabled()) return;
    // Set first, so a second tap neither posts the score update again nor pops another scene. The
    // pop comes last, after the table is released and the update posted.
    closed = true;
    releaseParent();
    eng::NotificationCenter::shared().post(notificationNames::kScoreUpdate);
    eng::Director::shared().popScene();
}
