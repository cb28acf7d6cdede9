/*
 * Implements three touch-driven nodes: a scrolling list, a single-line text box and a slider. The
 * list builds all its cells in reloadData() and scrolls by moving one container under a clip; a
 * touch ends as a drag or as a tap on a cell. The text box keeps its real text apart from the
 * label that displays it, and one pointer shared by all boxes names the focused one. Slider
 * touches and range changes all go through setValue(). Delegates and callbacks run inside these
 * calls, some of which hold a reference to the node meanwhile.
 */
#include "engine/Widgets.h"

#include <algorithm>
#include <cmath>

#include "engine/Director.h"
#include "engine/Input.h"
#include "engine/Renderer.h"

namespace eng {

namespace {
constexpr float kDragThreshold = 10;  // units a finger moves before a tap becomes a drag
}

// ---- TableView -------------------------------------------------------------------

TableView::TableView(TableViewDataSource* source, Size viewSize) : source_(source) {
    anchor_ = {0, 0};
    contentSize_ = viewSize;
    touchEnabled_ = true;
    swallowTouches_ = true;
    container_ = Node::create();
    addChild(container_);
}

// Measures every row first, because top-down positions count back from the total, then creates all
// cells at once. The scroll offset returns to the start. Without a source the list is just emptied
// and the delegate hears nothing.
void TableView::reloadData() {
    container_->removeAllChildren();
    cells_.clear();
    total_ = 0;
    scroll_ = 0;
    if (!source_) return;
    std::size_t n = source_->numberOfCellsInTableView(this);
    std::vector<Size> sizes;
    for (std::size_t i = 0; i < n; ++i) {
        sizes.push_back(source_->tableCellSizeForIndex(this, i));
        total_ +=
            direction_ == ScrollDirection::Vertical ? sizes.back().height : sizes.back().width;
    }
    bool vertical = direction_ == ScrollDirection::Vertical;
    float along = 0;
    for (std::size_t i = 0; i < n; ++i) {
        RefPtr<TableViewCell> cell = source_->tableCellAtIndex(this, i);
        // A blank cell stands in for null, so that an index into cells_ stays equal to the row
        // index.
        if (!cell) cell = TableViewCell::create();
        cell->setIdx(i);
        cell->setAnchorPoint({0, 0});
        cell->setContentSize(sizes[i]);
        if (vertical) {
            // Rows of 40 and 60 total 100: top-down puts them at y = 60 and 0, bottom-up at 0 and
            // 40.
            float y =
                fill_ == VerticalFillOrder::TopDown ? total_ - along - sizes[i].height : along;
            cell->setPosition(0, y);
            along += sizes[i].height;
        } else {
            cell->setPosition(along, 0);
            along += sizes[i].width;
        }
        container_->addChild(cell);
        cells_.push_back(cell);
    }
    placeContainer();
}

float TableView::maxScrollOffset() const {
    float view = direction_ == ScrollDirection::Vertical ? contentSize_.height : contentSize_.width;
    // Zero when the content fits the view, which also keeps the clamp bounds in setScrollOffset()
    // in order.
    return std::max(0.0f, total_ - view);
}

void TableView::setScrollOffset(float offset) {
    scroll_ = std::clamp(offset, 0.0f, maxScrollOffset());
    placeContainer();
}

void TableView::placeContainer() {
    if (direction_ == ScrollDirection::Vertical) {
        // Top-down lists start showing their first row at the top of the view.
        float base = fill_ == VerticalFillOrder::TopDown ? contentSize_.height - total_ : 0;
        float sign = fill_ == VerticalFillOrder::TopDown ? 1.0f : -1.0f;
        // Top-down with a view of 300 and rows of 500: offset 0 puts the container at -200, the
        // full offset of 200 puts it at 0.
        container_->setPosition(0, base + sign * scroll_);
    } else {
        container_->setPosition(-scroll_, 0);
    }
    // Sent on every placement, even when the clamp left the offset as it was.
    if (delegate_) delegate_->tableScrolled(this);
}

// The pointer is borrowed: reloadData() drops the list's references to its cells.
TableViewCell* TableView::cellAtIndex(std::size_t idx) const {
    return idx < cells_.size() ? cells_[idx].get() : nullptr;
}

void TableView::visit(Renderer& r, const Affine& parentTransform, float parentOpacity) {
    if (!visible_) return;
    Affine world = parentTransform * nodeToParentTransform();
    // Every pushClip needs its popClip, so the early return for a hidden list stays above this.
    r.pushClip(transformRect(Rect(0, 0, contentSize_.width, contentSize_.height), world));
    Node::visit(r, parentTransform, parentOpacity);
    r.popClip();
}

bool TableView::onTouchBegan(const Touch& t) {
    Vec2 local = convertToNodeSpace(t.location);
    if (!Rect(0, 0, contentSize_.width, contentSize_.height).contains(local)) return false;
    dragging_ = false;
    return true;
}

void TableView::onTouchMoved(const Touch& t) {
    // Measured from where the touch started, so slow movement adds up. Once dragging, the touch
    // stays a drag even if the finger comes back.
    if (!dragging_ && (t.location - t.start).length() > kDragThreshold) dragging_ = true;
    if (!dragging_) return;
    Vec2 d = t.delta();
    // The signs mirror placeContainer(), so content follows the finger: d.y = 5 raises the
    // container by 5 in either fill order, until the clamp stops it.
    if (direction_ == ScrollDirection::Vertical)
        setScrollOffset(scroll_ + (fill_ == VerticalFillOrder::TopDown ? d.y : -d.y));
    else
        setScrollOffset(scroll_ - d.x);
}

void TableView::onTouchEnded(const Touch& t) {
    if (dragging_) {
        dragging_ = false;
        return;
    }
    Vec2 local = convertToNodeSpace(t.location);
    // Cells scrolled out of view keep their positions, so without this test a release outside the
    // list could hit one.
    if (!Rect(0, 0, contentSize_.width, contentSize_.height).contains(local)) return;
    RefPtr<Node> keep(this);
    for (auto& cell : cells_) {
        Vec2 p = cell->convertToNodeSpace(t.location);
        Size s = cell->getContentSize();
        if (Rect(0, 0, s.width, s.height).contains(p)) {
            // The delegate may call reloadData(), which clears cells_ and leaves the loop's
            // reference dangling. Hold the cell here and return without touching the loop again.
            RefPtr<TableViewCell> c = cell;
            if (delegate_) delegate_->tableCellTouched(this, c.get());
            return;
        }
    }
}

void TableView::onTouchCancelled(const Touch&) {
    dragging_ = false;
}

bool TableView::onMouseWheel(Vec2 location, Vec2 notches) {
    Vec2 local = convertToNodeSpace(location);
    if (!Rect(0, 0, contentSize_.width, contentSize_.height).contains(local)) return false;
    // Not consumed when all content fits; at either end of a longer list the notch is still
    // consumed.
    if (maxScrollOffset() <= 0) return false;
    if (direction_ == ScrollDirection::Vertical) {
        // Away from the player shows the rows above; a bottom-up list's start is at the bottom.
        float towardsStart = fill_ == VerticalFillOrder::TopDown ? notches.y : -notches.y;
        setScrollOffset(scroll_ - towardsStart * kWheelStep);
    } else {
        // A plain vertical wheel also drives a horizontal list: notches.y = -1 moves one step
        // further along.
        float along = notches.x != 0 ? notches.x : -notches.y;
        setScrollOffset(scroll_ + along * kWheelStep);
    }
    return true;
}

// ---- EditBox ---------------------------------------------------------------------

namespace {
// At most one box has focus. The pointer owns nothing, so the destructor and onExit() must clear
// it.
EditBox* gFocused = nullptr;
}

EditBox::EditBox(Size size, const std::string& background) {
    anchor_ = {0.5f, 0.5f};
    contentSize_ = size;
    touchEnabled_ = true;
    background_ = Scale9Sprite::create(background);
    background_->setPreferredSize(size);
    background_->setAnchorPoint({0, 0});
    addChild(background_, -1);
    label_ = Label::create("", "", size.height * 0.5f, Size(size.width - 16, size.height),
                           TextHAlignment::Left, TextVAlignment::Center);
    label_->setAnchorPoint({0, 0});
    label_->setPosition(8, 0);
    addChild(label_);
    refresh();
}

EditBox::~EditBox() {
    if (gFocused == this) gFocused = nullptr;
}

// Returns what is displayed, not text_: the placeholder when empty, asterisks for a password.
std::string EditBox::text() const {
    return label_->getString();
}

// Must run after any change to the text, placeholder, input flag or colours, as the label keeps
// its own copy of what it shows.
void EditBox::refresh() {
    if (text_.empty()) {
        label_->setString(placeholder_);
        label_->setColor(placeholderColor_);
        return;
    }
    if (flag_ == EditBoxInputFlag::Password) {
        std::string mask;
        // One asterisk per code point, not per byte.
        for (std::size_t i = 0, n = decodeUtf8(text_).size(); i < n; ++i) mask += "*";
        label_->setString(mask);
    } else {
        label_->setString(text_);
    }
    label_->setColor(fontColor_);
}

// Unlike setTextNotify(), tells the delegate nothing.
void EditBox::setText(const std::string& s) {
    text_ = s;
    refresh();
}

void EditBox::setPlaceHolder(const std::string& s) {
    placeholder_ = s;
    refresh();
}

void EditBox::setInputFlag(EditBoxInputFlag f) {
    flag_ = f;
    refresh();
}

void EditBox::setFont(const std::string& font, float size) {
    label_->setFontName(font);
    label_->setFontSize(size);
}

void EditBox::setFontColor(Color3B c) {
    fontColor_ = c;
    refresh();
}

void EditBox::setPlaceholderFontColor(Color3B c) {
    placeholderColor_ = c;
    refresh();
}

EditBox* EditBox::focused() {
    return gFocused;
}

void EditBox::focus() {
    if (gFocused == this) return;
    // The old box ends its editing, delegate call included, before this one begins.
    if (gFocused) gFocused->blur();
    gFocused = this;
    focusedAt_ = Director::shared().time();
    if (delegate_) delegate_->editBoxEditingDidBegin(this);
}

void EditBox::blur() {
    if (gFocused != this) return;
    // Cleared before the delegate runs, so a nested blur() returns at once.
    gFocused = nullptr;
    if (delegate_) delegate_->editBoxEditingDidEnd(this);
}

void EditBox::setTextNotify(const std::string& s) {
    if (s == text_) return;
    text_ = s;
    focusedAt_ = Director::shared().time();  // the caret stays lit while typing
    refresh();
    if (delegate_) delegate_->editBoxTextChanged(this, text_);
}

void EditBox::insertText(const std::string& utf8) {
    std::string out = text_;
    std::size_t have = decodeUtf8(text_).size();
    // Append whole characters only, up to the limit.
    std::size_t i = 0;
    while (i < utf8.size()) {
        unsigned char c = static_cast<unsigned char>(utf8[i]);
        std::size_t len = c < 0x80         ? 1
                          : (c >> 5) == 6  ? 2
                          : (c >> 4) == 14 ? 3
                          : (c >> 3) == 30 ? 4
                                           : 1;
        if (i + len > utf8.size()) break;
        // The limit counts code points, not bytes; zero or less means none.
        if (maxLength_ > 0 && have >= static_cast<std::size_t>(maxLength_)) break;
        std::string ch = utf8.substr(i, len);
        i += len;
        if (ch == "\n" || ch == "\r") continue;
        // A genuine U+FFFD decodes to the same value as a malformed byte, so its exact bytes tell
        // them apart.
        if (decodeUtf8(ch).front() == 0xFFFD && ch != "\xEF\xBF\xBD") continue;  // malformed byte
        out += ch;
        ++have;
    }
    setTextNotify(out);
}

void EditBox::deleteBackward() {
    if (text_.empty()) return;
    // Walks back over continuation bytes to the lead byte: 61 C3 A9 is cut to 61.
    std::size_t i = text_.size() - 1;
    while (i > 0 && (static_cast<unsigned char>(text_[i]) & 0xC0) == 0x80) --i;
    setTextNotify(text_.substr(0, i));
}

void EditBox::submit() {
    // The delegate may release the box, and blur() still needs it.
    RefPtr<Node> keep(this);
    if (delegate_) delegate_->editBoxReturn(this);
    blur();
}

bool EditBox::onTouchBegan(const Touch& t) {
    if (!enabled_) return false;
    Vec2 local = convertToNodeSpace(t.location);
    return Rect(0, 0, contentSize_.width, contentSize_.height).contains(local);
}

void EditBox::onTouchEnded(const Touch& t) {
    Vec2 local = convertToNodeSpace(t.location);
    if (Rect(0, 0, contentSize_.width, contentSize_.height).contains(local)) focus();
}

void EditBox::onExit() {
    // Leaving the scene drops the focus without editBoxEditingDidEnd(), unlike blur().
    if (gFocused == this) gFocused = nullptr;
    Node::onExit();
}

bool EditBox::caretShown() const {
    if (gFocused != this) return false;
    double since = Director::shared().time() - focusedAt_;
    // Lit for the first half of each period, counted from the last focus or edit.
    return std::fmod(std::max(0.0, since), static_cast<double>(kBlinkPeriod)) < kBlinkPeriod / 2;
}

float EditBox::caretX() const {
    // After the text drawn; with no text, just before the placeholder.
    float start = label_->getPositionX();
    if (text_.empty()) return start - kCaretWidth - 1;
    float textW = textMeasurer()
                      .measure(label_->getString(), label_->getFontName(), label_->getFontSize(), 0)
                      .width;
    // Long text holds the caret at the right margin: in a box 200 wide with the label at 8, it
    // stops at 192.
    return std::min(start + textW + 1, contentSize_.width - start);
}

void EditBox::draw(Renderer& r, const Affine& world, float opacity) {
    if (gFocused != this) return;
    float w = contentSize_.width, h = contentSize_.height, t = kFocusWidth;
    Color4B edge = tintOf(kFocusColor, opacity);
    // The side strips start and end inside the top and bottom ones, so a translucent edge is not
    // blended twice at the corners.
    for (Rect side : {Rect(0, 0, w, t), Rect(0, h - t, w, t), Rect(0, t, t, h - 2 * t),
                      Rect(w - t, t, t, h - 2 * t)})
        r.fillRect(side, world, edge);
    if (!caretShown()) return;
    float caretH = std::min(label_->getFontSize() * 1.2f, h - 4 * t);
    r.fillRect(Rect(caretX(), (h - caretH) / 2, kCaretWidth, caretH), world,
               tintOf(fontColor_, opacity));
}

// ---- Slider ----------------------------------------------------------------------

Slider::Slider(const std::string& track, const std::string& progress, const std::string& thumb) {
    anchor_ = {0.5f, 0.5f};
    touchEnabled_ = true;
    track_ = Sprite::create(track);
    progress_ = ProgressTimer::create(Sprite::create(progress));
    thumb_ = Sprite::create(thumb);
    // The track sets the slider's size, which layoutParts() needs.
    contentSize_ = track_->getContentSize();
    addChild(track_);
    addChild(progress_);
    addChild(thumb_);
    layoutParts();
}

void Slider::layoutParts() {
    Size s = contentSize_;
    track_->setPosition(s.width / 2, s.height / 2);
    progress_->setPosition(s.width / 2, s.height / 2);
    // A range of 10 to 20 with value 15 gives 0.5; an empty range gives 0 instead of dividing by
    // zero.
    float f = max_ > min_ ? (value_ - min_) / (max_ - min_) : 0;
    progress_->setPercentage(f * 100);
    thumb_->setPosition(s.width * f, s.height / 2);
}

void Slider::setMinimumValue(float v) {
    min_ = v;
    // Pushing the other end along keeps min_ <= max_, which std::clamp requires. The setValue()
    // that follows may move the value and so fire the callback.
    if (max_ < min_) max_ = min_;
    setValue(value_);
}

void Slider::setMaximumValue(float v) {
    max_ = v;
    if (min_ > max_) min_ = max_;
    setValue(value_);
}

void Slider::setValue(float v) {
    float nv = std::clamp(v, min_, max_);
    bool changed = nv != value_;
    value_ = nv;
    // Runs even if the value is unchanged, since the range may have moved around it.
    layoutParts();
    if (changed && callback_) {
        RefPtr<Node> keep(this);
        // The callback may replace callback_ while it runs, so a copy is called.
        Callback cb = callback_;
        cb(this);
    }
}

void Slider::setFromTouch(Vec2 world) {
    Vec2 local = convertToNodeSpace(world);
    float w = contentSize_.width;
    float f = w > 0 ? std::clamp(local.x / w, 0.0f, 1.0f) : 0;
    // At width 200 and range 0 to 10, x = 50 gives 2.5; touches past either end give that end's
    // value.
    setValue(min_ + f * (max_ - min_));
}

bool Slider::onTouchBegan(const Touch& t) {
    if (!enabled_) return false;
    Vec2 local = convertToNodeSpace(t.location);
    // A thumb of 20 x 30 on a track 10 high widens the area by 10 at each side and makes it span y
    // = -10 to 20.
    Size ts = thumb_->getContentSize();
    // The thumb may stand out of the track; either starts a drag.
    Rect area(-ts.width / 2, std::min(0.0f, contentSize_.height / 2 - ts.height / 2),
              contentSize_.width + ts.width, std::max(contentSize_.height, ts.height));
    if (!area.contains(local)) return false;
    // The value jumps to the finger at once, before any movement.
    setFromTouch(t.location);
    return true;
}

void Slider::onTouchMoved(const Touch& t) {
    setFromTouch(t.location);
}

void Slider::onTouchEnded(const Touch& t) {
    setFromTouch(t.location);
}

}  // namespace eng
