/*
 * Checks how a posted name reaches its observers, and how text objects turn into numbers.
 * Observers are registered under an owner's address and a name, and post() calls them before it
 * returns, so each test can compare its log or count straight away. The notification tests share
 * one center.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/Notification.h"

using namespace eng;

struct NotificationTest : ::testing::Test {
    NotificationCenter& nc = NotificationCenter::shared();
    // Only the addresses matter, as owner keys; the values are not read.
    int a = 0, b = 0, c = 0;  // observer owners
    // The center outlives each test, and the callbacks capture test locals by reference, so none
    // may stay registered.
    void TearDown() override {
        for (const void* o : {static_cast<const void*>(&a), static_cast<const void*>(&b),
                              static_cast<const void*>(&c)})
            nc.removeAllObservers(o);
    }
};

TEST_F(NotificationTest, ObserversRunInRegistrationOrderWithTheObject) {
    std::vector<std::string> log;
    // The cast is unchecked: it relies on the post below passing a String.
    nc.addObserver(&a, "n", [&](Ref* o) { log.push_back("a:" + static_cast<String*>(o)->str()); });
    nc.addObserver(&b, "n", [&](Ref*) { log.push_back("b"); });
    nc.addObserver(&a, "n",
                   [&](Ref*) { log.push_back("a-again"); });  // same owner and name: ignored
    nc.addObserver(&c, "other", [&](Ref*) { log.push_back("c"); });
    nc.post("n", makeString("7"));
    EXPECT_EQ(log, (std::vector<std::string>{"a:7", "b"}));
}

// The first post logs only "a", since b is removed before its turn and c joins too late. The
// second adds "c", the one observer left.
TEST_F(NotificationTest, AddingAndRemovingDuringAPostIsSafe) {
    std::vector<std::string> log;
    nc.addObserver(&a, "n", [&](Ref*) {
        log.push_back("a");
        nc.removeObserver(&a, "n");                                  // itself
        nc.removeAllObservers(&b);                                   // one not yet run
        nc.addObserver(&c, "n", [&](Ref*) { log.push_back("c"); });  // runs from the next post
    });
    nc.addObserver(&b, "n", [&](Ref*) { log.push_back("b"); });
    nc.post("n");
    EXPECT_EQ(log, std::vector<std::string>{"a"});
    nc.post("n");
    EXPECT_EQ(log, (std::vector<std::string>{"a", "c"}));
    EXPECT_EQ(nc.observerCount("n"), 1u);
}

TEST_F(NotificationTest, ScopeRemovesEveryObservationOfItsOwner) {
    int calls = 0;
    {
        // The scope's end removes both observations, so only the post inside the block counts.
        ObserverScope scope(&a);
        scope.observe("x", [&](Ref*) { ++calls; });
        scope.observe("y", [&](Ref*) { ++calls; });
        nc.post("x");
    }
    nc.post("x");
    nc.post("y");
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(nc.isObserving(&a, "y"));
}

// Parsing stops at the first character that does not fit, and text without a number gives 0. Too
// large a value is held at the int maximum, and "nan" becomes 0 rather than a NaN.
TEST(TextObject, NumbersFromText) {
    EXPECT_EQ(String("2500").intValue(), 2500);
    EXPECT_EQ(String("abc").intValue(), 0);
    EXPECT_EQ(String("").intValue(), 0);
    EXPECT_EQ(String("99999999999").intValue(), 2147483647);
    EXPECT_DOUBLE_EQ(String("12.5x").doubleValue(), 12.5);
    EXPECT_DOUBLE_EQ(String("nan").doubleValue(), 0);
}
