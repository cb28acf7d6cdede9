// What survives a kill of the game: the hand in flight (its dealt cards, holds, stake and the
// fixed source of its draw), a double-up round awaiting its pick, and the last games played,
// each as a JSON text in the settings store. The writers set keys only: the caller's batch makes
// them one transaction with the credits they go with. Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "engine/Random.h"
#include "game/table/card.h"

// The hand from its deal until it has been paid.
struct StoredHand {
    int gametype = 0;
    int hands = 1;
    int layout = 0;  // 0 portrait, 1 landscape
    int bet = 0;     // each hand's bet as played: doubled once the double bet is taken
    int betMaxMode = 0;
    bool drawing = false;  // the draw had begun
    std::array<int, kHandSize> cards{};
    std::array<bool, kHandSize> holds{};
    // The draw's values: those fed to the random queue before the deal and not used by it,
    // then a uniform generator from this seed.
    std::vector<uint32_t> fed;
    uint64_t seed = 0;
    double creditsBefore = 0;  // before the stake
    // `games` before the draw counted the hand: a save during the draw may have stored it.
    double gamesBefore = -1;  // -1: not known
    double time = 0;           // of the deal, seconds since the epoch

    std::string toText() const;
    // nullopt for an empty or unreadable text (a store written before games were kept).
    static std::optional<StoredHand> fromText(const std::string& text);
    // Five different cards of a deck of deckCards.
    bool cardsFit(int deckCards) const;
};

// The draw's random source: values queued for the engine's random source first (fed by the
// automation), then splitmix64 from the stored seed, so a draw run again after a kill draws
// the same cards.
class FixedDraw : public eng::RandomSource {
  public:
    explicit FixedDraw(uint64_t seed) : state_(seed) {}
    uint32_t next() override;

  private:
    uint64_t state_;
};

// A double-up round dealt and not yet picked.
struct StoredRound {
    double stake = 0;
    int doubles = 0;
    int dealer = -1;
    std::array<int, 4> faceDown{-1, -1, -1, -1};

    std::string toText() const;
    static std::optional<StoredRound> fromText(const std::string& text);
};

// The last games, newest first, each a JSON object (see GameRecord.cpp for its members).
namespace gameHistory {
constexpr int kKept = 10;
// Adds a game; the oldest beyond kKept goes.
void add(const std::string& record);
// Adds a double-up round to the newest game.
void addRound(int dealer, const std::array<int, 4>& faceDown, int picked, double stake,
              double result, double creditsAfter);
std::vector<std::string> records();
// Every record as one JSON array.
std::string json();
}  // namespace gameHistory
