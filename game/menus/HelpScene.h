// The help dialog over the menu or the table: the rules picture and the host's privacy page.
// Its parent screen owns it. Main thread only.
#pragma once

#include <memory>

#include "engine/Menu.h"
#include "game/ui/GraphicsBase.h"

namespace coach {
class PaytableBand;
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

    eng::RefPtr<eng::MenuItemImage> closeButton, privacyButton;
    eng::RefPtr<eng::Node> coachPage;
    eng::RefPtr<coach::TextButton> pageButton;

  private:
    // Sections added over the rules picture, after it and before the buttons so the buttons
    // stay on top.
    void addSections();
    std::unique_ptr<coach::PaytableBand> band;
};
