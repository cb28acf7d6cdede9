// The project's RapidJSON stack (engine/RapidJson.h) behaves as the library's: it starts empty,
// grows through many doublings, moves and swaps, and shrinks to nothing.
#include <gtest/gtest.h>

#include <string>

#include "engine/RapidJson.h"

using Stack = rapidjson::internal::Stack<rapidjson::CrtAllocator>;

TEST(RapidJsonStack, GrowsFromNothingMovesSwapsAndShrinks) {
    Stack s(nullptr, 0);
    EXPECT_TRUE(s.Empty());
    EXPECT_EQ(s.GetCapacity(), 0u);
    EXPECT_EQ(s.Pop<int>(0), nullptr);  // popping nothing from nothing is allowed
    for (int i = 0; i < 10000; ++i) *s.Push<int>() = i;
    ASSERT_EQ(s.GetSize(), 10000 * sizeof(int));
    EXPECT_EQ(*s.Top<int>(), 9999);
    EXPECT_EQ(s.Bottom<int>()[1234], 1234);
    s.Pop<int>(9000);
    EXPECT_EQ(*s.Top<int>(), 999);

    Stack moved(std::move(s));
    EXPECT_TRUE(s.Empty());
    EXPECT_EQ(moved.End<int>() - moved.Bottom<int>(), 1000);
    Stack other(nullptr, 16);
    *other.Push<char>(3) = 'x';
    moved.Swap(other);
    EXPECT_EQ(moved.GetSize(), 3u);
    EXPECT_EQ(other.GetSize(), 1000 * sizeof(int));

    other.Clear();
    other.ShrinkToFit();
    EXPECT_EQ(other.GetCapacity(), 0u);
    *other.Push<double>() = 2.5;  // grows again from nothing
    EXPECT_EQ(*other.Top<double>(), 2.5);
}

// Deep and long documents push every stack the reader, the document and the writer keep.
TEST(RapidJsonStack, DeepAndLongDocumentsRoundTrip) {
    std::string deep(2000, '[');
    deep += std::string(2000, ']');
    std::string longText = "[\"" + std::string(100000, 'a') + "\"," + deep + "]";
    rapidjson::Document doc;
    doc.Parse<rapidjson::kParseIterativeFlag>(longText.c_str(), longText.size());
    ASSERT_FALSE(doc.HasParseError());
    rapidjson::StringBuffer out;
    rapidjson::Writer<rapidjson::StringBuffer> w(out);
    ASSERT_TRUE(doc.Accept(w));
    EXPECT_EQ(std::string(out.GetString(), out.GetSize()), longText);
}
