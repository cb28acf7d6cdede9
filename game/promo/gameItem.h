// One listed game of the more-games list: its title, store package id and icon picture.
// Reference-counted; held by the list's `games` array.
#pragma once

#include <string>

#include "engine/Ref.h"

class gameItem : public eng::Ref {
  public:
    gameItem(const std::string& title, const std::string& storeId, const std::string& icon)
        : title(eng::makeString(title)),
          storeId(eng::makeString(storeId)),
          icon(eng::makeString(icon)) {}

    eng::RefPtr<eng::String> title;
    eng::RefPtr<eng::String> storeId;
    eng::RefPtr<eng::String> icon;  // a picture under "games/"
};
