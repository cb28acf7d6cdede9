// The platform: SDL start and shutdown, the window or memory surface, the frame, the
// screenshot, and events turned into touches, back presses, typing and lifecycle calls.
#include "engine/backend/sdl/SdlPlatform.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <utility>

#include "engine/Application.h"
#include "engine/Audio.h"
#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/Widgets.h"
#include "engine/backend/sdl/GamepadFocus.h"
#include "engine/backend/sdl/PngFile.h"
#include "engine/backend/sdl/SdlAudio.h"
#include "engine/backend/sdl/SdlRenderer.h"
#include "engine/backend/sdl/SdlText.h"

namespace eng::sdl {

namespace {

constexpr int kMouseTouchId = 0;
constexpr int kGamepadTouchId = -1;  // fingers count from 1
// How far a stick leans before it moves the focus, and how far back before it may again.
constexpr Sint16 kStickPress = 20000, kStickRelease = 12000;
// Set by Platform::create before start() runs and cleared at the end of the destructor, so a start
// that fails also leaves room for another try.
bool gPlatformAlive = false;

// The window's drawing context: 8-bit red, green, blue and alpha, a 24-bit depth and 8-bit
// stencil buffer, no multisampling.
constexpr std::pair<SDL_GLattr, int> kContextAttributes[] = {
    {SDL_GL_RED_SIZE, 8},           {SDL_GL_GREEN_SIZE, 8},         {SDL_GL_BLUE_SIZE, 8},
    {SDL_GL_ALPHA_SIZE, 8},         {SDL_GL_DEPTH_SIZE, 24},        {SDL_GL_STENCIL_SIZE, 8},
    {SDL_GL_MULTISAMPLEBUFFERS, 0}, {SDL_GL_MULTISAMPLESAMPLES, 0},
};

// With no display SDL falls back to a video driver that shows nothing; a window there would run
// unseen until killed. Such a driver is taken only when SDL_VIDEODRIVER names it.
bool unseenDriverNotAskedFor(const char* driver) {
    if (!driver ||
        (SDL_strcasecmp(driver, "offscreen") != 0 && SDL_strcasecmp(driver, "dummy") != 0))
        return false;
    const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    return !asked || !SDL_strcasestr(asked, driver);
}

class SdlPlatform final : public Platform {
  public:
    explicit SdlPlatform(const PlatformOptions& options) : options_(options) {}
    ~SdlPlatform() override;

    // Each step that succeeds leaves its mark (a flag or a pointer), and the first failure returns
    // false at once. The destructor reads those marks, so it can undo a start that stopped
    // halfway.
    bool start();

    bool headless() const override { return options_.headless; }
    bool pollEvents() override;
    void renderFrame() override;
    bool screenshot(const std::string& path) override;
    Renderer& renderer() override { return *renderer_; }
    void preloadPicture(const std::string& fullPath) override { renderer_->preload(fullPath); }
    const FrameRecord& drawRecorded() override;
    int outputWidth() const override { return renderer_->outputWidth(); }
    int outputHeight() const override { return renderer_->outputHeight(); }

  private:
    bool openWindow();
    bool openSurface();
    void drawFrame();
    void handle(const SDL_Event& e);
    void handleWindow(const SDL_WindowEvent& e);
    void handleKey(const SDL_KeyboardEvent& e);
    void handleWheel(const SDL_MouseWheelEvent& e);
    void handlePadButton(const SDL_ControllerButtonEvent& e);
    void handlePadAxis(const SDL_ControllerAxisEvent& e);
    void toggleFullScreen();
    void restoreWindowPlace(int& x, int& y, int& w, int& h) const;
    void keepWindowPlace() const;
    void keepWindowShape(int w, int h);
    void touch(int id, Vec2 location, int phase);
    Vec2 fromWindow(int x, int y) const;
    Vec2 fromNormalized(float x, float y) const;
    void syncTextInput();
    void enterBackground();
    void enterForeground();

    PlatformOptions options_;
    Uint32 subsystems_ = 0;
    SDL_Window* window_ = nullptr;
    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* sdlRenderer_ = nullptr;
    std::unique_ptr<FontLibrary> fonts_;
    std::unique_ptr<SdlRenderer> renderer_;
    bool audioInstalled_ = false;
    bool quit_ = false;
    bool background_ = false;
    bool mouseDown_ = false;
    bool textInput_ = false;
    int windowW_ = 0, windowH_ = 0;  // the window's last size, in window units
    std::map<SDL_FingerID, int> fingers_;
    int nextFinger_ = 1;
    std::map<int, Vec2> held_;  // touches down now, by id, at their last location
    std::map<SDL_JoystickID, SDL_GameController*> pads_;
    std::map<std::pair<SDL_JoystickID, int>, bool> leaning_;  // a stick axis past kStickPress
    GamepadFocus focus_;
};

// ---- start and shutdown --------------------------------------------------------------

bool SdlPlatform::start() {
    // The desktop shell owns SIGINT and SIGTERM, whatever the environment asks of SDL.
    SDL_SetHintWithPriority(SDL_HINT_NO_SIGNAL_HANDLERS, "1", SDL_HINT_OVERRIDE);
    // Touches arrive as touches only, not also as a synthetic mouse.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
    Uint32 wanted = options_.headless ? SDL_INIT_EVENTS
                                      : SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_GAMECONTROLLER;
    if (SDL_InitSubSystem(wanted) != 0) {
        log("sdl: cannot start: %s%s", SDL_GetError(),
            options_.headless ? "" : " (with no display, run headless)");
        return false;
    }
    subsystems_ = wanted;
    if (!options_.headless && unseenDriverNotAskedFor(SDL_GetCurrentVideoDriver())) {
        log("sdl: no display to open a window on, only SDL's %s video driver (with no display, "
            "run headless)",
            SDL_GetCurrentVideoDriver());
        return false;
    }
    if (!(options_.headless ? openSurface() : openWindow())) return false;

    fonts_ = std::make_unique<FontLibrary>();
    renderer_ = std::make_unique<SdlRenderer>(sdlRenderer_, *fonts_, !options_.headless,
                                              options_.recordable);
    // A window that cannot keep the design's shape (full screen) shows it letterboxed.
    renderer_->setLetterbox(!options_.headless);
    // Labels measure with the fonts they are drawn with, with or without a display.
    setTextMeasurer(fonts_.get());
    Director::shared().setFrameSize(
        Size(static_cast<float>(options_.frameWidth), static_cast<float>(options_.frameHeight)));
    if (!options_.headless) {
        endAudio();  // an engine made before the platform existed would never play
        setAudioFactory([] { return std::make_unique<MixerAudio>(); });
        audioInstalled_ = true;
    }
    SDL_StopTextInput();  // on until an edit box takes the focus
    return true;
}

// The memory surface draws in software: no drawing context, so no context attributes.
bool SdlPlatform::openSurface() {
    int w = options_.surfaceWidth > 0 ? options_.surfaceWidth : options_.frameWidth;
    int h = options_.surfaceHeight > 0 ? options_.surfaceHeight : options_.frameHeight;
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, std::max(1, w), std::max(1, h), 32,
                                              SDL_PIXELFORMAT_ARGB8888);
    if (surface_) sdlRenderer_ = SDL_CreateSoftwareRenderer(surface_);
    if (!sdlRenderer_) log("sdl: cannot create the software surface: %s", SDL_GetError());
    return sdlRenderer_ != nullptr;
}

bool SdlPlatform::openWindow() {
    float zoom = options_.zoom;
    if (zoom <= 0) {
        zoom = 1;
        SDL_Rect usable;
        if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0) {
            // Leave room for the window frame.
            zoom = std::min(
                {1.0f,
                 0.95f * static_cast<float>(usable.w) / static_cast<float>(options_.frameWidth),
                 0.92f * static_cast<float>(usable.h) / static_cast<float>(options_.frameHeight)});
        }
    }
    int w =
        std::max(1, static_cast<int>(std::lround(static_cast<float>(options_.frameWidth) * zoom)));
    int h =
        std::max(1, static_cast<int>(std::lround(static_cast<float>(options_.frameHeight) * zoom)));
    int x = SDL_WINDOWPOS_CENTERED, y = SDL_WINDOWPOS_CENTERED;
    restoreWindowPlace(x, y, w, h);
    // The context SDL's OpenGL renderer makes for the window takes these; they must be set before
    // the window is made. The software renderer and the headless memory surface take none.
    for (const auto& [attribute, value] : kContextAttributes) SDL_GL_SetAttribute(attribute, value);
    window_ = SDL_CreateWindow(options_.title.c_str(), x, y, w, h,
                               SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window_) {
        log("sdl: cannot open a window: %s (with no display, run headless)", SDL_GetError());
        return false;
    }
    SDL_SetWindowMinimumSize(window_, 100, 160);
    SDL_GetWindowSize(window_, &windowW_, &windowH_);
    sdlRenderer_ =
        SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!sdlRenderer_) sdlRenderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (!sdlRenderer_) log("sdl: cannot create a renderer for the window: %s", SDL_GetError());
    return sdlRenderer_ != nullptr;
}

// The last run's place and size, when the file holds one that still fits a screen of this
// machine with the design's shape; a zoom given on the command line keeps its size.
void SdlPlatform::restoreWindowPlace(int& x, int& y, int& w, int& h) const {
    if (options_.windowStateFile.empty()) return;
    std::ifstream in(options_.windowStateFile);
    int sx = 0, sy = 0, sw = 0, sh = 0;
    if (!(in >> sx >> sy >> sw >> sh) || sw < 100 || sh < 160) return;
    const double shape = static_cast<double>(options_.frameWidth) / options_.frameHeight;
    if (std::abs(static_cast<double>(sw) / sh - shape) > 0.02) return;
    for (int i = 0, n = SDL_GetNumVideoDisplays(); i < n; ++i) {
        SDL_Rect usable;
        if (SDL_GetDisplayUsableBounds(i, &usable) != 0) continue;
        const bool fits = sx >= usable.x && sy >= usable.y && sx + sw <= usable.x + usable.w &&
                          sy + sh <= usable.y + usable.h;
        if (!fits) continue;
        x = sx, y = sy;
        if (options_.zoom <= 0) w = sw, h = sh;
        return;
    }
}

// Written beside and renamed; a full-screen or maximised window keeps the place it had before.
void SdlPlatform::keepWindowPlace() const {
    if (!window_ || options_.windowStateFile.empty()) return;
    if (SDL_GetWindowFlags(window_) &
        (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_MAXIMIZED | SDL_WINDOW_MINIMIZED))
        return;
    int x = 0, y = 0, w = 0, h = 0;
    SDL_GetWindowPosition(window_, &x, &y);
    SDL_GetWindowSize(window_, &w, &h);
    const std::string temp = options_.windowStateFile + ".new";
    {
        std::ofstream out(temp, std::ios::trunc);
        out << x << ' ' << y << ' ' << w << ' ' << h << '\n';
        out.close();
        if (!out) {
            std::remove(temp.c_str());
            log("sdl: cannot keep the window's place in %s", options_.windowStateFile.c_str());
            return;
        }
    }
    if (std::rename(temp.c_str(), options_.windowStateFile.c_str()) != 0) std::remove(temp.c_str());
}

SdlPlatform::~SdlPlatform() {
    keepWindowPlace();
    for (auto& [id, pad] : pads_) SDL_GameControllerClose(pad);
    if (textInput_) SDL_StopTextInput();
    renderer_.reset();
    if (sdlRenderer_) SDL_DestroyRenderer(sdlRenderer_);
    if (window_) SDL_DestroyWindow(window_);
    if (surface_) SDL_FreeSurface(surface_);
    if (fonts_) setTextMeasurer(nullptr);
    fonts_.reset();
    if (audioInstalled_) {
        endAudio();
        setAudioFactory(nullptr);
    }
    if (subsystems_) SDL_QuitSubSystem(subsystems_);
    SDL_Quit();
    gPlatformAlive = false;
}

// ---- frame -------------------------------------------------------------------------

void SdlPlatform::drawFrame() {
    renderer_->beginFrame();
    Director::shared().draw(*renderer_);
    focus_.draw(*renderer_);
    renderer_->endFrame();
}

void SdlPlatform::renderFrame() {
    drawFrame();
    SDL_RenderPresent(sdlRenderer_);
}

// Recording is on for this one draw, so ordinary frames do not pay for it. To the renderer it is a
// full frame: pictures preloaded but not drawn in it are dropped.
const FrameRecord& SdlPlatform::drawRecorded() {
    renderer_->setRecording(true);
    drawFrame();
    renderer_->setRecording(false);
    return renderer_->lastFrame();
}

bool SdlPlatform::screenshot(const std::string& path) {
    // Drawn now, once, so the picture is the state a player sees at this moment.
    drawFrame();
    // SDL queues draw calls. The memory surface is read directly below, so the queue must be
    // carried out first or the picture would lack the latest drawing.
    SDL_RenderFlush(sdlRenderer_);
    SDL_Surface* shot = nullptr;
    if (surface_) {
        shot = SDL_ConvertSurfaceFormat(surface_, SDL_PIXELFORMAT_RGB24, 0);
    } else {
        // Output pixels, not window units: on a high-DPI screen the picture is larger than the
        // window's nominal size.
        int w = renderer_->outputWidth(), h = renderer_->outputHeight();
        shot = SDL_CreateRGBSurfaceWithFormat(0, w, h, 24, SDL_PIXELFORMAT_RGB24);
        if (shot && SDL_RenderReadPixels(sdlRenderer_, nullptr, SDL_PIXELFORMAT_RGB24, shot->pixels,
                                         shot->pitch) != 0) {
            // A null shot marks the failure for the code below, which then skips the PNG and logs
            // SDL's error.
            SDL_FreeSurface(shot);
            shot = nullptr;
        }
    }
    std::string error = shot ? "" : SDL_GetError();
    bool ok = shot && writePngFile(path, static_cast<const std::uint8_t*>(shot->pixels), shot->w,
                                   shot->h, shot->pitch, error);
    if (!ok) log("screenshot: cannot write %s: %s", path.c_str(), error.c_str());
    if (shot) SDL_FreeSurface(shot);
    // Comes after the pixels are read, because a window's back buffer is undefined once presented.
    // The frame is shown even if the file could not be written.
    SDL_RenderPresent(sdlRenderer_);
    return ok;
}

// ---- events ------------------------------------------------------------------------

bool SdlPlatform::pollEvents() {
    // Catches focus the game moved since the last poll, so typing is on or off before events are
    // read. The second call catches focus moved by this batch's own touches and keys.
    syncTextInput();
    SDL_Event e;
    while (SDL_PollEvent(&e)) handle(e);
    syncTextInput();
    // quit_ is not reset, so once the user has asked to quit each later call answers false too.
    // The rest of the batch is still handled first.
    return !quit_;
}

// Calls SDL only when the focus changes between some box and none; moving from one box to another
// leaves text input running.
void SdlPlatform::syncTextInput() {
    bool wanted = EditBox::focused() != nullptr;
    if (wanted == textInput_) return;
    textInput_ = wanted;
    if (wanted)
        SDL_StartTextInput();
    else
        SDL_StopTextInput();
}

// Window units to output pixels, then to a share of the design area, then to design units. With a
// 500x400 window, 1000x800 output and an area of 500x800 at x 250, the point (250, 100) becomes
// pixel (500, 200), share (0.5, 0.25) and, in an 800x1280 design, (400, 960). Points on the bars
// fall outside the design.
Vec2 SdlPlatform::fromWindow(int x, int y) const {
    int w = 0, h = 0;
    if (window_)
        SDL_GetWindowSize(window_, &w, &h);  // events come in window units, not drawable pixels
    else
        w = surface_->w, h = surface_->h;
    // Guards the divisions below when the window has no size.
    if (w <= 0 || h <= 0) return fromNormalized(0, 0);
    // The design area may be letterboxed inside the output (which may be high-DPI pixels).
    const PixelRect area = renderer_->area();
    const float px = static_cast<float>(renderer_->outputWidth()) / static_cast<float>(w);
    const float py = static_cast<float>(renderer_->outputHeight()) / static_cast<float>(h);
    if (area.w <= 0 || area.h <= 0 || px <= 0 || py <= 0)
        return fromNormalized(static_cast<float>(x) / static_cast<float>(w),
                              static_cast<float>(y) / static_cast<float>(h));
    return fromNormalized(
        (static_cast<float>(x) * px - static_cast<float>(area.x)) / static_cast<float>(area.w),
        (static_cast<float>(y) * py - static_cast<float>(area.y)) / static_cast<float>(area.h));
}

// Takes shares from 0 to 1 with y growing down and turns y over, since design y grows up: (0, 0)
// is the top left corner, at the full design height.
Vec2 SdlPlatform::fromNormalized(float x, float y) const {
    Size design = Director::shared().getDesignResolutionSize();
    return {x * design.width, (1 - y) * design.height};
}

enum Phase { kBegan, kMoved, kEnded };

// Keeps held_ equal to the touches that began and have not ended, updating it before the
// dispatcher is told. enterBackground() relies on it to know what to cancel.
void SdlPlatform::touch(int id, Vec2 location, int phase) {
    TouchDispatcher& touches = Director::shared().getTouchDispatcher();
    switch (phase) {
        case kBegan:
            held_[id] = location;
            touches.touchBegan(id, location);
            break;
        case kMoved:
            held_[id] = location;
            touches.touchMoved(id, location);
            break;
        case kEnded:
            held_.erase(id);
            touches.touchEnded(id, location);
            break;
    }
}

void SdlPlatform::handle(const SDL_Event& e) {
    switch (e.type) {
        case SDL_QUIT:
            quit_ = true;
            break;
        case SDL_WINDOWEVENT:
            handleWindow(e.window);
            break;
        case SDL_APP_WILLENTERBACKGROUND:
            enterBackground();
            break;
        case SDL_APP_DIDENTERFOREGROUND:
            enterForeground();
            break;
        case SDL_MOUSEBUTTONDOWN:
            if (e.button.button != SDL_BUTTON_LEFT || e.button.which == SDL_TOUCH_MOUSEID ||
                mouseDown_)
                break;
            mouseDown_ = true;
            focus_.clear();  // the pointer took over
            touch(kMouseTouchId, fromWindow(e.button.x, e.button.y), kBegan);
            break;
        case SDL_MOUSEMOTION:
            // Drags (table views, sliders) are motion while the button is down.
            if (mouseDown_ && e.motion.which != SDL_TOUCH_MOUSEID)
                touch(kMouseTouchId, fromWindow(e.motion.x, e.motion.y), kMoved);
            break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.button != SDL_BUTTON_LEFT || !mouseDown_) break;
            mouseDown_ = false;
            touch(kMouseTouchId, fromWindow(e.button.x, e.button.y), kEnded);
            break;
        case SDL_MOUSEWHEEL:
            handleWheel(e.wheel);
            break;
        case SDL_FINGERDOWN:
            fingers_[e.tfinger.fingerId] = nextFinger_++;
            touch(fingers_[e.tfinger.fingerId], fromNormalized(e.tfinger.x, e.tfinger.y), kBegan);
            break;
        case SDL_FINGERMOTION:
            if (auto it = fingers_.find(e.tfinger.fingerId); it != fingers_.end())
                touch(it->second, fromNormalized(e.tfinger.x, e.tfinger.y), kMoved);
            break;
        case SDL_FINGERUP:
            if (auto it = fingers_.find(e.tfinger.fingerId); it != fingers_.end()) {
                int id = it->second;
                fingers_.erase(it);
                touch(id, fromNormalized(e.tfinger.x, e.tfinger.y), kEnded);
            }
            break;
        case SDL_KEYDOWN:
            handleKey(e.key);
            break;
        case SDL_CONTROLLERDEVICEADDED:
            if (SDL_GameController* pad = SDL_GameControllerOpen(e.cdevice.which))
                pads_[SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad))] = pad;
            break;
        case SDL_CONTROLLERDEVICEREMOVED:
            if (auto it = pads_.find(e.cdevice.which); it != pads_.end()) {
                SDL_GameControllerClose(it->second);
                pads_.erase(it);
            }
            break;
        case SDL_CONTROLLERBUTTONDOWN:
            handlePadButton(e.cbutton);
            break;
        case SDL_CONTROLLERAXISMOTION:
            handlePadAxis(e.caxis);
            break;
        case SDL_TEXTINPUT:
            if (EditBox* box = EditBox::focused()) box->insertText(e.text.text);
            break;
        default:
            break;
    }
}

// Losing the focus counts as going to the background even if the window stays visible.
void SdlPlatform::handleWindow(const SDL_WindowEvent& e) {
    switch (e.event) {
        case SDL_WINDOWEVENT_FOCUS_LOST:
        case SDL_WINDOWEVENT_MINIMIZED:
            enterBackground();
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
        case SDL_WINDOWEVENT_RESTORED:
            enterForeground();
            break;
        // SDL sends this for sizes set by the program as well as by the user, so keepWindowShape()
        // gets an event for its own resize too.
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            keepWindowShape(e.data1, e.data2);
            break;
        default:
            break;
    }
}

// Exact fit stretches each axis on its own, so the window keeps the design's shape: round
// buttons stay round. Full-screen and maximised windows keep their size and are letterboxed.
void SdlPlatform::keepWindowShape(int w, int h) {
    if (!window_) return;
    const int oldW = windowW_, oldH = windowH_;
    // Stored before the early returns, so the next resize is compared with the real size even
    // after full screen or a maximised spell.
    windowW_ = w;
    windowH_ = h;
    if (SDL_GetWindowFlags(window_) & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_MAXIMIZED)) return;
    const Size design = Director::shared().getDesignResolutionSize();
    // The window, with its frame, stays within the usable area of the screen it is on.
    int maxW = 0, maxH = 0;
    SDL_Rect usable;
    const int display = SDL_GetWindowDisplayIndex(window_);
    if (display >= 0 && SDL_GetDisplayUsableBounds(display, &usable) == 0) {
        int top = 0, left = 0, bottom = 0, right = 0;
        // Where the borders cannot be read they count as 0. With 1920x1040 usable, a title bar of
        // 30 and borders of 1 on the other sides, the limits are 1918x1009.
        if (SDL_GetWindowBordersSize(window_, &top, &left, &bottom, &right) != 0)
            top = left = bottom = right = 0;
        maxW = std::max(1, usable.w - left - right);
        maxH = std::max(1, usable.h - top - bottom);
    }
    const PixelRect want = keepShape(oldW, oldH, w, h, design.width, design.height, maxW, maxH);
    // One unit of slack absorbs rounding. Without it, the event caused by the resize below could
    // ask for yet another resize, and so on.
    if (std::abs(want.w - w) <= 1 && std::abs(want.h - h) <= 1) return;
    windowW_ = want.w;
    windowH_ = want.h;
    SDL_SetWindowSize(window_, want.w, want.h);
}

// The wheel scrolls the list under the pointer.
void SdlPlatform::handleWheel(const SDL_MouseWheelEvent& e) {
    if (e.which == SDL_TOUCH_MOUSEID) return;
    // SDL reverses the amounts when the system scrolls the other way round and marks them as
    // flipped; multiplying by -1 restores the plain direction.
    const float flip = e.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
    int x = 0, y = 0;
    // The pointer's place is in window units, like a click, so it goes through fromWindow() as
    // well.
    SDL_GetMouseState(&x, &y);
    Director::shared().getTouchDispatcher().mouseWheel(
        fromWindow(x, y), {flip * static_cast<float>(e.x), flip * static_cast<float>(e.y)});
}

// Each button is what the player could do by touch or key: a tap on the focused item, Enter,
// the back key.
void SdlPlatform::handlePadButton(const SDL_ControllerButtonEvent& e) {
    constexpr std::pair<Uint8, FocusMove> kDpad[] = {
        {SDL_CONTROLLER_BUTTON_DPAD_UP, FocusMove::Up},
        {SDL_CONTROLLER_BUTTON_DPAD_DOWN, FocusMove::Down},
        {SDL_CONTROLLER_BUTTON_DPAD_LEFT, FocusMove::Left},
        {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, FocusMove::Right},
    };
    for (const auto& [button, where] : kDpad)
        if (e.button == button) {
            focus_.move(where);
            return;
        }
    TouchDispatcher& touches = Director::shared().getTouchDispatcher();
    switch (e.button) {
        case SDL_CONTROLLER_BUTTON_A:
            focus_.press(kGamepadTouchId);
            break;
        case SDL_CONTROLLER_BUTTON_START:
            touches.keyPressed('\r');
            break;
        case SDL_CONTROLLER_BUTTON_B:
            touches.keyBack();
            break;
        default:
            break;
    }
}

// The left stick moves the focus once each time it leans past the threshold.
void SdlPlatform::handlePadAxis(const SDL_ControllerAxisEvent& e) {
    if (e.axis != SDL_CONTROLLER_AXIS_LEFTX && e.axis != SDL_CONTROLLER_AXIS_LEFTY) return;
    bool& leaning = leaning_[{e.which, e.axis}];
    if (leaning) {
        if (std::abs(static_cast<int>(e.value)) < kStickRelease) leaning = false;
        return;
    }
    if (std::abs(static_cast<int>(e.value)) < kStickPress) return;
    leaning = true;
    // SDL's y axis grows downwards.
    if (e.axis == SDL_CONTROLLER_AXIS_LEFTX)
        focus_.move(e.value > 0 ? FocusMove::Right : FocusMove::Left);
    else
        focus_.move(e.value > 0 ? FocusMove::Down : FocusMove::Up);
}

// The desktop's own full screen: the game letterboxed on it; again, the window as it was.
void SdlPlatform::toggleFullScreen() {
    if (!window_) return;
    const bool full = SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN;
    if (SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP) != 0)
        log("sdl: cannot switch full screen: %s", SDL_GetError());
}

void SdlPlatform::handleKey(const SDL_KeyboardEvent& e) {
    TouchDispatcher& touches = Director::shared().getTouchDispatcher();
    EditBox* box = EditBox::focused();
    SDL_Keycode key = e.keysym.sym;
    if (key == SDLK_F11) {
        if (!e.repeat) toggleFullScreen();
    } else if (key == SDLK_ESCAPE || key == SDLK_AC_BACK ||
               e.keysym.scancode == SDL_SCANCODE_AC_BACK) {
        if (!e.repeat) touches.keyBack();
    } else if (key == SDLK_BACKSPACE) {
        if (box)
            box->deleteBackward();
        else if (!e.repeat)
            touches.keyBack();
    } else if ((key == SDLK_RETURN || key == SDLK_KP_ENTER) && box) {
        box->submit();
    } else if (!box && !e.repeat) {
        // Letters, digits, Space and Enter reach the game as engine key codes.
        if ((key >= SDLK_a && key <= SDLK_z) || (key >= SDLK_0 && key <= SDLK_9) ||
            key == SDLK_SPACE)
            touches.keyPressed(static_cast<int>(key));
        else if (key == SDLK_RETURN || key == SDLK_KP_ENTER)
            touches.keyPressed('\r');
    }
}

void SdlPlatform::enterBackground() {
    if (background_) return;
    background_ = true;
    // A finger or button held while the window goes away never comes up here.
    auto held = std::move(held_);
    // A moved-from map has no guaranteed content, so it is emptied explicitly. The loop below
    // walks the local copy, which changes to held_ cannot disturb.
    held_.clear();
    mouseDown_ = false;
    fingers_.clear();
    for (auto& [id, location] : held)
        Director::shared().getTouchDispatcher().touchCancelled(id, location);
    // Told last, when its touches have already been cancelled.
    Application::shared().applicationDidEnterBackground();
}

// Does nothing unless the application was sent to the background before, so the focus a new window
// gains at startup is not reported as a return.
void SdlPlatform::enterForeground() {
    if (!background_) return;
    background_ = false;
    Application::shared().applicationWillEnterForeground();
}

}  // namespace

// SDL allows this message box before it is initialised, so it works even when start() failed. With
// neither variable set there is no display to show it on, and the log line is all.
void showStartupError(const std::string& text) {
    log("%s", text.c_str());
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) return;
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Zendrel cannot start", text.c_str(), nullptr);
}

std::unique_ptr<Platform> Platform::create(const PlatformOptions& options) {
    if (gPlatformAlive) {
        log("sdl: a platform exists already; destroy it before creating another");
        return nullptr;
    }
    // Set before the object exists because the destructor clears it, whether start() fails or the
    // platform is destroyed later.
    gPlatformAlive = true;
    auto platform = std::make_unique<SdlPlatform>(options);
    if (!platform->start()) return nullptr;  // the destructor undoes what started
    return platform;
}

}  // namespace eng::sdl
