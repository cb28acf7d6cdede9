// The achievement targets without a screen: the default table, their stored form, the merge
// with stored progress, the counting of one event and the payment of an unlocked target's
// bonus. Hand play, the gift box and the menus count and read targets here; the dialogs only
// show them. Main thread only.
#pragma once

#include <string>

#include "engine/Ref.h"
#include "game/achievements/target.h"

class gameData;

class achievementTargets {
  public:
    // Eleven new targets, in list order.
    static eng::RefPtr<eng::Array> getDefaultTargets();
    // nullptr when no default target has that id.
    static eng::RefPtr<target> getDefaultTarget(int id);
    // The stored form: {"id":..,"target":..,"scr":..,"bonus":..,"isachieved":..,"msg":".."}.
    static eng::RefPtr<eng::String> encodeTarget(const target* t);
    // Missing or mistyped members take id 1, target 200, scr 0, bonus 400, false and "".
    static eng::RefPtr<target> decodeTarget(const std::string& text);
    // The defaults merged with stored progress: a stored goal unlike the default's clears the
    // tick, and goal, text and bonus always show the default's. Nothing is written back.
    static eng::RefPtr<eng::Array> getTargets();
    // Counts one event for the target: nullptr when there is no such target or it is already
    // unlocked; otherwise the counted target, stored (within the caller's settings batch, if
    // one is open) with unlocked set when this count reached its stored goal. Paying the
    // bonus and the popup are the caller's.
    static eng::RefPtr<target> advanceTarget(int id, bool& unlocked);
    // advanceTarget and, when the target unlocks, its bonus paid into the credits and the game
    // state saved, all in one transaction. The unlocked target, or nullptr.
    static eng::RefPtr<target> advanceAndPay(int id, gameData& data);
};
