// Reads JSON that comes from outside the game (stored records, service replies) without ever
// crashing: the parse is iterative and bounded in size and depth, and every read checks the
// member's type first. Text that fails any check reads as an object without members.
#pragma once

#include "common/RapidJson.h"

#include <cstddef>
#include <string>
#include <string_view>

class JsonReader {
  public:
    static constexpr std::size_t kMaxBytes = 1 << 20;
    // Nesting of arrays and objects; the root object is depth 1.
    static constexpr unsigned kMaxDepth = 64;

    explicit JsonReader(std::string_view text);
    JsonReader(const JsonReader&) = delete;
    JsonReader& operator=(const JsonReader&) = delete;

    // The text was JSON within the limits (of any kind, not only an object).
    bool valid() const { return valid_; }
    bool isObject() const { return doc_.IsObject(); }
    const rapidjson::Value& root() const { return doc_; }

    // Members of the root, or def when the root is no object, the member is missing or has
    // another type. With a name given twice the first wins.
    int readInt(const char* name, int def) const { return readInt(root(), name, def); }
    std::string readString(const char* name, const std::string& def = {}) const {
        return readString(root(), name, def);
    }
    bool readBool(const char* name, bool def) const { return readBool(root(), name, def); }
    float readFloat(const char* name, float def) const { return readFloat(root(), name, def); }
    double readDouble(const char* name, double def) const { return readDouble(root(), name, def); }

    // The same on any value (an element of a reply's list, say).
    // The member itself, or nullptr when obj is no object or has no such member.
    static const rapidjson::Value* member(const rapidjson::Value& obj, const char* name);
    // Only numbers that are 32-bit integers; 3.0 or 1e10 give def.
    static int readInt(const rapidjson::Value& obj, const char* name, int def);
    // Strings only, embedded NUL bytes kept.
    static std::string readString(const rapidjson::Value& obj, const char* name,
                                  const std::string& def = {});
    static bool readBool(const rapidjson::Value& obj, const char* name, bool def);
    // Any number, narrowed to float.
    static float readFloat(const rapidjson::Value& obj, const char* name, float def);
    static double readDouble(const rapidjson::Value& obj, const char* name, double def);

  private:
    rapidjson::Document doc_;
    bool valid_ = false;
};
