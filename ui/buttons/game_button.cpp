/*
 * Runs the click pattern that the button classes fill in through setUp(), accepts() and action().
 * Until onStart() has found the shared state, presses and clicks have no effect.
 */
#include "ui/buttons/game_button.h"

#include "game/game_flow.h"
#include "platform/toolkit/tweens.h"
#include "platform/toolkit/label.h"
#include "state/global_objects.h"
#include "ui/localized_caption.h"

namespace plk {

void GameButton::onStart() {
    globals = findOrCreateGlobalObjects(engine());
    global_game_object = globals ? globals->owner() : nullptr;
    if (hasClickSound()) audio = gameObject().getComponent<AudioSource>();
    setUp();
}

// The argument is ignored, so press and release both renew the wait.
void GameButton::onPress(bool) {
    if (globals) globals->WaitForNextClick();
}

bool GameButton::windowLeaving() const {
    // The nearest ancestor with a position tween decides alone; windows further out are not asked.
    for (const GameObject* o = gameObject().parent(); o; o = o->parent())
        if (auto* slide = o->getComponent<ui::TweenPosition>()) return slide->enabled() && !slide->forward();
    return false;
}

void GameButton::onClick() {
    const float now = gameTime();
    // accepts() comes last because guards read globals without a null check. With a 1 s lock, a
    // click at 5.0 s blocks others until 6.0, when the next one passes.
    if (timer_next_click_allowed > now || !globals || windowLeaving() || !accepts()) return;
    if (hasClickSound() && audio) {
        audio->setVolume(globals->sound_volume);
        audio->play();
    }
    action();
    timer_next_click_allowed = now + lockSeconds();
    // The action may have ended the game's shared state (never in the game's own scene).
    if (globals) globals->WaitForNextClick();
}

void GameButton::setCaption(const Ref<ui::Label>& label, const char* en, const char* de) const {
    if (label) LocalizedCaption::attach(*label, en, de);
}

GameFlow* GameButton::main() const { return globals ? globals->main.get<GameFlow>() : nullptr; }

ui::TweenPosition* GameButton::slideOf(const ObjectRef& window) {
    return window ? window->getComponent<ui::TweenPosition>() : nullptr;
}

}  // namespace plk
