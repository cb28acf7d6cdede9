// Automation selectors: key=value conditions joined with commas and an optional #N, matched
// against the nodes of the running scene.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace eng {
class Node;
}

namespace desktop {

struct Selector {
    // text=, image=, type= and name= conditions, as written.
    std::vector<std::pair<std::string, std::string>> conditions;
    std::vector<int> tags;  // tag= conditions, parsed
    bool includeHidden = false;
    int index = 0;  // 0-based: "#2" is the second match
    std::string error;
    static Selector parse(const std::string& text);
    bool matches(const eng::Node* n) const;
};

// The matching nodes in tree order (a hidden node hides its subtree unless hidden=1).
std::vector<eng::Node*> findNodes(eng::Node* root, const Selector& sel);

}  // namespace desktop
