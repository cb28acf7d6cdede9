// A bitmap-font text that acts as a button: a tap that begins and ends on it calls back,
// unless a dialog is open over its screen. For the coach's openers where no picture exists.
// The screen's scene graph owns it. Main thread only.
#pragma once

#include <functional>
#include <string>

#include "engine/Label.h"
#include "game/ui/GraphicsBase.h"

namespace coach {

class TextButton : public eng::BMFontLabel {
  public:
    TextButton(GraphicsBase& screen, const std::string& text, std::function<void()> tap);
    const char* typeName() const override { return "TextButton"; }
    bool onTouchBegan(const eng::Touch& t) override;
    void onTouchEnded(const eng::Touch& t) override;

  private:
    bool hit(const eng::Touch& t) const;
    GraphicsBase& screen_;
    std::function<void()> tap_;
};

// Adds the text button centred at the top-left (x, y) of the screen.
eng::RefPtr<TextButton> addTextButton(GraphicsBase& screen, float x, float y,
                                      const std::string& text, float size,
                                      std::function<void()> tap);

}  // namespace coach
