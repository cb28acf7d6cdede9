/*
 * Keeps the current application object and turns background and foreground events into pausing and
 * resuming the director and the audio.
 */
#include "engine/Application.h"

#include "engine/Audio.h"
#include "engine/Director.h"

namespace eng {

namespace {
Application gDefault;
Application* gApp = nullptr;
}  // namespace

void Application::applicationDidEnterBackground() {
    Director::shared().pause();
    audio().pauseBackgroundMusic();
    audio().pauseAllEffects();
}

void Application::applicationWillEnterForeground() {
    Director::shared().resume();
    audio().resumeBackgroundMusic();
}

Application& Application::shared() {
    return gApp ? *gApp : gDefault;
}
// The object must outlive its use here; passing null brings gDefault back.
void Application::set(Application* app) {
    gApp = app;
}

}  // namespace eng
