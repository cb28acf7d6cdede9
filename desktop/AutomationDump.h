// The scene dump of the automation interface: a node as JSON, each node describing its own
// type-specific state (eng::Node::describe).
#pragma once

#include <string>
#include <string_view>

#include "common/RapidJson.h"

namespace eng {
class Node;
}

namespace desktop {

class Sight;

using JsonWriter = rapidjson::Writer<rapidjson::StringBuffer>;

// Type, tag, name, picture, text, box in design units from the top left, scale, rotation,
// visibility, whether the player sees it (with a sight), the widget's own state, colour,
// opacity, z-order and (with children) children.
void writeNode(JsonWriter& w, const eng::Node* n, bool children, const Sight* sight = nullptr);
std::string dumpNode(const eng::Node* n, bool children, const Sight* sight = nullptr);
// Writes a text as a JSON string; malformed UTF-8 is replaced.
void writeText(JsonWriter& w, std::string_view s);
// A text as a JSON string literal; malformed UTF-8 is replaced.
std::string jsonString(std::string_view s);

}  // namespace desktop
