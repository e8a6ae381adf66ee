#pragma once
// The control a name stands for, as a finger would find it on screen.
#include <string>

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

}  // namespace plk
