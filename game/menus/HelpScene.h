// The help dialog over the menu or the table: the rules picture and the host's privacy page.
// Its page button leads, page by page, to the chosen machine's own page (for the machines after
// the first two), the keys of keyboard play, the chosen machine's strategy chart, the other
// machines' pages, and back to the rules.
// Its parent screen owns it. Main thread only.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "engine/Menu.h"
#include "game/ui/GraphicsBase.h"

namespace coach {
class PaytableBand;
class StrategyPage;
class TextButton;
}  // namespace coach

class HelpScene : public GraphicsBase {
  public:
    HelpScene();
    ~HelpScene() override;
    const char* typeName() const override { return "HelpScene"; }

    GraphicsBase* getBackGroundLayer();

    void menuCloseCallback(eng::Ref* sender);
    void privacyCallback(eng::Ref* sender);

    // Shows the coach's page (the keys of keyboard play, and the paytable with the machine's
    // return, which the landscape table has no room for) in place of the rules, or back.
    void showCoachPage(bool shown);
    // Shows page index of the page button's round (0: the rules picture alone).
    void showPage(std::size_t index);
    // The picture of the machine page shown; empty on the rules and the keys.
    std::string shownPicture() const;

    struct Page {
        eng::RefPtr<eng::Node> node;  // none for the rules picture, which lies under every page
        const char* title;            // what the page button reads when it leads here
    };
    std::vector<Page> pages;
    std::size_t shownPage = 0;

    eng::RefPtr<eng::MenuItemImage> closeButton, privacyButton;
    eng::RefPtr<eng::Node> coachPage;
    // The chart of the chosen machine's paytable, from the content pack.
    eng::RefPtr<coach::StrategyPage> strategyPage;
    eng::RefPtr<coach::TextButton> pageButton;

  private:
    // Sections added over the rules picture, after it and before the buttons so the buttons
    // stay on top.
    void addSections();
    std::unique_ptr<coach::PaytableBand> band;
};
