// Letterboxing and shape-keeping resizes, as plain arithmetic so they are tested without a window.
#include "engine/backend/sdl/WindowFit.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace eng::sdl {

PixelRect letterbox(int outW, int outH, float designW, float designH) {
    if (outW <= 0 || outH <= 0 || designW <= 0 || designH <= 0) return {0, 0, outW, outH};
    const double shape = designW / designH;
    int w = outW, h = static_cast<int>(std::lround(outW / shape));
    if (h > outH) {
        h = outH;
        w = static_cast<int>(std::lround(outH * shape));
    }
    w = std::clamp(w, 1, outW);
    h = std::clamp(h, 1, outH);
    return {(outW - w) / 2, (outH - h) / 2, w, h};
}

PixelRect keepShape(int oldW, int oldH, int newW, int newH, float designW, float designH, int maxW,
                    int maxH) {
    if (newW <= 0 || newH <= 0 || designW <= 0 || designH <= 0) return {0, 0, newW, newH};
    // A window that fills the whole usable area was maximised by its window manager (some
    // maximise every window and refuse any other size): it stays as it is, letterboxed.
    if (maxW > 0 && maxH > 0 && newW >= maxW && newH >= maxH) return {0, 0, newW, newH};
    const double shape = designW / designH;
    const double dw = oldW > 0 ? std::abs(newW - oldW) / double(oldW) : 1;
    const double dh = oldH > 0 ? std::abs(newH - oldH) / double(oldH) : 0;
    int w = newW, h = newH;
    if (dw >= dh)
        h = std::max(1, static_cast<int>(std::lround(newW / shape)));
    else
        w = std::max(1, static_cast<int>(std::lround(newH * shape)));
    // A wide drag would otherwise grow the window past the bottom of the screen, and the
    // buttons there out of reach.
    if (maxW > 0 && maxH > 0 && (w > maxW || h > maxH)) {
        const PixelRect fit = letterbox(maxW, maxH, designW, designH);
        w = fit.w;
        h = fit.h;
    }
    return {0, 0, w, h};
}

}  // namespace eng::sdl
