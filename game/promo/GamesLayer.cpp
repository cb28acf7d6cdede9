// The more-games list and exit screen: the built-in list, its shuffle, cells and buttons.
#include "game/promo/GamesLayer.h"

#include <string>
#include <utility>
#include <vector>

#include "engine/Director.h"
#include "engine/Random.h"
#include "game/core/gameData.h"
#include "game/core/gameSound.h"
#include "game/host/javaInvoke.h"
#include "game/ui/screenMaker.h"

namespace {

// Builds the more-games screen from a fixed table and answers its taps. init leads to
// getPopupLayer, which copies the table into games, shuffles it, adds the table view and then puts
// titles and buttons on top. The table view asks this class for its cells, and each icon carries
// its game's index in games as its tag. gameClicked turns that tag back into a game, so the order
// of games must not change once cells exist. Whether closing ends the program or returns to the
// scene below is settled while the screen is built.
struct ListedGame {
    const char* title;
    // Handed to the host by gameClicked to open the store page.
    const char* storeId;
    const char* icon;
};

// The maker's games; the icons are drawn by the content pack in this order.
constexpr ListedGame kGames[] = {
    {"Zendrel", "com.qv.zendrelapp", "games/game1.png"},
    {"Blackjack 21", "com.qv.blackjack21", "games/game2.png"},
    {"Lucky Slots", "com.qv.luckyslots", "games/game3.png"},
    {"Roulette Royale", "com.qv.rouletteroyale", "games/game4.png"},
    {"Keno Stars", "com.qv.kenostars", "games/game5.png"},
    {"Baccarat Gold", "com.qv.baccaratgold", "games/game6.png"},
    {"Bingo Party", "com.qv.bingoparty", "games/game7.png"},
    {"Craps Master", "com.qv.crapsmaster", "games/game8.png"},
    {"Texas Holdem", "com.qv.texasholdem", "games/game9.png"},
    {"Solitaire Classic", "com.qv.solitaire", "games/game10.png"},
    {"Spades Night", "com.qv.spadesnight", "games/game11.png"},
    {"Hearts Club", "com.qv.heartsclub", "games/game12.png"},
    {"Mahjong Tiles", "com.qv.mahjongtiles", "games/game13.png"},
    {"Sudoku Daily", "com.qv.sudokudaily", "games/game14.png"},
    {"Chess Duel", "com.qv.chessduel", "games/game15.png"},
    {"Checkers", "com.qv.checkers", "games/game16.png"},
    {"Dominoes", "com.qv.dominoes", "games/game17.png"},
    {"Backgammon", "com.qv.backgammon", "games/game18.png"},
    {"Scratch Cards", "com.qv.scratchcards", "games/game19.png"},
    {"Pachinko", "com.qv.pachinko", "games/game20.png"},
};

// The titles of each mode, sizes as factors of the frame's text unit.
struct ModeTexts {
    const char* title;
    float titleSize;
    const char* subtitle;
    float subtitleSize;
    // The picture of the right-hand button, which runs menuCloseCallback in both modes; it is that
    // method which tells exit from close.
    const char* closePicture;
};
constexpr ModeTexts kExitMode{"Exit Game", 0.8f,
                              "More games from same developer, tap icon to download", 0.5f,
                              "leaderboard/btexit.png"};
constexpr ModeTexts kListMode{"More Games from same Developer", 0.65f, "Tap icon to download game",
                              0.6f, "leaderboard/btclose.png"};
constexpr float kCloseScale = 1.1f, kCancelScale = 1.3f;
constexpr const char* kCancelPicture = "leaderboard/btcancel.png";
constexpr const char* kTitleFont = "Arial Bold";

constexpr float kTableWidth = 800, kTableHeight = 950, kTableBottom = 20;
constexpr float kTitleY = 150, kSubtitleY = 230;
constexpr float kIconScale = 1.6f;
// Heights within one cell, counted from its top, so they have to fit into cellHeight (250).
// kTitleInset is the margin kept free on either side of a game's title.
constexpr float kFrameTop = 4, kIconCentreY = 108, kGameTitleY = 200, kTitleInset = 18;

// Scales with the frame's width: a frame 960 wide and a factor of 0.8 give 960 / 480 * 21 * 0.8 =
// 33.6.
float textSize(float factor) {
    return eng::Director::shared().getFrameSize().width / 480 * 21 * factor;
}

}  // namespace

eng::RefPtr<eng::Scene> GamesLayer::scene() {
    return screenMaker::scene<GamesLayer>();
}

eng::RefPtr<GamesLayer> GamesLayer::create() {
    return screenMaker::create<GamesLayer>();
}

// The base has to stand before anything is added to it. getPopupLayer returns true at its end, so
// only a failing initBase makes init fail.
bool GamesLayer::init() {
    if (!initBase()) return false;
    return getPopupLayer();
}

// Makes a new array with new items at each call, so shuffling one screen's list leaves the fixed
// order of kGames as it is.
eng::RefPtr<eng::Array> GamesLayer::builtInGames() {
    auto list = eng::make<eng::Array>();
    for (const ListedGame& g : kGames) list->add(eng::make<gameItem>(g.title, g.storeId, g.icon));
    return list;
}

// Entry k changes places with entry (random mod (n - 1)); the last entry moves only as k.
void GamesLayer::shuffleGames() {
    // The copies hold a reference to each game, which keeps the games alive while the array is
    // emptied and refilled below.
    std::vector<eng::RefPtr<eng::Ref>> order(games->begin(), games->end());
    // With fewer than two games there is nothing to exchange (and no modulus to take).
    if (order.size() >= 2) {
        const auto bound = static_cast<uint32_t>(order.size() - 1);
        // The test comes before the decrement, so the body sees n - 1 down to 0 without the
        // unsigned k wrapping inside it. With 20 games bound is 19 and j lies in 0..18, so the
        // first step, k = 19, always moves the last entry forward.
        for (std::size_t k = order.size(); k-- > 0;) {
            const std::size_t j = eng::random().next() % bound;
            std::swap(order[k], order[j]);
        }
    }
    games->clear();
    for (auto& g : order) games->add(std::move(g));
}

eng::RefPtr<eng::MenuItemImage> GamesLayer::addCornerButton(const char* picture, float scale,
                                                            bool right, ButtonCallback callback) {
    auto b = addButton(0, 0, picture, "", "", std::move(callback));
    const eng::Size s = b->getContentSize();
    // The position is worked out from the scaled size, or an enlarged button would not keep its
    // margin. A picture 100 wide at scale 1.1 takes 110, so on the right its left edge lies at
    // areaWidthExact - 130.
    const float w = s.width * scale, h = s.height * scale;
    b->setScale(scale);
    b->setPosition(cornerToEngine(right ? areaWidthExact - w - 20 : 20, 30, w, h));
    return b;
}

bool GamesLayer::getPopupLayer() {
    // Filled and shuffled before addTableView, because the cells take their pictures, titles and
    // tags from this order.
    games = builtInGames();
    shuffleGames();
    addGraphics(0, 0, "menuback.jpg");
    // The list goes under the titles and buttons: icons scrolled up behind them must not take
    // the taps meant for Exit or Cancel.
    addTableView();

    // Copied once, so that a later change of the static flag cannot alter what the buttons of an
    // open screen do.
    exitMode = bExitAd;
    const ModeTexts& mode = exitMode ? kExitMode : kListMode;
    titleLabel =
        addLabel(areaWidthExact / 2, kTitleY, mode.title, kTitleFont, textSize(mode.titleSize));
    subtitleLabel = addLabel(areaWidthExact / 2, kSubtitleY, mode.subtitle, kTitleFont,
                             textSize(mode.subtitleSize));
    titleLabel->setColor(eng::Color3B::white());
    subtitleLabel->setColor(eng::Color3B::white());
    closeButton = addCornerButton(mode.closePicture, kCloseScale, true,
                                  [this](eng::Ref* s) { menuCloseCallback(s); });
    // In list mode cancelButton stays null.
    if (exitMode)
        cancelButton = addCornerButton(kCancelPicture, kCancelScale, false,
                                       [this](eng::Ref* s) { menuCancelCallback(s); });
    return true;
}

void GamesLayer::addTableView() {
    cellWidth = 800;
    cellHeight = 250;
    tableView = eng::TableView::create(this, {kTableWidth, kTableHeight});
    tableView->setDirection(eng::ScrollDirection::Vertical);
    tableView->setVerticalFillOrder(eng::VerticalFillOrder::TopDown);
    tableView->setDelegate(this);
    tableView->setPosition(0, kTableBottom);
    // Whole-number division: 800 / 3 gives columns of 266, which leaves 2 units over at the right.
    // Both sizes are set before reloadData, since tableCellAtIndex places its tiles by
    // columnWidth. A zero divisor gives 0 instead of a division by zero.
    columnWidth = columnsPerCell != 0 ? cellWidth / columnsPerCell : 0;
    rowHeight = rowsPerCell != 0 ? cellHeight / rowsPerCell : 0;
    addChild(tableView, zCounter++);
    tableView->reloadData();
}

std::size_t GamesLayer::numberOfCellsInTableView(eng::TableView*) {
    const int perCell = rowsPerCell * columnsPerCell;
    if (perCell <= 0 || !games) return 0;
    // The added cell takes the games left over by the division: 20 games at 3 per cell fill 6
    // cells, and the last 2 games go into a seventh.
    return games->count() / static_cast<std::size_t>(perCell) + 1;
}

eng::Size GamesLayer::tableCellSizeForIndex(eng::TableView*, std::size_t) {
    return {static_cast<float>(cellWidth), static_cast<float>(cellHeight)};
}

eng::RefPtr<eng::TableViewCell> GamesLayer::tableCellAtIndex(eng::TableView*, std::size_t idx) {
    auto cell = eng::TableViewCell::create();
    auto layer = eng::make<GraphicsBase>();
    // The layer gets the cell's own size, so the positions below are converted within the cell and
    // not within the screen. If this fails, the table view still gets a cell, only an empty one.
    if (!layer->initBase(static_cast<float>(cellWidth), static_cast<float>(cellHeight)))
        return cell;
    cell->addChild(layer);
    // One row of columnsPerCell games.
    for (int c = 0; c < columnsPerCell; ++c) {
        // In the seventh cell (idx 6) the indexes are 18, 19 and 20; with 20 games the last one
        // ends the loop and its place stays empty.
        const std::size_t index =
            idx * static_cast<std::size_t>(columnsPerCell) + static_cast<std::size_t>(c);
        if (!games || index >= games->count()) break;
        const gameItem* g = games->get<gameItem>(index);
        // The middle of the column: 133, 399 and 665 for columns of 266.
        const float x = static_cast<float>(c * columnWidth + columnWidth / 2);
        auto frame = layer->addGraphics(0, 0, "games/gamebase.png");
        const eng::Size f = frame->getContentSize();
        frame->setPosition(layer->cornerToEngine(x - f.width / 2, kFrameTop, f.width, f.height));
        auto icon =
            layer->addButton(0, 0, g->icon->str(), "", "", [this](eng::Ref* s) { gameClicked(s); });
        icon->setScale(kIconScale);
        icon->setPosition(layer->pointToEngine(x, kIconCentreY));
        icon->setTag(static_cast<int>(index));
        auto title = layer->addLabel(x, kGameTitleY, g->title->str(), textSize(0.75f));
        title->setColor(eng::Color3B::white());
        // A long title is drawn smaller, so that it stays inside its tile's border.
        const float room = f.width - 2 * kTitleInset, wide = title->getContentSize().width;
        // Only ever shrinks: with 200 units of room a title 250 wide is drawn at 0.8, while one
        // 150 wide keeps its size.
        if (wide > room) title->setScale(room / wide);
    }
    return cell;
}

void GamesLayer::tableCellTouched(eng::TableView*, eng::TableViewCell*) {
    cellTouched = true;
}

void GamesLayer::gameClicked(eng::Ref* sender) {
    auto* icon = dynamic_cast<eng::Node*>(sender);
    // The sign is tested before the cast, as a negative tag would turn into a huge index. A null
    // sender or one that is no Node ends here too.
    if (!icon || icon->getTag() < 0 || static_cast<std::size_t>(icon->getTag()) >= games->count())
        return;
    // The list clips what it draws, not what it is touched on: an icon scrolled out of sight
    // (behind the titles) opens nothing.
    const eng::Rect box = icon->worldBoundingBox();
    // The icon's centre decides, in world coordinates because icon and list have different
    // parents. An icon partly cut off still opens its game while its centre is inside the list.
    if (tableView && !tableView->worldBoundingBox().contains({box.midX(), box.midY()})) return;
    // Played after the checks, so an ignored tap makes no sound.
    gameSound::playEffect("positive");
    const gameItem* g = games->get<gameItem>(static_cast<std::size_t>(icon->getTag()));
    javaInvoke::showAppDownload(g->storeId->str(), gameData::DownloadMarket);
}

void GamesLayer::menuCloseCallback(eng::Ref*) {
    gameSound::playEffect("positive");
    if (exitMode)
        eng::Director::shared().end();
    else
        eng::Director::shared().popScene();
}

void GamesLayer::menuCancelCallback(eng::Ref*) {
    gameSound::playEffect("click1");
    eng::Director::shared().popScene();
}

// Goes through the button callbacks, so the key also plays their sounds; both ignore the sender
// passed here.
void GamesLayer::onKeyBackClicked() {
    if (exitMode)
        menuCancelCallback(this);
    else
        menuCloseCallback(this);
}
