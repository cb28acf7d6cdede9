// The last games recalled, one at a time, newest first, as the player saw them: the machine and
// the bet, the dealt cards drawn small with the held ones marked, the final cards, each hand's
// name and pay, the side game, double-up's rounds, the credits before and after, and the best
// hold when the coach could tell. OLDER and NEWER (or the keys O and N) step through them.
// Opened over the table with GraphicsBase::openDialog; the scene graph owns it.
#pragma once

#include <string>
#include <vector>

#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/Node.h"
#include "game/ui/GraphicsBase.h"

class HistoryDialog : public GraphicsBase {
  public:
    const char* typeName() const override { return "HistoryDialog"; }

    // The stored games; nullptr when the dialog cannot be built.
    static eng::RefPtr<HistoryDialog> create();
    // Opens it over a screen; nothing while another dialog is open there.
    static void openOver(GraphicsBase& screen);

    void closeCallback(eng::Ref* sender);
    void onKeyBackClicked() override { closeCallback(nullptr); }
    void onKeyPressed(int key) override;
    // Shows game `index` (0 the newest) when there is one.
    void show(int index);
    int shown() const { return index_; }
    std::size_t games() const { return records_.size(); }

    static constexpr float kWidth = 700, kHeight = 900;

    eng::RefPtr<eng::MenuItemImage> closeButton;
    eng::RefPtr<eng::BMFontLabel> titleLabel;
    eng::RefPtr<eng::MenuItemImage> olderButton, newerButton;
    // What the shown game drew: rebuilt by show().
    eng::RefPtr<eng::Node> page;
    std::vector<eng::RefPtr<eng::BMFontLabel>> lines;

  private:
    bool build();
    void addLine(float y, const std::string& text, float size = 28, float x = 60);
    // name: "DEALT" (held cards marked "HELD") or "DRAWN".
    void addCards(float y, const std::vector<int>& cards, const std::vector<bool>& held,
                  const char* name);

    std::vector<std::string> records_;
    int index_ = -1;
};
