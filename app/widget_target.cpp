/*
 * Finds the on-screen widget for an object name by choosing one widget per object, then testing
 * that widget's centre against the screen size.
 */
#include "app/widget_target.h"

#include "platform/engine.h"

namespace plk {

ui::Widget* widgetOf(const GameObject& o) {
    auto all = o.getComponents<ui::Widget>();
    for (auto* w : all)
        if (w->hitArea) return w;
    return all.empty() ? nullptr : all.front();
}

Vec2 widgetCentre(const ui::Widget& w) {
    const ui::Rect r = w.screenRect();
    return {r.x + r.w * 0.5f, r.y + r.h * 0.5f};
}

ui::Widget* visibleWidget(Engine& engine, const std::string& name) {
    const Screen& s = engine.screen();
    for (GameObject* o : engine.findAll(name)) {
        ui::Widget* w = widgetOf(*o);
        if (!w || !w->isVisible()) continue;
        const Vec2 at = widgetCentre(*w);
        // The edges count as inside: on a screen 540 wide, a centre at x = 540 passes.
        if (at.x >= 0 && at.y >= 0 && at.x <= float(s.width()) && at.y <= float(s.height())) return w;
    }
    return nullptr;
}

}  // namespace plk
