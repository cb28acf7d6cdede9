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

PixelRect keepShape(int oldW, int oldH, int newW, int newH, float designW, float designH) {
    if (newW <= 0 || newH <= 0 || designW <= 0 || designH <= 0) return {0, 0, newW, newH};
    const double shape = designW / designH;
    const double dw = oldW > 0 ? std::abs(newW - oldW) / double(oldW) : 1;
    const double dh = oldH > 0 ? std::abs(newH - oldH) / double(oldH) : 0;
    if (dw >= dh) return {0, 0, newW, std::max(1, static_cast<int>(std::lround(newW / shape)))};
    return {0, 0, std::max(1, static_cast<int>(std::lround(newH * shape))), newH};
}

}  // namespace eng::sdl
