#include "desktop/Automation.h"

#include <cmath>
#include <cstdlib>
#include <sstream>

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Label.h"
#include "engine/Log.h"
#include "engine/Menu.h"
#include "engine/Notification.h"
#include "engine/Random.h"
#include "engine/Settings.h"
#include "engine/Utf8.h"
#include "engine/Widgets.h"

namespace desktop {

using eng::Director;
using eng::Node;
using eng::Vec2;

namespace {

const char* const kSelectorKeys[] = {"text", "image", "tag", "type", "name", "hidden"};

bool isSelectorKeyAt(const std::string& s, std::size_t pos) {
    for (const char* k : kSelectorKeys) {
        std::string key = std::string(k) + "=";
        if (s.compare(pos, key.size(), key) == 0) return true;
    }
    return false;
}

bool parseNumber(const std::string& s, double& out) {
    if (s.empty()) return false;
    char* end = nullptr;
    out = std::strtod(s.c_str(), &end);
    return end && *end == '\0' && std::isfinite(out);
}

float designHeight() {
    return Director::shared().getDesignResolutionSize().height;
}

// Automation coordinates have their origin at the top left.
Vec2 toEngine(double x, double y) {
    return {static_cast<float>(x), designHeight() - static_cast<float>(y)};
}

std::string colorHex(eng::Color3B c) {
    return eng::format("#%02x%02x%02x", c.r, c.g, c.b);
}

template <class W>
void writeNode(W& w, const Node* n, bool children) {
    w.StartObject();
    w.Key("type");
    w.String(n->typeName());
    w.Key("tag");
    w.Int(n->getTag());
    if (!n->getName().empty()) {
        w.Key("name");
        w.String(eng::sanitizeUtf8(n->getName()).c_str());
    }
    if (auto pic = n->picture(); !pic.empty()) {
        w.Key("picture");
        w.String(eng::sanitizeUtf8(pic).c_str());
    }
    if (auto* item = dynamic_cast<const eng::MenuItemImage*>(n)) {
        w.Key("showing");
        w.String(eng::sanitizeUtf8(item->currentPicture()).c_str());
    }
    if (auto t = n->text(); !t.empty() || dynamic_cast<const eng::Label*>(n) ||
                            dynamic_cast<const eng::BMFontLabel*>(n)) {
        w.Key("text");
        w.String(eng::sanitizeUtf8(t).c_str());
    }
    eng::Rect box = n->worldBoundingBox();
    float h = designHeight();
    w.Key("x");
    w.Double(std::round(box.minX() * 100) / 100);
    w.Key("y");
    w.Double(std::round((h - box.maxY()) * 100) / 100);
    w.Key("w");
    w.Double(std::round(box.size.width * 100) / 100);
    w.Key("h");
    w.Double(std::round(box.size.height * 100) / 100);
    w.Key("scaleX");
    w.Double(n->getScaleX());
    w.Key("scaleY");
    w.Double(n->getScaleY());
    w.Key("rotation");
    w.Double(n->getRotation());
    w.Key("visible");
    w.Bool(n->isVisible());
    bool enabled = true, hasEnabled = false;
    if (auto* item = dynamic_cast<const eng::MenuItemImage*>(n)) {
        enabled = item->isEnabled();
        hasEnabled = true;
        w.Key("selected");
        w.Bool(item->isSelected());
    } else if (auto* menu = dynamic_cast<const eng::Menu*>(n)) {
        enabled = menu->isEnabled();
        hasEnabled = true;
    } else if (auto* box2 = dynamic_cast<const eng::EditBox*>(n)) {
        enabled = box2->isEnabled();
        hasEnabled = true;
        w.Key("focused");
        w.Bool(eng::EditBox::focused() == box2);
    } else if (auto* slider = dynamic_cast<const eng::Slider*>(n)) {
        enabled = slider->isEnabled();
        hasEnabled = true;
        w.Key("value");
        w.Double(slider->getValue());
    }
    if (hasEnabled) {
        w.Key("enabled");
        w.Bool(enabled);
    }
    w.Key("color");
    w.String(colorHex(n->getColor()).c_str());
    w.Key("opacity");
    w.Int(n->getOpacity());
    w.Key("z");
    w.Int(n->getLocalZOrder());
    if (children && n->getChildrenCount() > 0) {
        w.Key("children");
        w.StartArray();
        for (const auto& c : n->getChildren()) writeNode(w, c.get(), true);
        w.EndArray();
    }
    w.EndObject();
}

void collectMatches(Node* n, const Selector& sel, std::vector<Node*>& out) {
    if (!sel.includeHidden && !n->isVisible()) return;
    if (sel.matches(n)) out.push_back(n);
    for (const auto& c : n->getChildren()) collectMatches(c.get(), sel, out);
}

std::vector<std::string> splitWords(const std::string& s) {
    std::vector<std::string> out;
    std::istringstream in(s);
    std::string w;
    while (in >> w) out.push_back(w);
    return out;
}

}  // namespace

std::string jsonString(const std::string& s) {
    rapidjson::StringBuffer buf;
    rapidjson::Writer<rapidjson::StringBuffer> w(buf);
    std::string clean = eng::sanitizeUtf8(s);
    w.String(clean.c_str(), static_cast<rapidjson::SizeType>(clean.size()));
    return buf.GetString();
}

std::string dumpNode(const Node* n, bool children) {
    rapidjson::StringBuffer buf;
    rapidjson::Writer<rapidjson::StringBuffer> w(buf);
    writeNode(w, n, children);
    return buf.GetString();
}

Selector Selector::parse(const std::string& raw) {
    Selector sel;
    std::string text = raw;
    // A trailing #N picks the N-th match.
    if (auto hash = text.find_last_of('#');
        hash != std::string::npos && hash + 1 < text.size() &&
        text.find_first_not_of("0123456789", hash + 1) == std::string::npos) {
        int n = std::atoi(text.c_str() + hash + 1);
        if (n < 1) {
            sel.error = "selector index must be 1 or more";
            return sel;
        }
        sel.index = n - 1;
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
        } else {
            if (key == "tag") {
                double d;
                if (!parseNumber(value, d)) {
                    sel.error = "tag must be a number";
                    return sel;
                }
            }
            sel.conditions.emplace_back(key, value);
        }
        if (end == std::string::npos) break;
        pos = end + 1;
    }
    return sel;
}

bool Selector::matches(const Node* n) const {
    for (const auto& [key, value] : conditions) {
        if (key == "text") {
            if (n->text() != value) return false;
        } else if (key == "image") {
            std::string pic = n->picture();
            if (pic != value && eng::baseName(pic) != value) return false;
        } else if (key == "tag") {
            if (n->getTag() != std::atoi(value.c_str())) return false;
        } else if (key == "type") {
            if (value != n->typeName()) return false;
        } else if (key == "name") {
            if (n->getName() != value) return false;
        }
    }
    return true;
}

std::vector<Node*> findNodes(Node* root, const Selector& sel) {
    std::vector<Node*> out;
    if (root) collectMatches(root, sel, out);
    return out;
}

Automation::Automation() {
    using R = Result;
    auto scene = [] { return Director::shared().getRunningScene(); };
    auto pick = [scene](const std::string& rest, Node*& out) -> std::string {
        Selector sel = Selector::parse(rest);
        if (!sel.error.empty()) return sel.error;
        auto found = findNodes(scene(), sel);
        if (static_cast<int>(found.size()) <= sel.index) return "no node matches '" + rest + "'";
        out = found[static_cast<std::size_t>(sel.index)];
        return {};
    };

    commands_["step"] = [](const std::vector<std::string>& a, const std::string&) {
        double secs;
        if (a.size() != 1 || !parseNumber(a[0], secs) || secs < 0 || secs > 36000)
            return R::failure("usage: step SECONDS (0 to 36000)");
        long frames = std::lround(secs / kFrame);
        for (long i = 0; i < frames && !Director::shared().isEnded(); ++i)
            Director::shared().step(kFrame);
        return R::success(
            eng::format("\"frames\":%ld,\"time\":%.4f", frames, Director::shared().time()));
    };

    commands_["tap"] = [this, pick](const std::vector<std::string>&, const std::string& rest) {
        Node* n = nullptr;
        if (auto err = pick(rest, n); !err.empty()) return R::failure(err);
        eng::Rect box = n->worldBoundingBox();
        Vec2 p{box.midX(), box.midY()};
        tapAt(p);
        return R::success(eng::format("\"x\":%.1f,\"y\":%.1f", p.x, designHeight() - p.y));
    };

    commands_["touch"] = [this](const std::vector<std::string>& a, const std::string&) {
        double x, y;
        if (a.size() != 2 || !parseNumber(a[0], x) || !parseNumber(a[1], y))
            return R::failure("usage: touch X Y");
        tapAt(toEngine(x, y));
        return R::success();
    };

    commands_["drag"] = [this](const std::vector<std::string>& a, const std::string&) {
        double v[4];
        if (a.size() != 4) return R::failure("usage: drag X1 Y1 X2 Y2");
        for (int i = 0; i < 4; ++i)
            if (!parseNumber(a[static_cast<std::size_t>(i)], v[i]))
                return R::failure("usage: drag X1 Y1 X2 Y2");
        int id = nextTouch_++;
        auto& touches = Director::shared().getTouchDispatcher();
        touches.touchBegan(id, toEngine(v[0], v[1]));
        constexpr int kSteps = 10;
        for (int i = 1; i <= kSteps; ++i) {
            double f = static_cast<double>(i) / kSteps;
            touches.touchMoved(id, toEngine(v[0] + (v[2] - v[0]) * f, v[1] + (v[3] - v[1]) * f));
        }
        touches.touchEnded(id, toEngine(v[2], v[3]));
        return R::success();
    };

    commands_["back"] = [](const std::vector<std::string>&, const std::string&) {
        int n = Director::shared().getTouchDispatcher().keyBack();
        return R::success(eng::format("\"listeners\":%d", n));
    };

    commands_["type"] = [](const std::vector<std::string>&, const std::string& rest) {
        eng::EditBox* box = eng::EditBox::focused();
        if (!box) return R::failure("no edit box has focus (tap one first)");
        box->insertText(rest);
        return R::success("\"text\":" + jsonString(box->text()));
    };

    commands_["submit"] = [](const std::vector<std::string>&, const std::string&) {
        eng::EditBox* box = eng::EditBox::focused();
        if (!box) return R::failure("no edit box has focus (tap one first)");
        box->submit();
        return R::success();
    };

    commands_["dump"] = [scene](const std::vector<std::string>&, const std::string& rest) {
        Node* root = scene();
        if (!root) return R::failure("no running scene");
        if (rest.empty()) return R::success("\"tree\":" + dumpNode(root, true));
        Selector sel = Selector::parse(rest);
        if (!sel.error.empty()) return R::failure(sel.error);
        std::string out = "\"nodes\":[";
        auto found = findNodes(root, sel);
        for (std::size_t i = 0; i < found.size(); ++i) {
            if (i) out += ',';
            out += dumpNode(found[i], true);
        }
        return R::success(out + "]");
    };

    commands_["find"] = [scene](const std::vector<std::string>&, const std::string& rest) {
        Selector sel = Selector::parse(rest);
        if (!sel.error.empty()) return R::failure(sel.error);
        auto found = findNodes(scene(), sel);
        std::string out = eng::format("\"count\":%zu,\"nodes\":[", found.size());
        for (std::size_t i = 0; i < found.size(); ++i) {
            if (i) out += ',';
            out += dumpNode(found[i], false);
        }
        return R::success(out + "]");
    };

    commands_["settings"] = [](const std::vector<std::string>&, const std::string&) {
        rapidjson::StringBuffer buf;
        rapidjson::Writer<rapidjson::StringBuffer> w(buf);
        w.StartObject();
        for (const auto& e : eng::SettingsStore::shared().entries()) {
            w.Key(eng::sanitizeUtf8(e.key).c_str());
            using T = eng::SettingsStore::Entry::Type;
            switch (e.type) {
                case T::Bool:
                    w.Bool(e.text == "true" || e.text == "1");
                    break;
                case T::Int:
                    w.Int64(std::atoll(e.text.c_str()));
                    break;
                case T::Float:
                case T::Double:
                    w.Double(std::strtod(e.text.c_str(), nullptr));
                    break;
                case T::String: {
                    std::string s = eng::sanitizeUtf8(e.text);
                    w.String(s.c_str(), static_cast<rapidjson::SizeType>(s.size()));
                    break;
                }
            }
        }
        w.EndObject();
        return R::success(std::string("\"settings\":") + buf.GetString());
    };

    commands_["random"] = [](const std::vector<std::string>& a, const std::string&) {
        if (a.empty()) return R::failure("usage: random V [V ...] (32-bit values)");
        std::vector<uint32_t> values;
        for (const auto& s : a) {
            char* end = nullptr;
            unsigned long long v = std::strtoull(s.c_str(), &end, 0);
            if (!end || *end || s.front() == '-' || v > 0xFFFFFFFFull)
                return R::failure("not a 32-bit value: " + s);
            values.push_back(static_cast<uint32_t>(v));
        }
        eng::QueuedRandom* q = eng::queuedRandom();
        if (!q) return R::failure("the random source cannot be queued");
        for (uint32_t v : values) q->push(v);
        return R::success(eng::format("\"queued\":%zu", q->pending()));
    };

    commands_["clock"] = [](const std::vector<std::string>& a, const std::string&) {
        double epoch;
        if (a.size() != 1 || !parseNumber(a[0], epoch) || epoch < 0)
            return R::failure("usage: clock EPOCH_SECONDS");
        if (auto* m = dynamic_cast<eng::ManualClock*>(&eng::wallClock()))
            m->set(epoch);
        else
            eng::setWallClock(std::make_unique<eng::ManualClock>(epoch));
        return R::success(eng::format("\"now\":%.0f", eng::wallClock().now()));
    };

    commands_["post"] = [](const std::vector<std::string>& a, const std::string& rest) {
        if (a.empty()) return R::failure("usage: post NAME [TEXT]");
        std::string text = rest.size() > a[0].size() ? rest.substr(a[0].size() + 1) : std::string();
        if (a.size() == 1)
            eng::NotificationCenter::shared().post(a[0]);
        else
            eng::NotificationCenter::shared().post(a[0], eng::makeString(text));
        return R::success();
    };

    commands_["screenshot"] = [](const std::vector<std::string>&, const std::string&) {
        return R::failure("screenshots need the SDL backend, which is not running");
    };

    commands_["quit"] = [this](const std::vector<std::string>&, const std::string&) {
        quit_ = true;
        return R::success();
    };
}

void Automation::tapAt(eng::Vec2 p) {
    int id = nextTouch_++;
    auto& touches = Director::shared().getTouchDispatcher();
    touches.touchBegan(id, p);
    touches.touchEnded(id, p);
}

void Automation::addCommand(const std::string& name, Handler h) {
    commands_[name] = std::move(h);
}

std::string Automation::handle(const std::string& rawLine) {
    std::string line = rawLine;
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n' || line.back() == ' '))
        line.pop_back();
    std::size_t start = line.find_first_not_of(' ');
    if (start == std::string::npos) return "{\"ok\":false,\"error\":\"empty command\"}";
    line = line.substr(start);
    std::size_t sp = line.find(' ');
    std::string name = line.substr(0, sp);
    std::string rest = sp == std::string::npos ? std::string() : line.substr(sp + 1);
    auto it = commands_.find(name);
    if (it == commands_.end())
        return "{\"ok\":false,\"error\":" + jsonString("unknown command: " + name) + "}";
    Result r = it->second(splitWords(rest), rest);
    if (!r.ok) return "{\"ok\":false,\"error\":" + jsonString(r.error) + "}";
    return r.fields.empty() ? "{\"ok\":true}" : "{\"ok\":true," + r.fields + "}";
}

}  // namespace desktop
