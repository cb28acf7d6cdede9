// The automation interface: one command a line in, one line of JSON out. Tests, demos and
// QA play the real game through it. Main thread only.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/Geometry.h"

namespace eng {
class Node;
}

namespace desktop {

// A parsed selector: key=value conditions joined with commas, an optional #N.
struct Selector {
    std::vector<std::pair<std::string, std::string>> conditions;
    bool includeHidden = false;
    int index = 0;  // 0-based: "#2" is the second match
    std::string error;
    static Selector parse(const std::string& text);
    bool matches(const eng::Node* n) const;
};

std::vector<eng::Node*> findNodes(eng::Node* root, const Selector& sel);

class Automation {
  public:
    // A command's answer: the members after "ok":true, as JSON text without braces
    // (for example "\"frames\":60"), or an error message.
    struct Result {
        bool ok = true;
        std::string fields;
        std::string error;
        static Result success(std::string fields = {}) { return {true, std::move(fields), {}}; }
        static Result failure(std::string error) { return {false, {}, std::move(error)}; }
    };
    using Handler =
        std::function<Result(const std::vector<std::string>& args, const std::string& rest)>;

    Automation();
    // Handles one command line and returns its one-line JSON answer.
    std::string handle(const std::string& line);
    bool quitRequested() const { return quit_; }
    // Adds or replaces a command (the program adds screenshot and host).
    void addCommand(const std::string& name, Handler h);

    static constexpr double kFrame = 1.0 / 60;

  private:
    // A finger down and up at a design point, through the real dispatch.
    void tapAt(eng::Vec2 p);
    std::map<std::string, Handler> commands_;
    bool quit_ = false;
    int nextTouch_ = 1;
};

// The scene tree as JSON (type, tag, picture, text, box in design units from the top left, ...).
std::string dumpNode(const eng::Node* n, bool children);
// Escapes a text as a JSON string literal; malformed UTF-8 is replaced.
std::string jsonString(const std::string& s);

}  // namespace desktop
