// A gamepad, through SDL's virtual joystick, on a window of SDL's dummy display: the d-pad and
// the left stick move a ring over the buttons, A taps the one it is on (so what stops a tap stops
// it), Start is Enter, B the back key. F11 toggles full screen, and the window's place is kept
// for the next run.
#include <fstream>

#include "engine/Director.h"
#include "engine/Menu.h"
#include "sdl/SdlTestSupport.h"

using namespace eng;
using namespace sdltest;

namespace {

// Notes the keys that reach the screen.
class Keys : public Layer {
  public:
    Keys() { setKeypadEnabled(true); }
    void onKeyBackClicked() override { log.push_back("back"); }
    void onKeyPressed(int key) override { log.push_back(format("key %d", key)); }
    std::vector<std::string> log;
};

// Takes every touch over the screen below it, as a modal layer does.
class Blocker : public Layer {
  public:
    Blocker() {
        setTouchEnabled(true);
        setSwallowTouches(true);
    }
    bool onTouchBegan(const Touch&) override { return true; }
};

class GamepadTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Director::shared().reset();
        Director::shared().setDesignResolutionSize(800, 1280, ResolutionPolicy::ExactFit);
        TextureCache::shared().removeAll();
        saved_ = FileUtils::shared().searchPaths();
        FileUtils::shared().setSearchPaths({dir.path()});
        writePng(dir.file("button.png"), 100, 60, Color4B{40, 40, 160, 255});
    }
    void TearDown() override {
        Director::shared().reset();
        TextureCache::shared().removeAll();
        if (stick) SDL_JoystickClose(stick);
        if (virtualIndex >= 0) SDL_JoystickDetachVirtual(virtualIndex);
        platform.reset();
        FileUtils::shared().setSearchPaths(saved_);
    }
    void open(eng::sdl::PlatformOptions options = {}) {
        platform = eng::sdl::Platform::create(options);
        ASSERT_NE(platform, nullptr);
    }
    // The platform's window (SDL numbers each new window on).
    static SDL_Window* theWindow() {
        for (Uint32 id = 1; id < 64; ++id)
            if (SDL_Window* w = SDL_GetWindowFromID(id)) return w;
        return nullptr;
    }
    // A game controller plugged in, as SDL's virtual joystick, and seen by the platform.
    void plugIn() {
        SDL_VirtualJoystickDesc desc{};
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        desc.naxes = SDL_CONTROLLER_AXIS_MAX;
        desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        virtualIndex = SDL_JoystickAttachVirtualEx(&desc);
        ASSERT_GE(virtualIndex, 0) << SDL_GetError();
        stick = SDL_JoystickOpen(virtualIndex);
        ASSERT_NE(stick, nullptr) << SDL_GetError();
        ASSERT_TRUE(SDL_IsGameController(virtualIndex));
        platform->pollEvents();
    }
    void press(SDL_GameControllerButton button) {
        SDL_JoystickSetVirtualButton(stick, button, 1);
        platform->pollEvents();
        SDL_JoystickSetVirtualButton(stick, button, 0);
        platform->pollEvents();
    }
    void lean(SDL_GameControllerAxis axis, Sint16 value) {
        SDL_JoystickSetVirtualAxis(stick, axis, value);
        platform->pollEvents();
    }
    RefPtr<MenuItemImage> button(const char* name, Vec2 at, Menu& menu) {
        auto b = MenuItemImage::create("button.png", "", "",
                                       [this, name](Ref*) { pressed.push_back(name); });
        b->setPosition(at);
        menu.addChild(b);
        return b;
    }
    // Two buttons side by side and a disabled one below them, drawn last.
    void screen() {
        scene = Scene::create();
        keys = make<Keys>();
        scene->addChild(keys);
        auto menu = Menu::create();
        left = button("left", {200, 700}, *menu);
        right = button("right", {600, 700}, *menu);
        below = button("below", {400, 300}, *menu);
        below->setEnabled(false);
        scene->addChild(menu);
        Director::shared().runWithScene(scene);
        Director::shared().step(1.0 / 60);
    }
    // How much of the ring's yellow stands just outside the button's box.
    int ringAround(const MenuItemImage& b) {
        const std::string path = dir.file("ring.png");
        EXPECT_TRUE(platform->screenshot(path));
        Shot shot(path);
        const Rect box = b.worldBoundingBox();
        int n = 0;
        for (float x = box.minX(); x <= box.maxX(); x += 10)
            n += near(shot.atDesign(x, box.maxY() + 7), Color4B{255, 214, 0, 255}, 60);
        return n;
    }

    ScopedEnv video{"SDL_VIDEODRIVER", "dummy"};
    ScopedEnv sound{"SDL_AUDIODRIVER", "dummy"};
    // SDL passes a gamepad on only to a window with the input focus, which a window of the
    // dummy display never gets.
    ScopedEnv unfocused{"SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS", "1"};
    TempDir dir;
    std::unique_ptr<eng::sdl::Platform> platform;
    SDL_Joystick* stick = nullptr;
    int virtualIndex = -1;
    RefPtr<Scene> scene;
    RefPtr<Keys> keys;
    RefPtr<MenuItemImage> left, right, below;
    std::vector<std::string> pressed;

  private:
    std::vector<std::string> saved_;
};

TEST_F(GamepadTest, TheDPadMovesAVisibleFocusAndAPressesWhatItIsOn) {
    open();
    screen();
    plugIn();
    EXPECT_EQ(ringAround(*left) + ringAround(*right) + ringAround(*below), 0);

    press(SDL_CONTROLLER_BUTTON_DPAD_UP);  // the first move: the item drawn last
    EXPECT_GT(ringAround(*below), 5);
    press(SDL_CONTROLLER_BUTTON_A);  // disabled: the tap does nothing
    EXPECT_TRUE(pressed.empty());

    press(SDL_CONTROLLER_BUTTON_DPAD_UP);
    press(SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
    EXPECT_GT(ringAround(*right), 5);
    EXPECT_EQ(ringAround(*left), 0);
    press(SDL_CONTROLLER_BUTTON_A);
    press(SDL_CONTROLLER_BUTTON_DPAD_LEFT);
    press(SDL_CONTROLLER_BUTTON_A);
    press(SDL_CONTROLLER_BUTTON_DPAD_LEFT);  // nothing further left: the focus stays
    press(SDL_CONTROLLER_BUTTON_A);
    EXPECT_EQ(pressed, (std::vector<std::string>{"right", "left", "left"}));

    // Start is Enter (Deal at the table), B the back key.
    press(SDL_CONTROLLER_BUTTON_START);
    press(SDL_CONTROLLER_BUTTON_B);
    EXPECT_EQ(keys->log, (std::vector<std::string>{"key 13", "back"}));
}

TEST_F(GamepadTest, TheStickMovesOnceALeanAndAModalLayerStopsThePress) {
    open();
    screen();
    plugIn();
    press(SDL_CONTROLLER_BUTTON_DPAD_UP);     // on the disabled button below
    lean(SDL_CONTROLLER_AXIS_LEFTY, -30000);  // up: the left button
    lean(SDL_CONTROLLER_AXIS_LEFTY, -32000);  // still leaning: no second move
    lean(SDL_CONTROLLER_AXIS_LEFTY, 0);
    lean(SDL_CONTROLLER_AXIS_LEFTX, 30000);  // right
    lean(SDL_CONTROLLER_AXIS_LEFTX, 0);
    EXPECT_GT(ringAround(*right), 5);

    // A layer over the screen that takes every touch stops the press as it stops a finger.
    scene->addChild(make<Blocker>());
    press(SDL_CONTROLLER_BUTTON_A);
    EXPECT_TRUE(pressed.empty());
}

TEST_F(GamepadTest, F11TogglesFullScreen) {
    open();
    screen();
    SDL_Window* window = theWindow();
    ASSERT_NE(window, nullptr);
    auto f11 = [&] {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = SDLK_F11;
        e.key.keysym.scancode = SDL_SCANCODE_F11;
        ASSERT_EQ(SDL_PushEvent(&e), 1);
        platform->pollEvents();
    };
    f11();
    EXPECT_TRUE(SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN);
    f11();
    EXPECT_FALSE(SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN);
}

TEST_F(GamepadTest, TheWindowsPlaceAndSizeAreKeptForTheNextRun) {
    eng::sdl::PlatformOptions options;
    options.windowStateFile = dir.file("window.conf");
    writeText(options.windowStateFile, "30 40 400 640\n");
    open(options);
    SDL_Window* window = theWindow();
    ASSERT_NE(window, nullptr);
    int x = 0, y = 0, w = 0, h = 0;
    SDL_GetWindowPosition(window, &x, &y);
    SDL_GetWindowSize(window, &w, &h);
    EXPECT_EQ(x, 30);
    EXPECT_EQ(y, 40);
    EXPECT_EQ(w, 400);
    EXPECT_EQ(h, 640);
    SDL_SetWindowPosition(window, 50, 60);
    platform.reset();
    EXPECT_EQ(readAll(options.windowStateFile), "50 60 400 640\n");

    // A place off every screen, or of another shape, is not taken.
    for (const char* kept : {"5000 40 400 640\n", "30 40 640 400\n", "nonsense\n"}) {
        SCOPED_TRACE(kept);
        writeText(options.windowStateFile, kept);
        open(options);
        SDL_Window* shown = theWindow();
        ASSERT_NE(shown, nullptr);
        int ax = 0, ay = 0;
        SDL_GetWindowPosition(shown, &ax, &ay);
        EXPECT_NE(ax, 5000);
        SDL_GetWindowSize(shown, &w, &h);
        EXPECT_NEAR(double(w) / h, 800.0 / 1280.0, 0.01);
        platform.reset();
    }
}

}  // namespace
