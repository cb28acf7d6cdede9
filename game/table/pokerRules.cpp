// Deck, card selection, ranking and the "Super Six" side game.
#include "game/table/pokerRules.h"

#include <algorithm>

#include "engine/Log.h"
#include "engine/Notification.h"
#include "engine/Random.h"
#include "game/names/notificationNames.h"

namespace {

// The paytable's tests through cardOperations, on the one sorted hand of the array.
struct DealtHandTests {
    // Held by reference, so the list must outlive the tests. Every test reads hand 0, which must
    // already be sorted and hold its cards; rankCurrentHand returns before building this struct
    // when the hand is empty.
    const HandList& hands;

    bool straight() const { return cardOperations::determineStraight(hands, 0); }
    bool flush() const { return cardOperations::determineFlush(hands, 0); }
    bool fourOfAKind() const { return cardOperations::determineFourOfAKind(hands, 0); }
    bool fullHouse() const { return cardOperations::determineFullHouse(hands, 0); }
    bool threeOfAKind() const { return cardOperations::determineThreeOfAKind(hands, 0); }
    bool twoPair() const { return cardOperations::determineTwoPair(hands, 0); }
    // The top card of this hand's own straight, not whatever a test left in tempcard.
    int straightTopValue() const {
        // The decider is an index into the values, not a value itself. Without a straight the
        // result is 0, which can't be taken for an Ace.
        const ranking::RecordHand view(hands[0]);
        const ranking::TestResult r = ranking::straight(view.values);
        return r.holds ? view.values[r.decider] : 0;
    }
    // 0 when there is no pair, which fails both the any-pair test (above 0) and the
    // Jacks-or-better test.
    int pairValue() const {
        const ranking::RecordHand view(hands[0]);
        const ranking::TestResult r = ranking::pair(view.values);
        return r.holds ? view.values[r.decider] : 0;
    }
};

int pickCard(std::size_t deckCards, eng::RandomSource* source) {
    return static_cast<int>((source ? *source : eng::random()).next() % deckCards);
}

}  // namespace

pokerRules::pokerRules() {
    // The slots are created once and then changed in place; the loops below index all kHandSize of
    // them without checking the size.
    for (int i = 0; i < kHandSize; ++i) hand.push_back(eng::make<cardDetails>());
}

void pokerRules::initDeck(int cardBackIndex, int deckCards) {
    // Cleared first so that a second call, perhaps with another deck size, rebuilds the deck
    // instead of adding to it.
    deck.clear();
    for (int i = 0; i < kDeckSize; ++i) deck.push_back(card::fromDeckIndex(i));
    // Pushed last so that the joker's position is 52, the index machines::kJoker expects.
    if (deckCards > kDeckSize) deck.push_back(card::joker());
    cardBackImage = eng::format("cardback%d.png", cardBackIndex + 1);
}

bool pokerRules::isHoldCardSame(int index) const {
    return std::any_of(hand.begin(), hand.end(), [index](const eng::RefPtr<cardDetails>& slot) {
        return slot->held && slot->deckIndex == index;
    });
}

bool pokerRules::isDiscardedCardSame(int index) const {
    // The list holds text, so the index must be formatted exactly as selectCards writes it.
    const std::string text = eng::format("%d", index);
    return std::find(discardList.begin(), discardList.end(), text) != discardList.end();
}

// Picks again while the card is already in the hand being built or was just thrown away.
int pokerRules::pickAvoiding(int slot, bool firstDeal, const int* picks) const {
    for (;;) {
        const int pick = pickCard(deck.size(), pickSource);
        bool taken = std::find(picks, picks + slot, pick) != picks + slot;
        if (!firstDeal) taken = taken || isHoldCardSame(pick);
        if (!taken && !isDiscardedCardSame(pick)) return pick;
    }
}

void pokerRules::selectCards(bool firstDeal) {
    discardList.clear();
    for (const auto& slot : hand) {
        // The old indexes must be noted before the loop below overwrites the slots, or a
        // thrown-away card could come straight back.
        if (!slot->held) discardList.push_back(eng::format("%d", slot->deckIndex));
    }

    int picks[kHandSize];
    for (int i = 0; i < kHandSize; ++i) {
        cardDetails& slot = *hand[i];
        // On a draw a held card keeps its slot and is copied to picks, so later slots avoid it
        // there as well.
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

CardHand pokerRules::sortedHand() const {
    CardHand cards;
    for (const auto& slot : hand) {
        // Catches a slot without a card, an index beyond the current deck (52 on a deck without
        // the joker) and a deck not built yet. The empty result is how callers learn that the hand
        // can't be ranked.
        if (slot->deckIndex < 0 || slot->deckIndex >= static_cast<int>(deck.size())) return {};
        cards.push_back(deck[slot->deckIndex]);
    }
    // sortHands works on a list of hands, so the single hand is wrapped in one and moved out again
    // afterwards.
    HandList hands{std::move(cards)};
    cardOperations::sortHands(hands, 1);
    return std::move(hands[0]);
}

namespace {
int sixesIn(const CardHand& cards) {
    return static_cast<int>(std::count_if(
        cards.begin(), cards.end(), [](const auto& c) { return c && c->value == cardValue::Six; }));
}
}  // namespace

HandRanking pokerRules::rankCurrentHand(const HandInputs& in) const {
    HandRanking out;
    HandList hands{sortedHand()};
    // Leaves ranked false and line at -1. Past this point all five deck indexes are known to be
    // inside the deck.
    if (hands[0].empty()) return out;
    out.ranked = true;
    if (in.machine) {
        std::array<int, kHandSize> cards{};
        // The classifier takes raw deck indexes in any order, so the slots are passed unsorted.
        for (int i = 0; i < kHandSize; ++i) cards[i] = hand[i]->deckIndex;
        out.line = machines::classifyHand(*in.machine, cards);
        if (out.line >= 0) out.machineHand = &in.machine->hands[static_cast<std::size_t>(out.line)];
    } else {
        DealtHandTests tests{hands};
        out.row = &rankHand(tests, in.gameType);
        out.line = lineOfRow(*out.row);
    }
    // Two Sixes at a bet of 5 give 10, whether or not the hand itself pays.
    if (in.sidegame && in.selectedsidegames == 0) out.sideGameWin = sixesIn(hands[0]) * in.bet;
    return out;
}

bool pokerRules::determineWin(const HandInputs& in) {
    // Stored before anything else because determineMachineWin reads its hand from lastRanking. If
    // a slot has no card, the method stops with the other result fields as they were.
    lastRanking = rankCurrentHand(in);
    if (!lastRanking.ranked) {
        eng::log("determineWin: slot without a card");
        return false;
    }
    if (in.machine) return determineMachineWin(in);
    const PayRow& row = *lastRanking.row;
    status = row.status;
    // A High Card leaves the previous multiplier in place, so the value belongs to this hand only
    // when the method returns true.
    if (row.multiplier > 0) multiplier = row.multiplier;

    // The name has to be taken before status becomes Paid or NotPaid, since those two have no row
    // in the paytable and would give an empty text.
    handName = getHandString(status);
    showHandName(handName);

    if (status == handStatus::HighCard) {
        status = handStatus::NotPaid;
    } else {
        status = handStatus::Paid;
        if (row.achievement != 0) {
            eng::NotificationCenter::shared().post(
                notificationNames::kAchievement,
                eng::makeString(eng::format("%d", row.achievement)));
        }
    }

    // Reset here because determineSideGame returns early without a Six and would leave the last
    // hand's win standing.
    sideGameWin = 0;
    if (in.sidegame && in.selectedsidegames == 0) determineSideGame(sortedHand(), in.bet);
    return status == handStatus::Paid;
}

// A later machine: its own hand name and pay; the status only says whether it pays.
bool pokerRules::determineMachineWin(const HandInputs& in) {
    const machines::MachineHand* paid = lastRanking.machineHand;
    if (paid) multiplier = paid->multiplier;
    // Machine hands carry their own names; a hand that pays nothing borrows "High Card" from the
    // shared paytable.
    handName = paid ? paid->name : getHandString(handStatus::HighCard);
    showHandName(handName);
    status = paid ? handStatus::Paid : handStatus::NotPaid;
    if (paid && paid->achievement != 0) {
        eng::NotificationCenter::shared().post(
            notificationNames::kAchievement, eng::makeString(eng::format("%d", paid->achievement)));
    }
    sideGameWin = 0;
    // Judged on the cards as dealt: a wild card counts as what it is, never as a Six.
    if (in.sidegame && in.selectedsidegames == 0) determineSideGame(sortedHand(), in.bet);
    return paid != nullptr;
}

void pokerRules::determineSideGame(const CardHand& cards, int bet) {
    const int sixes = sixesIn(cards);
    // Without a Six neither the text nor the label is touched.
    if (sixes <= 0) return;
    sideGameWin = sixes * bet;
    sideGameText = eng::format("Side game Win +%d", sideGameWin);
    showSideGameWin(sideGameText);
}
