// The loading screen: a looping loading animation while the host's app-open advert is
// awaited, then the main menu (advert shown, or app-open adverts off) or the cross-promotion
// screen (no advert within five checks). The scene graph owns the screen; its timer and its
// observer end with it. Main thread only.
#pragma once

#include "engine/Node.h"
#include "engine/Sprite.h"
#include "game/ui/GraphicsBase.h"

class SplashScene : public GraphicsBase {
  public:
    // A new scene holding a new loading screen (empty when the screen cannot be built).
    static eng::RefPtr<eng::Scene> scene();
    static eng::RefPtr<SplashScene> create();
    const char* typeName() const override { return "SplashScene"; }

    // "gotoMenuScreen": the app-open advert has closed; the object is not read.
    void gotoMenuScreen(eng::Ref* object);
    // Every 2 s: asks the host whether its app-open advert is ready.
    void checkAdAvailable(float delta);

    static constexpr float kCheckInterval = 2.0f;
    static constexpr int kMaxChecks = 5;
    static constexpr const char* kCheckTimer = "checkAdAvailable";

    // The leaderboard service's object, made by the first loading screen and kept for the
    // run (never shown; it serves the device-id request).
    static inline eng::RefPtr<GraphicsBase> leaderboard;

    // Puts the class-wide values above back at what a new process starts with (for tests).
    static void resetClassValues() { leaderboard = nullptr; }

    int checkCount = 0;
    int adState = -1;
    eng::RefPtr<eng::Sprite> loadingSprite;

  protected:
    bool init() override;

  private:
    void stopWaiting();
};
