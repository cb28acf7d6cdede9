// The compact text JSONX writes: each value kind, escapes, UTF-8, float forms, member order.
#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "game/formats/JSONX.h"
#include "game/formats/JsonReader.h"

namespace {

// Checks the exact text that JSONX writes. Members are gathered by the add calls and come out of
// getJSON in that order, with no spaces. textMember and floatMember build an object of a single
// member for the tables of escapes and number forms. Later tests read the text back through strtod
// or JsonReader, to show that no value changes on the way.
std::string textMember(const std::string& value) {
    JSONX j;
    j.add("t", value);
    return j.getJSON();
}

// The one-letter name matters to the test of random floats, which cuts the number out by position.
std::string floatMember(float value) {
    JSONX j;
    j.addfloat("f", value);
    return j.getJSON();
}

TEST(JsonxTest, EmptyBuilderWritesAnEmptyObject) {
    EXPECT_EQ(JSONX().getJSON(), "{}");
}

TEST(JsonxTest, EachValueKindIsWrittenCompactly) {
    JSONX j;
    j.add("name", "Ann");
    j.addInt("count", 42);
    j.addInt("neg", -7);
    j.addInt("min", INT_MIN);
    j.addInt("max", INT_MAX);
    j.addfloat("ratio", 0.5f);
    j.addBool("yes", true);
    j.addBool("no", false);
    j.add("empty", "");
    EXPECT_EQ(j.getJSON(),
              "{\"name\":\"Ann\",\"count\":42,\"neg\":-7,\"min\":-2147483648,\"max\":2147483647,"
              "\"ratio\":0.5,\"yes\":true,\"no\":false,\"empty\":\"\"}");
}

// A repeated name adds a second member and does not replace the first. JsonReader would give the
// first of the two.
TEST(JsonxTest, MembersKeepTheirOrderAndDuplicateNamesAreKept) {
    JSONX j;
    j.add("z", "1");
    j.addInt("a", 2);
    j.add("z", "3");
    j.addBool("a", true);
    EXPECT_EQ(j.getJSON(), "{\"z\":\"1\",\"a\":2,\"z\":\"3\",\"a\":true}");
}

TEST(JsonxTest, TextIsEscapedAsJsonRequires) {
    struct Case {
        // Strings rather than char pointers, so that a case can hold a NUL and still be passed
        // whole.
        std::string in, out;
    };
    const Case cases[] = {
        {"say \"hi\"", "\"say \\\"hi\\\"\""}, {"a\\b", "\"a\\\\b\""},
        {"line\nnext", "\"line\\nnext\""},    {"\t\r\b\f", "\"\\t\\r\\b\\f\""},
        {"\x01\x1f", "\"\\u0001\\u001F\""},   {std::string("nul\0end", 7), "\"nul\\u0000end\""},
        {"a/b \x7f", "\"a/b \x7f\""},
    };
    for (const Case& c : cases) EXPECT_EQ(textMember(c.in), "{\"t\":" + c.out + "}") << c.out;
}

TEST(JsonxTest, NamesAreEscapedToo) {
    JSONX j;
    j.addInt("a\"b\n", 1);
    EXPECT_EQ(j.getJSON(), "{\"a\\\"b\\n\":1}");
}

// The writer does not check UTF-8: even the lone FF byte is copied and the text is still produced.
TEST(JsonxTest, BytesFromTheHighHalfPassThroughUnchanged) {
    // é, a card emoji (4 bytes) and a byte that is no UTF-8 at all.
    for (const std::string s :
         {"caf\xc3\xa9", "\xf0\x9f\x82\xa1 ace", "bad \xff byte", "\xe2\x82\xac"})
        EXPECT_EQ(textMember(s), "{\"t\":\"" + s + "\"}");
}

TEST(JsonxTest, FloatsAreWidenedAndWrittenInShortestRoundTripForm) {
    struct Case {
        float in;
        const char* out;
    };
    // The float is widened to a double first, and the digits are the shortest for that double:
    // 0.1f becomes 0.10000000149011612. 123456789 has already been rounded to 123456792 in the
    // float. Whole values keep a ".0", zero keeps its sign, and very large or small values take an
    // exponent: 1e20f is still written out, 1e30f is not.
    const Case cases[] = {
        {3.0f, "3.0"},
        {0.5f, "0.5"},
        {0.1f, "0.10000000149011612"},
        {-2.5f, "-2.5"},
        {-0.1f, "-0.10000000149011612"},
        {0.0f, "0.0"},
        {-0.0f, "-0.0"},
        {16777216.0f, "16777216.0"},
        {123456789.0f, "123456792.0"},
        {1e20f, "100000002004087730000.0"},
        {1e30f, "1.0000000150474662e30"},
        {FLT_MAX, "3.4028234663852886e38"},
        {1e-7f, "1.0000000116860974e-7"},
        {0.001f, "0.0010000000474974513"},
        {std::numeric_limits<float>::denorm_min(), "1.401298464324817e-45"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(floatMember(c.in), std::string("{\"f\":") + c.out + "}") << c.out;
}

// The credits are whole numbers in a double: every one a double holds exactly (up to 2^53) is
// written to the unit and reads back as itself, where a float would have rounded it.
TEST(JsonxTest, WholeCreditsAreWrittenToTheUnitAndReadBackExactly) {
    struct Case {
        double in;
        const char* out;
    };
    // 16777217 is 2^24 + 1, the first whole number a float cannot hold: it would come out as
    // 16777216. The last case is 2^53 itself.
    const Case cases[] = {
        {0, "0.0"},
        {1, "1.0"},
        {16777217, "16777217.0"},
        {123456789, "123456789.0"},
        {9007199254740991, "9007199254740991.0"},
        {9007199254740992, "9007199254740992.0"},
    };
    for (const Case& c : cases) {
        JSONX j;
        j.addfloat("scr", c.in);
        const std::string json = j.getJSON();
        EXPECT_EQ(json, std::string("{\"scr\":") + c.out + "}") << c.out;
        // The default -1 is not among the cases, so a member that could not be read would fail
        // here.
        EXPECT_EQ(JsonReader(json).readDouble("scr", -1), c.in) << c.out;
    }
}

// JSON has no form for them; a member without a value would break the whole text.
TEST(JsonxTest, NanAndInfinityAreWrittenAsNull) {
    JSONX j;
    j.addfloat("nan", std::numeric_limits<float>::quiet_NaN());
    j.addfloat("inf", -std::numeric_limits<float>::infinity());
    // A member after the two nulls shows that the commas and the rest of the object stay intact.
    j.addInt("after", 1);
    EXPECT_EQ(j.getJSON(), "{\"nan\":null,\"inf\":null,\"after\":1}");
}

// Any float: the text reads back as the widened double, and one digit fewer would not.
TEST(JsonxTest, EveryFloatFormReadsBackAndIsShortest) {
    // The fixed seed gives the same floats on each run, so a failure can be repeated.
    std::mt19937 bits(20240601);
    int checked = 0;
    while (checked < 20000) {
        // Random bits, not random values, spread the floats over all exponents, tiny and huge ones
        // included.
        uint32_t raw = bits();
        float f;
        std::memcpy(&f, &raw, sizeof f);
        // NaN and infinity are written as null, and zero has no significant digit to take away.
        // Skipped values do not count towards the 20000.
        if (!std::isfinite(f) || f == 0) continue;
        ++checked;
        const std::string json = floatMember(f);
        // Cuts off the five characters {"f": in front and the brace at the end: {"f":0.5} has 9
        // characters, which leaves 3, "0.5".
        const std::string number = json.substr(5, json.size() - 6);
        const double d = static_cast<double>(f);
        ASSERT_EQ(std::strtod(number.c_str(), nullptr), d) << number;
        std::string digits;
        for (char c : number.substr(0, number.find('e')))
            if (c >= '0' && c <= '9') digits += c;
        // Zeros at either end only place the decimal point, so they are not counted: 16777216.0
        // has eight significant digits, and 0.5 has one.
        digits.erase(0, digits.find_first_not_of('0'));
        digits.erase(digits.find_last_not_of('0') + 1);
        if (digits.size() > 1) {
            char shorter[64];
            // The %e form writes one digit before the point, so a precision of size - 2 gives size
            // - 1 digits in all. For 2.5 that is precision 0 and "2e+00", which reads back as 2
            // and proves that both digits were needed.
            std::snprintf(shorter, sizeof shorter, "%.*e", static_cast<int>(digits.size()) - 2, d);
            EXPECT_NE(std::strtod(shorter, nullptr), d) << number << " could be " << shorter;
        }
    }
}

TEST(JsonxTest, WrittenTextReadsBackWithTheSameValues) {
    JSONX j;
    j.add("msg", "quote \" slash \\ line\n \xf0\x9f\x82\xa1");
    j.addInt("n", -12345);
    j.addfloat("f", 0.1f);
    j.addBool("b", true);
    const JsonReader r(j.getJSON());
    ASSERT_TRUE(r.valid());
    EXPECT_EQ(r.readString("msg"), "quote \" slash \\ line\n \xf0\x9f\x82\xa1");
    EXPECT_EQ(r.readInt("n", 0), -12345);
    // Read as a double, the member is the widened float and not 0.1; read as a float, it is 0.1f
    // again.
    EXPECT_EQ(r.readDouble("f", 0), static_cast<double>(0.1f));
    EXPECT_EQ(r.readFloat("f", 0), 0.1f);
    EXPECT_TRUE(r.readBool("b", false));
}

}  // namespace
