// One play target: its goal, its progress and its reward. Held by the arrays that list them.
#pragma once

#include "engine/Ref.h"

// No constructor may be declared: a class with one cannot have a member named like itself.
class target : public eng::Ref {
  public:
    int target = 0;  // goal: events needed
    int id = 0;      // identifier; its progress is stored under "target<id>"
    eng::RefPtr<eng::String> msg = eng::makeString("");
    int scr = 0;  // events counted so far
    int bonus = 0;
    bool isachieved = false;  // unlocked; counts no further
};
