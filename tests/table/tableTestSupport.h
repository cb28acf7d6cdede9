// Shared helpers of the table rule tests: cards written as "As", "Td", "6h", every hand of a
// deck and every draw to a hold, a rules object that records what the table's labels would
// show, and the codes posted with "achievement".
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <sstream>
#include <string>
#include <utility>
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

// Calls visit(cards) for every five-card hand of the deck's first deckCards cards, each hand's
// cards ascending, the hands in order. The walk ends once the test has a fatal failure, as FAIL
// or ASSERT in visit would end a plain loop.
template <class Visit>
void forEachFive(int deckCards, Visit&& visit) {
    std::array<int, 5> idx{};
    for (idx[0] = 0; idx[0] < deckCards; ++idx[0])
        for (idx[1] = idx[0] + 1; idx[1] < deckCards; ++idx[1])
            for (idx[2] = idx[1] + 1; idx[2] < deckCards; ++idx[2])
                for (idx[3] = idx[2] + 1; idx[3] < deckCards; ++idx[3])
                    for (idx[4] = idx[3] + 1; idx[4] < deckCards; ++idx[4]) {
                        visit(std::as_const(idx));
                        if (::testing::Test::HasFatalFailure()) return;
                    }
}

// Calls visit(final) for every draw to a hold (bit s of mask holds slot s of the deal) from the
// cards of a deckCards-card deck that the deal does not show: the final hand holds the held
// cards in slot order, then the drawn ones ascending.
template <class Visit>
void forEachDraw(const std::array<int, 5>& deal, int mask, int deckCards, Visit&& visit) {
    std::vector<int> unseen;
    for (int c = 0; c < deckCards; ++c)
        if (std::find(deal.begin(), deal.end(), c) == deal.end()) unseen.push_back(c);
    std::array<int, 5> final{};
    int held = 0;
    for (int s = 0; s < 5; ++s)
        if (mask >> s & 1) final[held++] = deal[s];
    auto draw = [&](auto&& self, int from, int slot) -> void {
        if (slot == 5) {
            visit(std::as_const(final));
            return;
        }
        for (int i = from; i < static_cast<int>(unseen.size()); ++i) {
            final[slot] = unseen[i];
            self(self, i + 1, slot + 1);
        }
    };
    draw(draw, 0, held);
}

class recordingRules : public pokerRules {
  public:
    std::vector<std::string> handNameLabels;
    std::vector<std::string> sideGameLabels;

    void deal(const std::string& cards) {
        const auto idx = deckIndexesOf(cards);
        for (int i = 0; i < 5; ++i) hand[i]->deckIndex = idx[i];
    }
    // Puts the cards in the slots out of order, so determineWin's sort has work to do.
    void dealShuffled(const std::array<int, 5>& idx) {
        constexpr int order[5] = {3, 0, 4, 1, 2};
        for (int s = 0; s < 5; ++s) hand[s]->deckIndex = idx[order[s]];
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
