// Building the choice lists, their rows and the tick, and touching a row.
#include "game/menus/ChoiceLists.h"

#include <algorithm>
#include <array>

#include "engine/Log.h"
#include "game/coach/TextButton.h"
#include "game/core/gameSound.h"
#include "game/menus/menuSizes.h"

namespace {
// Builds a horizontal strip of rows, ticks the one stored in the game state and writes a touched
// row's index back there. cardScreenLayer asks the concrete list for its shape, rows and field,
// then loads the table view, which calls back for the row count, sizes and cells. Cells and
// touches both end in rebuildRow, which has the concrete list fill the cell and then adds the
// tick. selectedIndex and items are shared by these steps, so both must be set before the table is
// loaded.
constexpr float kStripHeight = 187;
// The strip's table view starts this far left of the screen's centre.
constexpr float kLeftOfCentre = 300;
constexpr const char* kRowFont = "Arial Bold";
// The scroll arrows: their size and how far their centres stand from the strip's ends.
constexpr float kArrowSize = 80;
constexpr float kArrowGap = 45;

// Row i is stored as `gametype` i: the two machines the game began with, then the later four.
constexpr std::array<const char*, 6> kGameTypes = {"txtclassic.png", "txtjacks.png",
                                                   "txtbonus.png",   "txtdoublebonus.png",
                                                   "txtdeuces.png",  "txtjoker.png"};
constexpr int kCardBacks = 9;
constexpr std::array<const char*, 1> kThemes = {"Classic"};

// N is deduced from the table passed in, so the same loop serves the six game types and the single
// theme, and rows keep the table's order.
template <std::size_t N>
void addAll(eng::Array& rows, const std::array<const char*, N>& texts) {
    for (const char* t : texts) rows.add(eng::makeString(t));
}
}  // namespace

GraphicsBase* ChoiceList::cardScreenLayer() {
    const Shape s = shape();
    // The screen base resets the parent; the list keeps the screen it was given.
    GraphicsBase* screen = parent;
    if (!initBase(eng::Director::shared().getVisibleSize().width, kStripHeight)) return nullptr;
    parent = screen;
    // The back key belongs to the screen, not to its lists.
    setKeypadEnabled(false);

    // Read before reloadData, because rebuildRow compares each cell's index with it to decide
    // where the tick goes.
    selectedIndex = chosen(*gameData::getData());
    items = eng::make<eng::Array>();
    addRows(*items);
    addGraphics(0, 0, "strip.png");

    tableView = eng::TableView::create(this, {s.stripWidth, kStripHeight});
    tableView->setDirection(eng::ScrollDirection::Horizontal);
    tableView->setVerticalFillOrder(eng::VerticalFillOrder::TopDown);
    tableView->setDelegate(this);
    tableView->setPosition(areaWidthExact / 2 - kLeftOfCentre, 0);
    addChild(tableView, zCounter++);
    tableView->reloadData();
    // A positive maximum means the rows are wider than the strip: six game types take 6 * 250 =
    // 1500 in a strip of 500. The single theme takes 250 and gets no arrows.
    if (tableView->maxScrollOffset() > 0) {
        // The chosen row in sight, and arrows that tell rows lie beyond the strip's ends.
        const float chosenEnd = static_cast<float>(selectedIndex + 1) * s.rowWidth;
        // Lines the chosen row's right end up with the strip's right end. For game type 3 that is
        // 4 * 250 - 500 = 500, which shows rows 2 and 3; for row 0 it is 250 - 500 = -250, clamped
        // to 0.
        tableView->setScrollOffset(
            std::clamp(chosenEnd - s.stripWidth, 0.0f, tableView->maxScrollOffset()));
        const float left = areaWidthExact / 2 - kLeftOfCentre;
        scrollBack = coach::addTextButton(*this, left - kArrowGap, kStripHeight / 2, "<",
                                          kArrowSize, [this] { scrollRows(-1); });
        scrollOn = coach::addTextButton(*this, left + s.stripWidth + kArrowGap, kStripHeight / 2,
                                        ">", kArrowSize, [this] { scrollRows(1); });
        // Called by hand because the offset was set before the arrows existed; without it both
        // would stay visible even at an end of the strip.
        tableScrolled(tableView.get());
    }
    return this;
}

void ChoiceList::scrollRows(int rows) {
    gameSound::playEffect("menu");
    // A step is one row width from the current offset, wherever that is: from 900 in the game type
    // list, one step on gives 1150, which the clamp brings back to the 1000 maximum.
    const float to = tableView->getScrollOffset() + static_cast<float>(rows) * shape().rowWidth;
    tableView->setScrollOffset(std::clamp(to, 0.0f, tableView->maxScrollOffset()));
}

void ChoiceList::tableScrolled(eng::TableView*) {
    if (!scrollBack) return;  // every row fits, or the arrows are not made yet
    const float at = tableView->getScrollOffset();
    // Half a unit of slack keeps a rounding remainder from counting as hidden rows: at offset 0.3
    // the strip is taken to be at its start.
    scrollBack->setVisible(at > 0.5f);
    scrollOn->setVisible(at < tableView->maxScrollOffset() - 0.5f);
}

void ChoiceList::closeScreenCallback(eng::Ref*) {
    gameSound::playEffect("menu");
    releaseParent();
    removeFromParent();
}

std::size_t ChoiceList::numberOfCellsInTableView(eng::TableView*) {
    // Before cardScreenLayer has made the array, the table is told there are no rows.
    return items ? items->count() : 0;
}

eng::Size ChoiceList::tableCellSizeForIndex(eng::TableView*, std::size_t) {
    return {shape().rowWidth, kStripHeight};
}

eng::RefPtr<eng::TableViewCell> ChoiceList::tableCellAtIndex(eng::TableView*, std::size_t idx) {
    auto cell = eng::TableViewCell::create();
    // Index and size go in before rebuildRow: it picks the content by the index, and the fill
    // helpers centre pictures and text by the cell's size.
    cell->setIdx(idx);
    cell->setContentSize({shape().rowWidth, kStripHeight});
    rebuildRow(cell.get());
    return cell;
}

void ChoiceList::rebuildRow(eng::TableViewCell* cell) {
    // Accepts a null cell, so tableCellTouched can hand over the result of cellAtIndex unchecked.
    if (!cell || !items || cell->getIdx() >= items->count()) return;
    // The cell is emptied first, otherwise a row that lost the choice would keep its old tick and
    // pictures would pile up.
    cell->removeAllChildren();
    auto* content = static_cast<eng::String*>(items->at(cell->getIdx()).get());
    fillRow(*cell, content->str());
    if (static_cast<int>(cell->getIdx()) == selectedIndex) {
        auto tick = eng::Sprite::create("ticketcheck.png");
        tick->setScale(0.5f);
        const eng::Size t = tick->getContentSize();
        // At half scale a quarter of the full size is half the drawn size, so the tick sits 4
        // units in from the cell's corner. A picture 40 wide is drawn 20 wide and centred at x =
        // 14.
        tick->setPosition(t.width / 4 + 4, t.height / 4 + 4);
        cell->addChild(tick, 10);
    }
}

void ChoiceList::tableCellTouched(eng::TableView* table, eng::TableViewCell* cell) {
    if (parent && parent->isDialogOpen()) return;
    if (!cell) return;
    gameSound::playEffect("menu");
    const int old = selectedIndex;
    // Changed before either row is rebuilt, so the old row loses its tick and the touched one
    // gains it. Touching the chosen row again rebuilds it once and still reaches afterTouch.
    selectedIndex = static_cast<int>(cell->getIdx());
    if (old != selectedIndex) rebuildRow(table->cellAtIndex(static_cast<std::size_t>(old)));
    rebuildRow(cell);
    // chosen returns a reference into the game state, so this assignment is the write itself.
    chosen(*gameData::getData()) = selectedIndex;
    afterTouch(selectedIndex);
}

void ChoiceList::itemBackground(eng::Node& cell) const {
    auto bg = eng::Sprite::create("itembg.png");
    const eng::Size c = cell.getContentSize();
    bg->setPosition(c.width / 2, c.height / 2);
    cell.addChild(bg, 0);
}

void ChoiceList::itemPicture(eng::Node& cell, const std::string& picture, float scale) const {
    auto s = eng::Sprite::create(picture);
    s->setScale(scale);
    const eng::Size c = cell.getContentSize();
    s->setPosition(c.width / 2, c.height / 2);
    cell.addChild(s, 1);
}

void ChoiceList::itemText(eng::Node& cell, const std::string& text, float size,
                          eng::Size box) const {
    auto label = eng::Label::create(text, kRowFont, size, box, eng::TextHAlignment::Center,
                                    eng::TextVAlignment::Center);
    label->setColor(eng::Color3B::black());
    const eng::Size c = cell.getContentSize();
    label->setPosition(c.width / 2, c.height / 2);
    cell.addChild(label, 1);
}

// ---- the lists ----------------------------------------------------------------------------

void gameTypeLayer::addRows(eng::Array& rows) const {
    addAll(rows, kGameTypes);
}

void gameTypeLayer::fillRow(eng::Node& cell, const std::string& content) const {
    itemBackground(cell);
    itemPicture(cell, content, 1.0f);
}

void CardSelectionLayer::addRows(eng::Array& rows) const {
    // Picture names count from 1 but rows from 0: row 0 is cardback1.png and row 8 is
    // cardback9.png.
    for (int i = 1; i <= kCardBacks; ++i)
        rows.add(eng::makeString(eng::format("cardback%d.png", i)));
}

void CardSelectionLayer::fillRow(eng::Node& cell, const std::string& content) const {
    itemPicture(cell, content, 0.5f);
}

bool themeLayer::offers(int theme) {
    // The sign is tested before the cast, since a negative number would turn into a huge unsigned
    // one. With one theme in the table, 0 is offered, while 1 and -1 are not.
    return theme >= 0 && static_cast<std::size_t>(theme) < kThemes.size();
}

void themeLayer::addRows(eng::Array& rows) const {
    addAll(rows, kThemes);
}

void themeLayer::fillRow(eng::Node& cell, const std::string& content) const {
    itemBackground(cell);
    itemText(cell, content, menuSizes::textSize(0.75f), {});
}
