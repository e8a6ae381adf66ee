#pragma once
// The control a name stands for, as a finger would find it on screen.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/kept_find.h"
#include "platform/math.h"
#include "platform/toolkit/widget.h"

namespace plk {

class Engine;
class GameObject;

// The widget that stands for the object: the one that takes the pointer, else the first.
ui::Widget* widgetOf(const GameObject& o);
// Of the objects with the name, the first whose widget shows with its centre on
// the screen; null when none does.
ui::Widget* visibleWidget(Engine& engine, const std::string& name);
Vec2 widgetCentre(const ui::Widget& w);

// visibleWidget for a caller that asks every frame: the objects a name stands for
// are kept, and the scene is searched again only once a component came or went,
// or an object was (de)activated, moved to another parent or renamed, which is
// all that can change which controls have the name, or their order.
class ControlLookup {
public:
    explicit ControlLookup(Engine& engine) : engine_(engine) {}
    ui::Widget* visible(const std::string& name);
    // Searches of the scene so far, for tests.
    int searches() const { return searches_; }

private:
    struct Found {
        // A shatter's pieces are bare objects by the hundred: they leave the search kept.
        SearchStamp stamp{SearchStamp::Made::Ignore};
        std::vector<std::weak_ptr<GameObject>> objects;
    };
    Engine& engine_;
    std::map<std::string, Found, std::less<>> found_;
    int searches_ = 0;
};

}  // namespace plk
