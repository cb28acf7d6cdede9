// A stretched nine-slice picture of one flat colour must show that colour on every pixel it
// covers: no gap and no line where two slices meet, at the sizes and places the screens give
// (a header across the screen, a board wider than the screen, a bar inset from the edges)
// and at the output sizes a window or a screenshot draws them at.
#include <gtest/gtest.h>

#include "SdlTestSupport.h"
#include "engine/Log.h"
#include "engine/Sprite.h"

using namespace sdltest;
using namespace eng;

namespace {

struct Stretch {
    const char* what;
    int picW, picH;    // the picture
    float x, y, w, h;  // where it is drawn, design units from the bottom left
    float scale;       // the node's scale
};

constexpr Stretch kStretches[] = {
    {"header across the screen", 800, 130, 0, 1150, 800, 130, 1},
    {"board wider than the screen", 800, 1000, -50, 0, 900, 1157, 1},
    {"bar inset from the edges", 790, 65, 15, 1065, 770, 65, 1},
    {"message box at a half unit", 300, 200, 120.5f, 400.25f, 561, 283, 1},
    {"dialog zooming in", 300, 200, 150, 500, 500, 300, 1.2f},
};

struct Output {
    int w, h;
};
// The design size, a window at a fractional zoom, a small and a large output.
constexpr Output kOutputs[] = {{800, 1280}, {562, 900}, {450, 720}, {1000, 1600}};

}  // namespace

class NineSliceTest : public SdlFixture {};

TEST_F(NineSliceTest, AFlatColourStretchedShowsNoSeam) {
    // Opaque pictures are copied, others blended: both ways must meet.
    for (const Color4B fill : {Color4B{40, 120, 200, 255}, Color4B{40, 120, 200, 254}})
        for (const Output& out : kOutputs) {
            platform.reset();
            eng::sdl::PlatformOptions options;
            options.surfaceWidth = out.w;
            options.surfaceHeight = out.h;
            SetUpWith(options);
            for (const Stretch& s : kStretches) {
                SCOPED_TRACE(testing::Message() << s.what << " on " << out.w << "x" << out.h
                                                << ", alpha " << int(fill.a));
                auto scene = Scene::create();
                Director::shared().runWithScene(scene);
                Director::shared().step(1.0f / 60);
                std::string file = picture(eng::format("%dx%d-%d.png", s.picW, s.picH, fill.a),
                                           s.picW, s.picH, fill);
                auto nine = Scale9Sprite::create(file);
                nine->setPreferredSize({s.w, s.h});
                nine->setAnchorPoint({0.5f, 0.5f});
                nine->setPosition(s.x + s.w / 2, s.y + s.h / 2);
                nine->setScale(s.scale);
                scene->addChild(nine);
                auto shot = shoot();
                Rect drawn = nine->worldBoundingBox();
                Box box = pixelsOf(drawn);
                // One pixel in from each edge, within the output: every pixel shows the colour.
                Box inner{std::max(box.x0 + 1, 0), std::max(box.y0 + 1, 0),
                          std::min(box.x1 - 1, shot->width()),
                          std::min(box.y1 - 1, shot->height())};
                ASSERT_FALSE(inner.empty());
                Box off = shot->bounds([&](Color4B p) { return !near(p, fill, 8); }, inner);
                EXPECT_TRUE(off.empty())
                    << "a seam at pixels x " << off.x0 << ".." << off.x1 << ", y " << off.y0 << ".."
                    << off.y1 << " (colour at its corner " << int(shot->at(off.x0, off.y0).r) << ","
                    << int(shot->at(off.x0, off.y0).g) << "," << int(shot->at(off.x0, off.y0).b)
                    << ")";
            }
        }
}
