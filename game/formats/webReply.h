// The common reading of a web reply: the envelope the reply entry point posts as
// "httpresponse" ({"data":...,"command":...}), then the reply body inside it, read through the
// safe JSON reader. A body that is not JSON reads as an object without members: its status is
// empty and the call counts as failed. The entry point posts the envelope with its reading
// attached, so every receiver shares the one parse; each finds its handler by the command in a
// table of its own (replyHandler).
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "common/WebCalls.h"
#include "engine/Ref.h"
#include "game/formats/JsonReader.h"

struct webReply {
    std::string command;
    std::string data;    // the reply body as the host delivered it
    std::string status;  // "" when missing
    std::string error;
    std::unique_ptr<JsonReader> body;  // always set; an empty reader when data is empty

    // The envelope text as a text object that carries its reading.
    static eng::RefPtr<eng::String> envelope(const std::string& text);
    // The reading an envelope carries; a text object without one is read here, and any other
    // object reads as empty.
    static std::shared_ptr<const webReply> read(eng::Ref* envelope);
    static webReply readText(const std::string& envelope);

    bool empty() const { return data.empty(); }
    bool succeeded() const { return status == "success"; }
    bool is(const char* name) const { return command == name; }
    bool is(const webcalls::Call& call) const { return command == call.command; }
    std::string text(const char* name) const { return body->readString(name); }
    // The host's mark on a reply whose request the service refused for its session (HTTP 401:
    // expired, ended or unknown): the member "session" is "ended".
    bool sessionEnded() const { return text("session") == "ended"; }
    // The service's own reason for a refusal; empty when the host failed to reach it (its
    // failures carry "reached":"no") or the service gave none.
    std::string serviceReason() const { return text("reached") == "no" ? std::string() : error; }
};

// One row of a receiver's table: the call whose replies it handles and its handler.
template <class Receiver>
struct replyHandler {
    const webcalls::Call* call;
    void (Receiver::*handle)(const webReply&);
    bool needsSession = false;  // a call the service refuses once the player's session ended
};

// The row of the reply's command, or nullptr when the receiver ignores that command.
template <class Receiver, std::size_t N>
const replyHandler<Receiver>* handlerOf(const replyHandler<Receiver> (&table)[N],
                                        const webReply& reply) {
    for (const replyHandler<Receiver>& row : table)
        if (reply.is(*row.call)) return &row;
    return nullptr;
}
