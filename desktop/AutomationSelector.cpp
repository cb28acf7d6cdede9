// Parsing and matching of automation selectors.
#include "desktop/AutomationSelector.h"

#include "desktop/AutomationArgs.h"
#include "engine/FileUtils.h"
#include "engine/Node.h"

namespace desktop {

using eng::Node;

namespace {

// The branches of Selector::parse and its error text name the same keys; a new key has to be added
// in all three places and, if it is a condition, in Selector::matches.
const char* const kSelectorKeys[] = {"text", "image", "tag", "type", "name", "hidden"};

bool isSelectorKeyAt(const std::string& s, std::size_t pos) {
    for (const char* k : kSelectorKeys) {
        std::string key = std::string(k) + "=";
        // The position may equal the length, after a trailing comma; compare then sees an empty
        // piece and finds no key.
        if (s.compare(pos, key.size(), key) == 0) return true;
    }
    return false;
}

void collectMatches(Node* n, const Selector& sel, std::vector<Node*>& out) {
    // Returns before the children are visited, so one invisible node removes its whole subtree,
    // visible descendants included.
    if (!sel.includeHidden && !n->isVisible()) return;
    // A parent comes before its children, and this order decides which node #N picks.
    if (sel.matches(n)) out.push_back(n);
    for (const auto& c : n->getChildren()) collectMatches(c.get(), sel, out);
}

}  // namespace

Selector Selector::parse(const std::string& raw) {
    Selector sel;
    std::string text = raw;
    // A trailing #N picks the N-th match.
    if (auto hash = text.find_last_of('#');
        hash != std::string::npos && hash + 1 < text.size() &&
        text.find_first_not_of("0123456789", hash + 1) == std::string::npos) {
        // Only digits get here, so parsing fails just for a number too big for an int. A text that
        // itself ends in # and digits needs an index of its own: "text=Seat #4#1" looks for "Seat
        // #4", first match.
        auto n = parseInt(std::string_view(text).substr(hash + 1));
        if (!n || *n < 1) {
            sel.error = "selector index must be from 1 to 2147483647";
            return sel;
        }
        sel.index = *n - 1;
        text = text.substr(0, hash);
    }
    if (text.empty()) {
        sel.error = "empty selector";
        return sel;
    }
    std::size_t pos = 0;
    while (pos < text.size()) {
        if (!isSelectorKeyAt(text, pos)) {
            sel.error = "bad selector: expected text=, image=, tag=, type=, name= or hidden= at '" +
                        text.substr(pos) + "'";
            return sel;
        }
        std::size_t eq = text.find('=', pos);
        // A value runs to the next ",key=" so texts may hold commas.
        std::size_t end = eq + 1;
        // In "text=Hi, you,tag=3" the first comma is followed by " you", which is no key, so the
        // search goes on; the second is followed by "tag=", and the value is "Hi, you". A comma at
        // the very end stays part of the value.
        while (true) {
            end = text.find(',', end);
            if (end == std::string::npos || isSelectorKeyAt(text, end + 1)) break;
            ++end;
        }
        std::string key = text.substr(pos, eq - pos);
        std::string value =
            text.substr(eq + 1, end == std::string::npos ? std::string::npos : end - eq - 1);
        if (key == "hidden") {
            sel.includeHidden = value == "1" || value == "true";
        } else if (key == "tag") {
            auto tag = parseInt(value);
            if (!tag) {
                sel.error = "tag must be a whole number that fits 32 bits";
                return sel;
            }
            sel.tags.push_back(*tag);
        } else {
            sel.conditions.emplace_back(key, value);
        }
        if (end == std::string::npos) break;
        pos = end + 1;
    }
    return sel;
}

bool Selector::matches(const Node* n) const {
    // All conditions must hold, so two different tags match nothing. A selector with only hidden=
    // has no conditions and matches every node visited.
    for (int tag : tags)
        if (n->getTag() != tag) return false;
    for (const auto& [key, value] : conditions) {
        if (key == "text") {
            if (n->text() != value) return false;
        } else if (key == "image") {
            std::string pic = n->picture();
            // Accepts the picture's full name or just its base name.
            if (pic != value && eng::baseName(pic) != value) return false;
        } else if (key == "type") {
            if (value != n->typeName()) return false;
        } else if (key == "name") {
            if (n->getName() != value) return false;
        }
    }
    return true;
}

// Returns every match and leaves sel.index to the caller; a null root gives an empty list.
std::vector<Node*> findNodes(Node* root, const Selector& sel) {
    std::vector<Node*> out;
    if (root) collectMatches(root, sel, out);
    return out;
}

}  // namespace desktop
