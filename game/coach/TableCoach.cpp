// The coach's view at the table.
#include "game/coach/TableCoach.h"

#include "engine/Action.h"
#include "engine/Log.h"
#include "engine/Settings.h"
#include "game/analysis/strategyCache.h"
#include "game/coach/StatisticsDialog.h"
#include "game/ui/textBacking.h"

namespace coach {

namespace {
constexpr eng::Color3B kMarkColour{120, 255, 120};
constexpr float kMarkTextSize = 26;

// The chart of the machine the table plays; nullptr when the content pack has none.
const analysis::StrategyChart* tableChart(const HandPlay& play) {
    const machines::Machine* m = machines::machineOf(play.data().gametype);
    return m ? analysis::chartOf(*m) : nullptr;
}
}  // namespace

TableCoach::TableCoach(const CoachedTable& table) : coach(table.play), table_(table) {
    eng::SettingsStore& store = eng::SettingsStore::shared();
    adviceOn_ = analysis::adviceOn(store);
    practiceOn_ = analysis::practiceOn(store);
    if (table.portrait) {
        band = std::make_unique<PaytableBand>(table.layer, table.bandArea, table.play.gameType(),
                                              table.play.currentBet(), 0);
        band->onTap([this] { openStatistics(); });
        band->setVisible(analysis::paytableShown(store));
    }
    table.play.onHolding = [this] { dealt(); };
    table.play.onHandEnded = [this](const HandResult& r) { handShown(r); };
    for (int slot = 0; slot < kHandSize; ++slot) {
        eng::MenuItemImage* card = table.cardButtons[slot].get();
        auto mark = eng::BMFontLabel::create("HOLD", GraphicsBase::fontName);
        mark->setScale(kMarkTextSize / 35);
        mark->setColor(kMarkColour);
        const eng::Size size = card->getContentSize();
        mark->setPosition(size.width / 2, size.height + 16);
        mark->setVisible(false);
        card->addChild(mark);
        marks[slot] = mark;
    }
    // Over the middle card, where its HOLD would stand.
    eng::MenuItemImage* middle = table.cardButtons[kHandSize / 2].get();
    drawFiveMark = eng::BMFontLabel::create("DRAW FIVE", GraphicsBase::fontName);
    drawFiveMark->setScale(kMarkTextSize / 35);
    drawFiveMark->setColor(kMarkColour);
    drawFiveMark->setPosition(middle->getContentSize().width / 2,
                              middle->getContentSize().height + 16);
    drawFiveMark->setVisible(false);
    middle->addChild(drawFiveMark);
}

TableCoach::~TableCoach() {
    table_.play.onHolding = nullptr;
    table_.play.onHandEnded = nullptr;
}

void TableCoach::dealing() {
    hideMarks();
    lastAdvice.clear();
    if (band) {
        band->lightLine(-1);
        band->showReturn();
        // The pays may still show the bet of the last paid hand, so they return to the current
        // one.
        band->setBet(table_.play.currentBet());
    }
    coach.dealing();
}

void TableCoach::dealt() {
    // Must run before showMarks(), which marks nothing until the coach has values for the hand.
    coach.dealt();
    if (adviceOn_) showMarks();
}

void TableCoach::drawing() {
    hideMarks();
    lastAdvice = coach.drawing();
    if (!adviceOn_ || lastAdvice.empty()) return;
    // A line of its own on the band until the next deal; without the band, a floating word.
    if (band && band->isVisible() && band->hasLastLine()) {
        band->showAdvice(lastAdvice);
    } else {
        table_.layer.showMessageBubbleBMLong(table_.layer.areaWidth / 2.0f, 240, lastAdvice,
                                             kAdviceTextSize, 40);
    }
}

// The band shows the pays of the hand just paid (a doubled bet's) until the next deal.
void TableCoach::handShown(const HandResult& result) {
    if (!band) return;
    band->setBet(result.bet);
    // The dealt hand's row; the other hands show their own names.
    if (result.line >= 0) band->lightLine(result.line);
}

// A new bet's pays, with no row lit: the lit row was the hand paid on the old bet.
void TableCoach::betChanged() {
    if (!band) return;
    band->lightLine(-1);
    band->setBet(table_.play.currentBet());
}

void TableCoach::setAdviceOn(bool on) {
    adviceOn_ = on;
    analysis::setAdviceOn(eng::SettingsStore::shared(), on);
    // Marks belong only to a hand being held. At other times the setting waits for the next
    // dealt().
    if (on && table_.play.state() == HandPlay::State::Holding) {
        showMarks();
    } else if (!on) {
        hideMarks();
    }
}

std::string TableCoach::bestRuleText() const {
    const analysis::StrategyChart* chart = tableChart(table_.play);
    if (!chart || !coach.hasValues()) return {};
    const int best = coach.best().holdMask;
    const int rule = chart->ruleOf(coach.deal(), best);
    if (rule >= 0) return eng::format("Rule %d: %s", rule + 1, chart->rules[rule].words.c_str());
    return best == 0 ? "No rule of the chart: draw five"
                     : "No rule of the chart gives it: the chart plays this hand otherwise";
}

bool TableCoach::askBeforeDraw(std::function<void()> draw) {
    if (!practiceOn_ || !coach.hasValues() || table_.play.state() != HandPlay::State::Holding ||
        table_.layer.isDialogOpen())
        return false;
    const double givenUp = coach.creditsGivenUp();
    if (givenUp <= 0) return false;
    coach.askedBeforeDraw();
    auto dialog = PracticeDialog::create(
        {coach.bestInWords(), bestRuleText(), givenUp},
        [this, draw = std::move(draw)] {
            coach.drewAnyway();
            draw();
        },
        [] {});
    if (!dialog) return false;
    table_.layer.openDialog(dialog.get());
    return true;
}

void TableCoach::openStatistics() {
    StatisticsDialog::openOver(table_.layer, [this] {
        const eng::SettingsStore& store = eng::SettingsStore::shared();
        if (analysis::adviceOn(store) != adviceOn_) setAdviceOn(!adviceOn_);
        practiceOn_ = analysis::practiceOn(store);
        if (band) band->setVisible(analysis::paytableShown(store));
    });
}

bool TableCoach::statisticsShown() const {
    for (const auto& child : table_.layer.getChildren())
        if (dynamic_cast<StatisticsDialog*>(child.get())) return true;
    return false;
}

void TableCoach::closeStatistics() {
    // Gathers the dialogs first because closing one may change the list of children being walked.
    // A dialog that is already closing has its keypad off and is passed over, so it is not closed
    // twice.
    std::vector<StatisticsDialog*> open;
    for (const auto& child : table_.layer.getChildren())
        if (auto* d = dynamic_cast<StatisticsDialog*>(child.get()); d && d->isKeypadEnabled())
            open.push_back(d);
    for (StatisticsDialog* d : open) d->closeCallback(nullptr);
}

void TableCoach::keyPressed(int key) {
    auto press = [](const eng::RefPtr<eng::MenuItemImage>& button) {
        if (button && button->isVisible() && button->isRunning()) button->activate();
    };
    if (key >= '1' && key <= '5') {
        press(table_.cardButtons[key - '1']);
    } else if (key == ' ' || key == '\r') {
        press(table_.dealButton);
    } else if (key == 'b') {
        press(table_.betButton);
    } else if (key == 'm') {
        press(table_.betMaxButton);
    } else if (key == 'h') {
        if (table_.layer.isDialogOpen()) return;
        setAdviceOn(!adviceOn_);
        showNotice(adviceOn_ ? "Advice ON" : "Advice OFF");
    } else if (key == 's') {
        if (statisticsShown()) {
            closeStatistics();
        } else {
            openStatistics();
        }
    }
}

// In the gap above the main buttons, clear of the cards and the status texts, on a dark backing
// of its own; it stays put for a moment and goes.
void TableCoach::showNotice(const std::string& text) {
    constexpr float kAboveDeal = 48, kPadX = 14, kPadY = 4, kSeconds = 1.4f;
    GraphicsBase& layer = table_.layer;
    const eng::Rect deal = table_.dealButton->worldBoundingBox();
    const float y = layer.areaHeightExact - (deal.maxY() - layer.origin.y) - kAboveDeal;
    auto label = layer.addBMLabel(layer.areaWidthExact / 2, y, text, kAdviceTextSize + 6);
    label->setAnchorPoint({0.5f, 0.5f});
    textBacking::add(*label, kPadX, kPadY);
    label->setName("adviceNotice");
    label->runAction(
        eng::Sequence::create({eng::DelayTime::create(kSeconds), eng::RemoveSelf::create()}));
}

void TableCoach::showMarks() {
    if (!coach.hasValues()) return;
    const int best = coach.best().holdMask;
    // Bit n of the mask stands for slot n: a mask of 5 (binary 00101) marks the first and third
    // cards. A mask of 0 keeps nothing and shows the draw-five mark instead.
    for (int slot = 0; slot < kHandSize; ++slot) marks[slot]->setVisible(best >> slot & 1);
    drawFiveMark->setVisible(best == 0);
}

void TableCoach::hideMarks() {
    for (auto& mark : marks) mark->setVisible(false);
    drawFiveMark->setVisible(false);
}

}  // namespace coach
