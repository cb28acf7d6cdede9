/*
 * Parses text once into a document and then answers typed reads from it. The constructor streams
 * the bytes through a handler that counts nesting, and whatever is refused or fails to parse
 * leaves an empty object as the root. Each read looks its member up through member() and falls
 * back to the caller's default when the lookup or the type test fails.
 */
#include "game/formats/JsonReader.h"

#include "common/RapidJson.h"

#include <cmath>
#include <limits>

namespace {

using rapidjson::SizeType;

// Passes the parser's events to the document, refusing them past the depth limit.
class DepthLimitedHandler {
  public:
    explicit DepthLimitedHandler(rapidjson::Document& doc) : doc_(doc) {}

    // The Reader needs the whole set of handler methods to compile. With numbers delivered as
    // text, they arrive through RawNumber and not through Int to Double.
    bool Null() { return doc_.Null(); }
    bool Bool(bool b) { return doc_.Bool(b); }
    bool Int(int i) { return doc_.Int(i); }
    bool Uint(unsigned u) { return doc_.Uint(u); }
    bool Int64(int64_t i) { return doc_.Int64(i); }
    bool Uint64(uint64_t u) { return doc_.Uint64(u); }
    bool Double(double d) { return doc_.Double(d); }
    // Numbers come as text and are read exactly: a score of 2^53 - 1 written as
    // "9007199254740991.0" must not lose its last unit.
    bool RawNumber(const char* s, SizeType n, bool) {
        return rapidjsonfix::exactNumber(doc_, s, n);
    }
    bool String(const char* s, SizeType n, bool copy) { return doc_.String(s, n, copy); }
    bool Key(const char* s, SizeType n, bool copy) { return doc_.Key(s, n, copy); }
    bool StartObject() { return enter() && doc_.StartObject(); }
    bool EndObject(SizeType members) {
        --depth_;
        return doc_.EndObject(members);
    }
    bool StartArray() { return enter() && doc_.StartArray(); }
    bool EndArray(SizeType elements) {
        --depth_;
        return doc_.EndArray(elements);
    }

  private:
    // Returning false makes the parser stop with an error: the 64th nested "[" passes, the 65th
    // ends the parse.
    bool enter() { return ++depth_ <= JsonReader::kMaxDepth; }
    rapidjson::Document& doc_;
    unsigned depth_ = 0;
};

}  // namespace

JsonReader::JsonReader(std::string_view text) {
    // A raw NUL is never valid JSON, and the parser would take it for the end of the text.
    if (text.size() <= kMaxBytes && text.find('\0') == std::string_view::npos) {
        // Iterative: deep nesting uses heap, never the call stack.
        auto generate = [this, text](rapidjson::Document& doc) {
            // Bounded by its length, because a string_view need not end in a NUL. The encoded
            // stream around it skips a UTF-8 byte order mark.
            rapidjson::MemoryStream bytes(text.data(), text.size());
            rapidjson::EncodedInputStream<rapidjson::UTF8<>, rapidjson::MemoryStream> in(bytes);
            DepthLimitedHandler handler(doc);
            rapidjson::Reader reader;
            constexpr unsigned kFlags =
                rapidjson::kParseIterativeFlag | rapidjson::kParseNumbersAsStringsFlag;
            valid_ = !reader.Parse<kFlags>(in, handler).IsError();
            return valid_;
        };
        // Populate takes the built root only when generate returns true; after a failed parse the
        // document is still null.
        doc_.Populate(generate);
    }
    if (!valid_) doc_.SetObject();
}

const rapidjson::Value* JsonReader::member(const rapidjson::Value& obj, const char* name) {
    if (!obj.IsObject() || !name) return nullptr;
    // FindMember may only be called on an object, hence the test before it.
    auto it = obj.FindMember(name);
    return it == obj.MemberEnd() ? nullptr : &it->value;
}

int JsonReader::readInt(const rapidjson::Value& obj, const char* name, int def) {
    const rapidjson::Value* v = member(obj, name);
    return v && v->IsInt() ? v->GetInt() : def;
}

std::string JsonReader::readString(const rapidjson::Value& obj, const char* name,
                                   const std::string& def) {
    const rapidjson::Value* v = member(obj, name);
    return v && v->IsString() ? std::string(v->GetString(), v->GetStringLength()) : def;
}

bool JsonReader::readBool(const rapidjson::Value& obj, const char* name, bool def) {
    const rapidjson::Value* v = member(obj, name);
    return v && v->IsBool() ? v->GetBool() : def;
}

float JsonReader::readFloat(const rapidjson::Value& obj, const char* name, float def) {
    const rapidjson::Value* v = member(obj, name);
    // Beyond the float range the conversion is undefined.
    if (!v || !v->IsNumber() || std::fabs(v->GetDouble()) > std::numeric_limits<float>::max())
        return def;
    // Integers are accepted too, and precision may drop: 16777217 becomes 16777216.
    return static_cast<float>(v->GetDouble());
}

double JsonReader::readDouble(const rapidjson::Value& obj, const char* name, double def) {
    const rapidjson::Value* v = member(obj, name);
    return v && v->IsNumber() ? v->GetDouble() : def;
}
