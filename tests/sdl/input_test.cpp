// Events turned into engine input, headless: SDL events are pushed into the queue and the
// platform polls them, as it does for a real window.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "engine/Application.h"
#include "engine/Audio.h"
#include "engine/Director.h"
#include "engine/Widgets.h"
#include "sdl/SdlTestSupport.h"

using namespace eng;
using namespace sdltest;

namespace {

// A full-screen layer that takes every touch and notes each phase and the back key.
class Pad : public Layer {
  public:
    // Touch and key delivery are both switched on in the constructor, so a test only has to add
    // the pad to a running scene before pushing events.
    Pad() {
        setTouchEnabled(true);
        setKeypadEnabled(true);
    }
    // Returning true claims the touch, which is what lets its later moves and its end reach this
    // layer. Coordinates are printed with no decimals so that a log line can be compared as an
    // exact string.
    bool onTouchBegan(const Touch& t) override {
        log.push_back(
            format("began %d %.0f %.0f", t.id, double(t.location.x), double(t.location.y)));
        return true;
    }
    void onTouchMoved(const Touch& t) override {
        log.push_back(
            format("moved %d %.0f %.0f", t.id, double(t.location.x), double(t.location.y)));
    }
    void onTouchEnded(const Touch& t) override {
        log.push_back(
            format("ended %d %.0f %.0f", t.id, double(t.location.x), double(t.location.y)));
    }
    void onTouchCancelled(const Touch& t) override { log.push_back(format("cancelled %d", t.id)); }
    void onKeyBackClicked() override { log.push_back("back"); }
    void onKeyPressed(int key) override { log.push_back(format("key %d", key)); }
    std::vector<std::string> log;
};

// Counts each switch and then calls the base class, so the engine's own handling still runs and a
// test can check both the count and its effect.
class CountingApp : public Application {
  public:
    void applicationDidEnterBackground() override {
        ++background;
        Application::applicationDidEnterBackground();
    }
    void applicationWillEnterForeground() override {
        ++foreground;
        Application::applicationWillEnterForeground();
    }
    int background = 0, foreground = 0;
};

// SDL copies the event into its queue, so the local copy may go away at once. A result of 1 means
// queued; 0 means an event filter dropped it and a negative value is an error. The assertion
// leaves just this helper, not the calling test.
void push(SDL_Event e) {
    ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
}

// Positions are window pixels from the top left. Motion and button events use different members of
// the SDL_Event union: motion carries a mask of held buttons, a press or release names one button.
// Passing 0 as the button makes a motion with nothing held.
void mouse(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
        e.motion.x = x, e.motion.y = y;
        e.motion.state = button ? SDL_BUTTON(button) : 0;
    } else {
        e.button.x = x, e.button.y = y;
        e.button.button = button;
    }
    push(e);
}

// Finger positions are fractions of the window from 0 to 1, with y growing downwards, not pixels
// as for the mouse.
void finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = x, e.tfinger.y = y;
    push(e);
}

// Pushes just the key-down half of a press. The keycode and the scancode are set apart so a test
// can send one without the other.
void key(SDL_Keycode sym, SDL_Scancode code = SDL_SCANCODE_UNKNOWN, bool repeat = false) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = sym;
    e.key.keysym.scancode = code;
    e.key.repeat = repeat;
    push(e);
}

void windowEvent(SDL_WindowEventID id) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = id;
    push(e);
}

// The base SetUp has to run first, because the scene is started on the platform it makes. start()
// stands apart so that a test which replaces the platform can build a new scene and pad.
class InputTest : public SdlFixture {
  protected:
    void SetUp() override {
        SdlFixture::SetUp();
        start();
    }
    void start() {
        auto scene = Scene::create();
        pad = make<Pad>();
        scene->addChild(pad);
        Director::shared().runWithScene(scene);
    }
    RefPtr<Pad> pad;
};

TEST_F(InputTest, MouseDragBecomesOneTouchInDesignUnitsWithYUp) {
    mouse(SDL_MOUSEMOTION, 10, 10, 0);  // moving with no button is no touch
    mouse(SDL_MOUSEBUTTONDOWN, 100, 200);
    mouse(SDL_MOUSEMOTION, 150, 260);
    mouse(SDL_MOUSEBUTTONDOWN, 150, 260, SDL_BUTTON_RIGHT);  // other buttons are ignored
    mouse(SDL_MOUSEBUTTONUP, 160, 280);
    mouse(SDL_MOUSEMOTION, 300, 300, 0);
    // One call drains the whole queue, so the six events above are handled in order before the log
    // is read.
    EXPECT_TRUE(platform->pollEvents());
    // Height is 1280, so y turns over: 200 gives 1280 - 200 = 1080, 260 gives 1020 and 280 gives
    // 1000. Both motions without a button and the right button leave no line.
    EXPECT_EQ(pad->log, (std::vector<std::string>{"began 0 100 1080", "moved 0 150 1020",
                                                  "ended 0 160 1000"}));
}

TEST_F(InputTest, WindowPixelsMapToDesignUnitsByTheExactFitStretch) {
    struct Case {
        int w, h, x, y;
        std::string began;
    };
    // Each axis is scaled by itself, then y is turned over. For 400 x 640, x is 100 * 800 / 400 =
    // 200 and y is 1280 - 160 * 1280 / 640 = 960. For 200 x 1280, x is 50 * 4 = 200 while y keeps
    // its scale.
    for (const Case& c :
         {Case{400, 640, 100, 160, "began 0 200 960"}, Case{800, 640, 400, 640, "began 0 400 0"},
          Case{200, 1280, 50, 0, "began 0 200 1280"}}) {
        SCOPED_TRACE(c.began);
        // The old scene goes first, then the old platform; a new platform cannot be created while
        // another is alive.
        Director::shared().reset();
        platform.reset();
        eng::sdl::PlatformOptions options;
        options.headless = true;
        options.surfaceWidth = c.w;
        options.surfaceHeight = c.h;
        platform = eng::sdl::Platform::create(options);
        ASSERT_NE(platform, nullptr);
        start();
        mouse(SDL_MOUSEBUTTONDOWN, c.x, c.y);
        platform->pollEvents();
        EXPECT_EQ(pad->log, std::vector<std::string>{c.began});
    }
}

TEST_F(InputTest, FingersAreTouchesOfTheirOwn) {
    finger(SDL_FINGERDOWN, 77, 0.25f, 0.5f);
    finger(SDL_FINGERMOTION, 77, 0.5f, 0.25f);
    finger(SDL_FINGERMOTION, 99, 0.1f, 0.1f);  // a finger never seen going down
    finger(SDL_FINGERUP, 77, 0.5f, 0.0f);
    platform->pollEvents();
    // Three lines mean that finger 99 left none, and the check guards the indexing below.
    ASSERT_EQ(pad->log.size(), 3u);
    // The touch id is the platform's choice, so it is read back from the first line and the other
    // two must carry the same one. Positions scale by the design size: 0.25 * 800 = 200, and a y
    // of 0.25 becomes 1280 - 320 = 960.
    int id = 0;
    ASSERT_EQ(std::sscanf(pad->log[0].c_str(), "began %d", &id), 1);
    EXPECT_NE(id, 0);  // not the mouse's touch
    EXPECT_EQ(pad->log[0], format("began %d 200 640", id));
    EXPECT_EQ(pad->log[1], format("moved %d 400 960", id));
    EXPECT_EQ(pad->log[2], format("ended %d 400 1280", id));
}

TEST_F(InputTest, EscapeBackAndBackspaceArePressesOfTheBackKey) {
    key(SDLK_ESCAPE);
    key(SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, true);  // held down: one press only
    key(SDLK_AC_BACK, SDL_SCANCODE_AC_BACK);
    // Here only the scancode tells that this is the back key, so the keycode alone is not enough
    // to recognise it.
    key(SDLK_UNKNOWN, SDL_SCANCODE_AC_BACK);
    key(SDLK_BACKSPACE);
    platform->pollEvents();
    EXPECT_EQ(pad->log, (std::vector<std::string>{"back", "back", "back", "back"}));
}

TEST_F(InputTest, LettersDigitsSpaceAndEnterArriveAsEngineKeys) {
    key(SDLK_1);
    key(SDLK_5);
    key(SDLK_SPACE);
    key(SDLK_RETURN);
    key(SDLK_KP_ENTER);
    key(SDLK_b);
    key(SDLK_m, SDL_SCANCODE_M, true);  // held down: one press only
    key(SDLK_F1);                       // not a key the game knows
    platform->pollEvents();
    // Engine codes for these keys equal their ASCII values: 49 is the digit 1, 98 is a lower-case
    // b. Both enter keys give 13.
    EXPECT_EQ(pad->log, (std::vector<std::string>{"key 49", "key 53", "key 32", "key 13", "key 13",
                                                  "key 98"}));
}

class Typing : public EditBoxDelegate {
  public:
    void editBoxReturn(EditBox*) override { ++returns; }
    int returns = 0;
};

TEST_F(InputTest, TypingGoesToTheFocusedEditBox) {
    picture("field.png", 30, 30, kWhite);
    auto box = EditBox::create({300, 60}, "field.png");
    Typing typing;
    box->setDelegate(&typing);
    box->setPosition(400, 640);
    pad->addChild(box);
    platform->pollEvents();
    EXPECT_FALSE(SDL_IsTextInputActive());  // no field focused: no typing

    // A tap on the field focuses it, and text input starts with the focus.
    mouse(SDL_MOUSEBUTTONDOWN, 400, 640);
    mouse(SDL_MOUSEBUTTONUP, 400, 640);
    platform->pollEvents();
    ASSERT_EQ(EditBox::focused(), box.get());
    EXPECT_TRUE(SDL_IsTextInputActive());

    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    // The two escaped bytes are one accented letter in UTF-8, so the text has five characters in
    // six bytes. Two deletions must leave three whole characters.
    std::strcpy(text.text.text, "h\xC3\xA9llo");
    push(text);
    key(SDLK_BACKSPACE);
    key(SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE, true);  // held: deletes again
    platform->pollEvents();
    EXPECT_EQ(box->getText(), "h\xC3\xA9l");
    // Enter finishes the editing: the delegate hears of it once, the focus is dropped and SDL text
    // input stops with it.
    key(SDLK_RETURN);
    platform->pollEvents();
    EXPECT_EQ(typing.returns, 1);
    EXPECT_EQ(EditBox::focused(), nullptr);
    EXPECT_FALSE(SDL_IsTextInputActive());
    EXPECT_EQ(std::count(pad->log.begin(), pad->log.end(), "back"), 0);  // backspace only edited
}

TEST_F(InputTest, LosingTheWindowGoesToTheBackgroundOnceAndComesBackOnce) {
    CountingApp app;
    Application::set(&app);
    mouse(SDL_MOUSEBUTTONDOWN, 100, 100);  // held while the window goes away
    // Two events report the same loss, and two more below report the return. Each pair must count
    // as one switch.
    windowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    windowEvent(SDL_WINDOWEVENT_MINIMIZED);
    platform->pollEvents();
    EXPECT_EQ(app.background, 1);
    EXPECT_TRUE(Director::shared().isPaused());
    EXPECT_EQ(pad->log.back(), "cancelled 0");
    mouse(SDL_MOUSEBUTTONUP, 100, 100);  // its release does not reach the pad again
    windowEvent(SDL_WINDOWEVENT_RESTORED);
    windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    platform->pollEvents();
    EXPECT_EQ(app.foreground, 1);
    EXPECT_FALSE(Director::shared().isPaused());
    EXPECT_EQ(pad->log, (std::vector<std::string>{"began 0 100 1180", "cancelled 0"}));
    // The app lives on this test's stack, so the global pointer to it must be cleared before the
    // test returns.
    Application::set(nullptr);
}

TEST_F(InputTest, BackgroundPausesTheMusicAndEffectsAndForegroundResumesTheMusic) {
    audio().playBackgroundMusic("sfx/bggame.mp3", true);
    windowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    platform->pollEvents();
    auto* rec = RecordingAudio::current();
    ASSERT_NE(rec, nullptr);  // headless keeps the recording engine
    EXPECT_TRUE(rec->musicPaused);
    EXPECT_TRUE(rec->effectsPaused);
    windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    platform->pollEvents();
    EXPECT_FALSE(rec->musicPaused);
    // Coming back resumes the music alone; the effects flag stays as the background switch left
    // it.
    EXPECT_TRUE(rec->effectsPaused);
    endAudio();
}

TEST_F(InputTest, QuitEndsTheLoop) {
    EXPECT_TRUE(platform->pollEvents());
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    push(quit);
    EXPECT_FALSE(platform->pollEvents());
    // The queue is empty by now, so this shows that the quit is remembered and not just reported
    // once.
    EXPECT_FALSE(platform->pollEvents());
}

}  // namespace
