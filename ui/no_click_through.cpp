/*
 * onStart looks up the shared state, and a press or a release alike then calls WaitForNextClick on
 * it.
 */
#include "ui/no_click_through.h"

#include "state/global_objects.h"
#include "ui/localized_caption.h"

namespace plk {

void NoClickThrough::onStart() {
    globals = findOrCreateGlobalObjects(engine());
    global_game_object = globals ? globals->owner() : nullptr;
    // Chosen by the object's name; for other windows the label is left alone.
    if (gameObject().name() != kConfirmationWindow || !label || !globals) return;
    LocalizedCaption::attach(*label, "Do you really want to discard your current game and start a new one?",
                             "Möchtest du wirklich deinen aktuellen Spielstand verwerfen und ein neues Spiel starten?");
}

void NoClickThrough::onPress(bool) {
    if (globals) globals->WaitForNextClick();
}

}  // namespace plk
