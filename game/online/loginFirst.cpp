/*
 * Takes a non-empty pid as a logged-in player, and notes the waiting action before the new dialog
 * replaces the screen's old one.
 */
#include "game/online/loginFirst.h"

#include "game/core/gameData.h"
#include "game/online/LoginDialog.h"
#include "game/ui/GraphicsBase.h"

bool loginFirst::loggedIn() {
    return !gameData::getData()->pid.empty();
}

void loginFirst::open(bool listen, int action) {
    if (before_) before_();
    pending_ = action;
    dialog_ = LoginDialog::create();
    if (!dialog_) return;
    dialog_->getLoginLayer(listen);
    screen_.openDialog(dialog_.get());
}
