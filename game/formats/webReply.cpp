#include "game/formats/webReply.h"

#include "engine/Ref.h"

webReply webReply::read(eng::Ref* envelope) {
    auto* text = dynamic_cast<eng::String*>(envelope);
    return readText(text ? text->str() : std::string());
}

webReply webReply::readText(const std::string& envelope) {
    webReply r;
    JsonReader outer(envelope);
    r.command = outer.readString("command");
    r.data = outer.readString("data");
    r.body = std::make_unique<JsonReader>(r.data);
    r.status = r.body->readString("status");
    r.error = r.body->readString("error");
    return r;
}
