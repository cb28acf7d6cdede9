// A real table over a fresh settings store and the content pack, stepped headless at 60
// frames a second, tapped through the touch dispatch, with the random source fed by hand.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

#include "core/ScreenFixture.h"
#include "game/tablescreen/gameScene.h"
#include "table/tableTestSupport.h"

class TableTest : public ScreenTest {
  protected:
    void TearDown() override {
        eng::Director::shared().reset();
        table = nullptr;
        scene.reset();
        ScreenTest::TearDown();
    }

    // Opens the table as the game does: theme 0 portrait, any other landscape.
    // A fresh table: a hand the last table left in flight is dropped (reopen() keeps it).
    gameScene& open(bool portrait = true) {
        data().handinplay.clear();
        return reopen(portrait);
    }
    // The table as the next start opens it: a hand left in flight comes back.
    gameScene& reopen(bool portrait = true) {
        data().theme = portrait ? 0 : 1;
        scene = gameScene::scene();
        eng::Director::shared().runWithScene(scene);
        table = dynamic_cast<gameScene*>(scene->getChildren().at(0).get());
        frames(6);  // the cards settle at rest
        return *table;
    }

    // The next picks of the deal or the draw, as cards ("As Td 6h").
    static void feed(const std::string& cards) {
        std::istringstream in(cards);
        for (std::string c; in >> c;)
            eng::queuedRandom()->push(static_cast<uint32_t>(deckIndexOf(c)));
    }

    // Deals the cards and waits until holding is possible.
    void deal(const std::string& cards) {
        feed(cards);
        tap(table->dealButton.get());
        seconds(1.5);
    }
    void hold(std::initializer_list<int> tags) {
        for (int tag : tags) tap(table->cardButtons[tag - 1].get());
    }
    // Draws (replacing the cards not held) and waits for the end of the hand.
    void draw(const std::string& cards = "") {
        feed(cards);
        tap(table->dealButton.get());
        seconds(1.5);
    }
    // A whole hand kept as dealt: deal, hold all five, deal again (which ends it at once).
    void keptHand(const std::string& cards) {
        deal(cards);
        hold({1, 2, 3, 4, 5});
        tap(table->dealButton.get());
        frames(1);
    }

    // Closes what stands over the table (the bonus chooser, the gift box, achievement popups),
    // for counts that only need the table playable again.
    void closeDialogs() {
        std::vector<GraphicsBase*> open;
        for (const auto& child : table->getChildren())
            if (auto* d = dynamic_cast<GraphicsBase*>(child.get());
                d && d->getDialogParent() == table)
                open.push_back(d);
        for (GraphicsBase* d : open) table->removeDialogZoomed(d);
    }

    int logLines(const std::string& start) const {
        return static_cast<int>(
            std::count_if(logs.lines.begin(), logs.lines.end(),
                          [&](const std::string& l) { return l.rfind(start, 0) == 0; }));
    }

    // How many dialogs of the type (its typeName) stand over the table.
    static int dialogsOver(const gameScene& t, const std::string& type) {
        const auto& c = t.getChildren();
        return static_cast<int>(std::count_if(
            c.begin(), c.end(), [&](const auto& child) { return child->typeName() == type; }));
    }

    std::vector<std::string> effectsPlayed() {
        std::vector<std::string> out;
        for (const auto& e : recorder().effects) out.push_back(e.file);
        return out;
    }

    static double cardY(const gameScene& t, int slot) {
        return t.cardButtons[slot]->getPositionY();
    }

    eng::RefPtr<eng::Scene> scene;
    gameScene* table = nullptr;
};

// Two high-card hands with no card in common, for hands that only need counting.
inline const char* const kLosingA = "2c 7d 9h Js 4c";
inline const char* const kLosingB = "3c 8d Th Qs 5h";
