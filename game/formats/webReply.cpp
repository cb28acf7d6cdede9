/*
 * Parses a reply in two stages: the envelope yields the command and the data text, and that text
 * is parsed again as the body. The result is either attached to the posted text object or made on
 * demand for a plain one.
 */
#include "game/formats/webReply.h"

#include <utility>

namespace {

// The posted envelope: its text for every reader of text objects, and its one reading.
class readEnvelope : public eng::String {
  public:
    readEnvelope(std::string text, std::shared_ptr<const webReply> reading)
        : eng::String(std::move(text)), reply(std::move(reading)) {}
    std::shared_ptr<const webReply> reply;
};

}  // namespace

eng::RefPtr<eng::String> webReply::envelope(const std::string& text) {
    return eng::make<readEnvelope>(text, std::make_shared<const webReply>(readText(text)));
}

std::shared_ptr<const webReply> webReply::read(eng::Ref* envelope) {
    // Tested before the plain text cast, which would also match this derived type and parse again.
    if (auto* read = dynamic_cast<readEnvelope*>(envelope)) return read->reply;
    auto* text = dynamic_cast<eng::String*>(envelope);
    return std::make_shared<const webReply>(readText(text ? text->str() : std::string()));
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
