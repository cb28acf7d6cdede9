// The login-first actions of the online screens: an action that needs a logged-in player runs
// at once when one is; otherwise the login dialog opens over the screen and the action waits, by
// its number in the screen's pendingAction, until the screen hears of the login and resumes it.
// Held by the screen, over the screen's own dialog and pending members.
#pragma once

#include <functional>
#include <utility>

#include "engine/Ref.h"

class GraphicsBase;
class LoginDialog;

class loginFirst {
  public:
    // beforeOpening runs each time just before the dialog opens; parentQuiet is handed to each
    // dialog it opens (see LoginDialog::onParentQuiet).
    loginFirst(GraphicsBase& screen, eng::RefPtr<LoginDialog>& dialog, int& pending,
               std::function<void()> beforeOpening = {}, std::function<void(bool)> parentQuiet = {})
        : screen_(screen),
          dialog_(dialog),
          pending_(pending),
          before_(std::move(beforeOpening)),
          quiet_(std::move(parentQuiet)) {}
    loginFirst(const loginFirst&) = delete;
    loginFirst& operator=(const loginFirst&) = delete;

    static bool loggedIn();

    // Opens a new login dialog over the screen for the action. With listen the dialog handles
    // the login reply itself; without, it leaves the reply to the screen.
    void open(bool listen, int action);

    // The action now with a logged-in player, else the login first.
    template <class Now>
    void run(int action, Now&& now) {
        if (loggedIn())
            std::forward<Now>(now)();
        else
            open(false, action);
    }

  private:
    GraphicsBase& screen_;
    eng::RefPtr<LoginDialog>& dialog_;
    int& pending_;
    std::function<void()> before_;
    std::function<void(bool)> quiet_;
};
