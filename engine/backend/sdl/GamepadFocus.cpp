#include "engine/backend/sdl/GamepadFocus.h"

#include <cmath>
#include <limits>
#include <vector>

#include "engine/Director.h"
#include "engine/Input.h"
#include "engine/Menu.h"
#include "engine/Renderer.h"

namespace eng::sdl {

namespace {

// Every button (cards are buttons too) a player can see on the screen, in drawing order.
void collect(Node* n, std::vector<Node*>& out) {
    if (!n->isVisible()) return;
    if (dynamic_cast<MenuItemImage*>(n) && n->isRunning()) {
        const Rect box = n->worldBoundingBox();
        const Size screen = Director::shared().getDesignResolutionSize();
        if (box.size.width > 0 && box.size.height > 0 && box.midX() >= 0 &&
            box.midX() <= screen.width && box.midY() >= 0 && box.midY() <= screen.height)
            out.push_back(n);
    }
    for (const auto& child : n->getChildren()) collect(child.get(), out);
}

std::vector<Node*> focusable() {
    std::vector<Node*> out;
    if (Node* scene = Director::shared().getRunningScene()) collect(scene, out);
    return out;
}

Vec2 centre(const Node* n) {
    const Rect box = n->worldBoundingBox();
    return {box.midX(), box.midY()};
}

}  // namespace

Node* GamepadFocus::focused() {
    if (!focused_) return nullptr;
    for (Node* n : focusable())
        if (n == focused_.get()) return n;
    focused_ = nullptr;
    return nullptr;
}

bool GamepadFocus::move(FocusMove where) {
    const std::vector<Node*> items = focusable();
    if (items.empty()) {
        focused_ = nullptr;
        return false;
    }
    Node* from = focused();
    if (!from) {
        focused_ = items.back();
        return true;
    }
    // Engine y grows upwards.
    const Vec2 d = where == FocusMove::Up     ? Vec2{0, 1}
                   : where == FocusMove::Down ? Vec2{0, -1}
                   : where == FocusMove::Left ? Vec2{-1, 0}
                                              : Vec2{1, 0};
    const Vec2 start = centre(from);
    Node* best = nullptr;
    float bestScore = std::numeric_limits<float>::max();
    for (Node* n : items) {
        if (n == from) continue;
        const Vec2 c = centre(n);
        const float along = (c.x - start.x) * d.x + (c.y - start.y) * d.y;
        if (along <= 1) continue;  // not that way
        const float across = std::fabs((c.x - start.x) * d.y - (c.y - start.y) * d.x);
        // Straight ahead beats near but far to the side.
        const float score = along + 2 * across;
        if (score < bestScore) bestScore = score, best = n;
    }
    if (best) focused_ = best;
    return best != nullptr;
}

bool GamepadFocus::press(int touchId) {
    Node* n = focused();
    if (!n) return false;
    const Vec2 at = centre(n);
    TouchDispatcher& touches = Director::shared().getTouchDispatcher();
    touches.touchBegan(touchId, at);
    touches.touchEnded(touchId, at);
    return true;
}

void GamepadFocus::draw(Renderer& renderer) {
    Node* n = focused();
    if (!n) return;
    const Rect box = n->worldBoundingBox();
    constexpr float kWidth = 6, kGap = 4;
    const float x0 = box.origin.x - kGap - kWidth, y0 = box.origin.y - kGap - kWidth;
    const float w = box.size.width + 2 * (kGap + kWidth), h = box.size.height + 2 * (kGap + kWidth);
    // Yellow with a dark edge inside, seen on the green felt, the gold buttons and the cards.
    const Color4B ring{255, 214, 0, 255}, edge{20, 20, 20, 255};
    const Affine world;
    auto frame = [&](float inset, float width, Color4B colour) {
        const float fx = x0 + inset, fy = y0 + inset, fw = w - 2 * inset, fh = h - 2 * inset;
        renderer.fillRect(Rect(fx, fy, fw, width), world, colour);
        renderer.fillRect(Rect(fx, fy + fh - width, fw, width), world, colour);
        renderer.fillRect(Rect(fx, fy, width, fh), world, colour);
        renderer.fillRect(Rect(fx + fw - width, fy, width, fh), world, colour);
    };
    frame(0, kWidth, ring);
    frame(kWidth, 1.5f, edge);
}

}  // namespace eng::sdl
