// The table's hand tests, on card records, through the shared ranking core.
#include "game/table/cardOperations.h"

#include <algorithm>

// Answers whether a hand in a list is a straight, a flush and so on, by handing a view of its
// cards to the ranking core. Beside the yes or no, a test leaves its count in cardtally and its
// deciding card in tempcard. Both are static and shared by all the tests, so read them before the
// next test runs.
int cardOperations::cardtally = 0;
eng::RefPtr<card> cardOperations::tempcard;

void cardOperations::resetClassValues() {
    cardtally = 0;
    tempcard = nullptr;
}

namespace {

bool isFullHand(const CardHand& hand) {
    return hand.size() == kHandSize &&
           std::all_of(hand.begin(), hand.end(),
                       [](const eng::RefPtr<card>& c) { return c && c->suitName; });
}

// Runs one core test on hand i and keeps its count and deciding card.
template <class Test>
bool runTest(const HandList& hands, int i, Test&& test) {
    // A bad index or an incomplete hand returns false and leaves cardtally and tempcard as the
    // previous test set them.
    if (i < 0 || static_cast<std::size_t>(i) >= hands.size() || !isFullHand(hands[i])) return false;
    const ranking::RecordHand view(hands[i]);
    const ranking::TestResult r = test(view);
    // Written even when the test fails, unlike tempcard, which changes only when the test holds
    // and names a decider.
    cardOperations::cardtally = r.tally;
    if (r.holds && r.decider >= 0) cardOperations::tempcard = hands[i][r.decider];
    return r.holds;
}

}  // namespace

void cardOperations::sortHands(HandList& hands, int count) {
    // A count beyond the list is cut to its size; a negative one sorts nothing.
    const int n = std::min<int>(count, static_cast<int>(hands.size()));
    for (int i = 0; i < n; ++i) {
        if (isFullHand(hands[i])) ranking::sortRecords(hands[i]);
    }
}

bool cardOperations::determineStraight(const HandList& hands, int i) {
    return runTest(hands, i,
                   [](const ranking::RecordHand& h) { return ranking::straight(h.values); });
}

bool cardOperations::determineFlush(const HandList& hands, int i) {
    // Takes the whole view, where the other tests pass only its values.
    return runTest(hands, i, [](const ranking::RecordHand& h) { return ranking::flush(h); });
}

bool cardOperations::determineFourOfAKind(const HandList& hands, int i) {
    return runTest(hands, i,
                   [](const ranking::RecordHand& h) { return ranking::fourOfAKind(h.values); });
}

bool cardOperations::determineFullHouse(const HandList& hands, int i) {
    return runTest(hands, i,
                   [](const ranking::RecordHand& h) { return ranking::fullHouse(h.values); });
}

bool cardOperations::determineThreeOfAKind(const HandList& hands, int i) {
    return runTest(hands, i,
                   [](const ranking::RecordHand& h) { return ranking::threeOfAKind(h.values); });
}

bool cardOperations::determineTwoPair(const HandList& hands, int i) {
    return runTest(hands, i,
                   [](const ranking::RecordHand& h) { return ranking::twoPair(h.values); });
}
