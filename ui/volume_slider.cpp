/*
 * Shared base of the volume sliders: a subclass calls startAt first, since store, onPress and
 * onClick do nothing until it has found the shared state.
 */
#include "ui/volume_slider.h"

#include "platform/prefs.h"
#include "platform/toolkit/slider.h"
#include "state/click_wait.h"
#include "state/global_objects.h"

namespace plk {

void VolumeSlider::startAt(const char* key, float GlobalObjects::*volume) {
    globals = findOrCreateGlobalObjects(engine());
    global_game_object = globals ? globals->owner() : nullptr;
    slider = gameObject().getComponent<ui::Slider>();
    Preferences& prefs = this->prefs();
    const float v = prefs.hasKey(key) ? prefs.getFloat(key, 1.0f) : 1.0f;
    if (slider) slider->setValue(v);
    // Set even when the object has no slider.
    if (globals) (*globals).*volume = v;
}

void VolumeSlider::store(const char* key, float GlobalObjects::*volume) {
    if (!globals || !slider) return;
    const float v = slider->value();
    (*globals).*volume = v;
    prefs().setFloat(key, v);
}

void VolumeSlider::onPress(bool) {
    if (globals) globals->WaitForNextClick();
}

void VolumeSlider::onClick() {
    // A click inside the wait is dropped without extending it; one exactly at its end counts.
    if (!globals || timer_next_click_allowed > gameTime()) return;
    timer_next_click_allowed = gameTime() + kClickWait;
    globals->WaitForNextClick();
}

}  // namespace plk
