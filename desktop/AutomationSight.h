// Whether the player sees each node where it stands, answered from a frame drawn on record
// (the renderer's drawing order and the pictures' alpha), which texts put ink on the same
// pixels or lie partly under a picture, in every layer drawn, and each text's contrast. The touch
// layer is the last dialog opened over its screen that still holds it, or the screen itself when
// none does; nodes drawn before an open dialog are under it.
#pragma once

#include <vector>

#include "engine/Geometry.h"

namespace eng {
class Node;
}
namespace eng::sdl {
class FrameRecord;
}

namespace desktop {

class Sight {
  public:
    // The frame must have been drawn from the scene as it stands now.
    Sight(const eng::sdl::FrameRecord& frame, eng::Node* scene);

    struct Answer {
        bool drawn = false;
        const char* why = "";           // when not drawn: "not drawn", "transparent", "offscreen",
                                        // "clipped", "covered" or "under dialog"
        const eng::Node* by = nullptr;  // covered: the node that drew over it; under dialog: it
    };
    Answer of(const eng::Node* n) const;
    // The dialog a player touches now, or nullptr when it is the screen.
    const eng::Node* touchLayer() const { return layer_; }
    bool underDialog(const eng::Node* n) const;

    struct Overlap {
        const eng::Node* a;  // a text
        const eng::Node* b;  // a text, or with picture what was drawn over part of a's ink
        long pixels;
        bool picture;
    };
    // Over everything drawn in the frame, whichever layer it belongs to; a dialog's own
    // pictures over the texts of the screen beneath it are left out.
    std::vector<Overlap> overlaps() const;

    struct Contrast {
        const eng::Node* text;
        double ratio;  // WCAG, over the worst tenth of the pixels under its ink
        eng::Color4B ink;
        long pixels;
    };
    // Every living text drawn with ink on the screen, in drawing order.
    std::vector<Contrast> contrasts() const;

    // The live node of the scene at this address, or nullptr (a node that drew but is gone).
    const eng::Node* live(const eng::Node* n) const;

  private:
    // Whether over belongs to a dialog opened after under was drawn.
    bool overDialogs(const eng::Node* under, const eng::Node* over) const;

    const eng::sdl::FrameRecord& frame_;
    eng::Node* scene_;
    const eng::Node* layer_ = nullptr;
};

}  // namespace desktop
