// The reader of outside JSON: typed reads with defaults, and hostile text that must neither
// crash nor recurse (deep nesting, truncation, huge input).
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "game/formats/JsonReader.h"

namespace {

// Checks that JsonReader turns any text into something that can be read without failing. The
// constructor parses the whole text, and typed reads then look up a member of the root and give
// the caller's default when it is absent, of another type or out of range. Broken, too deep or too
// large text becomes an object without members, so valid() is what tells it from a real empty
// object. The sample holds one member of each kind, plus numbers too big for an int ("big") or a
// float ("huge").
const char* const kSample =
    R"({"s":"text","i":-17,"big":2147483648,"whole":3.0,"f":0.25,"huge":1e300,"b":true,)"
    R"("n":null,"arr":[1,2],"obj":{"inner":5},"nul":"a\u0000b","dup":1,"dup":2})";

TEST(JsonReaderTest, ReadsEachKindWhenTheTypeMatches) {
    const JsonReader r(kSample);
    ASSERT_TRUE(r.valid());
    ASSERT_TRUE(r.isObject());
    EXPECT_EQ(r.readString("s"), "text");
    EXPECT_EQ(r.readInt("i", 0), -17);
    EXPECT_FLOAT_EQ(r.readFloat("f", 0), 0.25f);
    // A whole number is accepted where a float is asked for. The reverse is refused: "f" and
    // "whole" give the default to readInt.
    EXPECT_FLOAT_EQ(r.readFloat("i", 0), -17.0f);
    EXPECT_TRUE(r.readBool("b", false));
    // The length is given because a plain literal would end at the NUL and compare as "a".
    EXPECT_EQ(r.readString("nul"), std::string("a\0b", 3));
    EXPECT_EQ(r.readInt("dup", 0), 1) << "the first of two members with one name";
    const rapidjson::Value* obj = JsonReader::member(r.root(), "obj");
    ASSERT_NE(obj, nullptr);
    EXPECT_EQ(JsonReader::readInt(*obj, "inner", 0), 5);
}

// Every number is read correctly rounded, however it is spelled: a fraction of zeros or an
// exponent must not cost a whole number its last unit.
TEST(JsonReaderTest, NumbersAreReadExactly) {
    // 90071992547409910e-1 shows why rounding in two steps is not enough: the digits alone round
    // to 90071992547409904, and a tenth of that rounds to 9007199254740990, one too low.
    const struct {
        const char* text;
        double value;
    } cases[] = {
        {"9007199254740991.0", 9007199254740991.0},
        {"9007199254740991", 9007199254740991.0},
        {"90071992547409910e-1", 9007199254740991.0},
        {"123456789.000", 123456789.0},
        {"0.1", 0.1},
        {"18446744073709551615", 18446744073709551615.0},
        {"2.2250738585072014e-308", 2.2250738585072014e-308},
    };
    for (const auto& c : cases) {
        const JsonReader r(std::string("{\"n\":") + c.text + "}");
        ASSERT_TRUE(r.valid()) << c.text;
        // The comparison is exact, and the default 7 is none of the values, so a failed read
        // cannot pass.
        EXPECT_EQ(r.readDouble("n", 7), c.value) << c.text;
    }
    EXPECT_FALSE(JsonReader(R"({"n":1e999})").valid()) << "too large for a double";
}

TEST(JsonReaderTest, MissingMembersAndWrongTypesGiveTheDefault) {
    const JsonReader r(kSample);
    // "big" is 2147483648, one above INT_MAX, and "whole" is 3.0: its value would fit, but its
    // spelling makes it a double.
    for (const char* name : {"missing", "s", "b", "n", "arr", "obj", "big", "whole", "f"})
        EXPECT_EQ(r.readInt(name, 99), 99) << name;
    for (const char* name : {"missing", "i", "b", "n", "arr", "obj"})
        EXPECT_EQ(r.readString(name, "def"), "def") << name;
    for (const char* name : {"missing", "s", "i", "n", "arr"})
        EXPECT_FALSE(r.readBool(name, false)) << name;
    // "huge" is a valid double but beyond a float, so it gives the default and not infinity.
    for (const char* name : {"missing", "s", "b", "n", "obj", "huge"})
        EXPECT_EQ(r.readFloat(name, 7.5f), 7.5f) << name;
    EXPECT_EQ(JsonReader::readInt(*JsonReader::member(r.root(), "arr"), "x", 4), 4)
        << "an array has no members";
    // A null name finds nothing instead of being compared.
    EXPECT_EQ(JsonReader::member(r.root(), nullptr), nullptr);
}

TEST(JsonReaderTest, IntegersAtTheEdgesOfTheRange) {
    const JsonReader r(R"({"min":-2147483648,"max":2147483647,"below":-2147483649})");
    EXPECT_EQ(r.readInt("min", 0), INT_MIN);
    EXPECT_EQ(r.readInt("max", 0), INT_MAX);
    // One below INT_MIN gives the default 3; wrapping round would have given 2147483647.
    EXPECT_EQ(r.readInt("below", 3), 3);
}

// These texts are good JSON, so valid() holds and the root keeps its kind. The reads must check
// for an object before they look for a member.
TEST(JsonReaderTest, RootsThatAreNoObjectReadAsDefaults) {
    for (const char* text : {"[1,2]", "3", "\"text\"", "null", "true"}) {
        const JsonReader r(text);
        EXPECT_TRUE(r.valid()) << text;
        EXPECT_FALSE(r.isObject()) << text;
        EXPECT_EQ(r.readInt("a", 8), 8) << text;
        EXPECT_EQ(r.readString("a", "d"), "d") << text;
    }
}

TEST(JsonReaderTest, BrokenTextReadsAsAnObjectWithoutMembers) {
    for (const std::string text :
         {"", " ", "{", "{\"a\":1", "{\"a\":\"unterminated", "{\"a\":}", "{\"a\" 1}",
          "{\"a\":1} trailing", "{\"a\":1}{\"b\":2}", "{'a':1}", "{\"a\":NaN}", "{\"a\":1e400}",
          "{\"a\":\"\\u12\"}", "{\"a\":01}"}) {
        const JsonReader r(text);
        EXPECT_FALSE(r.valid()) << text;
        EXPECT_TRUE(r.isObject()) << text;
        // MemberCount may only be called on an object, so this relies on the empty object that
        // replaces a failed parse.
        EXPECT_EQ(r.root().MemberCount(), 0u) << text;
        EXPECT_EQ(r.readInt("a", -1), -1) << text;
    }
    // The explicit length of 9 keeps the NUL and the brace after it: seven characters of good
    // JSON, then two more.
    const std::string nul("{\"a\":1}\0{", 9);
    EXPECT_FALSE(JsonReader(nul).valid()) << "a raw NUL is not the end of the text";
}

// Repeats the opening and closing text around inner: depth 3 with "[", "]" and "1" gives [[[1]]].
std::string nested(int depth, const char* open, const char* close, const char* inner) {
    std::string s;
    for (int i = 0; i < depth; ++i) s += open;
    s += inner;
    for (int i = 0; i < depth; ++i) s += close;
    return s;
}

TEST(JsonReaderTest, NestingIsLimitedWithoutUsingTheCallStack) {
    EXPECT_TRUE(JsonReader(nested(JsonReader::kMaxDepth, "[", "]", "1")).valid());
    EXPECT_FALSE(JsonReader(nested(JsonReader::kMaxDepth + 1, "[", "]", "1")).valid());
    // The inner {} is a level of its own, so kMaxDepth - 1 wrappers reach the limit exactly and
    // kMaxDepth wrappers pass it.
    EXPECT_TRUE(JsonReader(nested(JsonReader::kMaxDepth - 1, "{\"a\":", "}", "{}")).valid());
    EXPECT_FALSE(JsonReader(nested(JsonReader::kMaxDepth, "{\"a\":", "}", "{}")).valid());

    // Far deeper than any stack would survive if parsing recursed.
    const JsonReader open(std::string(100000, '['));
    EXPECT_FALSE(open.valid());
    EXPECT_TRUE(open.isObject());
    EXPECT_FALSE(JsonReader(nested(100000, "[", "]", "")).valid());
    EXPECT_FALSE(JsonReader("{\"a\":" + nested(100000, "{\"b\":", "}", "1") + "}").valid());
    // Each round opens an array and an object, so 50000 rounds make 100000 mixed levels.
    EXPECT_FALSE(JsonReader(nested(50000, "[{\"x\":", "}]", "0")).valid());
}

TEST(JsonReaderTest, InputAboveTheSizeLimitIsNotParsed) {
    // The empty frame is 8 bytes, and taking them off the value's length makes the whole text
    // exactly kMaxBytes, the largest size still parsed.
    const std::string frame = "{\"a\":\"\"}";
    std::string atLimit =
        "{\"a\":\"" + std::string(JsonReader::kMaxBytes - frame.size(), 'x') + "\"}";
    ASSERT_EQ(atLimit.size(), JsonReader::kMaxBytes);
    const JsonReader fits(atLimit);
    EXPECT_TRUE(fits.valid());
    EXPECT_EQ(fits.readString("a").size(), JsonReader::kMaxBytes - frame.size());

    std::string over = "{\"a\":\"" + std::string(JsonReader::kMaxBytes, 'x') + "\"}";
    const JsonReader big(over);
    EXPECT_FALSE(big.valid());
    EXPECT_EQ(big.readString("a", "none"), "none");

    // Eight megabytes of small members.
    std::string many = "[";
    while (many.size() < 8 * JsonReader::kMaxBytes) many += "{\"k\":1},";
    // The final 0 follows the last comma, so the array is well formed and its size is the reason
    // it is refused.
    many += "0]";
    EXPECT_FALSE(JsonReader(many).valid());
}

}  // namespace
