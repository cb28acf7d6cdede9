// The widget builders the account, leaderboard and support screens share: text sizes from the
// frame, boxed texts, image buttons with a caption and edit boxes, all placed by their top-left
// corner in the screen's area and in its drawing order like the other builders of GraphicsBase:
// without a target each draws over everything built before it.
#pragma once

#include <string>

#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/Widgets.h"
#include "game/ui/GraphicsBase.h"

namespace onlineUi {

inline constexpr const char* kFont = "Arial Bold";
inline constexpr eng::Color3B kGreen{0, 160, 0};
inline constexpr eng::Color3B kBlue{0, 0, 200};

// Frame width ÷ 480 × 21 × factor.
float textSize(float factor);

// A text in a w × h box whose top-left corner is (x, y).
eng::RefPtr<eng::Label> addText(GraphicsBase& screen, float x, float y, float w, float h,
                                const std::string& text, float size, eng::Color3B color,
                                eng::TextHAlignment align = eng::TextHAlignment::Center,
                                eng::Node* target = nullptr);

struct ButtonPictures {
    std::string normal, pressed, disabled;
};

// An image button with a black caption centred on it; the caption is the button's child.
eng::RefPtr<eng::MenuItemImage> addCaptionButton(GraphicsBase& screen, float x, float y,
                                                 const ButtonPictures& pictures,
                                                 const std::string& caption, float size,
                                                 GraphicsBase::ButtonCallback callback,
                                                 eng::Node* target = nullptr);
// The caption label of a button made above.
eng::Label* captionOf(eng::MenuItemImage* button);

struct EditBoxLayout {
    float x = 0, y = 0, width = 375, height = 55;
    std::string picture;
    std::string placeholder;
    float fontSize = 0;
    int maxLength = 0;
    bool password = false;
};

// A black edit box, return key "done", first letters of sentences capitalised (passwords
// masked instead), drawn above everything built before it.
eng::RefPtr<eng::EditBox> addEditBox(GraphicsBase& screen, const EditBoxLayout& layout,
                                     eng::EditBoxDelegate* delegate, eng::Node* target = nullptr);

// A nine-slice picture of the given size placed by its top-left corner.
eng::RefPtr<eng::Scale9Sprite> addScaled(GraphicsBase& screen, float x, float y, float w, float h,
                                         const std::string& picture, eng::Node* target = nullptr);

}  // namespace onlineUi
