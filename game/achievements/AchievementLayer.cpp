/*
 * Builds two dialogs on one class: a scrolling list with a progress bar per target, and a popup
 * announcing one unlocked target. The static create functions make the layer, run the matching
 * builder and return nullptr when it fails. Both builders size the area with initBase and then
 * share addFrame for background, close button and title. The list layer is its own table data
 * source and delegate, so its row callbacks read the targets array that the builder loaded.
 * Closing either dialog removes it and then posts a notification.
 */
#include "game/achievements/AchievementLayer.h"

#include "engine/Action.h"
#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/Notification.h"
#include "game/achievements/achievementTargets.h"

namespace {

// The size of the list's and the popups' texts, from the frame the game runs in.
float textSize(float factor) {
    // Scales linearly with the frame width: a 960 wide frame and factor 0.8 give 960 / 480 * 21 *
    // 0.8 = 33.6.
    return eng::Director::shared().getFrameSize().width / 480 * 21 * factor;
}

constexpr const char* kTextFont = "Arial Bold";

}  // namespace

// ---- targets: the model's, forwarded ------------------------------------------------------

eng::RefPtr<eng::Array> AchievementLayer::getDefaultTargets() {
    return achievementTargets::getDefaultTargets();
}

eng::RefPtr<target> AchievementLayer::getDefaultTarget(int id) {
    return achievementTargets::getDefaultTarget(id);
}

eng::RefPtr<eng::String> AchievementLayer::encodeTarget(const target* t) {
    return achievementTargets::encodeTarget(t);
}

eng::RefPtr<target> AchievementLayer::decodeTarget(const std::string& text) {
    return achievementTargets::decodeTarget(text);
}

eng::RefPtr<eng::Array> AchievementLayer::getTargets() {
    return achievementTargets::getTargets();
}

eng::RefPtr<target> AchievementLayer::advanceTarget(int id, bool& unlocked) {
    return achievementTargets::advanceTarget(id, unlocked);
}

// ---- dialogs ----------------------------------------------------------------------------

eng::RefPtr<AchievementLayer> AchievementLayer::createList() {
    auto layer = eng::make<AchievementLayer>();
    if (!layer->getPopupScreenLayer(0)) return nullptr;
    return layer;
}

eng::RefPtr<AchievementLayer> AchievementLayer::createUnlocked(const target* t, bool small) {
    if (!t) return nullptr;
    auto layer = eng::make<AchievementLayer>();
    if (!layer->getAchievementUnlockedLayer(t, small)) return nullptr;
    return layer;
}

// The scale is passed to the corner conversion through the size, because getContentSize is
// multiplied by it here. Giving the unscaled size would shift the item whenever scale is not 1.
void AchievementLayer::placeScaled(eng::Node* item, float x, float y, float scale) {
    item->setScale(scale);
    const eng::Size s = item->getContentSize();
    item->setPosition(cornerToEngine(x, y, s.width * scale, s.height * scale));
}

// Background filling the area, the close button at the top right, the title centred at the top.
void AchievementLayer::addFrame(const std::string& picture, float closeScale, float titleScale,
                                float margin) {
    background = addGraphics(0, 0, picture);
    // The callback captures a plain this, so the button holds no reference of its own to the
    // layer.
    closeButton = addButton(0, 0, "closebutton.png", "", "",
                            [this](eng::Ref* sender) { menuCloseCallback(sender); });
    const eng::Size close = closeButton->getContentSize();
    // Right-aligned by the scaled width: a 100 wide button at scale 0.7 with margin 12 in a 650
    // wide area starts at 650 - 70 - 12 = 568.
    placeScaled(closeButton.get(), areaWidthExact - close.width * closeScale - margin, margin,
                closeScale);
    title = addGraphics(0, 0, "achievementtext.png");
    const eng::Size heading = title->getContentSize();
    placeScaled(title.get(), (areaWidthExact - heading.width * titleScale) / 2, margin, titleScale);
}

bool AchievementLayer::getPopupScreenLayer(int /*unused*/) {
    if (!initBase(700, 900)) return false;
    // Loaded before the table is filled, since the row count is 0 while targets is null.
    targets = getTargets();
    addFrame("dlgbg.png", 1.0f, 1.0f, 20);
    // 650 wide at x 25 centres the table in the 700 wide area; 20 + 780 leaves 100 of the 900
    // height for the title and close button.
    tableView = eng::TableView::create(this, {650, 780});
    tableView->setDirection(eng::ScrollDirection::Vertical);
    tableView->setVerticalFillOrder(eng::VerticalFillOrder::TopDown);
    tableView->setDelegate(this);
    tableView->setPosition(25, 20);
    addChild(tableView, zCounter++);
    tableView->reloadData();
    return true;
}

// Repeats the null check of createUnlocked because this builder is public and can be called
// directly.
bool AchievementLayer::getAchievementUnlockedLayer(const target* t, bool small) {
    if (!t) return false;
    const float width = small ? 650 : 700, height = small ? 350 : 900;
    if (!initBase(width, height)) return false;
    if (small)
        addFrame("dlgbg1.png", 0.7f, 0.6f, 12);
    else
        addFrame("dlgbg.png", 1.0f, 1.0f, 20);
    const float size = textSize(small ? 0.8f : 1.2f);
    // The three lines sit at first, first + gap and first + 2 * gap: 140, 205 and 270 in the small
    // popup, 380, 500 and 620 in the large one.
    const float x = width / 2, first = small ? 140 : 380, gap = small ? 65 : 120;
    headingLabel = addLabel(x, first, "Achievement Unlocked", kTextFont, size);
    messageLabel =
        addLabel(x, first + gap, t->msg ? t->msg->str() : std::string(), kTextFont, size);
    bonusLabel = addLabel(x, first + 2 * gap, eng::format("Bonus Credits: %d  credited", t->bonus),
                          kTextFont, size);
    return true;
}

void AchievementLayer::menuCloseCallback(eng::Ref* /*sender*/) {
    // Keeps the layer alive until this function returns, even if removing the dialog drops the
    // last other reference.
    eng::RefPtr<AchievementLayer> keep(this);
    removeDialogZoomed(this);  // releases the screen below
    eng::NotificationCenter::shared().post("enableDisable", eng::makeString("1"));
}

// ---- the list's rows ----------------------------------------------------------------------

eng::Size AchievementLayer::tableCellSizeForIndex(eng::TableView*, std::size_t) {
    return {kRowWidth, kRowHeight};
}

std::size_t AchievementLayer::numberOfCellsInTableView(eng::TableView*) {
    return targets ? targets->count() : 0;
}

void AchievementLayer::tableCellTouched(eng::TableView*, eng::TableViewCell*) {}

namespace {

// Row parts are placed in the row's own coordinates: origin at the bottom left, y up.
eng::RefPtr<eng::Sprite> addRowPicture(eng::Node* row, const std::string& picture, float x,
                                       float y) {
    // The bottom-left anchor makes x and y the picture's corner. The z order is the child count
    // plus one, so later parts are drawn over earlier ones.
    auto s = eng::Sprite::create(picture);
    s->setAnchorPoint({0, 0});
    s->setPosition(x, y);
    row->addChild(s, static_cast<int>(row->getChildrenCount()) + 1);
    return s;
}

// Unlike addRowPicture, this leaves the label's anchor as created.
eng::RefPtr<eng::Label> addRowText(eng::Node* row, const std::string& text, float x, float y) {
    auto label = eng::Label::create(text, kTextFont, textSize(0.8f), eng::Size(),
                                    eng::TextHAlignment::Center, eng::TextVAlignment::Center);
    label->setPosition(x, y);
    row->addChild(label, static_cast<int>(row->getChildrenCount()) + 1);
    return label;
}

}  // namespace

eng::RefPtr<eng::TableViewCell> AchievementLayer::tableCellAtIndex(eng::TableView*,
                                                                   std::size_t idx) {
    auto cell = eng::TableViewCell::create();
    // An index past the end, or a null array, yields an empty cell rather than a read outside the
    // array.
    target* t = targets && idx < targets->count() ? targets->get<target>(idx) : nullptr;
    if (!t) return cell;

    addRowPicture(cell.get(), "achievestrip1.png", 0, 0);
    addRowPicture(cell.get(), "achievestrip2.png", -10, 0);
    addRowPicture(cell.get(), "achievestrip3.png", 180, 7);

    // Shares its position with achievestrip3.png and is added after it, so the filled part covers
    // that picture.
    auto bar = eng::ProgressTimer::create(eng::Sprite::create("achievestrip4.png"));
    bar->setAnchorPoint({0, 0});
    bar->setPosition(180, 7);
    bar->setPercentage(0);
    cell->addChild(bar, static_cast<int>(cell->getChildrenCount()) + 1);
    // Converted to float before dividing, so 5 of 20 gives 25 percent. A target of zero or less
    // gives an empty bar and avoids dividing by zero.
    const float filled =
        t->target > 0 ? static_cast<float>(t->scr) / static_cast<float>(t->target) * 100 : 0;
    bar->runAction(eng::ProgressTo::create(0.2f, filled));

    addRowText(cell.get(), t->msg ? t->msg->str() : std::string(), 360, 120);
    auto count = addRowText(
        cell.get(), eng::format("%d/%d     [Bonus: %d]", t->scr, t->target, t->bonus), 360, 70);
    count->setColor(eng::Color3B::black());

    if (t->isachieved) {
        // The anchor is changed from the bottom left to the middle of the left edge, so y = 159 /
        // 2 = 79.5 centres the tick vertically at its reduced scale.
        auto tick = addRowPicture(cell.get(), "ticketcheck.png", 0, 0);
        tick->setScale(0.7f);
        tick->setAnchorPoint({0, 0.5f});
        tick->setPosition(5, kRowHeight / 2);
    }
    return cell;
}
