#include "game/formats/webRequest.h"

#include <cstdlib>
#include <string_view>

#include "engine/Log.h"

void webRequest::next(const char* name, webcalls::Kind kind) {
    // The bound is tested first, so one member too many counts as unlisted and is not read past
    // the end.
    const bool listed =
        added_ < call_.members.size() && std::string_view(call_.members[added_].name) == name;
    // Enciphered members travel as text.
    const webcalls::Kind want = listed ? call_.members[added_].kind : kind;
    // An Enc entry accepts add(), but addInt() on it stops the game.
    const bool sameKind =
        want == kind || (want == webcalls::Kind::Enc && kind == webcalls::Kind::Text);
    if (!listed || !sameKind) {
        eng::log("request %s: member \"%s\" is not the catalogue's next", call_.command, name);
        std::abort();
    }
    ++added_;
}

webRequest& webRequest::add(const char* name, const std::string& text) {
    next(name, webcalls::Kind::Text);
    json_.add(name, text);
    return *this;
}

webRequest& webRequest::addInt(const char* name, int value) {
    next(name, webcalls::Kind::Int);
    json_.addInt(name, value);
    return *this;
}

webRequest& webRequest::addfloat(const char* name, double value) {
    next(name, webcalls::Kind::Number);
    json_.addfloat(name, value);
    return *this;
}

void webRequest::send() const {
    if (added_ != call_.members.size()) {
        eng::log("request %s: %zu of its %zu members added", call_.command, added_,
                 call_.members.size());
        std::abort();
    }
    installedTransport::get().send(call_, body());
}
