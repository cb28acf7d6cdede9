// Floating messages of the options screen and its dialogs that stand over pictures or text:
// each is drawn on a dark backing, so both stay readable, and a new one takes the place of the
// one still showing instead of piling onto it.
#pragma once

#include "engine/Node.h"

namespace menuMessage {

// Puts a dark, mostly opaque box behind the message's text, a little larger than the text; it
// moves and goes with the message.
void addBacking(eng::Node& message);

// Removes the message the slot still holds and keeps the new one there, on its backing.
void replace(eng::RefPtr<eng::Node>& slot, const eng::RefPtr<eng::Node>& message);

}  // namespace menuMessage
