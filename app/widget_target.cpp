#include "app/widget_target.h"

#include "platform/engine.h"

namespace plk {

namespace {

// The widget shows with its centre on the screen.
bool onScreen(const ui::Widget* w, const Screen& s) {
    if (!w || !w->isVisible()) return false;
    const Vec2 at = widgetCentre(*w);
    return at.x >= 0 && at.y >= 0 && at.x <= float(s.width()) && at.y <= float(s.height());
}

}  // namespace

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
    for (GameObject* o : engine.findAll(name))
        if (ui::Widget* w = widgetOf(*o); onScreen(w, engine.screen())) return w;
    return nullptr;
}

ui::Widget* ControlLookup::visible(const std::string& name) {
    auto it = found_.find(name);
    if (it == found_.end()) it = found_.emplace(name, Found{}).first;
    Found& f = it->second;
    if (!f.stamp.holds(engine_)) {
        ++searches_;
        f.objects.clear();
        // Only objects with a widget can be the control; one that gets a widget later
        // changes the component epoch.
        for (GameObject* o : engine_.findAll(name))
            if (widgetOf(*o)) f.objects.push_back(o->weak_from_this());
        f.stamp.take(engine_);
    }
    for (const auto& weak : f.objects) {
        const auto o = weak.lock();
        if (!o || o->isDestroyed()) continue;
        if (ui::Widget* w = widgetOf(*o); onScreen(w, engine_.screen())) return w;
    }
    return nullptr;
}

}  // namespace plk
