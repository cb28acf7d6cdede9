// The automation interface: one command a line in, one line of JSON out. Tests, demos and
// QA play the real game through it. Main thread only. The commands are a table
// (AutomationCommands.cpp) over the selectors (AutomationSelector.h), the scene dump
// (AutomationDump.h) and the strict argument parsers (AutomationArgs.h).
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "desktop/AutomationArgs.h"
#include "desktop/AutomationDump.h"
#include "desktop/AutomationSelector.h"
#include "desktop/AutomationSight.h"
#include "engine/Geometry.h"

namespace eng::sdl {
class Platform;
}

namespace desktop {

// The members of an answer after "ok":true, in the order added, each value written by
// RapidJSON's writer when it is added.
class Fields {
  public:
    Fields& text(std::string_view key, std::string_view value);
    Fields& integer(std::string_view key, long long value);
    Fields& flag(std::string_view key, bool value);
    // A number with exactly `decimals` digits after the point ("%.4f").
    Fields& fixed(std::string_view key, double value, int decimals);
    // A value already written by a RapidJSON writer (a dumped node, a list of them).
    Fields& json(std::string_view key, std::string value);
    const std::vector<std::pair<std::string, std::string>>& members() const { return members_; }

  private:
    std::vector<std::pair<std::string, std::string>> members_;
};

struct BuiltinCommand;

class Automation {
  public:
    struct Result {
        bool ok = true;
        Fields fields;
        std::string error;
        static Result success(Fields fields = {}) { return {true, std::move(fields), {}}; }
        static Result failure(std::string error) { return {false, {}, std::move(error)}; }
    };
    using Handler = std::function<Result(const Args& args)>;

    // How many words a command takes (kAnyCount: no upper bound); otherwise it answers usage.
    static constexpr int kAnyCount = -1;
    struct ArgCheck {
        int minWords = 0;
        int maxWords = kAnyCount;
        const char* usage = "";
    };

    // The commands it answers are the table it is given (builtinCommands(), in
    // AutomationCommands.h, for the program's own). The screenshot command draws and writes
    // through platform; without one it answers that the SDL backend is not running. The
    // automation does not own the platform.
    Automation(eng::sdl::Platform* platform, std::span<const BuiltinCommand> commands);
    // The commands hold this object: it stays where it was made.
    Automation(const Automation&) = delete;
    Automation& operator=(const Automation&) = delete;
    // Handles one command line and returns its one-line JSON answer.
    std::string handle(const std::string& line);
    bool quitRequested() const { return quit_; }
    // Adds a command another layer provides (the host layer adds "host"); its handler checks
    // its own arguments.
    void addCommand(const std::string& name, Handler h);

    // For the command handlers.
    eng::sdl::Platform* platform() const { return platform_; }
    void requestQuit() { quit_ = true; }
    // What the player sees of the scene as it stands, from a frame drawn on record now (valid
    // until the next call or the next change of the scene); nullptr without the SDL backend.
    const Sight* sight();
    // A finger down and up at a design point, through the real dispatch.
    void tapAt(eng::Vec2 p);
    int nextTouchId() { return nextTouch_++; }

    static constexpr double kFrame = 1.0 / 60;

  private:
    struct Command {
        ArgCheck check;
        Handler run;
    };
    std::map<std::string, Command, std::less<>> commands_;
    eng::sdl::Platform* platform_;
    bool quit_ = false;
    int nextTouch_ = 1;
    std::unique_ptr<Sight> sight_;
};

// A command as data: name, argument check, handler.
struct BuiltinCommand {
    const char* name;
    Automation::ArgCheck check;
    Automation::Result (*run)(Automation& automation, const Args& args);
};

}  // namespace desktop
