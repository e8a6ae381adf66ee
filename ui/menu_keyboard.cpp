#include "ui/menu_keyboard.h"

#include <algorithm>
#include <cmath>

#include "game/game_flow.h"
#include "platform/input.h"
#include "platform/toolkit/shapes.h"
#include "platform/toolkit/toolkit.h"
#include "platform/toolkit/button.h"
#include "platform/toolkit/draw_list.h"
#include "platform/toolkit/scroll_panel.h"
#include "platform/toolkit/shape.h"
#include "platform/toolkit/slider.h"
#include "platform/toolkit/tweens.h"
#include "platform/toolkit/widget.h"
#include "state/global_objects.h"

namespace plk {

namespace {

constexpr float kScrollStep = 48.0f;     // UI units per wheel step or arrow press
constexpr float kSliderStep = 0.1f;      // of a volume per arrow press
constexpr float kRowTolerance = 12.0f;   // controls this close in height share a row
constexpr float kRingGap = 6.0f;
constexpr float kRingWidth = 4.0f;

Vec2 centreOf(const ui::Widget& w) {
    const ui::Rect r = w.uiRect();
    return {r.x + r.w * 0.5f, r.y + r.h * 0.5f};
}

bool takesKeys(const ui::Widget& w) {
    if (!w.isActiveAndEnabled() || !w.isVisible()) return false;
    if (w.kind() == ui::WidgetKind::Slider) return true;
    return w.kind() == ui::WidgetKind::Button && w.acceptsPointer();
}

void collect(GameObject* root, std::vector<ui::Widget*>& out) {
    if (!root || !root->activeInHierarchy()) return;
    root->walk([&](GameObject& o) {
        for (auto* w : o.getComponents<ui::Widget>())
            if (takesKeys(*w)) out.push_back(w);
    });
}

// A rounded ring around a box of `size`, with its corners' radius `radius`, in two
// tones so it shows on the white cards and on the dark sky alike.
ui::Vertices ring(Vec2 size, float radius) {
    ui::Vertices v;
    const auto band = [&](float inset, float width, Color c) {
        const float hw = size.x * 0.5f + inset, hh = size.y * 0.5f + inset;
        const float r = std::min(radius + inset, std::min(hw, hh));
        const float ix = hw - r, iy = hh - r;
        ui::addRect(v, {-ix, hh}, {ix, hh + width}, c);
        ui::addRect(v, {-ix, -hh - width}, {ix, -hh}, c);
        ui::addRect(v, {-hw - width, -iy}, {-hw, iy}, c);
        ui::addRect(v, {hw, -iy}, {hw + width, iy}, c);
        const float quarter = 1.5707963f;
        ui::addArc(v, {ix, iy}, r, r + width, 0.0f, quarter, c, 8);
        ui::addArc(v, {-ix, iy}, r, r + width, quarter, 2 * quarter, c, 8);
        ui::addArc(v, {-ix, -iy}, r, r + width, 2 * quarter, 3 * quarter, c, 8);
        ui::addArc(v, {ix, -iy}, r, r + width, 3 * quarter, 4 * quarter, c, 8);
    };
    band(kRingGap + kRingWidth, 2.0f, Color(0.10f, 0.06f, 0.22f, 0.9f));
    band(kRingGap, kRingWidth, Color(1.0f, 0.82f, 0.22f, 1.0f));
    return v;
}

}  // namespace

void MenuKeyboard::onStart() { globals = findOrCreateGlobalObjects(engine()); }

bool MenuKeyboard::slidIn(const ObjectRef& window) const {
    if (!window || !window->activeInHierarchy()) return false;
    auto* t = window->getComponent<ui::TweenPosition>();
    return t && t->forward() && (t->enabled() || t->factor() == 1.0f);
}

bool MenuKeyboard::inPlay() const {
    return globals && !globals->main_menu && !globals->messagebox_active;
}

GameObject* MenuKeyboard::windowOnTop() const {
    GameFlow* m = globals ? globals->main.get<GameFlow>() : nullptr;
    if (!m) return nullptr;
    // The service's screens lie over everything, then the windows in the order they can stack.
    for (KeptFind* screen : {&achievements_, &leaderboard_})
        if (GameObject* w = screen->in(engine()); w && w->activeInHierarchy()) return w;
    for (const ObjectRef* w : {&m->messagebox_window, &m->confirm_newgame_window, &m->settings_window})
        if (slidIn(*w)) return w->get();
    if (GameObject* pause = pause_.in(engine()); pause && slidIn(ObjectRef(pause))) return pause;
    if (globals->main_menu && slidIn(m->main_menu_window)) return m->main_menu_window.get();
    return nullptr;
}

std::vector<ui::Widget*> MenuKeyboard::controlsOnTop() const {
    std::vector<ui::Widget*> out;
    GameObject* top = windowOnTop();
    if (!top) return out;
    collect(top, out);
    // The menu's footer belongs to it, though it sits on the root.
    if (GameFlow* m = globals->main.get<GameFlow>(); m && top == m->main_menu_window.get())
        for (const ObjectRef* o : {&m->button_facebook, &m->tindle_logo, &m->button_twitter}) collect(o->get(), out);
    std::stable_sort(out.begin(), out.end(), [](ui::Widget* a, ui::Widget* b) {
        const Vec2 pa = centreOf(*a), pb = centreOf(*b);
        if (std::abs(pa.y - pb.y) > kRowTolerance) return pa.y > pb.y;
        return pa.x < pb.x;
    });
    return out;
}

void MenuKeyboard::step(int by, const std::vector<ui::Widget*>& controls) {
    if (controls.empty()) return;
    auto it = std::find(controls.begin(), controls.end(), focused_.get());
    const int n = static_cast<int>(controls.size());
    const int at = it == controls.end() ? (by > 0 ? -1 : 0) : static_cast<int>(it - controls.begin());
    focused_ = controls[static_cast<std::size_t>(((at + by) % n + n) % n)];
}

// To the nearest control that way, preferring one straight ahead to one off to the side.
void MenuKeyboard::move(Vec2 direction, const std::vector<ui::Widget*>& controls) {
    if (!focused_) return;
    const Vec2 from = centreOf(*focused_);
    ui::Widget* best = nullptr;
    float bestCost = 0.0f;
    for (ui::Widget* w : controls) {
        if (w == focused_.get()) continue;
        const Vec2 d = centreOf(*w) - from;
        const float along = glm::dot(d, direction);
        if (along <= 1.0f) continue;
        const float across = std::abs(d.x * direction.y - d.y * direction.x);
        const float cost = along + 2.0f * across;
        if (!best || cost < bestCost) {
            best = w;
            bestCost = cost;
        }
    }
    if (best) focused_ = best;
}

void MenuKeyboard::onFrame() {
    if (!globals) return;
    Input& in = input();

    // Pausing: the pause key, and the window going to the background, in play only.
    // Only a key or a lost focus can pause: the search for the window on top waits for one.
    ui::Widget* pause = pause_button && (in.keyWentDown(Key::Pause) || in.focusWentAway())
                            ? pause_button->getComponent<ui::Widget>()
                            : nullptr;
    if (pause) {
        GameObject* top = windowOnTop();
        const bool pausable = inPlay() && (!top || top == pause_.in(engine()));
        if (pausable && in.keyWentDown(Key::Pause)) ui::activate(*pause);
        else if (inPlay() && !globals->pause && !top && in.focusWentAway()) ui::activate(*pause);
    }

    GameObject* top = windowOnTop();
    if (in.pointerWentDown()) shown_ = false;
    if (!top) {
        focused_.reset();
        focusWindow_.reset();
        placeRing();
        return;
    }
    std::vector<ui::Widget*> controls = controlsOnTop();
    // A new window on top starts at its first control; so does a focus that went away.
    if (focusWindow_.get() != top ||
        std::find(controls.begin(), controls.end(), focused_.get()) == controls.end()) {
        focusWindow_ = top;
        focused_ = controls.empty() ? nullptr : controls.front();
    }

    // Escape closes the settings and the question as their own controls do, click
    // and all, and goes no further (the service's screens close themselves).
    if (in.keyWentUp(Key::Back)) {
        GameFlow* m = globals->main.get<GameFlow>();
        const ObjectRef* closer = nullptr;
        if (m && top == m->settings_window.get()) closer = &close_settings_button;
        if (m && top == m->confirm_newgame_window.get()) closer = &confirmation_no_button;
        if (closer && *closer)
            if (auto* w = (*closer)->getComponent<ui::Widget>()) {
                ui::activate(*w);
                in.consumeKeyUp(Key::Back);
                return;
            }
    }

    // The welcome text scrolls with the wheel and the up and down arrows.
    GameFlow* m = globals->main.get<GameFlow>();
    ui::ScrollPanel* scroll = welcome_panel.get();
    const bool scrolling = m && top == m->messagebox_window.get() && scroll && scroll->isActiveAndEnabled() &&
                           (scroll->hiddenAbove() > 0.5f || scroll->hiddenBelow() > 0.5f);
    if (scrolling) {
        float dy = -in.wheel() * kScrollStep;
        if (in.keyWentDown(Key::Down)) dy += kScrollStep;
        if (in.keyWentDown(Key::Up)) dy -= kScrollStep;
        if (dy != 0.0f) scroll->scrollBy({0.0f, dy});
    }

    const bool tab = in.keyWentDown(Key::Tab);
    const bool shift = in.keyHeld(Key::Shift);
    const bool left = in.keyWentDown(Key::Left), right = in.keyWentDown(Key::Right);
    const bool up = !scrolling && in.keyWentDown(Key::Up), down = !scrolling && in.keyWentDown(Key::Down);
    const bool confirm = in.keyWentDown(Key::Confirm) || in.keyWentDown(Key::Press);
    const bool navigating = tab || left || right || up || down;
    if (navigating || confirm) {
        // The first key only shows where the focus is; after that the keys move it.
        const bool wasShown = shown_;
        shown_ = true;
        if (wasShown && navigating) {
            auto* slider = focused_ && focused_->kind() == ui::WidgetKind::Slider
                               ? static_cast<ui::Slider*>(focused_.get())
                               : nullptr;
            if (tab) step(shift ? -1 : 1, controls);
            else if (slider && (left || right)) slider->setValue(slider->value() + (right ? kSliderStep : -kSliderStep));
            else if (left) move({-1.0f, 0.0f}, controls);
            else if (right) move({1.0f, 0.0f}, controls);
            else if (up) move({0.0f, 1.0f}, controls);
            else if (down) move({0.0f, -1.0f}, controls);
        }
        if (confirm && focused_) ui::activate(*focused_);
    }
    placeRing();
}

void MenuKeyboard::placeRing() {
    ui::Shape* r = focus_ring.get();
    if (!r) return;
    ui::Widget* w = focused_.get();
    const bool show = shown_ && w && w->isVisible();
    if (r->gameObject().activeSelf() != show) r->gameObject().setActive(show);
    if (!show) return;
    const ui::Rect box = w->uiRect();
    r->gameObject().setLocalPosition({box.x + box.w * 0.5f, box.y + box.h * 0.5f, 0.0f});
    const Vec2 size{box.w, box.h};
    if (size != ringSize_) {
        ringSize_ = size;
        r->setDimensions(box.w + 2 * (kRingGap + kRingWidth + 2), box.h + 2 * (kRingGap + kRingWidth + 2));
        r->vertices = ring(size, std::min(box.h * 0.5f, 34.0f));
    }
}

}  // namespace plk
