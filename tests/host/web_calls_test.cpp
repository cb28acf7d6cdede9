// Every request the game sends, seen by the recording host: its command and path are a call
// of the catalogue the service's handlers are built on, and its body holds that call's members
// in the catalogue's order and kinds.
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "common/WebCalls.h"
#include "game/core/gameData.h"
#include "game/formats/JsonReader.h"
#include "game/online/LeaderboardScene.h"
#include "game/online/LoginDialog.h"
#include "game/online/SupportScene.h"
#include "host/HostTestSupport.h"

namespace {

// One request in the order the host records it. readRecord fills the struct by position, so the
// order of the fields must stay path, body, command.
struct Sent {
    std::string path, body, command;
};

// ExecuteRequest("path","body","command") as the recording host writes it: quotes and
// backslashes inside the texts escaped.
bool readRecord(const std::string& record, Sent& out) {
    const std::string head = "ExecuteRequest(";
    // Searching backwards from position 0 can only match at the start, so this tests for the
    // prefix. Other host calls are turned away here.
    if (record.rfind(head, 0) != 0) return false;
    std::vector<std::string> texts;
    std::size_t i = head.size();
    while (i < record.size() && record[i] == '"') {
        std::string text;
        for (++i; i < record.size() && record[i] != '"'; ++i) {
            // Drops the backslash and keeps the character after it, so \" becomes a quote that
            // does not end the text.
            if (record[i] == '\\' && i + 1 < record.size()) ++i;
            text += record[i];
        }
        texts.push_back(text);
        // For ExecuteRequest("p","b","c") the first text opens at 15 and closes at 17, so the next
        // one opens at 19. After the last text the index is 27, the length of the record, and the
        // loop ends.
        i += 2;  // the closing quote and the comma or parenthesis
    }
    if (texts.size() != 3) return false;
    out = {texts[0], texts[1], texts[2]};
    return true;
}

// Encrypted members travel as strings, so they are checked like text. Int accepts only whole
// numbers that fit an int, while Number also accepts fractions.
bool ofKind(const rapidjson::Value& v, webcalls::Kind kind) {
    switch (kind) {
        case webcalls::Kind::Text:
        case webcalls::Kind::Enc:
            return v.IsString();
        case webcalls::Kind::Int:
            return v.IsInt();
        case webcalls::Kind::Number:
            return v.IsNumber();
    }
    return false;
}

TEST_F(HostTest, EveryRequestTheGameSendsIsACallOfTheCatalogue) {
    // A fixed answer gives every encrypted member a string value.
    hosttest::answer("Encrypt", u"ENC");
    // One entry for each request the game can make. A call added to the catalogue needs an entry
    // here too, or the comparison of the two sets at the end fails.
    const std::vector<std::function<void()>> requests = {
        [] { LoginDialog::isValid("uid", "pw"); },
        [] { LoginDialog::recoverPwd("a@b.c"); },
        [] { LoginDialog::createAccount("n", "uid", "a@b.c", "pw", 1); },
        [] { LoginDialog::getProfile("7"); },
        [] { LoginDialog::updateProfile("7", "n", "a@b.c", "pw", "c", "k"); },
        [] { LeaderboardScene::getDevKey(gameData::gameName); },
        [] { LeaderboardScene::getMyRank(gameData::gameName, "d", "all", 0); },
        [] { LeaderboardScene::getTopScorer(gameData::gameName, 10, 0, "daily", "d", 1); },
        [] { LeaderboardScene::backupdata(gameData::gameName, "d", "n", "c", "k", 5, "{}"); },
        [] { LeaderboardScene::activateBackup(gameData::gameName, "d", "7"); },
        [] { LeaderboardScene::restoreScore(gameData::gameName, "7"); },
        [] { SupportScene::getMessages(gameData::gameName, 1, 0, 0, 10); },
        [] { SupportScene::createMessage(gameData::gameName, "7", 1, 0, "hello"); },
        [] { gameData::getData()->getReferralBonus(gameData::gameName, "key"); },
    };
    std::set<std::string> sentCommands;
    for (const auto& request : requests) {
        hosttest::takeCalls();
        request();
        std::vector<Sent> sent;
        // A request may also call the host for other things, such as encryption. Those records do
        // not parse as a request and are skipped, so exactly one must remain.
        for (const std::string& record : hosttest::takeCalls())
            if (Sent s; readRecord(record, s)) sent.push_back(s);
        ASSERT_EQ(sent.size(), 1u);
        const Sent& s = sent[0];
        SCOPED_TRACE(s.command);
        const webcalls::Call* call = webcalls::byPath(s.path);
        ASSERT_NE(call, nullptr) << s.path;
        // Path and command have to lead to the same catalogue entry, which is checked by address.
        EXPECT_EQ(call, webcalls::byCommand(s.command));
        // The reader owns the parsed document, so it must stay in scope while its members are
        // walked.
        const JsonReader body(s.body);
        ASSERT_TRUE(body.isObject()) << s.body;
        const auto& members = body.root().GetObject();
        // Stops the test on a different count, which keeps the index below within the catalogue's
        // members.
        ASSERT_EQ(members.MemberCount(), call->members.size()) << s.body;
        std::size_t i = 0;
        for (const auto& m : members) {
            EXPECT_STREQ(m.name.GetString(), call->members[i].name);
            EXPECT_TRUE(ofKind(m.value, call->members[i].kind)) << m.name.GetString();
            ++i;
        }
        sentCommands.insert(s.command);
    }
    // Every call but the logout, which the host sends itself.
    std::set<std::string> catalogue;
    // The logout is recognised by address, since the catalogue holds pointers to the named calls.
    for (const webcalls::Call* c : webcalls::kCatalogue)
        if (c != &webcalls::kLogout) catalogue.insert(c->command);
    EXPECT_EQ(sentCommands, catalogue);
}

}  // namespace
