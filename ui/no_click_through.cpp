/*
 * Looks up the shared state at start, words the confirmation question once in the language set at
 * that moment, and turns presses into click waits.
 */
#include "ui/no_click_through.h"

#include "platform/toolkit/widgets.h"
#include "state/global_objects.h"

namespace plk {

void NoClickThrough::onStart() {
    globals = findOrCreateGlobalObjects(engine());
    global_game_object = globals ? globals->owner() : nullptr;
    // Under another object name the label keeps its text.
    if (gameObject().name() != kConfirmationWindow || !label || !globals) return;
    label->text = globals->current_language == "DE"
                      ? "Möchtest du wirklich deinen aktuellen Spielstand verwerfen und ein neues Spiel starten?"
                      : "Do you really want to discard your current game and start a new one?";
}

void NoClickThrough::onPress(bool) {
    if (globals) globals->WaitForNextClick();
}

}  // namespace plk
