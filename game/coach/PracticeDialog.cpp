// The practice question's layout and answers.
#include "game/coach/PracticeDialog.h"

#include "engine/Log.h"
#include "game/coach/wrapText.h"
#include "game/core/gameSound.h"

namespace coach {

namespace {
constexpr float kTextSize = 26, kLeft = 60, kTextWidth = 580, kLinePitch = 32;
constexpr float kButtonY = 410;
constexpr eng::Color3B kTitleColour{255, 220, 0};
constexpr eng::Color3B kCaption{20, 20, 40};
}  // namespace

eng::RefPtr<PracticeDialog> PracticeDialog::create(const Question& question,
                                                   std::function<void()> drawAnyway,
                                                   std::function<void()> changeHolds) {
    auto dialog = eng::make<PracticeDialog>();
    dialog->drawAnyway_ = std::move(drawAnyway);
    dialog->changeHolds_ = std::move(changeHolds);
    if (!dialog->initWith(question)) return nullptr;
    return dialog;
}

bool PracticeDialog::initWith(const Question& q) {
    if (!initBase(kWidth, kHeight)) return false;
    // The statistics' navy frame, pressed to this height.
    auto frame = addGraphics(0, 0, "statsbg.png");
    frame->setScaleY(kHeight / frame->getContentSize().height);
    frame->setPosition(pointToEngine(kWidth / 2, kHeight / 2));
    addBMLabel(kWidth / 2, 62, "A BETTER HOLD", 36)->setColor(kTitleColour);

    // Each text from its top, with room for the lines it may take.
    float y = 100;
    auto text = [&](const std::string& words, int room) {
        auto label = addBMLabel(kLeft, y, wrapText(words, kTextSize, kTextWidth), kTextSize);
        label->setAnchorPoint({0, 1});
        y += room * kLinePitch + 16;
        return label;
    };
    bestLabel = text("Best: hold " + q.best, 2);
    ruleLabel = text(q.rule, 3);
    givenUpLabel = text(eng::format("Your hold gives up %.2f credits", q.givenUp), 1);

    auto button = [this](float centreX, const char* caption, bool draw) {
        auto b = addButton(0, 0, "button4.png", "buttonfocus4.png", "buttonfocus4.png",
                           [this, draw](eng::Ref*) { answer(draw); });
        b->setPosition(pointToEngine(centreX, kButtonY));
        auto label = addBMLabel(centreX, kButtonY, caption, kTextSize);
        label->setAnchorPoint({0.5f, 0.5f});
        label->setColor(kCaption);
        return b;
    };
    drawButton = button(kWidth * 0.27f, kDrawAnyway, true);
    changeButton = button(kWidth * 0.73f, kChangeHolds, false);
    return true;
}

void PracticeDialog::answer(bool draw) {
    if (answered_) return;
    answered_ = true;
    eng::RefPtr<PracticeDialog> keep(this);
    gameSound::playEffect("menu");
    setKeypadEnabled(false);
    if (GraphicsBase* screen = getDialogParent()) screen->removeDialogZoomed(this);
    if (draw ? drawAnyway_ : changeHolds_) (draw ? drawAnyway_ : changeHolds_)();
}

}  // namespace coach
