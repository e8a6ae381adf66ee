#pragma once
// The keyboard (and a game controller mapped onto the same keys) over the menus
// and windows: the arrows and Tab move a visible focus over the controls of the
// window on top, Return and Space press the focused one, Escape closes the
// settings and the new-game question as their own controls do. P and Pause pause
// and resume play as the pause control does, and so does the window losing the
// focus. The welcome text scrolls with the wheel and the arrows.
//
// The focus shows only once a key has been used; a press of the pointer hides it.
// In play with no window on top the arrows and Space are left to the field.
#include <vector>

#include "platform/kept_find.h"
#include "platform/object.h"

namespace plk {

class GlobalObjects;
namespace ui {
class Shape;
class Widget;
class ScrollPanel;
}  // namespace ui

class MenuKeyboard : public Component {
    PLK_COMPONENT(MenuKeyboard)
public:
    // Scene references.
    Ref<ui::Shape> focus_ring;  // drawn around the focused control, above every window
    ObjectRef pause_button;     // the HUD's pause control
    ObjectRef close_settings_button;
    ObjectRef confirmation_no_button;
    Ref<ui::ScrollPanel> welcome_panel;

    void onStart() override;
    void onFrame() override;

    // What shows: the focused control (null when none), and whether its ring is up.
    ui::Widget* focused() const { return focused_.get(); }
    bool focusShown() const { return shown_; }
    // The window whose controls the keys reach now, or null in play.
    GameObject* windowOnTop() const;
    // Its controls in reading order: rows top to bottom, each left to right.
    std::vector<ui::Widget*> controlsOnTop() const;

private:
    bool slidIn(const ObjectRef& window) const;
    void move(Vec2 direction, const std::vector<ui::Widget*>& controls);
    void step(int by, const std::vector<ui::Widget*>& controls);
    void placeRing();
    bool inPlay() const;

    Ref<GlobalObjects> globals;
    Ref<ui::Widget> focused_;
    ObjectRef focusWindow_;
    bool shown_ = false;
    Vec2 ringSize_{-1.0f};
    // Looked for every frame; the service's screens come and go.
    mutable KeptFind achievements_{"Achievements Window"}, leaderboard_{"Leaderboard Window"}, pause_{"Pause Window"};
};

}  // namespace plk
