/*
 * Stirs the gems from two sources, a click and a shake of the device; both call stir() and set
 * simulate_button_up on the flow. The shake throttle and the orientation lock are two game-time
 * deadlines kept by onFrame(), and the click path touches neither.
 */
#include "ui/buttons/button_restart.h"

#include "game/game_flow.h"
#include "gems/gem.h"
#include "platform/app.h"
#include "platform/input.h"
#include "platform/physics2d.h"
#include "state/global_objects.h"

namespace plk {

bool ButtonRestart::accepts() const { return !globals->pause && !globals->messagebox_active; }

void ButtonRestart::action() {
    if (GameFlow* m = main()) m->simulate_button_up = true;
    stir();
}

void ButtonRestart::stir() {
    GameFlow* m = main();
    if (!m) return;
    for (auto& gem : m->live_gems) {
        if (!gem) continue;
        if (auto* body = gem->gameObject().getComponent<RigidBody2D>()) {
            body->addTorque(15.0f);
            // x is drawn before y: the shared generator's order is part of a replay.
            const int x = globals->getRandomInteger(-250, 250);
            const int y = globals->getRandomInteger(0, 150);
            body->addForce(Vec2(float(x), float(y)));
        }
        gem->collision_sound_allowed = true;
    }
}

void ButtonRestart::onFrame() {
    if (!globals) return;
    const float now = gameTime();
    Screen& screen = this->screen();
    if (!globals->pause && next_shake_allowed_timer < now &&
        glm::length(input().acceleration()) > kShakeThreshold) {
        current_orientation = screen.orientation();
        next_shake_allowed_timer = now + kShakeInterval;
        stir();
        disable_autorotation_timer = now + kOrientationHold;
        if (GameFlow* m = main()) m->simulate_button_up = true;
    }
    // Also while paused: a lock already running still ends on time.
    if (disable_autorotation_timer > 0.0f && disable_autorotation_timer > now) {
        // Set again every frame while the lock runs. A shake at 10.0 s holds it until 13.0, and
        // another at 11.0 moves the end to 14.0.
        screen.setOrientation(current_orientation);
    } else if (disable_autorotation_timer > 0.0f) {
        // Runs once per lock, because the timer set to 0 below closes both branches until the next
        // shake.
        screen.setOrientation(Orientation::AutoRotation);
        disable_autorotation_timer = 0.0f;
    }
}

}  // namespace plk
