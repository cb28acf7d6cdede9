// The application object the platform calls at launch and when the program goes to the
// background and comes back. The game provides one; the default pauses and resumes.
#pragma once

namespace eng {

class Application {
  public:
    virtual ~Application() = default;
    virtual bool applicationDidFinishLaunching() { return true; }
    // Frame updates stop, music and effects pause.
    virtual void applicationDidEnterBackground();
    // Frame updates restart, music resumes.
    virtual void applicationWillEnterForeground();

    // The current application; a default one when none was set. Not owned.
    static Application& shared();
    static void set(Application* app);
};

}  // namespace eng
