// The help dialog over the menu or the table: the rules picture and the host's privacy page.
// Its parent screen owns it. Main thread only.
#pragma once

#include "engine/Menu.h"
#include "game/ui/GraphicsBase.h"

class HelpScene : public GraphicsBase {
  public:
    const char* typeName() const override { return "HelpScene"; }

    GraphicsBase* getBackGroundLayer();

    void menuCloseCallback(eng::Ref* sender);
    void privacyCallback(eng::Ref* sender);

    eng::RefPtr<eng::MenuItemImage> closeButton, privacyButton;

  private:
    // Sections added over the rules picture. The landscape table's paytable section belongs
    // here, built after the picture and before the buttons so the buttons stay on top.
    void addSections();
};
