#include "desktop/AutomationSight.h"

#include <functional>

#include "engine/Director.h"
#include "engine/backend/sdl/FrameRecord.h"
#include "game/ui/GraphicsBase.h"

namespace desktop {

namespace {

using Kind = eng::sdl::FrameRecord::Sight;

void walk(const eng::Node* n, const std::function<void(const eng::Node*)>& f) {
    f(n);
    for (const auto& c : n->getChildren()) walk(c.get(), f);
}

}  // namespace

Sight::Sight(const eng::sdl::FrameRecord& frame, eng::Node* scene) : frame_(frame), scene_(scene) {
    if (!scene_) return;
    std::size_t latest = 0;
    walk(scene_, [&](const eng::Node* n) {
        auto* dialog = dynamic_cast<const GraphicsBase*>(n);
        if (!dialog) return;
        GraphicsBase* screen = dialog->getDialogParent();
        // Counts only a dialog that is still a direct child of the screen it names as its parent,
        // while that screen says a dialog is open.
        if (!screen || dialog->getParent() != screen || !screen->isDialogOpen()) return;
        const auto* span = frame_.span(n);
        // The dialog that began drawing last wins, because it lies on top. One with no span in the
        // frame is passed over.
        if (!span || (layer_ && span->begin < latest)) return;
        layer_ = n;
        latest = span->begin;
    });
}

bool Sight::underDialog(const eng::Node* n) const {
    if (!layer_) return false;
    const auto* mine = frame_.span(n);
    const auto* top = frame_.span(layer_);
    // Under means the node had finished drawing before the dialog began. The dialog's own span
    // ends after it begins, so the dialog isn't under itself.
    return mine && top && mine->end <= top->begin;
}

Sight::Answer Sight::of(const eng::Node* n) const {
    // Asked first, so a node beneath a dialog gets this reason even when it is also transparent or
    // offscreen.
    if (underDialog(n)) return {false, "under dialog", layer_};
    auto seen = frame_.seen(*n);
    switch (seen.sight) {
        case Kind::Drawn:
            return {true, "", nullptr};
        case Kind::NotDrawn:
            return {false, "not drawn", nullptr};
        case Kind::Transparent:
            return {false, "transparent", nullptr};
        case Kind::Offscreen:
            return {false, "offscreen", nullptr};
        case Kind::Clipped:
            return {false, "clipped", nullptr};
        case Kind::Covered:
            return {false, "covered", live(seen.by)};
    }
    return {};
}

std::vector<Sight::Overlap> Sight::overlaps() const {
    std::vector<Overlap> out;
    for (const auto& o : frame_.inkOverlaps()) {
        const eng::Node* a = live(o.a);
        const eng::Node* b = live(o.b);
        if (!a || !b) continue;
        // A dialog stands over the screen it opened on: its own pictures cutting the screen's
        // texts at its edge are the dialog, not a collision.
        if (o.picture && overDialogs(a, b)) continue;
        out.push_back({a, b, o.pixels, o.picture});
    }
    return out;
}

bool Sight::overDialogs(const eng::Node* under, const eng::Node* over) const {
    for (const eng::Node* n = over; n; n = n->getParent()) {
        auto* dialog = dynamic_cast<const GraphicsBase*>(n);
        if (!dialog || !dialog->getDialogParent()) continue;
        const auto* mine = frame_.span(under);
        const auto* its = frame_.span(dialog);
        if (mine && its && mine->end <= its->begin) return true;
    }
    return false;
}

std::vector<Sight::Contrast> Sight::contrasts() const {
    std::vector<Contrast> out;
    for (const auto& c : frame_.contrasts())
        if (const eng::Node* t = live(c.text)) out.push_back({t, c.ratio, c.ink, c.pixels});
    return out;
}

// Compares addresses and never reads through n, so a pointer to a node that is gone may be passed
// in. The overlay is searched after the scene because it is a separate tree.
const eng::Node* Sight::live(const eng::Node* n) const {
    const eng::Node* found = nullptr;
    for (const eng::Node* root :
         {static_cast<const eng::Node*>(scene_),
          static_cast<const eng::Node*>(eng::Director::shared().getOverlay())}) {
        if (!root || found) continue;
        walk(root, [&](const eng::Node* x) {
            if (x == n) found = x;
        });
    }
    return found;
}

}  // namespace desktop
