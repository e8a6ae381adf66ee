// The drawn cursor of demonstration mode and the click shields of the dialog
// windows, on the real scene.
#include <gtest/gtest.h>

#include <string>

#include "platform/camera.h"
#include "platform/prefs.h"
#include "platform/toolkit/label.h"
#include "platform/toolkit/texture.h"
#include "platform/toolkit/toolkit.h"
#include "tests/controls_fixture.h"
#include "ui/custom_mouse_cursor.h"
#include "ui/no_click_through.h"

namespace plk {
namespace {

using test::Controls;
using test::ControlsOptions;

ControlsOptions demo(bool on) {
    ControlsOptions o;
    o.scene.demonstration_mode = on;
    return o;
}

struct CursorParts {
    CustomMouseCursor* follow;
    GameObject* cursor;
    Camera* camera;
    GameObject* parent;
};
CursorParts cursorParts(Controls& c) {
    auto* f = c.component<CustomMouseCursor>("cursor parent");
    return {f, &f->cursor->gameObject(), f->interface_camera.get(), f->cursor_parent.get()};
}

TEST(CursorSpace, ClampsThePointerToTheViewAndMapsItsMiddleToTheMiddle) {
    Controls c;
    CursorParts p = cursorParts(c);
    ASSERT_TRUE(p.camera && p.parent);
    const float depth = -p.camera->gameObject().localPosition().z;  // the interface plane
    const struct { Vec2 screen; Vec2 ui; } cases[] = {
        {{270, 480}, {0, 0}},          // the middle of 540 x 960
        {{0, 0}, {-270, -480}},        // bottom-left corner
        {{-300, 100}, {-270, -380}},   // left of the window: the left edge
        {{100, -50}, {-170, -480}},    // below it: the bottom edge
        {{9000, 9000}, {270, 480}},    // far past the top-right
    };
    for (const auto& k : cases) {
        const Vec3 local = CustomMouseCursor::GetScreenToGuiSpace(Vec3(k.screen, depth), *p.parent, *p.camera);
        EXPECT_NEAR(local.x, k.ui.x, 1e-2f) << k.screen.x << ", " << k.screen.y;
        EXPECT_NEAR(local.y, k.ui.y, 1e-2f) << k.screen.x << ", " << k.screen.y;
        EXPECT_NEAR(local.z, 0.0f, 1e-2f);
    }
}

TEST(CursorSpace, AnswersInTheLocalSpaceOfTheGivenObject) {
    Controls c;
    CursorParts p = cursorParts(c);
    GameObject* moved = c.engine.createObject("moved", c.engine.find("UI Root"));
    moved->setLocalPosition({100, 50, 0});
    moved->setLocalScale(Vec3(2.0f));
    const float depth = -p.camera->gameObject().localPosition().z;
    const Vec3 local = CustomMouseCursor::GetScreenToGuiSpace(Vec3(270, 480, depth), *moved, *p.camera);
    EXPECT_NEAR(local.x, -50.0f, 1e-2f);
    EXPECT_NEAR(local.y, -25.0f, 1e-2f);
}

TEST(DemonstrationCursor, FollowsThePointerAndHidesTheSystemOneOnlyInDemonstrationMode) {
    for (bool on : {false, true}) {
        SCOPED_TRACE(on ? "demonstration" : "normal");
        Controls c(demo(on));
        CursorParts p = cursorParts(c);
        const Vec3 parked = p.cursor->localPosition();
        c.run.pointer({405, 720});
        c.run.frames(1);
        EXPECT_EQ(c.engine.screen().systemPointerVisible(), !on);
        if (!on) {
            EXPECT_EQ(p.cursor->localPosition(), parked);
            continue;
        }
        EXPECT_NEAR(p.cursor->localPosition().x, 135.0f, 1e-2f);
        EXPECT_NEAR(p.cursor->localPosition().y, 240.0f, 1e-2f);
        EXPECT_TRUE(c.component<ui::Texture>("cursor")->isVisible());
        // Hidden again on every frame of the mode.
        c.engine.screen().setSystemPointerVisible(true);
        c.run.frames(1);
        EXPECT_FALSE(c.engine.screen().systemPointerVisible());
    }
}

TEST(ConfirmationQuestion, IsWrittenInTheGamesLanguageOnlyOnThatWindow) {
    const struct { const char* lang; const char* text; } cases[] = {
        {"en", "Do you really want to discard your current game and start a new one?"},
        {"fr", "Do you really want to discard your current game and start a new one?"},
        {"de", "Möchtest du wirklich deinen aktuellen Spielstand verwerfen und ein neues Spiel starten?"},
    };
    for (const auto& k : cases) {
        ControlsOptions o;
        o.language = k.lang;
        Controls c(std::move(o));
        EXPECT_EQ(c.component<ui::Label>("confirmation question")->text, k.text) << k.lang;

        // A shield with a label on another window leaves the label alone.
        GameObject* other = c.engine.createObject("other window", c.engine.find("UI Root"));
        auto* label = c.engine.createObject("other label", other)->addComponent<ui::Label>();
        label->text = "as the scene wrote it";
        other->addComponent<NoClickThrough>()->label = label;
        c.run.frames(1);
        EXPECT_EQ(label->text, "as the scene wrote it");
    }
}

// Every dialog backdrop: a press and a release on it hold back a gem behind it.
TEST(ClickShield, APressOnADialogOverAGemStartsNoChain) {
    for (const char* window : {"settings window", "New Game Confirmation Window", "message window", "Pause Window"}) {
        SCOPED_TRACE(window);
        Controls c;
        c.engine.physics2d().setGravity({0.0f, 0.0f});
        c.play();
        auto* slide = c.component<ui::TweenPosition>(window);
        slide->playForward();
        c.run.frames(40);
        // Just inside the card's top-left corner, clear of its controls and title.
        const ui::Rect r = c.component<ui::Widget>(window)->screenRect();
        const Vec2 spot{r.x + 30.0f, r.y + r.h - 30.0f};
        ASSERT_EQ(&ui::widgetAt(c.engine, spot)->gameObject(), c.obj(window));
        Gem* gem = c.put("blue", c.fieldPoint(spot));
        c.run.frames(1);

        c.run.press(spot);
        c.run.frames(1);
        EXPECT_FLOAT_EQ(c.globals->wait_for_next_click_timer, c.now() + 0.02f) << "the press";
        EXPECT_TRUE(c.main->current_chain.empty());
        c.run.release();
        c.run.frames(1);
        EXPECT_FLOAT_EQ(c.globals->wait_for_next_click_timer, c.now() + 0.02f) << "the release";

        // With the window gone, a press 0.02 s after the release reaches the gem.
        slide->resetToBeginning();
        c.run.frames(2);
        c.expectPressStartsChainOf(gem);
    }
}

}  // namespace
}  // namespace plk
