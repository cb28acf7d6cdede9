// The SDL backend: a real window or a software surface with no display, sound through
// SDL_mixer, and mouse, touch and keys turned into engine input. Main thread only.
#pragma once

#include <memory>
#include <string>

namespace eng {
class Renderer;
}

namespace eng::sdl {

class FrameRecord;

struct PlatformOptions {
    bool headless = false;  // software surface, no window, no audio device
    std::string title = "My Game";
    int frameWidth = 800;  // the created view's frame, in design units
    int frameHeight = 1280;
    float zoom = 0;  // window scale; 0 = fit the screen
    // Headless only: the memory surface's pixels; 0 = the frame size. The design area is
    // stretched onto it like onto a window of that size.
    int surfaceWidth = 0;
    int surfaceHeight = 0;
    // Keeps each picture's and text's alpha, which drawRecorded() reads; a run that never
    // answers what is drawn (a plain window) turns it off and spares the copies.
    bool recordable = true;
    // A window's size and place are kept in this file for the next run ("x y w h"); empty: not
    // kept. An explicit zoom still sets the size.
    std::string windowStateFile;
};

// One platform at a time; destroying it closes the window, the fonts and the sound device.
class Platform {
  public:
    // Creates the window (or the memory surface), installs the text measurer and the
    // SDL_mixer audio factory. Returns nullptr with one log line when SDL cannot start.
    static std::unique_ptr<Platform> create(const PlatformOptions& options);
    virtual ~Platform() = default;

    virtual bool headless() const = 0;
    // Handles pending window, mouse, touch, key and gamepad events; false once the user asked to
    // quit. A gamepad's d-pad or left stick moves a focus ring over the buttons and cards, A
    // taps the focused one, Start is Enter (Deal), B the back key; F11 toggles full screen.
    virtual bool pollEvents() = 0;
    // Draws the director's scene (or transition) and shows it.
    virtual void renderFrame() = 0;
    // Draws the frame once and writes exactly what the player sees as a PNG, replacing the
    // file whole or not at all; false with a log line on failure (a NUL in the name, a full
    // disk, a folder that cannot be written).
    virtual bool screenshot(const std::string& path) = 0;
    virtual Renderer& renderer() = 0;
    // Decodes the picture at fullPath before the frame that first draws it (see
    // SdlRenderer::preload); what that frame does not draw is dropped after it.
    virtual void preloadPicture(const std::string& fullPath) = 0;
    // Draws the frame once, quad by quad on record, and answers the record: what the player
    // would see now. Shown in a window only with the next frame.
    virtual const FrameRecord& drawRecorded() = 0;
    // Pixels the design area is drawn onto (the window's drawable size or the surface).
    virtual int outputWidth() const = 0;
    virtual int outputHeight() const = 0;
};

// Tells the player something that stops the game before it can draw: a message box on the
// display when there is one; the line is always written to the log as well.
void showStartupError(const std::string& text);

}  // namespace eng::sdl
