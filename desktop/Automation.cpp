// Dispatch of automation command lines: the argument check, the handler and the JSON answer.
#include "desktop/Automation.h"

#include <algorithm>
#include <cmath>

#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/backend/sdl/SdlPlatform.h"

namespace desktop {

namespace {

// Lets the callback write into a fresh buffer and copies the finished text out by length. It
// serves both for whole answers and for the single values that Fields stores.
template <class F>
std::string written(F&& write) {
    rapidjson::StringBuffer buf;
    JsonWriter w(buf);
    write(w);
    return std::string(buf.GetString(), buf.GetSize());
}

// For the message "empty command" the answer is {"ok":false,"error":"empty command"}.
std::string errorAnswer(std::string_view message) {
    return written([&](JsonWriter& w) {
        w.StartObject();
        w.Key("ok");
        w.Bool(false);
        w.Key("error");
        writeText(w, message);
        w.EndObject();
    });
}

}  // namespace

// The value is turned into finished JSON text here, quotes included, so handle can later paste it
// in unchanged. Members are appended, so a key added twice stays twice.
Fields& Fields::text(std::string_view key, std::string_view value) {
    members_.emplace_back(key, jsonString(value));
    return *this;
}

Fields& Fields::integer(std::string_view key, long long value) {
    members_.emplace_back(key, written([&](JsonWriter& w) { w.Int64(value); }));
    return *this;
}

Fields& Fields::flag(std::string_view key, bool value) {
    members_.emplace_back(key, written([&](JsonWriter& w) { w.Bool(value); }));
    return *this;
}

// JSON has no form for infinity or NaN, so these become null. Otherwise the decimals are fixed:
// 2.5 with two decimals is stored as 2.50.
Fields& Fields::fixed(std::string_view key, double value, int decimals) {
    members_.emplace_back(key,
                          std::isfinite(value) ? eng::format("%.*f", decimals, value) : "null");
    return *this;
}

// The caller must pass complete, valid JSON: it is neither quoted nor escaped, here or in handle.
Fields& Fields::json(std::string_view key, std::string value) {
    members_.emplace_back(key, std::move(value));
    return *this;
}

Automation::Automation(eng::sdl::Platform* platform, std::span<const BuiltinCommand> commands)
    : platform_(platform) {
    for (const BuiltinCommand& c : commands) {
        auto run = c.run;
        commands_[c.name] = {c.check, [this, run](const Args& a) { return run(*this, a); }};
    }
}

// Press and release share one touch id and one point, with no frame stepped between them.
void Automation::tapAt(eng::Vec2 p) {
    int id = nextTouchId();
    auto& touches = eng::Director::shared().getTouchDispatcher();
    touches.touchBegan(id, p);
    touches.touchEnded(id, p);
}

// The pointer holds only until the next call, which destroys the record; without a platform it is
// null.
const Sight* Automation::sight() {
    if (!platform_) return nullptr;
    // Drawn anew for every look: the scene may have changed without a command (a window's
    // own input and frames, a test's hands), and the record must only name living nodes.
    sight_.reset();
    sight_ = std::make_unique<Sight>(platform_->drawRecorded(),
                                     eng::Director::shared().getRunningScene());
    return sight_.get();
}

// A name already in the table is replaced, built-in commands included.
void Automation::addCommand(const std::string& name, Handler h) {
    commands_[name] = {ArgCheck{}, std::move(h)};
}

std::string Automation::handle(const std::string& rawLine) {
    std::string_view line = rawLine;
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n' || line.back() == ' '))
        line.remove_suffix(1);
    std::size_t start = line.find_first_not_of(' ');
    if (start == std::string_view::npos) return errorAnswer("empty command");
    line.remove_prefix(start);
    // "tap 10 20" gives the name "tap" and the rest "10 20". Without a space, sp is npos and the
    // whole line is the name.
    std::size_t sp = line.find(' ');
    std::string_view name = line.substr(0, sp);
    Args args;
    args.rest = sp == std::string_view::npos ? std::string() : std::string(line.substr(sp + 1));
    args.words = splitWords(args.rest);
    auto it = commands_.find(name);
    if (it == commands_.end()) return errorAnswer("unknown command: " + std::string(name));
    const ArgCheck& check = it->second.check;
    int count = static_cast<int>(args.words.size());
    // kAnyCount lifts only the upper limit; minWords still applies.
    if (count < check.minWords || (check.maxWords != kAnyCount && count > check.maxWords))
        return errorAnswer(check.usage);
    Result r = it->second.run(args);
    if (!r.ok) return errorAnswer(r.error);
    return written([&](JsonWriter& w) {
        w.StartObject();
        w.Key("ok");
        w.Bool(true);
        for (const auto& [key, value] : r.fields.members()) {
            w.Key(key.data(), static_cast<rapidjson::SizeType>(key.size()));
            // Numbers, strings and flags all pass through here as ready JSON text, whatever the
            // type argument says.
            w.RawValue(value.data(), value.size(), rapidjson::kObjectType);
        }
        w.EndObject();
    });
}

}  // namespace desktop
