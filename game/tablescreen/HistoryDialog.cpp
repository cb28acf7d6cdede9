// The history dialog's layout: one stored game a page.
#include "game/tablescreen/HistoryDialog.h"

#include <ctime>

#include "common/RapidJson.h"
#include "engine/Log.h"
#include "game/play/GameRecord.h"
#include "game/table/card.h"

namespace {
constexpr float kTextSize = 28, kLineHeight = 40, kLeft = 60;
constexpr float kPanelInset = 34, kSecondColumn = 360, kShortLine = 34, kRowNameX = 530;
// The dealt row's centre below the line above it (room for "HELD"), the drawn row's below it, and
// the next line's below the drawn row.
constexpr float kCardsBelowLine = 105, kCardRows = 95, kLineBelowCards = 70;
constexpr float kCardScale = 0.42f, kCardStep = 92, kCardsLeft = 100;
constexpr eng::Color3B kTitleColour{255, 220, 0};
const char* const kSideGames[] = {"", "Super Six", "Double"};

std::vector<int> intsOf(const rapidjson::Value& game, const char* name) {
    std::vector<int> out;
    auto it = game.FindMember(name);
    if (it == game.MemberEnd() || !it->value.IsArray()) return out;
    for (const auto& v : it->value.GetArray()) out.push_back(v.IsInt() ? v.GetInt() : -1);
    return out;
}

double numberOf(const rapidjson::Value& o, const char* name) {
    auto it = o.FindMember(name);
    return it != o.MemberEnd() && it->value.IsNumber() ? it->value.GetDouble() : 0;
}

// The deal's time as a date and time of day in UTC.
std::string timeText(double epochSeconds) {
    const auto t = static_cast<std::time_t>(epochSeconds);
    std::tm utc{};
    if (epochSeconds <= 0 || !gmtime_r(&t, &utc)) return {};
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M UTC", &utc);
    return text;
}

std::string pictureOf(int deckIndex) {
    if (deckIndex == kDeckSize) return card::joker()->image->str();
    if (deckIndex < 0 || deckIndex > kDeckSize) return {};
    return card::fromDeckIndex(deckIndex)->image->str();
}

// As players write them: "Qh", "Ts", the joker "Jk".
std::string nameOf(int deckIndex) {
    if (deckIndex == kDeckSize) return "Jk";
    if (deckIndex < 0 || deckIndex > kDeckSize) return "?";
    return {"23456789TJQKA"[deckIndex % 13], "chsd"[deckIndex / 13]};
}
}  // namespace

eng::RefPtr<HistoryDialog> HistoryDialog::create() {
    auto dialog = eng::make<HistoryDialog>();
    if (!dialog->build()) return nullptr;
    return dialog;
}

void HistoryDialog::openOver(GraphicsBase& screen) {
    if (screen.isDialogOpen()) return;
    if (auto dialog = create()) screen.openDialog(dialog.get());
}

bool HistoryDialog::build() {
    if (!initBase(kWidth, kHeight)) return false;
    addGraphics(0, 0, "dlgbg.png");
    // Every text stands on a dark panel: the dialog's green is too light for white text and too
    // dark for black at 4.5:1.
    auto panel = eng::LayerColor::create({10, 20, 40, 235});
    panel->setName("historyPanel");
    panel->setContentSize({kWidth - 2 * kPanelInset, kHeight - 2 * kPanelInset});
    panel->setPosition(pointToEngine(kPanelInset, kHeight - kPanelInset));
    addChild(panel, zCounter++);
    closeButton = addButton(kWidth - 100, 20, "closebutton.png", "", "",
                            [this](eng::Ref* s) { closeCallback(s); });
    titleLabel = addBMLabel(kWidth / 2, 70, "HISTORY", 40);
    titleLabel->setColor(kTitleColour);
    // The paging buttons stand in the panel's last line, each centred in its half.
    constexpr float kPageWidth = 200, kPageHeight = 70;
    const float pageTop = kHeight - 80 - kPageHeight / 2;
    newerButton = addButton(kWidth * 0.25f - kPageWidth / 2, pageTop, "histnewer.png",
                            "histnewerpress.png", "", [this](eng::Ref*) { show(index_ - 1); });
    olderButton = addButton(kWidth * 0.75f - kPageWidth / 2, pageTop, "histolder.png",
                            "histolderpress.png", "", [this](eng::Ref*) { show(index_ + 1); });
    newerButton->setName("historyNewer");
    olderButton->setName("historyOlder");
    records_ = gameHistory::records();
    show(0);
    return true;
}

void HistoryDialog::addLine(float y, const std::string& text, float size, float x) {
    auto label = addBMLabel(x, y, text, size, page.get());
    label->setAnchorPoint({0, 0.5f});
    lines.push_back(label);
}

// Small cards in a row, named at its right, the held ones raised; the dealt row says "HELD"
// over them.
void HistoryDialog::addCards(float y, const std::vector<int>& cards, const std::vector<bool>& held,
                             const char* name) {
    const bool dealt = std::string(name) == "DEALT";
    auto rowName = addBMLabel(kRowNameX, y, name, kTextSize, page.get());
    rowName->setAnchorPoint({0, 0.5f});
    lines.push_back(rowName);
    for (std::size_t i = 0; i < cards.size() && i < static_cast<std::size_t>(kHandSize); ++i) {
        const std::string picture = pictureOf(cards[i]);
        if (picture.empty()) continue;
        const bool isHeld = i < held.size() && held[i];
        const float x = kCardsLeft + kCardStep * static_cast<float>(i);
        auto sprite = addGraphics(0, 0, picture, page.get());
        sprite->setScale(kCardScale);
        sprite->setPosition(pointToEngine(x, y - (isHeld ? 10.0f : 0.0f)));
        sprite->setName(eng::format("historyCard%zu", i));
        if (isHeld && dealt) {
            auto mark = addBMLabel(x, y - 60, "HELD", kTextSize, page.get());
            mark->setColor(kTitleColour);
            lines.push_back(mark);
        }
    }
}

void HistoryDialog::show(int index) {
    if (records_.empty()) {
        if (!page) {
            page = eng::Node::create();
            addChild(page, 1);
            addBMLabel(kWidth / 2, kHeight / 2, "No games played yet", kTextSize, page.get());
        }
        newerButton->setVisible(false);
        olderButton->setVisible(false);
        return;
    }
    if (index < 0 || index >= static_cast<int>(records_.size())) return;
    index_ = index;
    if (page) page->removeFromParent(true);
    lines.clear();
    page = eng::Node::create();
    addChild(page, 1);
    newerButton->setVisible(index_ > 0);
    olderButton->setVisible(index_ + 1 < static_cast<int>(records_.size()));
    titleLabel->setString(eng::format("HISTORY %d / %zu", index_ + 1, records_.size()));

    rapidjson::Document game;
    game.Parse(records_[static_cast<std::size_t>(index_)].c_str());
    if (game.HasParseError() || !game.IsObject()) return;
    auto text = [&game](const char* name) {
        auto it = game.FindMember(name);
        return it != game.MemberEnd() && it->value.IsString() ? std::string(it->value.GetString())
                                                              : std::string();
    };
    const int hands = static_cast<int>(numberOf(game, "hands"));
    const bool doubled =
        game.HasMember("doubleBet") && game["doubleBet"].IsBool() && game["doubleBet"].GetBool();
    float y = 130;
    addLine(y,
            eng::format("%s  %d hand%s  bet %.0f%s", text("title").c_str(), hands,
                        hands == 1 ? "" : "s", numberOf(game, "bet"), doubled ? " doubled" : ""));
    y += kLineHeight;
    const int sideGame = static_cast<int>(numberOf(game, "sideGame"));
    if (sideGame >= 1 && sideGame <= 2) {
        addLine(y, eng::format("Side game %s  won %.0f", kSideGames[sideGame],
                               numberOf(game, "sideGameWin")));
        y += kLineHeight;
    }
    if (game.HasMember("finishedAtOpen") && game["finishedAtOpen"].IsBool() &&
        game["finishedAtOpen"].GetBool()) {
        addLine(y, "Cut off, finished at the next table");
        y += kLineHeight;
    }

    addLine(y, timeText(numberOf(game, "time")));
    y += kCardsBelowLine;
    const std::vector<int> heldInts = intsOf(game, "held");
    std::vector<bool> held(heldInts.begin(), heldInts.end());
    addCards(y, intsOf(game, "dealt"), held, "DEALT");
    y += kCardRows;
    std::vector<int> finalCards;
    if (auto it = game.FindMember("final"); it != game.MemberEnd() && it->value.IsArray() &&
                                            !it->value.Empty() && it->value[0].IsArray()) {
        for (const auto& v : it->value[0].GetArray())
            finalCards.push_back(v.IsInt() ? v.GetInt() : -1);
    }
    addCards(y, finalCards, held, "DRAWN");
    y += kLineBelowCards;

    // Each hand's name and pay; several hands share the lines.
    std::vector<std::string> names;
    if (auto it = game.FindMember("names"); it != game.MemberEnd() && it->value.IsArray())
        for (const auto& v : it->value.GetArray())
            names.push_back(v.IsString() ? v.GetString() : "");
    const std::vector<int> pays = intsOf(game, "pays");
    // Two columns; ten hands take five short rows.
    const float rowStep = names.size() > 3 ? kShortLine : kLineHeight;
    for (std::size_t h = 0; h < names.size(); ++h) {
        addLine(y, eng::format("%s %d", names[h].c_str(), h < pays.size() ? pays[h] : 0), kTextSize,
                h % 2 == 0 ? kLeft : kSecondColumn);
        if (h % 2 == 1 || h + 1 == names.size()) y += rowStep;
    }
    addLine(y, eng::format("Paid %.0f   Credits %.0f to %.0f", numberOf(game, "win"),
                           numberOf(game, "before"), numberOf(game, "after")));
    y += kLineHeight;
    const int best = static_cast<int>(numberOf(game, "bestHold"));
    if (best >= 0) {
        std::string cards;
        const std::vector<int> dealt = intsOf(game, "dealt");
        for (int slot = 0; slot < kHandSize && slot < static_cast<int>(dealt.size()); ++slot)
            if (best >> slot & 1) {
                if (!cards.empty()) cards += ' ';
                cards += nameOf(dealt[slot]);
            }
        addLine(y, eng::format("Best hold: %s", cards.empty() ? "draw five" : cards.c_str()));
        y += kLineHeight;
        const double givenUp = numberOf(game, "givenUp");
        if (givenUp > 0) {
            addLine(y, eng::format("Value given up %.2f", givenUp));
            y += kLineHeight;
        }
    }
    if (auto it = game.FindMember("rounds"); it != game.MemberEnd() && it->value.IsArray()) {
        for (const auto& r : it->value.GetArray()) {
            if (y > kHeight - 110) break;
            const std::vector<int> cards = intsOf(r, "cards");
            const int picked = static_cast<int>(numberOf(r, "picked"));
            addLine(y,
                    eng::format("Double Up: %s vs %s  %.0f to %.0f",
                                nameOf(static_cast<int>(numberOf(r, "dealer"))).c_str(),
                                picked >= 0 && picked < static_cast<int>(cards.size())
                                    ? nameOf(cards[static_cast<std::size_t>(picked)]).c_str()
                                    : "?",
                                numberOf(r, "stake"), numberOf(r, "result")),
                    kTextSize);
            y += kLineHeight;
        }
    }
}

void HistoryDialog::onKeyPressed(int key) {
    if (key == 'o') show(index_ + 1);
    if (key == 'n') show(index_ - 1);
}

void HistoryDialog::closeCallback(eng::Ref*) {
    eng::RefPtr<HistoryDialog> keep(this);
    setKeypadEnabled(false);
    if (GraphicsBase* screen = getDialogParent()) screen->removeDialogZoomed(this);
}
