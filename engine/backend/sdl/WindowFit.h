// How the design area sits in a window: the window keeps the design's shape when the player
// resizes it, and a window that cannot (full screen, maximised) shows the area letterboxed.
#pragma once

namespace eng::sdl {

struct PixelRect {
    int x = 0, y = 0, w = 0, h = 0;
    bool operator==(const PixelRect&) const = default;
};

// The largest rectangle of the design's shape centred in an output of outW × outH pixels.
PixelRect letterbox(int outW, int outH, float designW, float designH);

// The size a window resized from (oldW, oldH) to (newW, newH) should take to keep the design's
// shape: the side the player changed more leads, the other follows. A size that would not fit
// in maxW × maxH (the screen's usable area; 0 for no limit) shrinks, still in shape, to fit; a
// window that fills that whole area keeps its size (it is shown letterboxed).
PixelRect keepShape(int oldW, int oldH, int newW, int newH, float designW, float designH,
                    int maxW = 0, int maxH = 0);

}  // namespace eng::sdl
