// Direct calls to the service, as another player's game would make them, to set the stage for
// an end-to-end run (accounts, other devices' scores, forum messages).
#pragma once

#include <httplib.h>
#include "common/RapidJson.h"

#include <string>
#include <utility>
#include <vector>

#include "FieldCipher.h"
#include "game/formats/JSONX.h"
#include "game/formats/JsonReader.h"

namespace e2e {

class ServiceClient {
  public:
    ServiceClient(int port, const std::string& modulus, const std::string& exponent)
        : http_("127.0.0.1", port), cipher_(svc::KeyPair{modulus, exponent}) {}

    // The reply body, "" when the exchange failed.
    std::string call(const std::string& path, const std::string& body,
                     const std::string& token = "") {
        httplib::Headers headers;
        if (!token.empty()) headers.emplace("Authorization", "Bearer " + token);
        auto r = http_.Post(path, headers, body, "application/json");
        return r ? r->body : std::string();
    }
    std::string enc(const std::string& text) const { return cipher_.encrypt(text); }

    bool createAccount(const std::string& user, const std::string& pass, const std::string& name) {
        JSONX b;
        b.add("name", enc(name));
        b.add("email", enc(user + "@example.org"));
        b.add("uid", enc(user));
        b.add("pass", enc(pass));
        b.addInt("type", 1);
        return JsonReader(call("/users.svc/Rest/account1", b.getJSON())).readString("status") ==
               "success";
    }
    // The new device's id.
    std::string devkey() {
        JSONX b;
        b.add("game", "zndrl");
        return JsonReader(call("/Score.svc/Rest/devid", b.getJSON())).readString("devid");
    }
    bool postScore(const std::string& did, const std::string& name, double scr) {
        JSONX b;
        b.add("game", "zndrl");
        b.add("did", did);
        b.add("name", name);
        b.add("city", "Town");
        b.add("cont", "Land");
        b.add("data", "");
        b.addfloat("scr", scr);
        return JsonReader(call("/Score.svc/Rest/backup", b.getJSON())).readString("status") ==
               "success";
    }

    // A new account (user, shown as name) and its forum messages, "<prefix><i>" for i from 0, as
    // its game posts them; the service takes 10 a minute from one player. False when one fails.
    bool postForumMessages(const std::string& user, const std::string& name,
                           const std::string& prefix, int count) {
        const std::string pass = "Tulip4pw";
        if (!createAccount(user, pass, name)) return false;
        JSONX login;
        login.add("uid", enc(user));
        login.add("pass", enc(pass));
        JsonReader session(call("/users.svc/Rest/valid1", login.getJSON()));
        const std::string token = session.readString("token"), pid = session.readString("pid");
        if (token.empty()) return false;
        for (int i = 0; i < count; ++i) {
            JSONX m;
            m.add("game", "214132");
            m.add("pid", pid);
            m.add("message", prefix + std::to_string(i));
            m.addInt("type", 1);
            m.addInt("thid", 0);
            if (call("/Message.svc/Rest/message", m.getJSON(), token).find("success") ==
                std::string::npos)
                return false;
        }
        return true;
    }

    // The all-time list, best first: each row's name and its score as the service writes it.
    std::vector<std::pair<std::string, std::string>> allTime(const std::string& did, int count) {
        JSONX b;
        b.add("game", "zndrl");
        b.add("report", "all");
        b.add("did", did);
        b.addInt("count", count);
        b.addInt("asc", 0);
        b.addInt("cat", 1);
        const JsonReader r(call("/Score.svc/Rest/topscores", b.getJSON()));
        std::vector<std::pair<std::string, std::string>> rows;
        if (const rapidjson::Value* list = JsonReader::member(r.root(), "list");
            list && list->IsArray())
            for (const auto& item : list->GetArray())
                rows.emplace_back(JsonReader::readString(item, "name"),
                                  JsonReader::readString(item, "scr"));
        return rows;
    }

  private:
    httplib::Client http_;
    svc::FieldCipher cipher_;
};

}  // namespace e2e
