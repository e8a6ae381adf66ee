/*
 * Places widgets and points in the interface's own coordinates, and carries object references over
 * to copies. spaceOf gathers the screen size, the pixels per UI unit and the matrices to and from
 * the root; boxOf applies toUI to a widget's local rect, and worldPointToUI goes through the main
 * camera if there is one. Separately, mapComponentIntoCopy builds on mapIntoCopy to find a
 * reference's counterpart in a cloned branch, and both hand back the original when they find none.
 */
#include "platform/toolkit/internal.h"

#include <algorithm>

#include "platform/camera.h"
#include "platform/engine.h"
#include "platform/toolkit/ui_root.h"
#include "platform/toolkit/widget.h"

namespace plk::ui {

namespace detail {

Space spaceOf(Engine* engine, const UIRoot* root) {
    Space s;
    s.engine = engine;
    s.root = root;
    if (engine) {
        const Screen& scr = engine->screen();
        s.screen = Vec2(static_cast<float>(scr.width()), static_cast<float>(scr.height()));
    }
    const float design = root && root->designHeight > 0.0f ? root->designHeight : kDesignHeight;
    s.ppu = s.screen.y > 0.0f ? s.screen.y / design : 1.0f;
    // A narrow screen shrinks the scale until the minimum width fits: at 600x2000 with a design
    // height of 1000 and a minimum width of 400, 2.0 drops to 600 / 400 = 1.5.
    if (root && root->minDesignWidth > 0.0f && s.screen.x > 0.0f)
        s.ppu = std::min(s.ppu, s.screen.x / root->minDesignWidth);
    if (root && root->owner()) {
        s.fromUI = root->owner()->localToWorld();
        s.toUI = glm::inverse(s.fromUI);
    }
    return s;
}

Space spaceOf(const UIRoot& root) { return spaceOf(root.owner() ? &root.engine() : nullptr, &root); }

const UIRoot* rootFor(const GameObject& o) {
    for (const GameObject* p = &o; p; p = p->parent())
        if (auto* r = p->getComponent<UIRoot>()) return r;
    return UIRoot::primary(o.engine());
}

bool isUIObject(const GameObject& o) {
    for (const GameObject* p = &o; p; p = p->parent())
        if (p->getComponent<UIRoot>()) return true;
    // A widget with no root above it still counts as UI.
    return o.getComponent<Widget>() != nullptr;
}

Rect Box::aabb() const {
    // ex and ey are whole sides, hence the halving: (3,4) and (-4,3) give a 7x7 bound, where
    // upright() gives the unrotated 5x5.
    const float hx = (std::abs(ex.x) + std::abs(ey.x)) * 0.5f;
    const float hy = (std::abs(ex.y) + std::abs(ey.y)) * 0.5f;
    return Rect{centre.x - hx, centre.y - hy, hx * 2.0f, hy * 2.0f};
}

Rect Box::upright() const {
    const float w = glm::length(ex), h = glm::length(ey);
    return Rect{centre.x - w * 0.5f, centre.y - h * 0.5f, w, h};
}

float Box::rotationDegrees() const {
    if (glm::length(ey) <= 0.0f) return 0.0f;
    // Measured from the up side: ey = (0,h) gives 0, ey = (-h,0) gives 90, counter-clockwise.
    return glm::degrees(std::atan2(-ey.x, ey.y));
}

Box boxOf(const Widget& w, const Space& s) {
    if (!w.owner()) return Box{};
    return boxOf(w, s.toUI * w.owner()->localToWorld());
}

Box boxOf(const Widget& w, const Mat4& m) {
    Box b;
    const Rect lr = w.localRect();
    b.centre = Vec2(m * Vec4(lr.x + lr.w * 0.5f, lr.y + lr.h * 0.5f, 0.0f, 1.0f));
    // A fourth component of 0 leaves translation out, as a side is a direction; the centre above
    // uses 1.
    b.ex = Vec2(m * Vec4(lr.w, 0.0f, 0.0f, 0.0f));
    b.ey = Vec2(m * Vec4(0.0f, lr.h, 0.0f, 0.0f));
    b.sx = glm::length(Vec2(m * Vec4(1.0f, 0.0f, 0.0f, 0.0f)));
    b.sy = glm::length(Vec2(m * Vec4(0.0f, 1.0f, 0.0f, 0.0f)));
    return b;
}

Vec2 worldPointToUI(Vec3 world, const Space& s) {
    if (s.engine)
        if (Camera* cam = s.engine->mainCamera()) return s.screenToUI(Vec2(cam->worldToScreenPoint(world)));
    return Vec2(s.pointToUI(world));
}

namespace {
int indexInParent(const GameObject& o) {
    if (!o.parent()) return -1;
    const auto& sib = o.parent()->children();
    return static_cast<int>(std::find(sib.begin(), sib.end(), &o) - sib.begin());
}
}  // namespace

GameObject* mapIntoCopy(const GameObject& source, const GameObject& copy, GameObject* t) {
    if (!t) return nullptr;
    // Climb both branches in step while they still look like a source and its copy.
    const GameObject* s = &source;
    const GameObject* c = &copy;
    // Climbing lets a reference to a sibling within a larger copied branch be mapped too. It stops
    // at a shared parent, where source and copy sit side by side.
    while (s->parent() && c->parent() && s->parent() != c->parent() &&
           s->parent()->name() == c->parent()->name() && indexInParent(*s) == indexInParent(*c)) {
        s = s->parent();
        c = c->parent();
    }
    // Child indices from t up to s, replayed in reverse from c: child 0 of s's child 2 is stored
    // as 0, 2 and walked as 2, 0.
    std::vector<int> path;
    const GameObject* p = t;
    while (p && p != s) {
        path.push_back(indexInParent(*p));
        p = p->parent();
    }
    if (p != s) return t;  // outside the copied branch: shared, not copied
    const GameObject* m = c;
    for (auto it = path.rbegin(); it != path.rend(); ++it) {
        const auto& kids = m->children();
        if (*it < 0 || *it >= static_cast<int>(kids.size())) return t;
        m = kids[*it];
    }
    return const_cast<GameObject*>(m);
}

Component* mapComponentIntoCopy(const GameObject& source, const GameObject& copy, Component* comp) {
    if (!comp || !comp->owner()) return comp;
    GameObject* from = comp->owner();
    GameObject* to = mapIntoCopy(source, copy, from);
    if (to == from) return comp;
    // k counts the components of the same class before comp. For the third of its class k is 2,
    // and the loop below passes two matches before returning the third.
    int k = 0;
    for (auto& c : from->components()) {
        if (c.get() == comp) break;
        if (c->className() == comp->className()) ++k;
    }
    for (auto& c : to->components())
        if (c->className() == comp->className() && k-- == 0) return c.get();
    return comp;
}

}  // namespace detail

}  // namespace plk::ui
