// The scene dump: each node written with the state it reports about itself.
#include "desktop/AutomationDump.h"

#include <cmath>

#include "desktop/AutomationSight.h"
#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/Utf8.h"

namespace desktop {

namespace {

double rounded(float v) {
    return std::round(v * 100) / 100;
}

}  // namespace

void writeText(JsonWriter& w, std::string_view s) {
    // The length is passed along with the pointer, so a NUL inside the text doesn't cut it short.
    std::string clean = eng::sanitizeUtf8(std::string(s));
    w.String(clean.data(), static_cast<rapidjson::SizeType>(clean.size()));
}

// Writes exactly one object, so the writer must stand where a value is due. Optional members are
// left out when the node has nothing to report, so a reader must not count on them being there.
void writeNode(JsonWriter& w, const eng::Node* n, bool children, const Sight* sight) {
    eng::NodeState state;
    n->describe(state);
    w.StartObject();
    w.Key("type");
    w.String(n->typeName());
    w.Key("tag");
    w.Int(n->getTag());
    if (!n->getName().empty()) {
        w.Key("name");
        writeText(w, n->getName());
    }
    if (auto pic = n->picture(); !pic.empty()) {
        w.Key("picture");
        writeText(w, pic);
    }
    if (state.showing) {
        w.Key("showing");
        writeText(w, *state.showing);
    }
    // hasText keeps an empty text in the dump, so a node that can hold text but has none now
    // differs from one that reports no text at all.
    if (auto t = n->text(); !t.empty() || state.hasText) {
        w.Key("text");
        writeText(w, t);
    }
    eng::Rect box = n->worldBoundingBox();
    float h = eng::Director::shared().getDesignResolutionSize().height;
    w.Key("x");
    w.Double(rounded(box.minX()));
    w.Key("y");
    // The top edge of the box, since the engine's y grows upward: with a height of 640 and maxY
    // 600, y is 40.
    w.Double(rounded(h - box.maxY()));
    w.Key("w");
    w.Double(rounded(box.size.width));
    w.Key("h");
    w.Double(rounded(box.size.height));
    w.Key("scaleX");
    w.Double(n->getScaleX());
    w.Key("scaleY");
    w.Double(n->getScaleY());
    w.Key("rotation");
    w.Double(n->getRotation());
    w.Key("visible");
    w.Bool(n->isVisible());
    if (sight) {
        Sight::Answer seen = sight->of(n);
        w.Key("drawn");
        w.Bool(seen.drawn);
        if (!seen.drawn) {
            w.Key("hidden");
            w.String(seen.why);
        }
        // The blocking node is written without a sight and without children. Passing the sight on
        // would make it report its own blocker too, nesting one answer inside the next.
        if (seen.by) {
            w.Key("by");
            writeNode(w, seen.by, false);
        }
    }
    // Each of these four states is written only if the node set it in describe; a false value is
    // still written and means something other than a missing one.
    if (state.selected) {
        w.Key("selected");
        w.Bool(*state.selected);
    }
    if (state.focused) {
        w.Key("focused");
        w.Bool(*state.focused);
    }
    if (state.value) {
        w.Key("value");
        w.Double(*state.value);
    }
    if (state.enabled) {
        w.Key("enabled");
        w.Bool(*state.enabled);
    }
    eng::Color3B c = n->getColor();
    w.Key("color");
    w.String(eng::format("#%02x%02x%02x", c.r, c.g, c.b).c_str());
    w.Key("opacity");
    w.Int(n->getOpacity());
    w.Key("z");
    w.Int(n->getLocalZOrder());
    // A node without children gets no "children" member, not an empty list.
    if (children && n->getChildrenCount() > 0) {
        w.Key("children");
        w.StartArray();
        // The sight goes down with the recursion, so every descendant carries its own "drawn".
        for (const auto& child : n->getChildren()) writeNode(w, child.get(), true, sight);
        w.EndArray();
    }
    w.EndObject();
}

std::string dumpNode(const eng::Node* n, bool children, const Sight* sight) {
    rapidjson::StringBuffer buf;
    JsonWriter w(buf);
    writeNode(w, n, children, sight);
    return std::string(buf.GetString(), buf.GetSize());
}

std::string jsonString(std::string_view s) {
    rapidjson::StringBuffer buf;
    JsonWriter w(buf);
    writeText(w, s);
    return std::string(buf.GetString(), buf.GetSize());
}

}  // namespace desktop
