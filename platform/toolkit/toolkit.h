#pragma once
// The interface toolkit tied into the engine's frame: the widgets (widget.h and
// one header for each kind), tweens (tweens.h), the draw list (draw_list.h), text
// measurement (text_measure.h) and number formats (number_format.h).
//
// Setting up: call ui::installToolkit(engine) once after making the engine (a
// UIRoot's create hook also calls it; a second call does nothing). It adds
//   Dispatch phase: anchors due for layout, then the pointer: the topmost widget
//     with a hit area under the pointer gets onPress(true) on every enabled
//     component of its object when the pointer goes down, onPress(false) when it
//     goes up, and onClick() when down and up land on the same widget; sliders
//     and scroll panels follow drags. This runs before any start hook or tick,
//     so a press reaches the interface before any gem tests it.
//   Tweens phase: every enabled tween advances by the frame's time, then labels
//     that resize to their text, then anchors that update every frame.
// A backend calls ui::buildDrawList(engine) in its Draw phase. Everything the
// toolkit keeps (the pointer's press, the draw list, the text measurer, images,
// the number locale) belongs to one engine; two engines never see each other's.
#include <string_view>
#include <vector>

#include "platform/math.h"
#include "platform/toolkit/draw_list.h"

namespace plk {
class Engine;
}

namespace plk::ui {

class Widget;

void installToolkit(Engine& engine);
bool toolkitInstalled(const Engine& engine);

// Every visible widget of the scene as draw items, back to front, clipped by panels.
// The engine keeps the list and refills it on every call, reusing its buffers:
// the reference stays valid until the next call for the same engine.
const DrawList& buildDrawList(Engine& engine);

// The topmost widget that takes the pointer at a screen point, or null.
Widget* widgetAt(Engine& engine, Vec2 screenPixels);
// The widget the pointer went down on and has not yet been released, or null.
Widget* pressedWidget(Engine& engine);
// Presses and releases the widget as a tap on it would, without the pointer (a key
// on the focused control): onPress(true), onPress(false) and onClick on its object.
// Refused (false) when it does not take the pointer now or does not show.
bool activate(Widget& widget);

// Inspection, for tests and tools.
const DrawItem* findItem(const DrawList& list, const Widget* source);
std::vector<const DrawItem*> findTextItems(const DrawList& list, std::string_view containing);

}  // namespace plk::ui
