// Every screen as the player sees it. Each row of kStates is a screen (a --start name) in a
// state a player meets, reached through the real game, its desktop host and the real service.
// On the layer the player touches (the open dialog, or the screen), every visible button, edit
// box, text and list row must be drawn where it stands (the automation's "drawn": nothing
// opaque drawn over its centre, no clip cutting it off, on the screen). Over every layer drawn,
// no two texts may put ink on the same pixels and no picture may cover part of a text. Every
// text the player sees must read: one of the game's own texts (kOwnTexts) at least 3:1 against
// what is behind its ink, any other at least 27 units high and 4.5:1 (3:1 from 36 units). A new
// --start screen is covered by adding a row.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <functional>
#include <iostream>
#include <regex>
#include <set>
#include <sstream>

#include "E2eSupport.h"
#include "ServiceClient.h"
#include "desktop/Starts.h"
#include "engine/Log.h"

namespace {

class Stage {
  public:
    Stage(e2e::Service& service, e2e::ServiceClient& client, e2e::Game& game)
        : service(service), client(client), game(game) {}
    e2e::Service& service;
    e2e::ServiceClient& client;
    e2e::Game& game;

    void step(double seconds) { game.cmd(eng::format("step %.2f", seconds)); }
    // A call of the host into the game, as the host makes it.
    void host(const std::string& call) {
        std::string answer = game.cmd("host " + call);
        EXPECT_TRUE(e2e::Game::ok(answer)) << call << ": " << answer;
    }
    bool tap(const std::string& selector) {
        bool ok = game.tap(selector);
        EXPECT_TRUE(ok) << "nothing to tap: " << selector;
        return ok;
    }
    bool waitFor(const std::string& selector) {
        bool ok = game.waitFor(selector);
        EXPECT_TRUE(ok) << "never shown: " << selector;
        return ok;
    }
    // Frames in real time until the host's web requests have their replies, as a player waits.
    void settle() {
        const std::string answer = game.cmd("wait 20");
        EXPECT_NE(answer.find("\"timedOut\":false"), std::string::npos) << answer;
    }
    void waitGone(const std::string& selector) {
        EXPECT_TRUE(game.until([&] { return game.count(selector) == 0; }))
            << "still there: " << selector;
    }
    // A finger that moves from one design point (origin top left) to another.
    void drag(int x1, int y1, int x2, int y2) {
        std::string answer = game.cmd(eng::format("drag %d %d %d %d", x1, y1, x2, y2));
        EXPECT_TRUE(e2e::Game::ok(answer)) << answer;
    }
    // A forum that holds messages from another player.
    void forumMessages(int count) {
        ASSERT_TRUE(client.postForumMessages("bob", "Bob", "Hold any pair, tip ", count));
    }
    // Scores from other devices, for the leaderboard's lists.
    void scores(int count) {
        for (int i = 0; i < count; ++i)
            ASSERT_TRUE(client.postScore(client.devkey(), eng::format("Player %d", i), 900 + i));
    }
};

// Fly-in effects last five seconds: a screen is looked at once they are over.
constexpr double kSettle = 6;

// A full house, sixes over aces, dealt on the next deal: it pays on every machine.
constexpr const char* kFullHouse = "random 4 17 30 12 25";
const char* const kFullHouseCards[] = {"c16.png", "c26.png", "c36.png", "c114.png", "c214.png"};

// The next deal is the full house, held whole: the hand ends at once and pays.
void winAHand(Stage& s) {
    s.game.cmd(kFullHouse);
    s.tap("image=deal.png");
    s.step(2);
    for (const char* card : kFullHouseCards) s.tap(std::string("image=") + card);
    s.tap("image=deal.png");
    s.step(2);
}

// The options screen's machine, scrolled to with its list's ">" first, played to a win.
void machineWon(Stage& s, int arrows, const char* picture) {
    s.step(kSettle);
    for (int i = 0; i < arrows; ++i) s.tap("text=>");
    s.tap(std::string("image=") + picture);
    s.tap("image=playnew.png");
    s.step(kSettle);
    winAHand(s);
}

// A deal of several hands: a pair of sixes held in each, drawn.
void handsDrawn(Stage& s) {
    s.step(kSettle);
    s.game.cmd("random 4 17 5 33 13");
    s.tap("image=deal.png");
    s.step(2);
    s.tap("image=c16.png");
    s.tap("image=c26.png");
    s.tap("image=deal.png");
    s.step(3);
}

struct State {
    const char* name;
    const char* start;
    void (*reach)(Stage&);
};

// clang-format off
const State kStates[] = {
    {"launch", "launch", [](Stage& s) { s.step(0.5); }},
    {"loading", "loading", [](Stage& s) { s.step(0.5); }},
    {"menu", "menu", [](Stage& s) { s.step(kSettle); }},
    {"menu settings", "menu", [](Stage& s) { s.step(kSettle); s.tap("image=setting.png"); s.step(1); }},
    {"menu help", "menu", [](Stage& s) { s.step(kSettle); s.tap("image=help3.png"); s.step(1); }},
    {"menu achievements", "menu", [](Stage& s) { s.step(kSettle); s.tap("image=achivmentnew.png"); s.step(1); }},
    {"options", "options", [](Stage& s) { s.step(kSettle); }},
    {"options purchase message", "options", [](Stage& s) { s.step(kSettle); s.host("ApiInAppResponse 2500"); s.step(0.3); }},
    {"options video reward", "options", [](Stage& s) { s.step(kSettle); s.host("ApiInAppAdResponse 20"); s.step(0.3); }},
    {"options later machines", "options", [](Stage& s) { s.step(kSettle); s.drag(560, 170, 120, 170); s.drag(560, 170, 120, 170); s.step(1); }},
    {"table double double bonus", "options", [](Stage& s) {
         s.step(kSettle);
         s.tap("text=>");
         s.tap("text=>");
         s.tap("image=txtdoublebonus.png");
         s.tap("image=playnew.png");
         s.step(kSettle);
         s.tap("image=deal.png");
         s.step(2);
         s.tap("image=deal.png");
         s.step(2);
     }},
    {"options buy side games", "options", [](Stage& s) { s.step(kSettle); s.tap("image=buysidegame.png"); s.step(1); }},
    {"crossads", "crossads", [](Stage& s) { s.step(1); }},
    {"games", "games", [](Stage& s) { s.step(kSettle); }},
    {"exit", "exit", [](Stage& s) { s.step(kSettle); }},
    {"table", "table", [](Stage& s) { s.step(kSettle); s.settle(); }},
    {"table after a deal", "table", [](Stage& s) { s.step(kSettle); s.tap("image=deal.png"); s.step(2); }},
    {"table settings", "table", [](Stage& s) { s.step(kSettle); s.tap("image=setting4.png"); s.step(1); }},
    {"table help", "table", [](Stage& s) { s.step(kSettle); s.tap("image=help4.png"); s.step(1); }},
    {"table message bubble", "table", [](Stage& s) { s.step(kSettle); s.tap("image=cashout.png"); s.step(0.3); }},
    {"table-landscape", "table-landscape", [](Stage& s) { s.step(kSettle); }},
    {"table-fast during a deal", "table-fast", [](Stage& s) { s.step(kSettle); s.tap("image=deal.png"); s.step(0.2); }},
    {"table-instant after a deal", "table-instant", [](Stage& s) { s.step(kSettle); s.tap("image=deal.png"); s.step(0.2); }},
    {"table-hands", "table-hands", [](Stage& s) { s.step(kSettle); }},
    {"table-hands after a deal", "table-hands", [](Stage& s) { s.step(kSettle); s.tap("image=deal.png"); s.step(2); }},
    {"table-hands5 after a deal", "table-hands5", [](Stage& s) { s.step(kSettle); s.tap("image=deal.png"); s.step(2); }},
    {"table-hands after the draw", "table-hands", handsDrawn},
    {"table-hands5 after the draw", "table-hands5", handsDrawn},
    {"table classic after a win", "options", [](Stage& s) { machineWon(s, 0, "txtclassic.png"); }},
    {"table jacks or better after a win", "options", [](Stage& s) { machineWon(s, 0, "txtjacks.png"); }},
    {"table bonus poker after a win", "options", [](Stage& s) { machineWon(s, 1, "txtbonus.png"); }},
    {"table double double bonus after a win", "options", [](Stage& s) { machineWon(s, 2, "txtdoublebonus.png"); }},
    {"table deuces wild after a win", "options", [](Stage& s) { machineWon(s, 3, "txtdeuces.png"); }},
    {"table joker poker after a win", "options", [](Stage& s) { machineWon(s, 4, "txtjoker.png"); }},
    // The band opens the statistics where it stands.
    {"statistics after hands", "table", [](Stage& s) { s.step(kSettle); winAHand(s); s.tap("image=deal.png"); s.step(2); s.tap("image=deal.png"); s.step(2); s.tap("name=coachPaytable"); s.waitFor("type=StatisticsDialog"); s.step(1); }},
    {"menu help keys page", "menu", [](Stage& s) { s.step(kSettle); s.tap("image=help3.png"); s.step(1); s.tap("text=KEYS"); s.step(0.5); }},
    // A pair of sixes held in every hand: each hand's name and the status show.
    {"table-hands3 after a hand", "table-hands3", [](Stage& s) { s.step(kSettle); s.game.cmd("random 4 17 5 33 13"); s.tap("image=deal.png"); s.step(2); s.tap("image=c16.png"); s.tap("image=c26.png"); s.tap("image=deal.png"); s.step(2); }},
    {"statistics", "statistics", [](Stage& s) { s.step(1); }},
    {"history", "history", [](Stage& s) { s.step(1); }},
    {"double-up", "double-up", [](Stage& s) { s.step(1); }},
    {"double-up after a pick", "double-up", [](Stage& s) { s.step(1); s.tap("name=doubleUpCard2"); s.step(0.5); }},
    // The dealer's deuce against an ace.
    {"double-up won", "double-up", [](Stage& s) { s.game.cmd("random 0 11"); s.step(1); s.tap("name=doubleUpCard1"); s.step(0.5); }},
    {"options table settings changed", "options", [](Stage& s) { s.step(kSettle); s.tap("text=1"); s.tap("text=NORMAL"); s.step(0.3); }},
    {"double-up lost", "double-up", [](Stage& s) {
         s.step(1);
         s.tap("name=doubleUpCard1");
         s.step(0.3);
         if (s.game.count("text=LOST") == 0) {  // the round dealt at the start did not lose
             s.game.cmd("random 12 0 0 0 0");   // the ace of clubs over four low clubs
             s.tap("name=doubleUpAgain");
             s.tap("name=doubleUpCard1");
         }
         s.step(0.5);
     }},
    {"statistics after a hand", "table", [](Stage& s) { s.step(kSettle); s.tap("image=deal.png"); s.step(2); s.tap("image=deal.png"); s.step(2); s.tap("text=Return with perfect play 252.42%"); s.step(1); }},
    {"menu statistics", "menu", [](Stage& s) { s.step(kSettle); s.tap("image=statistics3.png"); s.step(1); }},
    {"table help machine page", "options", [](Stage& s) {
         s.step(kSettle);
         s.drag(560, 170, 120, 170);
         s.drag(560, 170, 120, 170);
         s.step(1);
         s.tap("image=txtjoker.png");
         s.tap("image=playnew.png");
         s.step(kSettle);
         s.tap("image=help4.png");
         s.step(1);
         s.tap("text=JOKER POKER");
         s.step(0.3);
     }},
    {"table help keys", "table", [](Stage& s) { s.step(kSettle); s.tap("image=help4.png"); s.step(1); s.tap("text=KEYS"); s.step(0.3); }},
    // The chart comes from the content pack: it shows as the page does.
    {"table help strategy", "table", [](Stage& s) {
         s.step(kSettle);
         s.tap("image=help4.png");
         s.step(1);
         s.tap("text=KEYS");
         s.step(0.3);
         s.tap("text=STRATEGY");
         EXPECT_EQ(s.game.count("name=strategyChart"), 1);
         EXPECT_EQ(s.game.count("text=No chart in this content pack"), 0);
         s.step(0.3);
     }},
    // Practice turned on in the statistics; one six kept of a pair of sixes.
    {"table practice question", "table", [](Stage& s) {
         s.step(kSettle);
         s.tap("name=coachPaytable");
         s.step(1);
         s.tap("image=switchoff.png#2");
         s.tap("image=closebutton.png");
         s.step(1);
         s.game.cmd("random 4 17 5 33 13");
         s.tap("image=deal.png");
         s.step(2);
         s.tap("image=c16.png");
         s.tap("image=deal.png");
         s.waitFor("type=PracticeDialog");
         // The chart's rule for the best hold, there as the question opens.
         EXPECT_NE(s.game.cmd("dump type=PracticeDialog").find("\"text\":\"Rule "), std::string::npos);
         s.step(1);
     }},
    {"login", "login", [](Stage& s) { s.step(1); }},
    {"login signup", "login", [](Stage& s) { s.step(1); s.tap("type=Label,text=Signup"); s.step(1); }},
    {"login forgot password", "login", [](Stage& s) { s.step(1); s.tap("type=Label,text=Forgot Password"); s.step(1); }},
    {"leaderboard", "leaderboard", [](Stage& s) { s.step(1); s.settle(); }},
    {"leaderboard today with rows", "leaderboard", [](Stage& s) {
         s.scores(4);
         s.tap("type=Label,text=Today");
         s.settle();
         s.waitGone("type=Label,text=Loading info...");
         s.waitFor("type=TableViewCell");
         s.step(0.5);
     }},
    {"leaderboard login dialog", "leaderboard", [](Stage& s) { s.step(1); s.tap("type=Label,text=Login"); s.step(1); }},
    {"support feedback", "support", [](Stage& s) { s.step(1); }},
    {"support send asks to log in", "support", [](Stage& s) { s.step(1); s.tap("type=Label,text=Send"); s.step(1); }},
    {"support forum with messages", "support", [](Stage& s) {
         s.forumMessages(4);
         s.tap("type=Label,text=Forum");
         s.settle();
         s.waitFor("type=Label,text=Hold any pair, tip 3,hidden=1");
         s.step(0.5);
     }},
    {"wheel", "wheel", [](Stage& s) { s.step(2); }},
    {"wheel after a spin", "wheel", [](Stage& s) { s.step(2); s.tap("image=new-spin-nor.png"); s.step(8); }},
    {"bigbet", "bigbet", [](Stage& s) { s.step(2); }},
    {"bigbet after a deal", "bigbet", [](Stage& s) { s.step(2); s.tap("image=deal.png"); s.step(3); }},
    {"demo", "demo", [](Stage& s) { s.step(0.5); }},
};
// clang-format on

// States that still fail on this branch, each with why; the screens' own fixes empty it. A state
// listed here that passes fails the test until its row is taken out.
const std::map<std::string, const char*> kKnownFaults = {};

void PrintTo(const State& s, std::ostream* out) {
    *out << s.name;
}

const char* text(const rapidjson::Value& n, const char* key) {
    return n.HasMember(key) && n[key].IsString() ? n[key].GetString() : "";
}

// A node as the failure names it: type, text or picture, box.
std::string describe(const rapidjson::Value& n) {
    std::ostringstream out;
    out << text(n, "type");
    if (*text(n, "text")) out << " \"" << text(n, "text") << "\"";
    if (*text(n, "picture")) out << " " << text(n, "picture");
    out << " at (" << n["x"].GetDouble() << ", " << n["y"].GetDouble() << ") " << n["w"].GetDouble()
        << "x" << n["h"].GetDouble();
    return out.str();
}

bool isControl(const rapidjson::Value& n) {
    static const std::set<std::string> kControls = {
        "MenuItemImage", "MenuItemLabel", "EditBox", "TableViewCell", "Label", "BMFontLabel"};
    std::string type = text(n, "type");
    if (!kControls.count(type)) return false;
    if (type == "Label" || type == "BMFontLabel") return *text(n, "text") != '\0';
    return true;
}

void walk(const rapidjson::Value& n, bool inList, std::vector<std::string>& problems) {
    if (!n.IsObject() || !n["visible"].GetBool()) return;
    std::string hidden = text(n, "hidden");
    bool row = std::string(text(n, "type")) == "TableViewCell";
    // Under the open dialog, faded out, or a row scrolled out of its list: not the player's to see.
    // A floating message's backing covers what lies beneath it for the message's few seconds.
    bool underMessage = hidden == "covered" && n.HasMember("by") &&
                        std::string(text(n["by"], "name")) == "messageBacking";
    bool excused = hidden == "under dialog" || hidden == "transparent" || underMessage ||
                   ((row || inList) && hidden == "clipped");
    if (isControl(n) && n.HasMember("drawn") && !n["drawn"].GetBool() && !excused) {
        std::string p = describe(n) + " is not drawn: " + hidden;
        if (n.HasMember("by")) p += " by " + describe(n["by"]);
        problems.push_back(p);
    }
    if (n.HasMember("children"))
        for (const auto& c : n["children"].GetArray()) walk(c, inList || row, problems);
}

// The game's own texts, each with the screen whose design fixes its wording, size and colour:
// they must stand at least 3:1 against what is behind them. A number alone is a counter's.
// "%d", "%s" and "%.0f" stand for what the game fills in.
struct OwnText {
    const char* text;
    const char* screen;
};
const OwnText kOwnTexts[] = {
    // The table and its hands.
    {"%d", "the counters"},
    {"High Card", "the table"},
    {"PAIR", "the table"},
    {"Two PAIR", "the table"},
    {"3 of A Kind", "the table"},
    {"Straight", "the table"},
    {"Flush", "the table"},
    {"Full House", "the table"},
    {"4 of A Kind", "the table"},
    {"Straight Flush", "the table"},
    {"Royal Flush", "the table"},
    {"Side game Win +%d", "the table"},
    {"You Win", "the table"},
    {"Side Game Win", "the table"},
    {"Try Again", "the table"},
    {"This feature is coming soon...", "the table"},
    {"MY RANK", "the table"},
    {"[SUBMIT SCORE]", "the table"},
    {"GAMES", "the table"},
    {"WIN PAID", "the table"},
    {"BET", "the table"},
    {"CREDITS", "the table"},
    // The menu, the options and their lists.
    {"[ %d / %d ]", "the menu"},
    {"[ %d ]", "the options"},
    {"[%d]", "the options"},
    {"+20 Side Games - watch video", "the options"},
    {"Side Games", "the options"},
    {"Daily bonus: %d side games", "the options"},
    {"+ 25 in %d:%d:%d", "the options"},
    {"+20 Side Games - watch small video", "the options"},
    {"Purchased side game successfully", "the options"},
    {"Classic", "the lists"},
    {"SIDE GAMES", "the lists"},
    {"Super Six", "the lists"},
    {"Double", "the lists"},
    {"Sound", "the settings"},
    {"Sound Volume", "the settings"},
    {"You have got Referral Bonus %d %s !", "the settings"},
    // Achievements, the bonus chooser and its games.
    {"500 Games Played", "achievements"},
    {"1 Royal Flush", "achievements"},
    {"300 Gift Opened", "achievements"},
    {"300 Pair Hand", "achievements"},
    {"50 Straight", "achievements"},
    {"40 Flush", "achievements"},
    {"50 Straight Flush", "achievements"},
    {"50 4 Of A Kind", "achievements"},
    {"30 Full House", "achievements"},
    {"250 Two Pair", "achievements"},
    {"100 Jack Or Better", "achievements"},
    {"%d/%d     [Bonus: %d]", "achievements"},
    {"Achievement Unlocked", "achievements"},
    {"Bonus Credits: %d  credited", "achievements"},
    {"Wheel Of Fortune", "the bonus chooser"},
    {"Big Bet", "the bonus chooser"},
    {"You got bonus games, tap on icon to play", "the bonus chooser"},
    {"+%d", "the gift box"},
    {"Jackpot", "the wheel"},
    {"Jackpot: 100000 [3 drawn cards are face card]", "Big Bet"},
    {"Tap Bet to increase bet", "Big Bet"},
    {"Credits: %.0f", "Big Bet"},
    {"Bet: %d", "Big Bet"},
    {"Win: %d", "Big Bet"},
    {"Credits are not sufficient", "Big Bet"},
    {"Deal Cards", "Big Bet"},
    {"Try again!", "Big Bet"},
    {"Tap Bet to increase bet amount", "Big Bet"},
    // The online screens.
    {"Error! unable to connect", "the online screens"},
    {"Loading info...", "the online screens"},
    {"Enter Orvane User Name and Password. If you do not have, signup to get it", "the account"},
    {"Enter User Name", "the account"},
    {"Enter Password", "the account"},
    {"Login", "the account"},
    {"Close", "the account"},
    {"Modify Profile", "the account"},
    {"Signup", "the account"},
    {"Forgot Password", "the account"},
    {"Orvane Account, You can use this account in other Orvane Games also", "the account"},
    {"Enter Display Name", "the account"},
    {"Enter Emailid", "the account"},
    {"New Account", "the account"},
    {"Enter registered email address. Password will be send to email address", "the account"},
    {"Enter emailid", "the account"},
    {"Recover Password", "the account"},
    {"Modify Orvane Account info", "the account"},
    {"Enter City name", "the account"},
    {"Enter Country Name", "the account"},
    {"Modify", "the account"},
    {"My Score", "the leaderboard"},
    {"MY RANK: %s", "the leaderboard"},
    {"My Score:   %s", "the leaderboard"},
    {"My Score:     %s", "the leaderboard"},
    {"Submit", "the leaderboard"},
    {"Today", "the leaderboard"},
    {"Week", "the leaderboard"},
    {"Ahead Players", "the leaderboard"},
    {"AllTime", "the leaderboard"},
    {"Score", "the leaderboard"},
    {"Player", "the leaderboard"},
    {"City / Country", "the leaderboard"},
    {"%d.", "the leaderboard"},
    {"%s / %s", "the leaderboard"},
    {"Enter leaderboard display info or get it from your profile", "the leaderboard"},
    {"Logout", "the leaderboard"},
    {"Sync Profile", "the leaderboard"},
    {"Name:", "the leaderboard"},
    {"City:", "the leaderboard"},
    {"Country:", "the leaderboard"},
    {"Enter name", "the leaderboard"},
    {"Enter City", "the leaderboard"},
    {"Enter Country", "the leaderboard"},
    {"Post Score", "the leaderboard"},
    {"Backup Score", "the leaderboard"},
    {"Restore Score", "the leaderboard"},
    {"Feedback", "support"},
    {"Forum", "support"},
    {"<<", "support"},
    {">>", "support"},
    {"Key: %s", "support"},
    {"Send", "support"},
    {"Post", "support"},
    {"Post game feedback, new feature request to support team", "support"},
    {"Tap to enter message", "support"},
    {"Messages", "support"},
    {"Loading messages...", "support"},
    {"%s >", "support"},
    {"Post game tips tricks in forum", "support"},
    {"Tap to Enter Message", "support"},
    {"More Games", "the more-games list"},
    {"Exit Game", "the more-games list"},
    {"More games from same developer, tap icon to download", "the more-games list"},
    {"More Games from same Developer", "the more-games list"},
    {"Tap icon to download game", "the more-games list"},
};

// The screen that fixes the text, or nullptr for a text of ours.
const char* ownScreen(const std::string& text) {
    static const auto patterns = [] {
        std::vector<std::pair<std::regex, const char*>> out;
        for (const OwnText& t : kOwnTexts) {
            std::string re;
            for (const char* c = t.text; *c; ++c) {
                if (*c == '%') {
                    const char* end = c + 1;
                    while (*end == '.' || std::isdigit(static_cast<unsigned char>(*end))) ++end;
                    re += *end == 's' ? ".*" : "-?[0-9]+";
                    c = end;
                } else {
                    if (std::strchr("\\^$.|?*+()[]{}", *c)) re += '\\';
                    re += *c;
                }
            }
            out.emplace_back(std::regex(re), t.screen);
        }
        return out;
    }();
    for (const auto& [re, screen] : patterns)
        if (std::regex_match(text, re)) return screen;
    return nullptr;
}

constexpr double kOursHeight = 27, kLargeHeight = 36;
constexpr double kOursRatio = 4.5, kLargeRatio = 3;

// Every text the player sees reads against what is behind its ink.
void readable(e2e::Game& game, std::vector<std::string>& problems) {
    rapidjson::Document answer;
    answer.Parse(game.cmd("contrast").c_str());
    if (!answer.IsObject() || !answer.HasMember("texts")) {
        problems.push_back("no contrast answer");
        return;
    }
    for (const auto& t : answer["texts"].GetArray()) {
        const rapidjson::Value& n = t["text"];
        // Under the open dialog, faded, scrolled away or covered: not the player's to read.
        if (!n["visible"].GetBool() || (n.HasMember("drawn") && !n["drawn"].GetBool())) continue;
        const std::string words = text(n, "text");
        const double height = n["h"].GetDouble(), ratio = t["ratio"].GetDouble();
        const char* screen = ownScreen(words);
        const double least = screen                   ? kLargeRatio
                             : height >= kLargeHeight ? kLargeRatio
                                                      : kOursRatio;
        if (!screen && height < kOursHeight)
            problems.push_back(describe(n) + " is lower than " + std::to_string(int(kOursHeight)));
        if (ratio < least)
            problems.push_back(describe(n) +
                               eng::format(" stands %.2f:1 against what is behind it, "
                                           "under %.1f:1",
                                           ratio, least));
    }
}

std::vector<std::string> problemsOf(e2e::Game& game) {
    std::vector<std::string> problems;
    rapidjson::Document tree;
    tree.Parse(game.cmd("dump").c_str());
    if (!tree.IsObject() || !tree.HasMember("tree")) return {"no dump"};
    walk(tree["tree"], false, problems);
    rapidjson::Document ink;
    ink.Parse(game.cmd("overlaps").c_str());
    if (!ink.IsObject() || !ink.HasMember("overlaps")) return {"no overlaps answer"};
    for (const auto& o : ink["overlaps"].GetArray()) {
        const bool picture = std::string(text(o, "kind")) == "picture";
        problems.push_back((picture ? "text " : "texts ") + describe(o["a"]) +
                           (picture ? " is partly under " : " and ") + describe(o["b"]) +
                           (picture ? ": " : " share ") + std::to_string(o["pixels"].GetInt64()) +
                           " ink pixels" + (picture ? " hidden" : ""));
    }
    readable(game, problems);
    return problems;
}

class ScreensWalk : public ::testing::TestWithParam<State> {
  protected:
    e2e::Service service;
    e2e::ServiceClient client{service.port(), service.modulus(), service.exponent()};
    testing_support::TempDir data;
};

TEST_P(ScreensWalk, EveryControlIsDrawnNoTextIsOverlappedAndEveryTextReads) {
    const State& state = GetParam();
    ASSERT_NE(state.reach, nullptr);
    e2e::Game game(data.path(), state.start, service.url(), service.modulus(), service.exponent());
    Stage stage(service, client, game);
    state.reach(stage);
    if (HasFailure()) return;
    auto problems = problemsOf(game);
    std::string all;
    for (const auto& p : problems) all += "\n  " + p;
    auto known = kKnownFaults.find(state.name);
    if (known == kKnownFaults.end()) {
        EXPECT_TRUE(problems.empty()) << state.name << ":" << all;
    } else {
        EXPECT_FALSE(problems.empty())
            << state.name << " is drawn right now: take it out of kKnownFaults";
        std::cout << "known fault, " << state.name << " (" << known->second << "):" << all << "\n";
    }
}

std::string rowName(const testing::TestParamInfo<State>& info) {
    std::string out;
    for (const char* c = info.param.name; *c; ++c)
        out += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
    return out;
}

INSTANTIATE_TEST_SUITE_P(States, ScreensWalk, testing::ValuesIn(kStates), rowName);

TEST(ScreensWalkTable, EveryStartHasARowAndEveryKnownFaultARow) {
    std::set<std::string> covered, names;
    for (const State& s : kStates) {
        covered.insert(s.start);
        EXPECT_NE(s.reach, nullptr) << s.name << " says nothing of how it is reached";
        EXPECT_TRUE(names.insert(s.name).second) << "two rows named " << s.name;
    }
    std::stringstream starts(desktop::startNames());
    for (std::string name; std::getline(starts, name, ',');) {
        name.erase(0, name.find_first_not_of(' '));
        EXPECT_TRUE(covered.count(name)) << "--start " << name << " has no row in kStates";
    }
    for (const auto& [name, why] : kKnownFaults)
        EXPECT_TRUE(names.count(name)) << "known fault " << name << " names no row";
}

}  // namespace
