// The stored texts of the hand in flight, the double-up round and the last games.
//
// A game of the history is an object: "time", "machine" (its gametype), "title", "hands",
// "bet", "doubleBet", "sideGame" (0 none, 1 "Super Six", 2 "Double"), "dealt" and "held" (the
// dealt hand's five cards and holds), "final" (each hand's five cards, the dealt hand first),
// "names" and "pays" (each hand's), "win", "sideGameWin", "before" and "after" (the credits
// around the hand), "bestHold" (a mask of slots, -1 when the coach could not tell), "givenUp"
// (credits of value given up by the hold played), "finishedAtOpen" (a game cut off and
// finished when the table next opened) and "rounds" (double-up: "dealer", "cards", "picked",
// "stake", "result", "after").
#include "game/play/GameRecord.h"

#include "common/RapidJson.h"
#include "engine/Settings.h"

namespace {

using Writer = rapidjson::Writer<rapidjson::StringBuffer>;
const char* const kHistoryKey = "history";

template <class Range>
void writeInts(Writer& w, const char* name, const Range& values) {
    w.Key(name);
    w.StartArray();
    for (auto v : values) w.Int64(static_cast<int64_t>(v));
    w.EndArray();
}

bool parse(rapidjson::Document& doc, const std::string& text) {
    if (text.empty()) return false;
    doc.Parse(text.c_str(), text.size());
    return !doc.HasParseError() && doc.IsObject();
}

int intOf(const rapidjson::Value& o, const char* name, int def) {
    auto it = o.FindMember(name);
    return it != o.MemberEnd() && it->value.IsInt() ? it->value.GetInt() : def;
}

double doubleOf(const rapidjson::Value& o, const char* name) {
    auto it = o.FindMember(name);
    return it != o.MemberEnd() && it->value.IsNumber() ? it->value.GetDouble() : 0;
}

// Fills out from an array of ints of exactly its size; false otherwise.
template <class T, std::size_t N>
bool intsOf(const rapidjson::Value& o, const char* name, std::array<T, N>& out) {
    auto it = o.FindMember(name);
    if (it == o.MemberEnd() || !it->value.IsArray() || it->value.Size() != N) return false;
    for (rapidjson::SizeType i = 0; i < N; ++i) {
        if (!it->value[i].IsInt()) return false;
        out[i] = static_cast<T>(it->value[i].GetInt());
    }
    return true;
}

bool validCard(int index) {
    return index >= 0 && index <= kDeckSize;  // the joker of a 53-card deck is index 52
}

std::string textOf(const rapidjson::StringBuffer& b) {
    return std::string(b.GetString(), b.GetSize());
}

}  // namespace

std::string StoredHand::toText() const {
    rapidjson::StringBuffer b;
    Writer w(b);
    w.StartObject();
    w.Key("gametype");
    w.Int(gametype);
    w.Key("hands");
    w.Int(hands);
    w.Key("layout");
    w.Int(layout);
    w.Key("bet");
    w.Int(bet);
    w.Key("betMaxMode");
    w.Int(betMaxMode);
    w.Key("drawing");
    w.Bool(drawing);
    writeInts(w, "cards", cards);
    writeInts(w, "holds", holds);
    writeInts(w, "fed", fed);
    // As text: a double would round a 64-bit seed.
    w.Key("seed");
    w.String(std::to_string(seed).c_str());
    w.Key("before");
    w.Double(creditsBefore);
    w.Key("games");
    w.Double(gamesBefore);
    w.Key("time");
    w.Double(time);
    w.EndObject();
    return textOf(b);
}

std::optional<StoredHand> StoredHand::fromText(const std::string& text) {
    rapidjson::Document doc;
    if (!parse(doc, text)) return std::nullopt;
    StoredHand h;
    h.gametype = intOf(doc, "gametype", -1);
    h.hands = intOf(doc, "hands", 0);
    h.layout = intOf(doc, "layout", 0);
    h.bet = intOf(doc, "bet", 0);
    h.betMaxMode = intOf(doc, "betMaxMode", 0);
    auto drawing = doc.FindMember("drawing");
    h.drawing = drawing != doc.MemberEnd() && drawing->value.IsBool() && drawing->value.GetBool();
    std::array<int, kHandSize> holds{};
    if (!intsOf(doc, "cards", h.cards) || !intsOf(doc, "holds", holds)) return std::nullopt;
    for (int i = 0; i < kHandSize; ++i) {
        if (!validCard(h.cards[i])) return std::nullopt;
        h.holds[i] = holds[i] != 0;
    }
    if (h.gametype < 0 || h.hands < 1 || h.bet < 0 || h.betMaxMode < 0 || h.betMaxMode > 2)
        return std::nullopt;
    auto fed = doc.FindMember("fed");
    if (fed != doc.MemberEnd() && fed->value.IsArray()) {
        for (const auto& v : fed->value.GetArray())
            if (v.IsUint()) h.fed.push_back(v.GetUint());
    }
    auto seed = doc.FindMember("seed");
    if (seed != doc.MemberEnd() && seed->value.IsString())
        h.seed = std::strtoull(seed->value.GetString(), nullptr, 10);
    h.creditsBefore = doubleOf(doc, "before");
    if (doc.HasMember("games")) h.gamesBefore = doubleOf(doc, "games");
    h.time = doubleOf(doc, "time");
    return h;
}

bool StoredHand::cardsFit(int deckCards) const {
    for (int i = 0; i < kHandSize; ++i) {
        if (cards[i] >= deckCards) return false;
        for (int j = 0; j < i; ++j)
            if (cards[j] == cards[i]) return false;
    }
    return true;
}

uint32_t FixedDraw::next() {
    if (eng::QueuedRandom* queue = eng::queuedRandom(); queue && queue->pending() > 0)
        return queue->next();
    // splitmix64
    uint64_t z = (state_ += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return static_cast<uint32_t>((z ^ (z >> 31)) >> 32);
}

std::string StoredRound::toText() const {
    rapidjson::StringBuffer b;
    Writer w(b);
    w.StartObject();
    w.Key("stake");
    w.Double(stake);
    w.Key("doubles");
    w.Int(doubles);
    w.Key("dealer");
    w.Int(dealer);
    writeInts(w, "cards", faceDown);
    w.EndObject();
    return textOf(b);
}

std::optional<StoredRound> StoredRound::fromText(const std::string& text) {
    rapidjson::Document doc;
    if (!parse(doc, text)) return std::nullopt;
    StoredRound r;
    r.stake = doubleOf(doc, "stake");
    r.doubles = intOf(doc, "doubles", -1);
    r.dealer = intOf(doc, "dealer", -1);
    // Double-up deals from the 52 cards, each card once a round.
    if (!intsOf(doc, "cards", r.faceDown) || r.stake <= 0 || r.doubles < 0) return std::nullopt;
    std::array<bool, kDeckSize> seen{};
    for (int c : {r.dealer, r.faceDown[0], r.faceDown[1], r.faceDown[2], r.faceDown[3]}) {
        if (c < 0 || c >= kDeckSize || seen[static_cast<std::size_t>(c)]) return std::nullopt;
        seen[static_cast<std::size_t>(c)] = true;
    }
    return r;
}

namespace gameHistory {

namespace {
// The stored list, each element an object; an unreadable list reads as none.
rapidjson::Document load() {
    rapidjson::Document doc;
    const std::string text = eng::SettingsStore::shared().getString(kHistoryKey, "");
    if (!text.empty()) doc.Parse(text.c_str(), text.size());
    if (text.empty() || doc.HasParseError() || !doc.IsArray()) doc.SetArray();
    return doc;
}

void store(const rapidjson::Document& doc) {
    rapidjson::StringBuffer b;
    Writer w(b);
    doc.Accept(w);
    eng::SettingsStore::shared().setString(kHistoryKey, textOf(b));
}
}  // namespace

void add(const std::string& record) {
    rapidjson::Document doc = load();
    rapidjson::Document game(&doc.GetAllocator());
    if (!parse(game, record)) return;
    auto& a = doc.GetAllocator();
    rapidjson::Value list(rapidjson::kArrayType);
    list.PushBack(rapidjson::Value(game, a), a);
    for (auto& old : doc.GetArray()) {
        if (static_cast<int>(list.Size()) >= kKept) break;
        list.PushBack(rapidjson::Value(old, a), a);
    }
    static_cast<rapidjson::Value&>(doc).Swap(list);
    store(doc);
}

void addRound(int dealer, const std::array<int, 4>& faceDown, int picked, double stake,
              double result, double creditsAfter) {
    rapidjson::Document doc = load();
    if (doc.Empty() || !doc[0].IsObject()) return;
    auto& a = doc.GetAllocator();
    rapidjson::Value& game = doc[0];
    if (!game.HasMember("rounds")) game.AddMember("rounds", rapidjson::kArrayType, a);
    rapidjson::Value round(rapidjson::kObjectType);
    round.AddMember("dealer", dealer, a);
    rapidjson::Value cards(rapidjson::kArrayType);
    for (int c : faceDown) cards.PushBack(c, a);
    round.AddMember("cards", cards, a);
    round.AddMember("picked", picked, a);
    round.AddMember("stake", stake, a);
    round.AddMember("result", result, a);
    round.AddMember("after", creditsAfter, a);
    game["rounds"].PushBack(round, a);
    store(doc);
}

std::vector<std::string> records() {
    std::vector<std::string> out;
    const rapidjson::Document doc = load();
    for (const auto& game : doc.GetArray()) {
        rapidjson::StringBuffer b;
        Writer w(b);
        game.Accept(w);
        out.push_back(textOf(b));
    }
    return out;
}

std::string json() {
    rapidjson::StringBuffer b;
    Writer w(b);
    load().Accept(w);
    return textOf(b);
}

}  // namespace gameHistory
