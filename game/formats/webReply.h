// The common reading of a web reply: the envelope the reply entry point posts as
// "httpresponse" ({"data":...,"command":...}), then the reply body inside it, read through the
// safe JSON reader. A body that is not JSON reads as an object without members: its status is
// empty and the call counts as failed.
#pragma once

#include <memory>
#include <string>

#include "engine/Ref.h"
#include "game/formats/JsonReader.h"

struct webReply {
    std::string command;
    std::string data;    // the reply body as the host delivered it
    std::string status;  // "" when missing
    std::string error;
    std::unique_ptr<JsonReader> body;  // always set; an empty reader when data is empty

    // The envelope is the text object of the notification; any other object reads as empty.
    static webReply read(eng::Ref* envelope);
    static webReply readText(const std::string& envelope);

    bool empty() const { return data.empty(); }
    bool succeeded() const { return status == "success"; }
    bool is(const char* name) const { return command == name; }
    std::string text(const char* name) const { return body->readString(name); }
    // The host's mark on a reply whose request the service refused for its session (HTTP 401:
    // expired, ended or unknown): the member "session" is "ended".
    bool sessionEnded() const { return text("session") == "ended"; }
};
