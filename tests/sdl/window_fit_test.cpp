// The window keeps the design's shape, and an output of another shape shows it letterboxed.
#include "engine/backend/sdl/WindowFit.h"
#include "sdl/SdlTestSupport.h"

using eng::sdl::keepShape;
using eng::sdl::letterbox;
using eng::sdl::PixelRect;

TEST(WindowFit, LetterboxCentresTheDesignsShape) {
    struct Case {
        int w, h;
        PixelRect want;
    };
    const Case cases[] = {
        {800, 1280, {0, 0, 800, 1280}},     // the design's own shape fills it
        {1920, 1080, {622, 0, 675, 1080}},  // a wide screen: bars left and right
        {800, 2000, {0, 360, 800, 1280}},   // a tall one: bars above and below
        {400, 640, {0, 0, 400, 640}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        EXPECT_EQ(letterbox(c.w, c.h, 800, 1280), c.want);
    }
}

TEST(WindowFit, TheSideThePlayerDraggedLeads) {
    struct Case {
        int oldW, oldH, newW, newH;
        int wantW, wantH;
    };
    const Case cases[] = {
        {400, 640, 500, 640, 500, 800},  // the width dragged: the height follows
        {400, 640, 400, 800, 500, 800},  // the height dragged: the width follows
        {400, 640, 600, 700, 600, 960},  // both: the bigger change leads
        {500, 800, 500, 800, 500, 800},  // already in shape
    };
    for (const Case& c : cases) {
        PixelRect r = keepShape(c.oldW, c.oldH, c.newW, c.newH, 800, 1280);
        EXPECT_EQ(r.w, c.wantW) << c.newW << "x" << c.newH;
        EXPECT_EQ(r.h, c.wantH) << c.newW << "x" << c.newH;
    }
}

// A drag that would push the window past the screen's edge (a wider window on a short screen)
// keeps the shape at the largest size that still fits.
TEST(WindowFit, TheShapedWindowStaysOnTheScreen) {
    struct Case {
        int oldW, oldH, newW, newH, maxW, maxH;
        int wantW, wantH;
    };
    const Case cases[] = {
        {375, 600, 1500, 1300, 1600, 1400, 875, 1400},  // the width leads past the bottom
        {800, 1280, 800, 1500, 1600, 1400, 875, 1400},  // the height dragged past it
        {400, 640, 500, 640, 1600, 1400, 500, 800},     // fits: unchanged
        {400, 640, 500, 640, 0, 0, 500, 800},           // no screen known: no limit
    };
    for (const Case& c : cases) {
        PixelRect r = keepShape(c.oldW, c.oldH, c.newW, c.newH, 800, 1280, c.maxW, c.maxH);
        EXPECT_EQ(r.w, c.wantW) << c.newW << "x" << c.newH;
        EXPECT_EQ(r.h, c.wantH) << c.newW << "x" << c.newH;
    }
}

// A window manager that gives every window the whole screen, whatever it asks for, sends no state
// the game could see; asking again for a shaped size would leave the game drawing for a size the
// window does not have.
TEST(WindowFit, AWindowFillingTheScreenKeepsItsSize) {
    PixelRect r = keepShape(800, 1280, 1600, 1400, 800, 1280, 1600, 1400);
    EXPECT_EQ(r, (PixelRect{0, 0, 1600, 1400}));
    r = keepShape(800, 1280, 1600, 1000, 800, 1280, 1600, 1400);  // only as wide: in shape
    EXPECT_EQ(r, (PixelRect{0, 0, 875, 1400}));
}
