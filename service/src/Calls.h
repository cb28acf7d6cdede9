// What the catalogue's handlers share across the files of their parts (AccountCalls.cpp,
// ScoreCalls.cpp, BackupCalls.cpp, ForumCalls.cpp): the rules of a request's members, the
// parsed request, the table row of a handler and the success reply.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "Service.h"
#include "common/RapidJson.h"
#include "common/WebCalls.h"

namespace svc {

namespace calls {

enum class Type { Text, Enc, Int, Number };
enum Flags : unsigned {
    kNone = 0,
    kIdent = 1,      // letters, digits, '_', '-', '.': game codes, device ids, reports
    kMultiline = 2,  // line feeds and tabs allowed (forum messages)
    kBase64 = 4,     // the standard Base64 alphabet only (opaque records)
};

struct Member {
    const char* name;
    Type type;
    int maxChars;  // text: the most characters (after deciphering, for Enc)
    unsigned flags = kNone;
};

// The longest text the game's edit boxes let a player type, and a few of our own.
constexpr int kUid = 10, kPass = 10, kName = 20, kEmail = 64, kCity = 16, kCont = 16;
constexpr int kGame = 32, kPid = 20, kDid = 64, kReport = 16, kRecord = 8192, kMessage = 500,
              kKey = 64;
constexpr size_t kCipherTextMax = 1024;  // an enciphered member's own text, before deciphering
constexpr char kBanned[] = "this account is banned";

// A success reply under construction: "status" and "error" first, then the call's members.
class Out {
  public:
    Out() : w_(sb_) {
        w_.StartObject();
        str("status", "success");
        str("error", "");
    }
    Out& str(const char* k, std::string_view v) {
        w_.Key(k);
        w_.String(v.data(), static_cast<rapidjson::SizeType>(v.size()));
        return *this;
    }
    Out& num(const char* k, int64_t v) {
        w_.Key(k);
        w_.Int64(v);
        return *this;
    }
    rapidjson::Writer<rapidjson::StringBuffer>& raw() { return w_; }
    Reply done() {
        w_.EndObject();
        return Reply{200, sb_.GetString()};
    }

  private:
    rapidjson::StringBuffer sb_;
    rapidjson::Writer<rapidjson::StringBuffer> w_;
};

// Defined in Service.cpp.
size_t utf8Chars(std::string_view s);
bool isUtf8(std::string_view s);
// A player id as the game sends it: decimal digits, no sign, not zero.
int64_t parsePid(std::string_view s);
// A 429 with its Retry-After.
Reply tooMany(std::string_view what, int64_t wait);

// A handler's members as the catalogue lists them: the same names, kinds and order.
consteval std::span<const Member> agreed(const webcalls::Call& api, std::span<const Member> mine) {
    if (api.members.size() != mine.size()) throw "the handler's members differ from the catalogue";
    for (std::size_t i = 0; i < mine.size(); ++i)
        if (std::string_view(api.members[i].name) != mine[i].name ||
            static_cast<int>(api.members[i].kind) != static_cast<int>(mine[i].type))
            throw "the handler's members differ from the catalogue";
    return mine;
}

}  // namespace calls

struct Service::Args {
    std::span<const calls::Member> members;
    std::vector<std::string> texts;
    std::vector<int64_t> ints;
    std::vector<double> numbers;

    size_t at(std::string_view name) const {
        for (size_t i = 0; i < members.size(); ++i)
            if (name == members[i].name) return i;
        std::abort();  // a handler asked for a member its table does not list
    }
    const std::string& text(std::string_view n) const { return texts[at(n)]; }
    int64_t integer(std::string_view n) const { return ints[at(n)]; }
    double number(std::string_view n) const { return numbers[at(n)]; }
};

struct Service::Context {
    Args args;
    std::string_view authorization;
    std::string_view client;
};

// A handler in its part's table.
struct Service::Call {
    const webcalls::Call* api;  // the path and command
    std::span<const calls::Member> members;
    Reply (Service::*handler)(Context&);
};

// The reset mails waiting for the mailer thread.
struct Service::Mailer {
    std::mutex mutex;
    std::condition_variable wake, idle;
    std::deque<std::string> queue;  // e-mail addresses as typed
    bool busy = false, stopping = false;
    std::thread thread;
};

}  // namespace svc
