// The application object: the launch sequence (design resolution, search paths, frame
// interval, app-open adverts, the first screen) and going to the background and back.
// The program that embeds the game owns the one instance and registers it with the engine;
// the game state it creates lives until the process ends. Main thread only.
#pragma once

#include <string>
#include <vector>

#include "engine/Application.h"
#include "engine/Node.h"
#include "game/host/javaInvoke.h"

class AppDelegate : public eng::Application {
  public:
    // The two screens a run can start with.
    enum class FirstScreen { Loading, CrossPromotion };

    // False when no host runs beside the game (--no-host, no Java runtime): the launch then
    // takes the no-host answers (no files folder, no app-open adverts, consent "0"). The flag
    // lives with the host bridge, so the screens below the launch can read it.
    static inline bool& hostLayer = javaInvoke::hostLayer;

    // Installs what the floors below the flow call through (game/flow/installOpeners.h).
    AppDelegate();
    ~AppDelegate() override;
    AppDelegate(const AppDelegate&) = delete;
    AppDelegate& operator=(const AppDelegate&) = delete;

    // The whole launch: configure(), then the first screen, run without a transition.
    bool applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;

    // What the launch needs that no host answer decides: the game state, read from the
    // settings store. The program runs it while the host starts; configure() makes it otherwise.
    static void prepare();
    // Design resolution, search paths (the host's files folder first), frame interval, and
    // `bAppOpenAd` from the host; creates the game state. Every start runs this.
    void configure();
    // The packaged folders searched after the host's files folder, in order.
    static const std::vector<std::string>& packagedFolders();
    // The rules of the first screen; asks the host for consent only when they need it.
    static FirstScreen chooseFirstScreen();
    static eng::RefPtr<eng::Scene> firstScene();

  private:
    static std::string consent();
};
