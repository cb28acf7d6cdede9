// The base layer of every screen and dialog: builders that place pictures, buttons and
// labels from the top-left corner of the area, floating messages, the dialog convention,
// the fly-in effect and the counting label. The scene graph owns the widgets; a screen's
// observers and timers end with it.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/Notification.h"
#include "engine/Sprite.h"

class GraphicsBase : public eng::Layer {
  public:
    using ButtonCallback = std::function<void(eng::Ref* sender)>;

    GraphicsBase();
    ~GraphicsBase() override;
    const char* typeName() const override { return "GraphicsBase"; }

    // A screen: the area is the visible screen; key input on.
    bool initBase();
    // A dialog: the area is width × height, which becomes its content size, anchored at (0, 0).
    bool initBase(float width, float height);

    // ---- builders: (x, y) from the top-left corner of the area, y down -------------
    // Without a target the item goes on this layer above everything added before it;
    // with one it goes on the target at drawing order = its child count + 1.
    eng::RefPtr<eng::Sprite> addGraphics(float x, float y, const std::string& picture,
                                         eng::Node* target = nullptr);
    // The button sits in a menu of its own; its callback does nothing while a dialog is open over
    // this screen.
    eng::RefPtr<eng::MenuItemImage> addButton(float x, float y, const std::string& normal,
                                              const std::string& pressed,
                                              const std::string& disabled, ButtonCallback callback,
                                              eng::Node* target = nullptr);
    // (x, y) is the label's centre.
    eng::RefPtr<eng::Label> addLabel(float x, float y, const std::string& text,
                                     const std::string& font, float size,
                                     eng::Node* target = nullptr);
    eng::RefPtr<eng::Label> addLabel(float x, float y, const std::string& text, float size,
                                     eng::Node* target = nullptr);
    eng::RefPtr<eng::BMFontLabel> addBMLabel(float x, float y, const std::string& text, float size,
                                             eng::Node* target = nullptr);
    eng::RefPtr<eng::BMFontLabel> addBMDigitLabel(float x, float y, const std::string& text,
                                                  float size, eng::Node* target = nullptr);

    // ---- floating messages (each removes itself) -------------------------------------
    eng::RefPtr<eng::Label> showMessageBubble(float x, float y, const std::string& text, float size,
                                              float rise);
    void showMessageBubbleBM(float x, float y, const std::string& text, float size, float rise);
    void showMessageBubbleBMLong(float x, float y, const std::string& text, float size, float rise);

    // ---- dialogs -------------------------------------------------------------------
    // Opens a dialog over this screen: centred, on top, zooming in; this screen's buttons go inert
    // until the dialog releases it.
    void openDialog(GraphicsBase* dialog);
    // Releases the screen below at once, then zooms the dialog out and removes it.
    void removeDialogZoomed(GraphicsBase* dialog);
    // True while at least one dialog stands over this screen (one opened here that has neither
    // released it nor left it), or while the flag is set by hand.
    bool isDialogOpen() const;
    // The flag by hand: true makes the screen inert; false makes it live again, forgetting every
    // dialog that still held it. Dialogs opened with openDialog release only themselves instead.
    void setDialogOpen(bool open);
    // Called on a dialog: it no longer holds its screen inert. Only its first call counts.
    void releaseParent();
    GraphicsBase* getDialogParent() const { return parent; }

    // ---- effects -------------------------------------------------------------------
    // Buttons fly in from alternate sides, up to the first empty entry.
    void buttonElasticEffect(const std::vector<eng::Node*>& nodes);
    // Counts a bitmap-font label from the number it shows to target in steps frames.
    void updateLabelText(eng::BMFontLabel* label, double target, int steps);

    // ---- hooks -----------------------------------------------------------------------
    virtual std::string getBackupData() { return {}; }
    virtual bool restoreData(const std::string& /*data*/) { return true; }
    virtual void notificationScore(int /*code*/, const std::string& /*text*/) {}

    static std::string fontName;
    static std::string digitFontName;
    // The screen that receives score updates from other screens (the table while it is open).
    static GraphicsBase* scoreCallBack;

    // Puts the class-wide values above back at what a new process starts with (for tests).
    static void resetClassValues();

    // Engine position of a top-left (x, y) of an item of size (w, h).
    eng::Vec2 cornerToEngine(float x, float y, float w, float h) const;
    // Engine position of a point given from the top left.
    eng::Vec2 pointToEngine(float x, float y) const;

    // The area and its measures.
    int areaWidth = 0, areaHeight = 0;
    float areaWidthExact = 0, areaHeightExact = 0;
    float scaleXFactor = 1, scaleYFactor = 1;
    eng::Vec2 origin;
    eng::Size visibleSize;

    // Adds a built item by the builders' drawing-order rules (the screen's counter without a
    // target), so items made by other builders keep the order in which they were added.
    void place(const eng::RefPtr<eng::Node>& item, eng::Node* target);

  protected:
    eng::RefPtr<eng::BMFontLabel> makeBMLabel(float x, float y, const std::string& text, float size,
                                              const std::string& font, eng::Node* target);
    void floatAway(const eng::RefPtr<eng::Node>& item, float rise, float seconds);
    void countStep();

    int zCounter = 0;
    // Dialogs opened over this screen that still hold it; they are its children, so the handle
    // only keeps a dialog that has already left the tree until the next look.
    std::vector<eng::RefPtr<GraphicsBase>> dialogsOver;
    bool flagSetByHand = false;
    GraphicsBase* parent =
        nullptr;  // a dialog's screen; the screen owns the dialog, not the reverse
    // Doubles: credits past 2^24 must still count to the exact value.
    double countTarget = 0, countStepSize = 0, countStepsLeft = 0;
    eng::RefPtr<eng::BMFontLabel> countingLabel;
    // Every observation this screen makes ends with it.
    eng::ObserverScope observers{this};
};
