// Service replies come from the network through the host: no envelope and no reply body may
// crash the reader or the typed reads the receivers make. The input is read both as a reply
// envelope and as a bare body, so the fuzzer reaches the body reads without having to escape.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/Log.h"
#include "game/formats/JsonReader.h"
#include "game/formats/base64.h"

namespace {

// What the receivers read of each command's reply body (lists hold rows of kRowMembers).
struct ReplyReads {
    std::string_view command;
    const char* members[7];
};
constexpr ReplyReads kReplies[] = {
    {"login", {"status", "pid", "valid"}},
    {"pwdreset", {"status"}},
    {"account", {"status", "error"}},
    {"profile", {"status", "city", "cont", "name", "email", "pass"}},
    {"updateprofile", {"status"}},
    {"devkey", {"status", "devid"}},
    {"myrank", {"status", "rank"}},
    {"topscores", {"status", "rank"}},
    {"backup", {"status"}},
    {"activate", {"status"}},
    {"restore", {"status", "backup"}},
    {"messages", {"status", "error"}},
    {"messagepost", {"status", "error"}},
};
constexpr const char* kRowMembers[] = {"name", "pid", "city", "cont", "scr"};

// The restore reply's "backup" member is the Base64 text of a backup record: it is decoded as
// the screen decodes it. The record itself has its own target (restore_fuzz.cpp).
std::size_t feedRestoreRecord(std::string_view text) {
    return base64::base64_decode(std::string(text)).size();
}

void readBody(std::string_view command, const JsonReader& reply) {
    size_t seen = reply.readString("status").size() + reply.readString("error").size();
    for (const ReplyReads& r : kReplies) {
        if (r.command != command) continue;
        for (const char* m : r.members)
            if (m) seen += reply.readString(m).size();
    }
    if (command == "restore") seen += feedRestoreRecord(reply.readString("backup"));
    if (const rapidjson::Value* list = JsonReader::member(reply.root(), "list");
        list && list->IsArray()) {
        for (const auto& row : list->GetArray()) {
            for (const char* m : kRowMembers) seen += JsonReader::readString(row, m).size();
            seen += static_cast<size_t>(JsonReader::readInt(row, "scr", 0) != 0);
            seen += static_cast<size_t>(JsonReader::readDouble(row, "scr", 0) != 0);
        }
    }
    // Numbers read where a receiver may take them as such.
    seen += static_cast<size_t>(reply.readInt("rank", 0) + reply.readBool("valid", false));
    seen += static_cast<size_t>(reply.readFloat("scr", 0) != 0);
    (void)seen;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = (eng::setLogQuiet(true), true);
    (void)quiet;
    std::string_view text(reinterpret_cast<const char*>(data), size);
    JsonReader envelope(text);
    std::string command = envelope.readString("command");
    std::string body = envelope.readString("data");
    if (!body.empty()) readBody(command, JsonReader(body));
    // The bare body, under every command.
    JsonReader bare(text);
    for (const ReplyReads& r : kReplies) readBody(r.command, bare);
    return 0;
}
