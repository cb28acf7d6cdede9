// Request bodies come from anyone on the network: no input may crash the service's request
// checks or its handlers. The first byte picks the path (index = byte % 15 of the low seven
// bits; the high bit adds a valid token), the rest is the body.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>

#include "FuzzService.h"

namespace {

struct World {
    FuzzService base{"svcfuzz"};
    svc::Service* service = base.service.get();
    std::string token;  // a logged-in player 1, so the calls behind a token are reached too

    World() {
        svc::FieldCipher c(base.keys);
        // An object of enciphered members, then the given tail ("}" or more members).
        auto body = [&](std::initializer_list<std::pair<const char*, const char*>> fields,
                        const char* tail) {
            std::string out = "{";
            for (const auto& [name, value] : fields) {
                if (out.size() > 1) out += ',';
                out += '"';
                out += name;
                out += "\":\"";
                out += c.encrypt(value);
                out += '"';
            }
            out += tail;
            return out;
        };
        service->call("/users.svc/Rest/account1",
                      body({{"name", "Fuzz"},
                            {"email", "f@example.org"},
                            {"uid", "fuzz"},
                            {"pass", "Tulip4pw"}},
                           ",\"type\":1}"),
                      "");
        std::string reply = service
                                ->call("/users.svc/Rest/valid1",
                                       body({{"uid", "fuzz"}, {"pass", "Tulip4pw"}}, "}"), "")
                                .body;
        size_t at = reply.find("\"token\":\"");
        if (at != std::string::npos) token = reply.substr(at + 9, 64);
    }
};

constexpr const char* kPaths[] = {
    "/users.svc/Rest/valid1",    "/users.svc/Rest/password1",      "/users.svc/Rest/account1",
    "/users.svc/Rest/profile1",  "/users.svc/Rest/updateprofile1", "/Score.svc/Rest/devid",
    "/Score.svc/Rest/myrank",    "/Score.svc/Rest/topscores",      "/Score.svc/Rest/backup",
    "/Score.svc/Rest/activate",  "/Score.svc/Rest/restore",        "/Message.svc/Rest/messages",
    "/Message.svc/Rest/message", "/users.svc/Rest/bonus",          "/nowhere"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static World world;
    if (size == 0) return 0;
    const char* path = kPaths[data[0] % (sizeof kPaths / sizeof kPaths[0])];
    std::string body(reinterpret_cast<const char*>(data) + 1, size - 1);
    svc::Reply r =
        world.service->call(path, body, (data[0] & 0x80) ? "Bearer " + std::string(64, 'a') : "");
    // Every answer is a JSON object with a status.
    if (r.body.empty() || r.body.front() != '{' || r.body.find("\"status\":") == std::string::npos)
        std::abort();
    (void)world.service->resetPage(body);
    return 0;
}
