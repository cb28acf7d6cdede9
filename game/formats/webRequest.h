// A request to the web service, built member by member as its call's catalogue entry lists
// them (common/WebCalls.h) and sent with that entry's command and path. A member added out of
// the catalogue's order is a fault of the caller: the game stops rather than send a call the
// service would read differently.
#pragma once

#include <cstddef>
#include <string>

#include "common/WebCalls.h"
#include "engine/Installed.h"
#include "game/formats/JSONX.h"

class webRequest {
  public:
    explicit webRequest(const webcalls::Call& call) : call_(call) {}

    webRequest& add(const char* name, const std::string& text);
    webRequest& addInt(const char* name, int value);
    webRequest& addfloat(const char* name, double value);

    const webcalls::Call& call() const { return call_; }
    std::string body() const { return json_.getJSON(); }
    // Hands the request to the host's transport; the reply comes as "httpresponse".
    void send() const;

  private:
    void next(const char* name, webcalls::Kind kind);
    const webcalls::Call& call_;
    JSONX json_;
    std::size_t added_ = 0;
};

// The transport that carries a request to the service: the host bridge's (game/host/),
// installed at start by the scene flow; a test may install a stand-in.
class webTransport {
  public:
    static constexpr const char* kInstalledName = "the web requests' transport";
    virtual ~webTransport() = default;
    // Sends the body with the call's command and path; the reply comes as "httpresponse".
    virtual void send(const webcalls::Call& call, const std::string& body) = 0;
};
using installedTransport = eng::Installed<webTransport>;
