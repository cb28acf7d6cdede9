// Deck, card selection, ranking and the "Super Six" side game.
#include "game/table/pokerRules.h"

#include <algorithm>

#include "engine/Log.h"
#include "engine/Notification.h"
#include "engine/Random.h"

int pokerRules::gameType = kAnyPairGame;

namespace {

// The paytable's tests through cardOperations, on the one sorted hand of the array.
struct DealtHandTests {
    const HandList& hands;

    bool straight() const { return cardOperations::determineStraight(hands, 0); }
    bool flush() const { return cardOperations::determineFlush(hands, 0); }
    bool fourOfAKind() const { return cardOperations::determineFourOfAKind(hands, 0); }
    bool fullHouse() const { return cardOperations::determineFullHouse(hands, 0); }
    bool threeOfAKind() const { return cardOperations::determineThreeOfAKind(hands, 0); }
    bool twoPair() const { return cardOperations::determineTwoPair(hands, 0); }
    int straightTopValue() const {
        return cardOperations::tempcard ? cardOperations::tempcard->value : 0;
    }
    int pairValue() const {
        const ranking::RecordHand view(hands[0]);
        const ranking::TestResult r = ranking::pair(view.values);
        return r.holds ? view.values[r.decider] : 0;
    }
};

int pickCard() {
    return static_cast<int>(eng::random().next() % kDeckSize);
}

}  // namespace

pokerRules::pokerRules() {
    for (int i = 0; i < kHandSize; ++i) hand.push_back(eng::make<cardDetails>());
}

void pokerRules::initDeck() {
    deck.clear();
    for (int i = 0; i < kDeckSize; ++i) deck.push_back(card::fromDeckIndex(i));
    cardBackImage = eng::format("cardback%d.png", cardBackIndex + 1);
}

bool pokerRules::isHoldCardSame(int index) const {
    return std::any_of(hand.begin(), hand.end(), [index](const eng::RefPtr<cardDetails>& slot) {
        return slot->held && slot->deckIndex == index;
    });
}

bool pokerRules::isDiscardedCardSame(int index) const {
    const std::string text = eng::format("%d", index);
    return std::find(discardList.begin(), discardList.end(), text) != discardList.end();
}

// Picks again while the card is already in the hand being built or was just thrown away.
int pokerRules::pickAvoiding(int slot, bool firstDeal, const int* picks) const {
    for (;;) {
        const int pick = pickCard();
        bool taken = std::find(picks, picks + slot, pick) != picks + slot;
        if (!firstDeal) taken = taken || isHoldCardSame(pick);
        if (!taken && !isDiscardedCardSame(pick)) return pick;
    }
}

void pokerRules::selectCards(bool firstDeal) {
    discardList.clear();
    for (const auto& slot : hand) {
        if (!slot->held) discardList.push_back(eng::format("%d", slot->deckIndex));
    }

    int picks[kHandSize];
    for (int i = 0; i < kHandSize; ++i) {
        cardDetails& slot = *hand[i];
        if (!firstDeal && slot.held) {
            picks[i] = slot.deckIndex;
            continue;
        }
        picks[i] = pickAvoiding(i, firstDeal, picks);
        if (!firstDeal) slot.deckIndex = picks[i];
    }
    if (firstDeal) {
        for (int i = 0; i < kHandSize; ++i) hand[i]->deckIndex = picks[i];
    }
}

std::string pokerRules::getHandString(Status status) {
    return statusName(status);
}

bool pokerRules::determineWin() {
    CardHand cards;
    for (const auto& slot : hand) {
        if (slot->deckIndex < 0 || slot->deckIndex >= static_cast<int>(deck.size())) {
            eng::log("determineWin: slot without a card (%d)", slot->deckIndex);
            return false;
        }
        cards.push_back(deck[slot->deckIndex]);
    }
    HandList hands{std::move(cards)};
    cardOperations::sortHands(hands, 1);

    DealtHandTests tests{hands};
    const PayRow& row = rankHand(tests, gameType);
    status = row.status;
    if (row.multiplier > 0) multiplier = row.multiplier;

    handName = getHandString(status);
    showHandName(handName);

    if (status == handStatus::HighCard) {
        status = handStatus::NotPaid;
    } else {
        status = handStatus::Paid;
        if (row.achievement != 0) {
            eng::NotificationCenter::shared().post(
                "achievement", eng::makeString(eng::format("%d", row.achievement)));
        }
    }

    sideGameWin = 0;
    if (sidegame && selectedsidegames == 0) determineSideGame(hands[0]);
    return status == handStatus::Paid;
}

void pokerRules::determineSideGame(const CardHand& cards) {
    const auto sixes = std::count_if(cards.begin(), cards.end(), [](const eng::RefPtr<card>& c) {
        return c && c->value == cardValue::Six;
    });
    if (sixes <= 0) return;
    sideGameWin = static_cast<int>(sixes) * bet;
    sideGameText = eng::format("Side game Win +%d", sideGameWin);
    showSideGameWin(sideGameText);
}
