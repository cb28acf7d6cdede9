// What the table's coach needs of the table it coaches: the layer it draws on, the play it
// follows, the buttons its keys press and the room it leaves the
// band (which draws over the lower panel's top). The table hands it over when it makes its coach;
// the references are the table's own members, so the coach sees what the table holds at each step
// and never includes the table screen.
#pragma once

#include <array>

#include "engine/Label.h"
#include "engine/Menu.h"
#include "game/play/HandPlay.h"
#include "game/table/card.h"
#include "game/ui/GraphicsBase.h"

namespace coach {

struct CoachedTable {
    GraphicsBase& layer;
    HandPlay& play;
    bool portrait;  // the portrait table, which has the paytable band
    const std::array<eng::RefPtr<eng::MenuItemImage>, kHandSize>& cardButtons;
    const eng::RefPtr<eng::MenuItemImage>& dealButton;
    const eng::RefPtr<eng::MenuItemImage>& betButton;
    const eng::RefPtr<eng::MenuItemImage>& betMaxButton;
    eng::Rect bandArea;  // where the portrait table leaves the band room, from the top left
};

}  // namespace coach
