// The handlers behind the automation's commands. Each gets its arguments already counted;
// numbers are parsed here, strictly, once.
#include "desktop/AutomationCommands.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <thread>

#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/Notification.h"
#include "engine/Random.h"
#include "engine/Settings.h"
#include "engine/Widgets.h"
#include "engine/backend/sdl/SdlPlatform.h"
#include "game/host/javaInvoke.h"
#include "game/play/GameRecord.h"

namespace desktop {

namespace {

using eng::Director;
using eng::Node;
using eng::Vec2;
using R = Automation::Result;
constexpr int kAny = Automation::kAnyCount;
// Coordinates may lie off the screen, but not absurdly far.
constexpr double kFar = 1e7;

float designHeight() {
    return Director::shared().getDesignResolutionSize().height;
}

// Automation coordinates have their origin at the top left.
Vec2 toEngine(double x, double y) {
    // The engine's y grows upward: with a design height of 640, y 40 from the top becomes 600.
    return {static_cast<float>(x), designHeight() - static_cast<float>(y)};
}

// The node a selector names in the running scene, or an error text.
std::string pick(const std::string& text, Node*& out) {
    // out is set only when the returned text is empty, so callers test the text before they use
    // the node.
    Selector sel = Selector::parse(text);
    if (!sel.error.empty()) return sel.error;
    auto found = findNodes(Director::shared().getRunningScene(), sel);
    // The index is 0-based: "tag=5#3" has index 2 and needs at least three matches. With no
    // running scene the list is empty and this error is the answer.
    if (static_cast<int>(found.size()) <= sel.index) return "no node matches '" + text + "'";
    out = found[static_cast<std::size_t>(sel.index)];
    return {};
}

std::string nodeList(const std::vector<Node*>& nodes, bool children, const Sight* sight) {
    rapidjson::StringBuffer buf;
    JsonWriter w(buf);
    w.StartArray();
    for (const Node* n : nodes) writeNode(w, n, children, sight);
    w.EndArray();
    return std::string(buf.GetString(), buf.GetSize());
}

R step(Automation&, const Args& a) {
    auto secs = parseDecimal(a.words[0], 0, 36000);
    if (!secs) return R::failure("usage: step SECONDS (0 to 36000)");
    // Time advances in whole frames, rounded to the nearest: 0.5 seconds are 30 frames, 0.01
    // seconds (0.6 of a frame) are one, and 0.005 seconds (0.3) are none.
    long frames = std::lround(*secs / Automation::kFrame);
    for (long i = 0; i < frames && !Director::shared().isEnded(); ++i)
        Director::shared().step(Automation::kFrame);
    return R::success(
        Fields().integer("frames", frames).fixed("time", Director::shared().time(), 4));
}

// Frames paced by real time, as a window runs them, until every web request handed to the host
// has its reply or the limit passes: `step` moves simulated time only, which no reply waits for.
R wait(Automation&, const Args& a) {
    auto limit = parseDecimal(a.words[0], 0, 3600);
    if (!limit) return R::failure("usage: wait SECONDS (0 to 3600)");
    using clock = std::chrono::steady_clock;
    const javaInvoke::WebRequestCount& requests = javaInvoke::webRequests();
    const long answeredBefore = requests.answered;
    const auto start = clock::now();
    const auto until = start + std::chrono::duration<double>(*limit);
    const auto frame = std::chrono::duration<double>(Automation::kFrame);
    auto next = start;
    long frames = 0;
    auto& d = Director::shared();
    while (requests.outstanding() > 0 && !d.isEnded()) {
        next += std::chrono::duration_cast<clock::duration>(frame);
        if (next > until) break;
        std::this_thread::sleep_until(next);
        d.step(Automation::kFrame);
        ++frames;
    }
    return R::success(
        Fields()
            .integer("answered", requests.answered - answeredBefore)
            .integer("pending", std::max(0L, requests.outstanding()))
            .flag("timedOut", requests.outstanding() > 0)
            .integer("frames", frames)
            .fixed("seconds", std::chrono::duration<double>(clock::now() - start).count(), 3));
}

// The touch goes to the centre of the node's box and not to the node itself, so the dispatcher
// decides who receives it. The table lets tap through without words; the selector parser then
// answers "empty selector".
R tap(Automation& automation, const Args& a) {
    Node* n = nullptr;
    if (auto err = pick(a.rest, n); !err.empty()) return R::failure(err);
    eng::Rect box = n->worldBoundingBox();
    Vec2 p{box.midX(), box.midY()};
    automation.tapAt(p);
    // Answers the point in automation coordinates, with y measured from the top again, so it can
    // be fed back to touch.
    return R::success(Fields().fixed("x", p.x, 1).fixed("y", designHeight() - p.y, 1));
}

R touch(Automation& automation, const Args& a) {
    auto x = parseDecimal(a.words[0], -kFar, kFar), y = parseDecimal(a.words[1], -kFar, kFar);
    if (!x || !y) return R::failure("usage: touch X Y");
    automation.tapAt(toEngine(*x, *y));
    return R::success();
}

R drag(Automation& automation, const Args& a) {
    double v[4];
    // All four numbers are read before the finger goes down, so a bad word can't leave a touch
    // that began and never ended.
    for (std::size_t i = 0; i < 4; ++i) {
        auto d = parseDecimal(a.words[i], -kFar, kFar);
        if (!d) return R::failure("usage: drag X1 Y1 X2 Y2");
        v[i] = *d;
    }
    // One id ties the down, the moves and the up together as the same finger.
    int id = automation.nextTouchId();
    auto& touches = Director::shared().getTouchDispatcher();
    touches.touchBegan(id, toEngine(v[0], v[1]));
    constexpr int kSteps = 10;
    // Starts at 1 because touchBegan has already reported the start point. From x 0 to x 100 the
    // moves are 10, 20 and so on up to 100, so the last one is already at the point where the
    // finger lifts. The handler steps no frame in between.
    for (int i = 1; i <= kSteps; ++i) {
        double f = static_cast<double>(i) / kSteps;
        touches.touchMoved(id, toEngine(v[0] + (v[2] - v[0]) * f, v[1] + (v[3] - v[1]) * f));
    }
    touches.touchEnded(id, toEngine(v[2], v[3]));
    return R::success();
}

R back(Automation&, const Args&) {
    int n = Director::shared().getTouchDispatcher().keyBack();
    return R::success(Fields().integer("listeners", n));
}

R type(Automation&, const Args& a) {
    eng::EditBox* box = eng::EditBox::focused();
    if (!box) return R::failure("no edit box has focus (tap one first)");
    // Takes the unsplit text, so spaces inside it survive. The answer reads the text back from the
    // box, not from the command.
    box->insertText(a.rest);
    return R::success(Fields().text("text", box->text()));
}

R submit(Automation&, const Args&) {
    eng::EditBox* box = eng::EditBox::focused();
    if (!box) return R::failure("no edit box has focus (tap one first)");
    box->submit();
    return R::success();
}

R dump(Automation& automation, const Args& a) {
    Node* root = Director::shared().getRunningScene();
    if (!root) return R::failure("no running scene");
    Selector sel = Selector::parse(a.rest);
    // An empty argument also makes the parser report an error, but here it means the whole tree,
    // so that error counts only when a selector was written.
    if (!a.rest.empty() && !sel.error.empty()) return R::failure(sel.error);
    // Null without the SDL backend; the dump then still works and leaves out what the player sees.
    const Sight* sight = automation.sight();
    if (a.rest.empty()) return R::success(Fields().json("tree", dumpNode(root, true, sight)));
    return R::success(Fields().json("nodes", nodeList(findNodes(root, sel), true, sight)));
}

R find(Automation& automation, const Args& a) {
    Selector sel = Selector::parse(a.rest);
    if (!sel.error.empty()) return R::failure(sel.error);
    // Unlike dump, find doesn't fail without a running scene: findNodes takes a null root and the
    // answer is a count of 0.
    auto found = findNodes(Director::shared().getRunningScene(), sel);
    return R::success(Fields()
                          .integer("count", static_cast<long long>(found.size()))
                          .json("nodes", nodeList(found, false, automation.sight())));
}

const char* const kNoSight = "looking at the picture needs the SDL backend, which is not running";

// A JSON array of one object per item, each item's members written by write.
template <class Items, class Write>
std::string objectsOf(const Items& items, Write write) {
    rapidjson::StringBuffer buf;
    JsonWriter w(buf);
    w.StartArray();
    for (const auto& item : items) {
        w.StartObject();
        write(w, item);
        w.EndObject();
    }
    w.EndArray();
    return std::string(buf.GetString(), buf.GetSize());
}

// The touch layer, and over every layer drawn the texts whose ink shares pixels (kind "text")
// or lies partly under a picture or fill drawn later (kind "picture", b the picture).
R overlaps(Automation& automation, const Args&) {
    const Sight* sight = automation.sight();
    if (!sight) return R::failure(kNoSight);
    const std::string list = objectsOf(sight->overlaps(), [](JsonWriter& w, const auto& o) {
        w.Key("a");
        writeNode(w, o.a, false);
        w.Key("b");
        writeNode(w, o.b, false);
        w.Key("pixels");
        w.Int64(o.pixels);
        w.Key("kind");
        w.String(o.picture ? "picture" : "text");
    });
    Fields f;
    const Node* layer =
        sight->touchLayer() ? sight->touchLayer() : Director::shared().getRunningScene();
    if (layer) f.json("layer", dumpNode(layer, false));
    return R::success(f.json("overlaps", list));
}

// Each text drawn with ink on the screen: the node, its ink colour and the WCAG contrast ratio
// against the pixels under its ink, over the worst tenth of them.
R contrast(Automation& automation, const Args&) {
    const Sight* sight = automation.sight();
    if (!sight) return R::failure(kNoSight);
    return R::success(
        Fields().json("texts", objectsOf(sight->contrasts(), [sight](JsonWriter& w, const auto& c) {
                          w.Key("text");
                          writeNode(w, c.text, false, sight);
                          w.Key("ratio");
                          w.Double(std::round(c.ratio * 100) / 100);
                          w.Key("ink");
                          w.String(eng::format("#%02x%02x%02x", c.ink.r, c.ink.g, c.ink.b).c_str());
                          w.Key("pixels");
                          w.Int64(c.pixels);
                      })));
}

// A float setting in its own shortest form (0.1f is 0.1, not 0.10000000149011612), a whole
// number with ".0" as the writer puts it for doubles.
void writeFloat(JsonWriter& w, float f) {
    // JSON has no infinity or nan, so null takes their place.
    if (!std::isfinite(f)) {
        w.Null();
        return;
    }
    char text[40];
    // Two bytes of the buffer are held back for the ".0" that may follow.
    char* end = std::to_chars(text, text + sizeof text - 2, f).ptr;
    // 3 is written by to_chars as "3" and becomes "3.0", while 0.1 has its point already. A form
    // with an exponent such as 1e+20 is left alone too, since ".0" after it would not be a number.
    if (std::string_view(text, static_cast<std::size_t>(end - text)).find_first_of(".e") ==
        std::string_view::npos) {
        *end++ = '.';
        *end++ = '0';
    }
    w.RawValue(text, static_cast<std::size_t>(end - text), rapidjson::kNumberType);
}

// One object with a member per stored entry, in the order the store lists them.
R settings(Automation&, const Args&) {
    rapidjson::StringBuffer buf;
    JsonWriter w(buf);
    w.StartObject();
    using T = eng::SettingsStore::Entry::Type;
    for (const auto& e : eng::SettingsStore::shared().entries()) {
        // Keys go through writeText as well, so malformed UTF-8 in a key can't spoil the line.
        // RapidJSON takes a string written at this position as the member's name.
        writeText(w, e.key);
        switch (e.type) {
            case T::Bool:
                w.Bool(e.integer != 0);
                break;
            case T::Int:
                w.Int64(e.integer);
                break;
            case T::Float:
                // The cast back to float matters: to_chars on the double would give the long form
                // that writeFloat avoids.
                writeFloat(w, static_cast<float>(e.number));
                break;
            case T::Double:
                // RapidJSON's writer by default refuses a non-finite double and writes nothing,
                // which would leave the key without a value.
                if (std::isfinite(e.number))
                    w.Double(e.number);
                else
                    w.Null();
                break;
            case T::String:
                writeText(w, e.text);
                break;
        }
    }
    w.EndObject();
    return R::success(Fields().json("settings", std::string(buf.GetString(), buf.GetSize())));
}

// The last games kept, newest first, as stored.
R history(Automation&, const Args&) {
    return R::success(Fields().json("history", gameHistory::json()));
}

R random(Automation&, const Args& a) {
    // Every word is parsed before the first one is queued, so a bad value in the middle leaves the
    // queue as it was.
    std::vector<uint32_t> values;
    for (const auto& s : a.words) {
        auto v = parseUint32(s);
        if (!v) return R::failure("not a 32-bit value: " + s);
        values.push_back(*v);
    }
    eng::QueuedRandom* q = eng::queuedRandom();
    if (!q) return R::failure("the random source cannot be queued");
    // Pushed in the order written. The count in the answer is what is pending afterwards, which
    // can include values from earlier commands.
    for (uint32_t v : values) q->push(v);
    return R::success(Fields().integer("queued", static_cast<long long>(q->pending())));
}

R clock(Automation&, const Args& a) {
    auto epoch = parseDecimal(a.words[0], 0, 1e15);
    if (!epoch) return R::failure("usage: clock EPOCH_SECONDS");
    // A manual clock already in place is set again and stays the same object; any other clock is
    // replaced by a manual one.
    if (auto* m = dynamic_cast<eng::ManualClock*>(&eng::wallClock()))
        m->set(*epoch);
    else
        eng::setWallClock(std::make_unique<eng::ManualClock>(*epoch));
    return R::success(Fields().fixed("now", eng::wallClock().now(), 0));
}

R post(Automation&, const Args& a) {
    const std::string& name = a.words[0];
    // The text is everything after the name, spaces and all.
    std::size_t at = a.rest.find(name) + name.size();
    if (a.words.size() == 1) {
        eng::NotificationCenter::shared().post(name);
    } else {
        // Skips exactly one separator and keeps the rest. For "score  10 20" the name ends at 5,
        // from is 6, and the text is " 10 20" with its second space intact.
        std::size_t from = at < a.rest.size() ? at + 1 : at;
        eng::NotificationCenter::shared().post(name, eng::makeString(a.rest.substr(from)));
    }
    return R::success();
}

// The backend draws the frame once and writes the file beside it, renamed into place.
R screenshot(Automation& automation, const Args& a) {
    eng::sdl::Platform* p = automation.platform();
    if (!p) return R::failure("screenshots need the SDL backend, which is not running");
    // The whole rest of the line is the file name, so it may contain spaces.
    if (!p->screenshot(a.rest)) return R::failure("could not write " + a.rest);
    return R::success(Fields().text("file", a.rest));
}

R draw(Automation& automation, const Args&) {
    eng::sdl::Platform* p = automation.platform();
    if (!p) return R::failure("drawing needs the SDL backend, which is not running");
    // Draws the scene as it stands; the handler doesn't step the director, so no game time passes.
    p->renderFrame();
    return R::success();
}

R quit(Automation& automation, const Args&) {
    // Only sets a flag, so this command still gets its answer; whoever feeds the lines has to look
    // at quitRequested.
    automation.requestQuit();
    return R::success();
}

constexpr BuiltinCommand kCommands[] = {
    {"step", {1, 1, "usage: step SECONDS (0 to 36000)"}, step},
    {"wait", {1, 1, "usage: wait SECONDS (0 to 3600)"}, wait},
    {"tap", {0, kAny, "usage: tap SELECTOR"}, tap},
    {"touch", {2, 2, "usage: touch X Y"}, touch},
    {"drag", {4, 4, "usage: drag X1 Y1 X2 Y2"}, drag},
    {"back", {0, 0, "usage: back"}, back},
    {"type", {0, kAny, "usage: type TEXT"}, type},
    {"submit", {0, 0, "usage: submit"}, submit},
    {"dump", {0, kAny, "usage: dump [SELECTOR]"}, dump},
    {"find", {0, kAny, "usage: find SELECTOR"}, find},
    {"overlaps", {0, 0, "usage: overlaps"}, overlaps},
    {"contrast", {0, 0, "usage: contrast"}, contrast},
    {"settings", {0, 0, "usage: settings"}, settings},
    {"history", {0, 0, "usage: history"}, history},
    {"random", {1, kAny, "usage: random V [V ...] (32-bit values)"}, random},
    {"clock", {1, 1, "usage: clock EPOCH_SECONDS"}, clock},
    {"post", {1, kAny, "usage: post NAME [TEXT]"}, post},
    {"screenshot", {1, kAny, "usage: screenshot FILE"}, screenshot},
    {"draw", {0, 0, "usage: draw"}, draw},
    {"quit", {0, 0, "usage: quit"}, quit},
};

}  // namespace

std::span<const BuiltinCommand> builtinCommands() {
    // The table is a constant with static lifetime, so the span and the names in it stay valid for
    // the whole run.
    return kCommands;
}

}  // namespace desktop
