// The gamepad's focus: which button or card of the running scene the d-pad or stick has
// reached, drawn as a ring; a press there is a tap at its centre, through the same touch
// dispatch as a finger, so whatever stops a tap (a disabled button, an open dialog) stops it.
#pragma once

#include "engine/Geometry.h"
#include "engine/Ref.h"

namespace eng {
class Node;
class Renderer;
}  // namespace eng

namespace eng::sdl {

enum class FocusMove { Up, Down, Left, Right };

class GamepadFocus {
  public:
    // Moves the focus to the nearest item that way; the first move picks the item drawn last
    // (a dialog's, when one is open). False when there is nothing to focus.
    bool move(FocusMove where);
    // A tap at the focused item's centre; false with no focus.
    bool press(int touchId);
    // The focused item while it is still on the screen, else nothing.
    Node* focused();
    void clear() { focused_ = nullptr; }
    // The ring around the focused item, over the frame drawn.
    void draw(Renderer& renderer);

  private:
    RefPtr<Node> focused_;
};

}  // namespace eng::sdl
