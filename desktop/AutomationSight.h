// Whether the player sees each node where it stands, answered from a frame drawn on record
// (the renderer's drawing order and the pictures' alpha), and which texts put ink on the same
// pixels. The touch layer is the last dialog opened over its screen that still holds it, or
// the screen itself when none does; nodes drawn before an open dialog are under it.
#pragma once

#include <vector>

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
        const eng::Node* a;
        const eng::Node* b;
        long pixels;
    };
    // Texts whose ink shares pixels, neither under the touch layer.
    std::vector<Overlap> overlaps() const;

    // The live node of the scene at this address, or nullptr (a node that drew but is gone).
    const eng::Node* live(const eng::Node* n) const;

  private:
    const eng::sdl::FrameRecord& frame_;
    eng::Node* scene_;
    const eng::Node* layer_ = nullptr;
};

}  // namespace desktop
