// Shared helpers of the table rule tests: cards written as "As", "Td", "6h", a rules object
// that records what the table's labels would show, and the codes posted with "achievement".
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <sstream>
#include <string>
#include <vector>

#include "engine/Notification.h"
#include "engine/Random.h"
#include "game/table/pokerRules.h"

// "As" = Ace of Spades: rank 2..9, T, J, Q, K, A; suit c, h, s, d (the deck's suit order).
// "As", "Td", ...; "Jk" is the joker of a 53-card deck.
inline int deckIndexOf(const std::string& text) {
    if (text == "Jk") return kJokerIndex;
    static const std::string ranks = "23456789TJQKA";
    static const std::string suits = "chsd";
    const auto rank = ranks.find(text.at(0));
    const auto suit = suits.find(text.at(1));
    if (rank == std::string::npos || suit == std::string::npos || text.size() != 2)
        ADD_FAILURE() << "bad card text " << text;
    return static_cast<int>(suit * 13 + rank);
}

inline std::array<int, 5> deckIndexesOf(const std::string& hand) {
    std::istringstream in(hand);
    std::array<int, 5> out{};
    for (int& i : out) {
        std::string c;
        in >> c;
        i = deckIndexOf(c);
    }
    return out;
}

class recordingRules : public pokerRules {
  public:
    std::vector<std::string> handNameLabels;
    std::vector<std::string> sideGameLabels;

    void deal(const std::string& cards) {
        const auto idx = deckIndexesOf(cards);
        for (int i = 0; i < 5; ++i) hand[i]->deckIndex = idx[i];
    }
    std::array<int, 5> indexes() const {
        std::array<int, 5> out{};
        for (int i = 0; i < 5; ++i) out[i] = hand[i]->deckIndex;
        return out;
    }

  protected:
    void showHandName(const std::string& text) override { handNameLabels.push_back(text); }
    void showSideGameWin(const std::string& text) override { sideGameLabels.push_back(text); }
};

// Collects the codes posted with "achievement" while it lives.
class achievementLog {
  public:
    achievementLog() : scope_(this) {
        scope_.observe("achievement", [this](eng::Ref* object) {
            auto* text = dynamic_cast<eng::String*>(object);
            codes.push_back(text ? text->str() : std::string("<no text object>"));
        });
    }
    std::vector<std::string> codes;

  private:
    eng::ObserverScope scope_;
};

// A built table with an empty random queue.
class rulesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        eng::queuedRandom()->clear();
        rules.initDeck();
    }
    void TearDown() override { eng::queuedRandom()->clear(); }

    void feed(std::initializer_list<uint32_t> values) {
        for (uint32_t v : values) eng::queuedRandom()->push(v);
    }

    recordingRules rules;
};
