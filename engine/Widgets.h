// Scrolling table views, edit boxes and sliders.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/Label.h"
#include "engine/Node.h"
#include "engine/Sprite.h"

namespace eng {

class TableView;

class TableViewCell : public Node {
  public:
    static RefPtr<TableViewCell> create() { return make<TableViewCell>(); }
    const char* typeName() const override { return "TableViewCell"; }
    std::size_t getIdx() const { return idx_; }
    void setIdx(std::size_t i) { idx_ = i; }

  private:
    std::size_t idx_ = 0;
};

class TableViewDataSource {
  public:
    virtual ~TableViewDataSource() = default;
    virtual Size tableCellSizeForIndex(TableView* table, std::size_t idx) = 0;
    virtual RefPtr<TableViewCell> tableCellAtIndex(TableView* table, std::size_t idx) = 0;
    virtual std::size_t numberOfCellsInTableView(TableView* table) = 0;
};

class TableViewDelegate {
  public:
    virtual ~TableViewDelegate() = default;
    virtual void tableCellTouched(TableView* /*table*/, TableViewCell* /*cell*/) {}
    // The list's scroll position changed (a drag, the wheel, setScrollOffset or a reload).
    virtual void tableScrolled(TableView* /*table*/) {}
};

enum class ScrollDirection { Vertical, Horizontal };
enum class VerticalFillOrder { TopDown, BottomUp };

// Cells come from the data source; the data source and delegate are not owned (they are
// the screen the table view belongs to).
class TableView : public Node {
  public:
    TableView(TableViewDataSource* source, Size viewSize);
    static RefPtr<TableView> create(TableViewDataSource* source, Size viewSize) {
        return make<TableView>(source, viewSize);
    }
    const char* typeName() const override { return "TableView"; }
    bool clipsChildren() const override { return true; }
    void setDelegate(TableViewDelegate* d) { delegate_ = d; }
    void setDataSource(TableViewDataSource* s) { source_ = s; }
    void setDirection(ScrollDirection d) { direction_ = d; }
    ScrollDirection getDirection() const { return direction_; }
    void setVerticalFillOrder(VerticalFillOrder o) { fill_ = o; }
    void setViewSize(Size s) { setContentSize(s); }
    Size getViewSize() const { return contentSize_; }
    // Asks the data source for every cell again (cells are built anew, never reused); scrolls
    // back to the start.
    void reloadData();
    TableViewCell* cellAtIndex(std::size_t idx) const;
    std::size_t cellCount() const { return cells_.size(); }
    // Scroll position: how far the content has moved from its start, in units.
    float getScrollOffset() const { return scroll_; }
    void setScrollOffset(float offset);
    float maxScrollOffset() const;
    Node* getContainer() const { return container_.get(); }

    void visit(Renderer& r, const Affine& parentTransform, float parentOpacity) override;
    bool onTouchBegan(const Touch& t) override;
    void onTouchMoved(const Touch& t) override;
    void onTouchEnded(const Touch& t) override;
    void onTouchCancelled(const Touch& t) override;
    // A drag that starts on a row's button scrolls the list too; a tap still presses it.
    bool watchesItemTouches() const override { return true; }
    bool takesOverTouch() const override { return dragging_; }
    // One notch moves the list this far; over a horizontal list the vertical wheel scrolls it.
    static constexpr float kWheelStep = 80;
    bool onMouseWheel(Vec2 location, Vec2 notches) override;

  private:
    void placeContainer();
    TableViewDataSource* source_;
    TableViewDelegate* delegate_ = nullptr;
    ScrollDirection direction_ = ScrollDirection::Vertical;
    VerticalFillOrder fill_ = VerticalFillOrder::BottomUp;
    RefPtr<Node> container_;
    std::vector<RefPtr<TableViewCell>> cells_;
    float total_ = 0, scroll_ = 0;
    bool dragging_ = false;
};

enum class EditBoxInputFlag {
    Password,
    Sensitive,
    InitialCapsWord,
    InitialCapsSentence,
    InitialCapsAllCharacters,
    None
};
enum class EditBoxInputMode { Any, EmailAddress, Numeric, PhoneNumber, Url, Decimal, SingleLine };
enum class KeyboardReturnType { Default, Done, Send, Search, Go };

class EditBox;
class EditBoxDelegate {
  public:
    virtual ~EditBoxDelegate() = default;
    virtual void editBoxEditingDidBegin(EditBox*) {}
    virtual void editBoxEditingDidEnd(EditBox*) {}
    virtual void editBoxTextChanged(EditBox*, const std::string& /*text*/) {}
    virtual void editBoxReturn(EditBox*) {}
};

// A text field on a nine-slice background. A tap focuses it; typed text goes to the focused box.
// The focused box is outlined and shows a caret after its text, blinking on the director's
// clock (shown for the first half of each second of focus).
class EditBox : public Node {
  public:
    EditBox(Size size, const std::string& background);
    ~EditBox() override;
    static RefPtr<EditBox> create(Size size, const std::string& background) {
        return make<EditBox>(size, background);
    }
    const char* typeName() const override { return "EditBox"; }
    std::string picture() const override {
        return background_ ? background_->picture() : std::string();
    }
    // What is drawn: the text (masked for passwords) or the placeholder.
    std::string text() const override;
    void describe(NodeState& out) const override {
        out.focused = focused() == this;
        out.enabled = isEnabled();
    }

    void setText(const std::string& s);
    const std::string& getText() const { return text_; }
    void setPlaceHolder(const std::string& s);
    const std::string& getPlaceHolder() const { return placeholder_; }
    // In characters; 0 or less means no limit.
    void setMaxLength(int n) { maxLength_ = n; }
    int getMaxLength() const { return maxLength_; }
    void setInputFlag(EditBoxInputFlag f);
    EditBoxInputFlag getInputFlag() const { return flag_; }
    void setInputMode(EditBoxInputMode m) { mode_ = m; }
    EditBoxInputMode getInputMode() const { return mode_; }
    void setReturnType(KeyboardReturnType t) { returnType_ = t; }
    KeyboardReturnType getReturnType() const { return returnType_; }
    void setFont(const std::string& font, float size);
    void setFontColor(Color3B c);
    void setPlaceholderFontColor(Color3B c);
    void setDelegate(EditBoxDelegate* d) { delegate_ = d; }
    void setEnabled(bool e) { enabled_ = e; }
    bool isEnabled() const { return enabled_; }

    static EditBox* focused();
    void focus();
    void blur();
    // Typing: inserts as much of the text as the maximum length allows.
    void insertText(const std::string& utf8);
    void deleteBackward();
    // The return key: ends editing.
    void submit();

    bool onTouchBegan(const Touch& t) override;
    void onTouchEnded(const Touch& t) override;
    void onExit() override;
    void draw(Renderer& r, const Affine& world, float opacity) override;

    static constexpr Color3B kFocusColor{255, 196, 0};
    static constexpr float kFocusWidth = 3;  // units of the outline, inside the box
    static constexpr float kCaretWidth = 2;
    static constexpr float kBlinkPeriod = 1;  // seconds: shown for the first half
    // Whether the caret is shown now, and where: local x of its left edge.
    bool caretShown() const;
    float caretX() const;

  private:
    void refresh();
    void setTextNotify(const std::string& s);
    RefPtr<Scale9Sprite> background_;
    RefPtr<Label> label_;
    std::string text_, placeholder_;
    int maxLength_ = 0;
    EditBoxInputFlag flag_ = EditBoxInputFlag::InitialCapsSentence;
    EditBoxInputMode mode_ = EditBoxInputMode::SingleLine;
    KeyboardReturnType returnType_ = KeyboardReturnType::Default;
    Color3B fontColor_ = Color3B::white(), placeholderColor_ = {160, 160, 160};
    EditBoxDelegate* delegate_ = nullptr;
    bool enabled_ = true;
    double focusedAt_ = 0;  // director time of the last focus or typing: the caret shows then
};

// A track with a filled part and a thumb; dragging sets a value in a range.
class Slider : public Node {
  public:
    using Callback = std::function<void(Slider*)>;
    Slider(const std::string& track, const std::string& progress, const std::string& thumb);
    static RefPtr<Slider> create(const std::string& track, const std::string& progress,
                                 const std::string& thumb) {
        return make<Slider>(track, progress, thumb);
    }
    const char* typeName() const override { return "Slider"; }
    std::string picture() const override { return track_ ? track_->picture() : std::string(); }
    void describe(NodeState& out) const override {
        out.value = getValue();
        out.enabled = isEnabled();
    }
    void setMinimumValue(float v);
    void setMaximumValue(float v);
    float getMinimumValue() const { return min_; }
    float getMaximumValue() const { return max_; }
    // Clamped to the range; calls the value-changed callback when the value changes.
    void setValue(float v);
    float getValue() const { return value_; }
    void setValueChangedCallback(Callback cb) { callback_ = std::move(cb); }
    void setEnabled(bool e) { enabled_ = e; }
    bool isEnabled() const { return enabled_; }
    Sprite* thumb() const { return thumb_.get(); }

    bool onTouchBegan(const Touch& t) override;
    void onTouchMoved(const Touch& t) override;
    void onTouchEnded(const Touch& t) override;

  private:
    void layoutParts();
    void setFromTouch(Vec2 world);
    RefPtr<Sprite> track_, thumb_;
    RefPtr<ProgressTimer> progress_;
    float min_ = 0, max_ = 1, value_ = 0;
    Callback callback_;
    bool enabled_ = true;
};

}  // namespace eng
