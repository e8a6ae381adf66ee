#include "scene/scene_pieces.h"
#include "platform/camera.h"
#include "ui/custom_mouse_cursor.h"
#include "ui/menu_keyboard.h"
#include "platform/toolkit/scroll_panel.h"
#include "platform/toolkit/shape.h"
#include "platform/toolkit/ui_root.h"
#include "platform/toolkit/widget.h"

namespace plk {

using namespace ui;

void buildOverlays(SceneBuilder& b) {
    // The drawn cursor of demonstration mode, parked off screen until it is used.
    auto* cursorParent = b.object("cursor parent", b.root);
    auto* cursor = b.card(cursorParent, "cursor", {0, -4000, 0}, {34, 34}, Color(1, 1, 1, 0.85f), 17);
    cursor->depth = kOverlayDepth + 10;
    auto* follow = cursorParent->addComponent<CustomMouseCursor>();
    follow->cursor = cursor;
    follow->cursor_parent = cursorParent;
    follow->interface_camera = createInterfaceCamera(*b.root);

    // The white overlay of a stage restart.
    auto* white = b.card(b.root, "white plane", {0, 0, 0}, {kDesignWidth, kDesignHeight}, Color(1, 1, 1, 0), 0);
    white->depth = kOverlayDepth;
    white->setAnchorTarget(b.root);

    // The keyboard's focus ring, above every window the keys can reach.
    auto* keys = b.object("menu keyboard", b.root)->addComponent<MenuKeyboard>();
    auto* ring = b.object("focus ring", b.root)->addComponent<Shape>();
    ring->depth = kFocusDepth;
    ring->owner()->setActive(false);
    keys->focus_ring = ring;
    keys->pause_button = b.scene().find("button pause");
    keys->close_settings_button = b.scene().find("button close settings");
    keys->confirmation_no_button = b.scene().find("button confirm new game no");
    if (GameObject* welcome = b.scene().find("messagebox scrollable panel"))
        keys->welcome_panel = welcome->getComponent<ScrollPanel>();
}

}  // namespace plk
