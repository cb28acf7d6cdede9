// The bonus chooser: a dialog over the portrait table that offers the bonus games as icons and
// pushes the chosen one as a new scene. The chooser holds its list of offered games; the scene
// graph owns its widgets. Main thread only.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "engine/Ref.h"
#include "game/ui/GraphicsBase.h"

// One offered bonus game.
class bonusItem : public eng::Ref {
  public:
    static constexpr int kWheel = 1;
    static constexpr int kBigBet = 2;

    bonusItem(std::string icon, std::string title, int type)
        : icon(std::move(icon)), title(std::move(title)), type(type) {}
    static eng::RefPtr<bonusItem> create(const std::string& icon, const std::string& title,
                                         int type) {
        return eng::make<bonusItem>(icon, title, type);
    }

    std::string icon;  // the picture, with the chooser's prefix in place of the leading %s
    std::string title;
    int type;
};

class BonusScene : public GraphicsBase {
  public:
    struct Offer {
        const char* icon;  // "%s" is the picture folder
        const char* title;
        int type;
    };
    // The offered games, in display order.
    static constexpr std::array<Offer, 2> kOffers = {{
        {"%swheelicon.png", "Wheel Of Fortune", bonusItem::kWheel},
        {"%sbigbet.png", "Big Bet", bonusItem::kBigBet},
    }};
    static constexpr int kPerRow = 3;

    BonusScene();
    const char* typeName() const override { return "BonusScene"; }

    // A built chooser, ready for GraphicsBase::openDialog; nullptr when it cannot be built.
    static eng::RefPtr<BonusScene> create(const std::string& credits);

    bool init() override;
    // credits: the table's credits as text; the chooser does not use them.
    bool getBackGroundLayer(const std::string& credits);
    // Every icon: its tag is the index of its game in items.
    void plaBonusCallback(eng::Ref* sender);
    void closeCallback(eng::Ref* sender);

    std::string prefix;
    eng::RefPtr<eng::Array> items;  // of bonusItem

    // Widgets the tests look at.
    eng::RefPtr<eng::MenuItemImage> closeButton;
    std::vector<eng::RefPtr<eng::MenuItemImage>> icons;
    eng::RefPtr<eng::Label> messageLabel;

  private:
    std::string pictureName(const char* pattern) const;
    bool closing = false;  // a zooming-out chooser starts nothing more
};
