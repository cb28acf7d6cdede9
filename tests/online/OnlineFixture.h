// The online screens on the headless engine over fresh stores, with no host: requests are
// dropped and replies are posted by the test as the reply entry point would post them.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/ScreenFixture.h"
#include "engine/Notification.h"
#include "game/formats/JSONX.h"
#include "game/formats/webReply.h"

class OnlineTest : public ScreenTest {
  protected:
    // Posts "httpresponse" with the envelope of this reply body, read as the entry point reads it.
    static void reply(const std::string& command, const std::string& body) {
        JSONX envelope;
        envelope.add("data", body);
        envelope.add("command", command);
        eng::NotificationCenter::shared().post("httpresponse",
                                               webReply::envelope(envelope.getJSON()));
    }

    // Records the posts of the names while it lives: "name=text".
    struct Posts {
        explicit Posts(std::vector<std::string> names) {
            for (const auto& n : names)
                eng::NotificationCenter::shared().addObserver(this, n, [this, n](eng::Ref* o) {
                    auto* s = dynamic_cast<eng::String*>(o);
                    seen.push_back(n + "=" + (s ? s->str() : std::string()));
                });
        }
        ~Posts() { eng::NotificationCenter::shared().removeAllObservers(this); }
        Posts(const Posts&) = delete;
        Posts& operator=(const Posts&) = delete;
        std::vector<std::string> seen;
    };
};
